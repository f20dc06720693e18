#pragma once

#include <QTreeWidget>

class QAbstractItemView;

namespace vesklar::ui {

// Makes the view at least as wide as its widest item, indentation and icon included (at most
// half the screen), so no name is shown cut; the window around it grows with it.
void keepItemsWhole(QAbstractItemView* view);

// The folders from "/" down to the chosen one, with the folders of every level on the way; deeper
// levels are read when opened. The chosen folder is the current item.
class FolderTree : public QTreeWidget {
    Q_OBJECT
public:
    FolderTree(QWidget* parent, const char* name);

    // Shows the way down to the folder and chooses it (the nearest existing folder above it when it
    // is gone). Emits folderChanged once.
    void setFolder(const QString& folder);
    QString folder() const;
    // Reads the shown levels again, keeping the chosen folder.
    void refresh() { setFolder(folder()); }

signals:
    void folderChanged(const QString& folder);

private:
    void fill(QTreeWidgetItem* item);
};

} // namespace vesklar::ui
