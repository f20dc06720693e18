#pragma once

#include <QDialog>

class QLabel;
class QListWidget;

namespace vesklar::ui {

// The file-list dialog, kept pointed at the open project's folder.
class TMyFilDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMyFilDlg(QWidget* mainWindow);

    QLabel* NuFilNamn = nullptr;
    QListWidget* FileListBox1 = nullptr;

    // Lists the file's folder and selects the file.
    void setFileName(const QString& path);
    QString fileName() const { return fileName_; }

private:
    QString fileName_;
};

} // namespace vesklar::ui
