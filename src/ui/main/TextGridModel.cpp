/*
 * Holds a grid of std::string cells in rows_ and serves them to Qt views as a read-only table
 * model. Text becomes a QString only in data() and headerData(), when a view asks for a cell. The
 * first headerRows_ rows double as column header text, so changes to them through setCell or the
 * replace functions also emit headerDataChanged; without header rows the header shows labels_.
 * Bulk fills go through replaceRowsFrom or replaceRowsAfter, which both funnel into replaceRows,
 * so a fill emits at most one remove or insert pair plus one dataChanged for the rows that kept
 * their indexes.
 */
#include "ui/main/TextGridModel.h"

#include <algorithm>

#include "ui/main/Controls.h"

namespace vesklar::ui {
namespace {
// Returned by reference from cell() for positions outside the grid, so that reference outlives the
// call.
const std::string Empty;
}

// Columns are clamped to 0..MaxColumns; headerRows is stored as given.
TextGridModel::TextGridModel(int columns, int headerRows, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::clamp(columns, 0, MaxColumns)), headerRows_(headerRows) {}

int TextGridModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TextGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const {
    // Only display text is served; every other role gets an empty QVariant.
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const std::string& text = cell(index.row(), index.column());
    // An empty cell gives a null QString without calling toQt.
    return text.empty() ? QString() : toQt(text);
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and out-of-range sections keep the base class behaviour.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Alignment comes from alignments_ whether or not there are header rows, and only for the
    // sections it covers.
    if (role == Qt::TextAlignmentRole && static_cast<std::size_t>(section) < alignments_.size())
        return QVariant::fromValue(alignments_[static_cast<std::size_t>(section)]);
    if (role != Qt::DisplayRole)
        return {};
    // Without header rows the header shows labels_; a section beyond the labels gets an empty
    // string.
    if (headerRows_ == 0)
        return section < labels_.size() ? labels_[section] : QString();
    // The header rows, one line each.
    QStringList lines;
    // Example: with 2 header rows holding "Flow" and "l/s" in column 1, section 1 shows
    // "Flow\nl/s". Header rows beyond rowCount() read as empty through cell().
    for (int r = 0; r < headerRows_; ++r)
        lines << toQt(cell(r, section));
    return lines.join(QLatin1Char('\n'));
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const {
    // Items can be selected but never edited in the view; text changes only through this model's
    // setters.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TextGridModel::setColumnCount(int columns) {
    columns = std::clamp(columns, 0, MaxColumns);
    if (columns == columns_)
        return;
    // Example: shrinking from 5 to 3 columns clears cells 3 and 4 of every row, so growing back to
    // 5 later shows them empty rather than their old text.
    if (columns < columns_) {
        // The begin call comes before columns_ changes, so views still see the old count while
        // they prepare.
        beginRemoveColumns({}, columns, columns_ - 1);
        columns_ = columns;
        // Cells beyond the columns are gone, as a grid's are.
        for (Row& row : rows_)
            std::fill(row.begin() + columns, row.end(), std::string());
        endRemoveColumns();
    } else {
        // Cells at or past columns_ are kept empty by every writer (the clearing above, setCell's
        // bounds check, the fills in replaceRowsFrom and replaceRowsAfter), so new columns start
        // empty without any work here.
        beginInsertColumns({}, columns_, columns - 1);
        columns_ = columns;
        endInsertColumns();
    }
}

void TextGridModel::setRowCount(int rows) {
    // Negative counts act as 0; an equal count emits nothing.
    rows = std::max(rows, 0);
    const int old = rowCount();
    if (rows < old) {
        beginRemoveRows({}, rows, old - 1);
        rows_.resize(static_cast<std::size_t>(rows));
        endRemoveRows();
    } else if (rows > old) {
        beginInsertRows({}, old, rows - 1);
        rows_.resize(static_cast<std::size_t>(rows));
        endInsertRows();
    }
}

void TextGridModel::setHeaderRows(int rows) {
    // Any new count re-reads every column header, since each one is built from the header rows.
    if (rows == headerRows_)
        return;
    headerRows_ = rows;
    if (columns_ > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

void TextGridModel::setCell(int row, int column, const std::string& text) {
    // Positions outside the grid are ignored, which also keeps cells past columns_ empty.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns_)
        return;
    std::string& stored = rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    // Writing the same text emits nothing, so refilling unchanged cells causes no repaint.
    if (stored == text)
        return;
    stored = text;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole});
    // A header-row cell also feeds its column's header text.
    if (row < headerRows_)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

const std::string& TextGridModel::cell(int row, int column) const {
    // Any position outside the grid reads as empty.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns_)
        return Empty;
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void TextGridModel::replaceRowsFrom(int first, std::vector<Row> rows) {
    // Clamping to 0..rowCount() makes the new rows join directly after existing ones. Example: 10
    // rows, first 3 and five new rows give 8 in all: rows 8 and 9 are removed and rows 3..7 get
    // dataChanged.
    first = std::clamp(first, 0, rowCount());
    // Incoming cells beyond the column count are cleared to keep cells past columns_ empty.
    for (Row& row : rows)
        std::fill(row.begin() + columns_, row.end(), std::string());
    replaceRows(first, first + static_cast<int>(rows.size()), [&] {
        // Truncate to the rows that stay, then move the new ones in behind them.
        rows_.resize(static_cast<std::size_t>(first));
        std::move(rows.begin(), rows.end(), std::back_inserter(rows_));
    });
}

void TextGridModel::replaceRowsAfter(int first, std::vector<Row> grid) {
    // first cannot exceed the grid it indexes.
    first = std::clamp(first, 0, static_cast<int>(grid.size()));
    // Stand-ins for rows the model does not have are not shown, as replaceRowsFrom would not.
    if (const int kept = rowCount(); kept < first) {
        // Example: a model with 2 rows, a grid of 8 and first 4: grid rows 2 and 3 are erased,
        // leaving 6 rows with first 2, so the rest arrive as new rows.
        grid.erase(grid.begin() + kept, grid.begin() + first);
        first = kept;
    }
    // Only rows after first need clearing past columns_; the first rows are replaced by the
    // model's own rows below.
    for (auto row = grid.begin() + first; row != grid.end(); ++row)
        std::fill(row->begin() + columns_, row->end(), std::string());
    replaceRows(first, static_cast<int>(grid.size()), [&] {
        std::swap_ranges(rows_.begin(), rows_.begin() + first, grid.begin());
        rows_.swap(grid);
    });
}

template <typename Assign> void TextGridModel::replaceRows(int first, int total, Assign assign) {
    // assign runs between the begin and end calls, so views see the count change in step with
    // rows_.
    const int old = rowCount();
    if (total < old) {
        beginRemoveRows({}, total, old - 1);
        assign();
        endRemoveRows();
    } else if (total > old) {
        beginInsertRows({}, old, total - 1);
        assign();
        endInsertRows();
    } else {
        assign();
    }
    // Rows from first up to the smaller count kept their indexes but got new content; rows past it
    // were covered by the insert or remove.
    if (const int kept = std::min(old, total); kept > first && columns_ > 0)
        emit dataChanged(index(first, 0), index(kept - 1, columns_ - 1), {Qt::DisplayRole});
    // A replaced range that starts inside the header rows changes the column headers too.
    if (first < headerRows_ && columns_ > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

void TextGridModel::setHeaderLabels(const QStringList& labels, const std::vector<Qt::Alignment>& alignments) {
    // Labels and alignments may be shorter than the column count; headerData gives missing
    // sections an empty label and no alignment value.
    labels_ = labels;
    alignments_ = alignments;
    if (columns_ > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

} // namespace vesklar::ui
