#pragma once

// How a check or a calculation puts its files in place: once per run, every changed file written
// and on the disk before the first takes its name, and a file whose bytes stay the same not
// written at all.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "model/Paths.h"
#include "model/RecordFile.h"
#include "model/Records.h"

namespace vesklar::calc {

struct NewFile {
    std::filesystem::path path;
    std::span<const std::uint8_t> bytes;
    // What the file held when this run read it, if it did: spares reading it again.
    std::optional<std::span<const std::uint8_t>> stored = std::nullopt;
    // Known to differ from what the file holds.
    bool changed = false;
};

// Whether the file holds exactly these bytes (a missing file or a folder holds none).
bool holdsBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                std::optional<std::span<const std::uint8_t>> stored = std::nullopt);

// The error records of a run, in the order found. They are kept in memory and, past a few
// thousand, written as they come to a file staged beside the error file: a damaged file of blank
// sections gives millions, and the memory must not grow with them.
class NewErrorFile {
public:
    explicit NewErrorFile(std::filesystem::path errorFile) : target_(std::move(errorFile)) {}
    NewErrorFile(NewErrorFile&&) noexcept;
    NewErrorFile& operator=(NewErrorFile&&) = delete;
    NewErrorFile(const NewErrorFile&) = delete;
    NewErrorFile& operator=(const NewErrorFile&) = delete;
    // Removes a spilled file that never took the error file's name.
    ~NewErrorFile();

    void add(const ErrorRecord& error);
    int count() const { return count_; }
    const std::filesystem::path& target() const { return target_; }

    // The records as a whole file and, when they were spilled, the file that holds them, written
    // and on the disk.
    std::span<const std::uint8_t> inMemory() const { return buffer_; }
    std::optional<std::filesystem::path> finishSpill();
    // The file the spilled one takes the place of: the error file, or the file a link there names.
    const std::filesystem::path& spillTarget() const { return spillTarget_; }
    void dropSpill() noexcept;
    // The spilled file has taken the error file's name.
    void forgetSpill() noexcept;

private:
    static constexpr std::size_t SpillRecords = 4096;
    std::filesystem::path target_;
    std::vector<std::uint8_t> buffer_;
    std::optional<RecordFile> spill_;
    std::filesystem::path spillPath_;
    std::filesystem::path spillTarget_;
    int count_ = 0;
};

// Replaces together the files whose bytes change, then the error file when `errors` is given and
// its records change it, then `last`. Every new file is written and on the disk before the first
// is renamed: a failure up to then leaves every file old; a failed rename leaves the files before
// it new and the rest old. Error records spilled to a file, and an emptied error file, are put in
// place before the others. The others are renamed into place through `aroundRename` where one is
// given. Throws IoError.
void commitFiles(const std::vector<NewFile>& files, NewErrorFile* errors, const NewFile* last = nullptr,
                 const AroundRename& aroundRename = {});

} // namespace vesklar::calc
