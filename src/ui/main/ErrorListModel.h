#pragma once

#include <QAbstractTableModel>
#include <filesystem>
#include <optional>

#include "reports/ErrorListFile.h"

namespace vesklar::ui {

// The error file as the error list window shows it: the row count from the file's size, each row
// read from the file when the view asks for it.
class ErrorListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Reads the file at `path` again when it is another file, was written since the last read, or
    // was written too shortly before that read to tell;
    // a missing file (or an empty path) has no rows. Rows that stay keep their indexes, so a press
    // on a row survives the refresh. Returns whether anything changed. A file that cannot be read
    // is an IoError, and the rows stay as they were.
    bool refresh(const std::filesystem::path& path);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The record of a row; nullopt beyond the rows or when the file no longer holds it or can no
    // longer be read.
    std::optional<ErrorRecord> record(int row) const;
    // The same, but a file that can no longer be read is an IoError.
    std::optional<ErrorRecord> readRecord(int row) const;
    // The distinct texts of the file as last read.
    const reports::ErrorListTexts& texts() const { return texts_; }

private:
    std::filesystem::path path_;
    reports::FileStamp stamp_;
    // Reading moves its block; the rows it gives do not change.
    mutable reports::ErrorListFile file_;
    reports::ErrorListTexts texts_;
    int rows_ = 0;
};

} // namespace vesklar::ui
