#pragma once

// Files of fixed-size records with no header: record n starts at byte n * record size.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/Errors.h"
#include "model/Records.h"

namespace vesklar {

struct StagedRecordFile;

class RecordFile {
public:
    enum class Mode { ReadOnly, ReadWrite };

    // Opens an existing file at record 0; a missing file is an IoError.
    static RecordFile open(const std::filesystem::path& path, std::size_t recordSize, Mode mode);
    // Creates the file empty, or empties an existing one, and opens it for writing.
    static RecordFile create(const std::filesystem::path& path, std::size_t recordSize);
    // Creates a file that must not exist yet; anything at the path is an IoError, never emptied.
    static RecordFile createNew(const std::filesystem::path& path, std::size_t recordSize);

    RecordFile(RecordFile&& other) noexcept;
    RecordFile& operator=(RecordFile&& other) noexcept;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile();

    // Whole records in the file; a trailing partial record does not count.
    std::size_t count() const;
    // The same as the file stood when open() opened it, without asking again: for a file read
    // whole right after opening.
    std::size_t countAtOpen() const { return sizeAtOpen_ / recordSize_; }
    void seek(std::size_t record) { position_ = record; }
    std::size_t position() const { return position_; }
    bool eof() const { return position_ >= count(); }

    // Reads the record at the current position and moves on; beyond the end is an IoError.
    std::vector<std::uint8_t> read();
    // Reads `records` records from the current position in one go and moves past them.
    std::vector<std::uint8_t> read(std::size_t records);
    // The same into `out`, whose size is a whole number of records.
    void readInto(std::span<std::uint8_t> out);
    // Writes at the current position and moves on; records skipped over are written as zeros.
    void write(std::span<const std::uint8_t> bytes);
    // The same for several whole records in one go.
    void writeRecords(std::span<const std::uint8_t> bytes);
    // Cuts the file at the current position.
    void truncate();
    // Puts what was written on the disk.
    void sync();
    void close();

    const std::filesystem::path& path() const { return path_; }

    template <class R> R readRecord() {
        auto bytes = read();
        return decodeRecord<R>(bytes);
    }
    template <class R> void writeRecord(const R& record) {
        auto bytes = encodeRecord(record);
        write(bytes);
    }

private:
    friend StagedRecordFile createStagedRecordFile(const std::filesystem::path& path, std::size_t recordSize);
    RecordFile(std::filesystem::path path, std::size_t recordSize, int fd);
    std::filesystem::path path_;
    std::size_t recordSize_ = 0;
    int fd_ = -1;
    std::size_t position_ = 0;
    std::size_t sizeAtOpen_ = 0;
};

bool fileExists(const std::filesystem::path& path);
// Removes the file; a missing file is no error.
void eraseFile(const std::filesystem::path& path);

// Reads every whole record of a file (read-only).
template <class R> std::vector<R> readAllRecords(const std::filesystem::path& path) {
    auto file = RecordFile::open(path, R::Size, RecordFile::Mode::ReadOnly);
    const std::size_t n = file.countAtOpen();
    // Decoded in place, a chunk at a time: a record is large, and a file may hold 100 000 of them,
    // so neither a copy of each record nor of the whole file is made. A section file of 1000
    // records, read on every calculation, still takes one read. The chunk buffer is reused and
    // not zeroed, as every byte of it is read over before it is decoded. Each record is made just
    // before it is decoded, while its memory is in the cache.
    constexpr std::size_t ChunkRecords = 1024;
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(std::min(n, ChunkRecords) * R::Size);
    std::vector<R> out;
    out.reserve(n);
    for (std::size_t first = 0; first < n; first += ChunkRecords) {
        const std::size_t count = std::min(ChunkRecords, n - first);
        const std::span<std::uint8_t> bytes(buffer.get(), count * R::Size);
        file.readInto(bytes);
        for (std::size_t i = 0; i < count; ++i)
            codec::decodeInto(out.emplace_back(), bytes.subspan(i * R::Size, R::Size));
    }
    return out;
}

// Reads record n (read-only); a missing file or a record beyond the end is an IoError.
template <class R> R readRecordAt(const std::filesystem::path& path, std::size_t n) {
    auto file = RecordFile::open(path, R::Size, RecordFile::Mode::ReadOnly);
    file.seek(n);
    return file.template readRecord<R>();
}

// Writes record n in place and puts it on the disk; the file must exist.
template <class R> void writeRecordAt(const std::filesystem::path& path, std::size_t n, const R& record) {
    auto file = RecordFile::open(path, R::Size, RecordFile::Mode::ReadWrite);
    file.seek(n);
    file.writeRecord(record);
    file.sync();
    file.close();
}

// Appends a record at the end of an existing file and puts it on the disk.
template <class R> void appendRecord(const std::filesystem::path& path, const R& record) {
    auto file = RecordFile::open(path, R::Size, RecordFile::Mode::ReadWrite);
    file.seek(file.count());
    file.writeRecord(record);
    file.sync();
    file.close();
}

// The file that a replacement of `path` puts its bytes in: the path itself, or the regular file a
// symbolic link names (the link stays). IoError when something else stands there (a folder, a
// FIFO, a device, a link to one of them).
std::filesystem::path replacementTarget(const std::filesystem::path& path);

// How much longer than its target's name a staged file's name is: a "." before it, ".tmp" and six
// characters after it.
inline constexpr std::size_t StagedNameExtra = 11;

// Whether a file name is one this layer gives a temporary file staged for `targetName`.
bool isStagedNameOf(const std::string& fileName, const std::string& targetName);

// Writes the bytes to a new file of a unique hidden name beside `path` and puts them on the disk;
// returns that name. The file takes the mode of the regular file at `path`, or 0644. A symbolic link
// at `path` is followed: the file lies beside replacementTarget(path).
std::filesystem::path stageFileContents(const std::filesystem::path& path,
                                        std::span<const std::uint8_t> bytes);

// A file of records too large to build in memory first, written under a staged name as stageFileContents
// gives it and renamed over its target (renameFile) only once it is whole and on the disk.
struct StagedRecordFile {
    RecordFile file;              // open for writing; its path is the staged name
    std::filesystem::path target; // `path`, or the regular file a symbolic link there names
};
StagedRecordFile createStagedRecordFile(const std::filesystem::path& path, std::size_t recordSize);

// Removes what a killed run left in the folder of the files it staged: the regular files of the
// staged names of every target name that `isTarget` accepts; never a link or a folder.
void removeStagedLeftovers(const std::filesystem::path& folder,
                           const std::function<bool(const std::string& targetName)>& isTarget);

// Replaces a whole file: the bytes go to a temporary file in the same folder, which is then
// renamed over the old one, so a failure leaves the old file whole. The folder is synced after.
void replaceFileContents(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

struct FileContents {
    std::filesystem::path path;
    std::span<const std::uint8_t> bytes;
};

// Replaces several whole files, each as replaceFileContents does. Every file is written and put on
// the disk before the first is renamed: a failure up to then leaves every old file whole; a
// failed rename leaves the files before it new and the rest old. Each rename of a temporary over
// its target is done by `aroundRename` where one is given, which calls `rename` and may act before
// and after it.
using AroundRename = std::function<void(const std::filesystem::path& staged, const std::filesystem::path& target,
                                        const std::function<void()>& rename)>;
void replaceFilesContents(const std::vector<FileContents>& files, const AroundRename& aroundRename = {});

// Records encoded one after the other, for a whole-file replacement.
class EncodedRecords {
public:
    template <class R>
    explicit EncodedRecords(const std::vector<R>& records)
        // Not zeroed: every record's bytes are copied over it whole before its fields are encoded.
        : size_(records.size() * R::Size), buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(size_)) {
        const std::span<std::uint8_t> out(buffer_.get(), size_);
        for (std::size_t i = 0; i < records.size(); ++i)
            codec::encodeInto(records[i], out.subspan(i * R::Size, R::Size));
    }
    std::span<const std::uint8_t> bytes() const { return {buffer_.get(), size_}; }

private:
    std::size_t size_;
    std::unique_ptr<std::uint8_t[]> buffer_;
};

template <class R> void writeAllRecords(const std::filesystem::path& path, const std::vector<R>& records) {
    replaceFileContents(path, EncodedRecords(records).bytes());
}

} // namespace vesklar
