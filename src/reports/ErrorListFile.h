#pragma once

// The error file as the error list window and its report read it: one row per record, read on
// demand a block at a time, so that a file of millions of records costs no more memory than a
// small one.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/RecordFile.h"
#include "model/Records.h"
#include "reports/ErrorListReport.h"

namespace vesklar::reports {

// The three cell texts of a record: section number, "start - end" and message.
ErrorListRow errorListRow(const ErrorRecord& record);

// What a file's column widths depend on, each text once: its distinct messages, start nodes,
// end nodes and section numbers, in the order first met. A file of more distinct texts than a
// field keeps (never one the program writes) gives, for the rest, only their greatest length in
// characters, so that memory stays bounded whatever the file holds.
struct ErrorListTexts {
    static constexpr std::size_t MaxDistinct = 4096;
    std::vector<std::string> messages;
    std::vector<std::string> startNodes;
    std::vector<std::string> endNodes;
    std::vector<std::int16_t> sections;
    std::size_t longerMessage = 0, longerStartNode = 0, longerEndNode = 0; // characters
};

// Which file is at a path: a change of any of these means the file was written since.
struct FileStamp {
    bool exists = false;
    std::uintmax_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0, changedNs = 0;
    bool operator==(const FileStamp&) const = default;
    // Written so lately that a further write may yet keep every field: file times move in steps
    // of the system's clock tick, so such a stamp proves nothing about the next look.
    bool recent() const;
};
FileStamp fileStamp(const std::filesystem::path& path);

class ErrorListFile {
public:
    // No file: no rows.
    ErrorListFile() = default;
    // Opens the file for reading; a missing file is an IoError.
    explicit ErrorListFile(const std::filesystem::path& path);

    // Whole records when opened; a trailing partial record does not count.
    std::size_t count() const { return count_; }
    // Record `row`: from the block in memory, or the block around it read from the file. A
    // record the file no longer holds (cut since it was opened) is nullopt; a read error is an
    // IoError.
    std::optional<ErrorRecord> record(std::size_t row);
    // Reads the whole file once, a block at a time.
    ErrorListTexts distinctTexts();

private:
    std::optional<RecordFile> file_;
    std::size_t count_ = 0;
    std::size_t blockFirst_ = 0;
    std::vector<ErrorRecord> block_;
};

} // namespace vesklar::reports
