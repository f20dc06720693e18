#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>

#include "calc/MultiCopy.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vesklar::platform {
struct AppServices;
}

namespace vesklar::ui {

// What the copy dialog needs from the main window.
struct MultiCopyHost {
    // The open project's base path; empty when none is open.
    std::function<std::filesystem::path()> projectPath;
    // Shows the error list window; a caption that is not empty replaces its title first.
    std::function<void(const QString& caption)> showErrorList;
    // The copies were appended: the stored results no longer belong to the input.
    std::function<void()> resultsNotValid;
    // Runs a copy from the modeless dialog as the section page's button does (numbering guard,
    // pending input saved) and shows the last section afterwards.
    std::function<void(const std::function<void()>& copy)> runFromSectionPage;
    // The section page's "Multisträckor" button, disabled while the dialog is open.
    std::function<void(bool)> setCopyButtonEnabled;
};

// The multi-section copy dialog, which also holds the marking the copy-in uses.
class MultiCopyDialog : public QDialog {
    Q_OBJECT
public:
    MultiCopyDialog(QWidget* mainWindow, platform::AppServices& services);

    QLineEdit* Bokstav = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* StartNr = nullptr;
    QLineEdit* SlutNr = nullptr;
    QLineEdit* AnslPunkt = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // The last copy or copy-in stopped with a broken chain or double numbering.
    bool SubFel = false;

    MultiCopyHost host;

    // Forgets what was typed for an earlier project.
    void clearEntries();
    // OK: checks the fields and runs the copy; the dialog then closes with OK.
    void BitBtn1Click();
    // Shows the dialog again without blocking, after a copy stopped with an error.
    void showModeless();
    // The copy-in of another project with the marking, check box and connection point as they stand.
    void KopieraInFil();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    calc::CopyMarking marking() const;
    // The multi-section copy with the fields as they stand; true when it appended.
    bool copySeries();
    // Tells the user why a copy stopped; true when it appended.
    bool report(const calc::CopyResult& result, bool copyIn);
    // Runs a core copy and passes a cleared results flag on to the main window.
    calc::CopyResult run(const std::function<calc::CopyResult(bool& calcValid)>& copy);

    platform::AppServices& services_;
    bool modeless_ = false;
};

} // namespace vesklar::ui
