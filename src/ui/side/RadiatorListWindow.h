#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "model/NumberText.h"
#include "model/RadiatorFiles.h"
#include "reports/ReportFrame.h"
#include "reports/ReportPrinter.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QTableWidget;
class QToolButton;

namespace vesklar::platform {
struct AppServices;
}

namespace vesklar::ui {

// The main window's values a transfer reads, as the pages show them.
struct RadiatorTransferInputs {
    QString supplyTemp;
    QString returnTemp;
    QString heatCapacity;
    FlowUnit flowUnit = FlowUnit::Watt;
    QString startNode;
};

// What the radiator list needs from the main window; it never sees the main window itself.
struct RadiatorListHost {
    // The open project's base path; empty when none is open.
    std::function<std::filesystem::path()> projectPath;
    // The supply and return temperatures as the general page shows them.
    std::function<std::pair<QString, QString>()> temperatures;
    // Brings the section page to the front; false when it cannot be shown (the user was told).
    std::function<bool()> showSectionPage;
    std::function<RadiatorTransferInputs()> transferInputs;
    // Puts the flow and volume into the section page as typed input.
    std::function<void(const QString& flow, const QString& volume)> writeSection;
    // The initial folder of the project open dialog.
    std::function<QString()> projectDialogFolder;
    std::function<void()> closed;
    std::function<reports::PrintSettings()> printSettings;
    std::function<reports::ReportPrinter&()> printer;
};

// The radiator list window: radiators taken over from a heat-loss file into the section page.
class RadiatorListWindow : public QWidget {
    Q_OBJECT
public:
    RadiatorListWindow(platform::AppServices& services, QWidget* mainWindow);

    RadiatorListHost host;

    QToolButton* SpeedButton1 = nullptr;
    QLabel* FilNamn = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    // Row 0 of the list is the grid's header; grid row r is table row r − 1.
    QTableWidget* StringGrid1 = nullptr;

    // The heat-loss file shown, its folder, and its number in the open project's link file.
    QString RadiatorFilePath;
    QString RadiatorFolder;
    std::int32_t RadiatorFileNumber = -1;
    int TopRow = 0;

    // Loads RadiatorFilePath into the grid; false when the file was refused (the user was told).
    bool HamtaRadiatorer();
    // Finds or adds the file in the open project's link file and takes its number.
    void GetFilNummer(const QString& path);
    // Empties the list; the file, its folder and its number stay.
    void Nollstaell();
    void KolumnBredd();

    void OpenSpeedButton1Click();
    void SpeedButton2Click();
    void ComboBox1Click();
    void CheckBox1Click();
    void SpeedButton3Click();
    void StringGrid1DblClick();
    void FormActivate();
    void FormDeactivate();

    // The rows below the header, as loaded.
    const std::vector<RadiatorRow>& rows() const { return rows_; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct LoadStamp {
        QString path;
        std::optional<std::filesystem::file_time_type> modified;
        QString supplyTemp;
        QString returnTemp;
        bool operator==(const LoadStamp&) const = default;
    };
    LoadStamp currentStamp() const;
    bool guarded(const std::function<void()>& handler);
    bool projectOpen();
    void fillGrid();
    // Makes the window wide enough for the columns of the file just loaded.
    void widenForColumns();
    int gridTopRow() const;
    void setGridTopRow(int row);

    platform::AppServices& services_;
    std::vector<RadiatorRow> rows_;
    std::optional<LoadStamp> lastLoad_;
    // The row under the last press and what it showed then: a reload between the two clicks of a
    // double-click must not turn it into the transfer of another radiator.
    std::optional<std::pair<int, RadiatorRow>> pressed_;
    bool busy_ = false;
};

} // namespace vesklar::ui
