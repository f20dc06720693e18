/*
 * Shows a folder tree that is filled lazily from "/". Each item holds its full path under PathRole
 * and a flag under FilledRole. fill lists an item's subfolders once, when the item is expanded.
 * setFolder rebuilds the tree from "/" down to the target with signals blocked, then emits
 * folderChanged once. Otherwise, changes of the current item emit folderChanged.
 */
#include "ui/common/FolderTree.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

namespace vesklar::ui {
namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int FilledRole = Qt::UserRole + 1;

QString pathOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, PathRole).toString() : QString();
}

QTreeWidgetItem* newItem(const QString& name, const QString& path) {
    auto* item = new QTreeWidgetItem(QStringList{name});
    item->setData(0, PathRole, path);
    // An unread folder shows an expand mark so it can be opened; fill drops the mark once the
    // folder turns out to have no subfolders.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

} // namespace

void keepItemsWhole(QAbstractItemView* view) {
    // The width is the column's hint, plus both frame sides, plus the scroll bar. For example, 300
    // + 2·1 + 17 = 319, capped at 960 on a screen 1920 wide.
    int width =
        view->sizeHintForColumn(0) + 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    if (const QScreen* screen = view->screen())
        width = std::min(width, screen->availableGeometry().width() / 2);
    view->setMinimumWidth(width);
}

FolderTree::FolderTree(QWidget* parent, const char* name) : QTreeWidget(parent) {
    setObjectName(QString::fromLatin1(name));
    setHeaderHidden(true);
    setColumnCount(1);
    // The column is as wide as the names, not the view: a long name is never cut.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        fill(item);
        keepItemsWhole(this);
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
        // The new current item is null while the tree is cleared; no signal is sent then.
        if (now)
            emit folderChanged(pathOf(now));
    });
}

QString FolderTree::folder() const {
    return pathOf(currentItem());
}

void FolderTree::fill(QTreeWidgetItem* item) {
    if (item->data(0, FilledRole).toBool())
        return;
    item->setData(0, FilledRole, true);
    const QString path = pathOf(item);
    // A folder that cannot be read gives an empty list and is shown as childless.
    const QStringList names = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names)
        item->addChild(newItem(name, QDir(path).filePath(name)));
    if (names.isEmpty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void FolderTree::setFolder(const QString& wanted) {
    QString target = QDir::cleanPath(QFileInfo(wanted.isEmpty() ? QDir::currentPath() : wanted).absoluteFilePath());
    // This climbs to the nearest existing directory, stopping at "/": "/home/a/gone/x" becomes
    // "/home/a".
    while (target != QStringLiteral("/") && !QFileInfo(target).isDir())
        target = QFileInfo(target).path();
    {
        // Blocked, so the rebuild and setCurrentItem emit nothing; the single folderChanged comes
        // after the blocker ends.
        const QSignalBlocker blocker(this);
        clear();
        auto* item = newItem(QStringLiteral("/"), QStringLiteral("/"));
        addTopLevelItem(item);
        // "/home/a" splits into "home" and "a". Each step reads and expands the parent, then finds
        // the child by its shown name.
        for (const QString& name : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            fill(item);
            item->setExpanded(true);
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < item->childCount() && !next; ++i)
                if (item->child(i)->text(0) == name)
                    next = item->child(i);
            if (!next) { // hidden folders are listed only on the way to the chosen one
                next = newItem(name, QDir(pathOf(item)).filePath(name));
                item->addChild(next);
            }
            item = next;
        }
        setCurrentItem(item);
        scrollToItem(item);
    }
    keepItemsWhole(this);
    emit folderChanged(folder());
}

} // namespace vesklar::ui
