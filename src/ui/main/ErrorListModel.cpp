/*
 * Presents an error file as a three-column table. refresh reads the whole file into a local object
 * first, then swaps it in between the matching insert or remove notifications. Rows that stay get
 * a dataChanged signal. Each cell reads its record from the file when asked. record swallows read
 * failures for painting, and readRecord lets them through for callers that must report them.
 */
#include "ui/main/ErrorListModel.h"

#include <algorithm>
#include <climits>

#include "model/Errors.h"
#include "ui/main/Controls.h"

namespace vesklar::ui {

bool ErrorListModel::refresh(const std::filesystem::path& path) {
    // An empty path gets a default stamp and is never read, so it yields no rows.
    const reports::FileStamp stamp = path.empty() ? reports::FileStamp{} : reports::fileStamp(path);
    // A stamp marked recent is read again even when unchanged, since a write within the same time
    // tick would not change it.
    if (path == path_ && stamp == stamp_ && !stamp_.recent())
        return false;
    // Read whole before anything shown changes: a failure leaves the rows as they were.
    reports::ErrorListFile file;
    if (stamp.exists)
        file = reports::ErrorListFile(path);
    reports::ErrorListTexts texts = file.distinctTexts();
    // The count is capped so it fits the int row numbers of Qt's model.
    const int rows = static_cast<int>(std::min<std::size_t>(file.count(), INT_MAX));
    const int old = rows_;
    // From 5 rows to 3: rows 3 to 4 are removed, then dataChanged covers rows 0 to 2 in all three
    // columns.
    if (rows < old) {
        beginRemoveRows({}, rows, old - 1);
        file_ = std::move(file);
        rows_ = rows;
        endRemoveRows();
    } else if (rows > old) {
        beginInsertRows({}, old, rows - 1);
        file_ = std::move(file);
        rows_ = rows;
        endInsertRows();
    } else {
        file_ = std::move(file);
    }
    texts_ = std::move(texts);
    path_ = path;
    stamp_ = stamp;
    // Kept rows may hold other records now, so the views repaint them.
    if (const int kept = std::min(rows, old); kept > 0)
        emit dataChanged(index(0, 0), index(kept - 1, columnCount() - 1));
    return true;
}

int ErrorListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int ErrorListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

std::optional<ErrorRecord> ErrorListModel::readRecord(int row) const {
    if (row < 0 || row >= rows_)
        return std::nullopt;
    return file_.record(static_cast<std::size_t>(row));
}

std::optional<ErrorRecord> ErrorListModel::record(int row) const {
    try {
        return readRecord(row);
    } catch (const IoError&) {
        // Painting cannot stop for a file that went away under the list; the next activation
        // reads it again and tells.
        return std::nullopt;
    }
}

QVariant ErrorListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const std::optional<ErrorRecord> e = record(index.row());
    // A row the file no longer holds shows empty cells instead of failing.
    if (!e)
        return QString();
    switch (index.column()) {
    case 0:
        return QString::number(e->SectionNumber);
    case 1:
        return toQt(e->StartNode + " - " + e->EndNode);
    case 2:
        return toQt(e->Message);
    default:
        return {};
    }
}

QVariant ErrorListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0:
        return QStringLiteral("Nr");
    case 1:
        return QStringLiteral("Start - slutnr");
    case 2:
        return QStringLiteral("Felmeddelande");
    default:
        return {};
    }
}

} // namespace vesklar::ui
