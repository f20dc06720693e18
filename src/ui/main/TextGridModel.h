#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <span>
#include <string>
#include <vector>

#include "reports/ReviewLists.h"

namespace vesklar::ui {

// The texts of a string grid, held as the fill made them and turned into display texts only for
// the cells the view paints. Its first headerRows rows are the grid's header rows: the view hides
// them and each column's header shows their lines; without header rows the header shows the
// labels given.
class TextGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Row = reports::ReviewRow;
    static constexpr int MaxColumns = reports::ReviewColumns;

    TextGridModel(int columns, int headerRows, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setColumnCount(int columns);
    // Rows added are empty.
    void setRowCount(int rows);
    void setHeaderRows(int rows);
    int headerRows() const { return headerRows_; }
    // Outside the grid nothing happens.
    void setCell(int row, int column, const std::string& text);
    const std::string& cell(int row, int column) const;
    const std::vector<Row>& rows() const { return rows_; }
    // The rows from `first` on become `rows`, the row count first + rows.size(); rows that stay
    // keep their indexes (and a view its hidden header rows).
    void replaceRowsFrom(int first, std::vector<Row> rows);
    // The same for a whole grid's rows whose first `first` rows stand for the rows that stay:
    // the cells move in without a copy of the rows.
    void replaceRowsAfter(int first, std::vector<Row> grid);
    // Header labels and their alignment, for a grid without header rows.
    void setHeaderLabels(const QStringList& labels, const std::vector<Qt::Alignment>& alignments);

private:
    // The rows from `first` on replaced by `assign`, which leaves `total` rows.
    template <typename Assign> void replaceRows(int first, int total, Assign assign);

    std::vector<Row> rows_;
    int columns_;
    int headerRows_;
    QStringList labels_;
    std::vector<Qt::Alignment> alignments_;
};

} // namespace vesklar::ui
