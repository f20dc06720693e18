/*
 * Decides which of a run's new files differ from what is on disk and hands only those to
 * replaceFilesContents. Error records gather in NewErrorFile during the run: they stay in a buffer
 * until SpillRecords of them are held, then go to a staged file beside the error file. commitFiles
 * then finishes that spill and renames it into place before the other files. holdsBytes compares
 * sizes through stat first, then either the run's stored copy or the file read in 64 KiB chunks.
 */
#include "calc/ProjectCommit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "model/Durability.h"
#include "model/Errors.h"

namespace vesklar::calc {

bool holdsBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                std::optional<std::span<const std::uint8_t>> stored) {
    // One look at the file (a symbolic link followed): its type and its size.
    struct stat st {};
    // The size settles most differences without reading anything. A missing path or a folder fails
    // here, so a missing file never holds even empty bytes.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) != bytes.size())
        return false;
    // The stored copy stands in for the file's content; the file's size has already matched.
    if (stored)
        return stored->size() == bytes.size() && std::equal(bytes.begin(), bytes.end(), stored->begin());
    if (bytes.empty())
        return true;
    std::ifstream in(path, std::ios::binary);
    // Not zeroed: each read fills what is compared.
    std::array<char, 65536> chunk;
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t want = std::min(chunk.size(), bytes.size() - done);
        // A short read, such as from a file that shrank after the stat, counts as a difference.
        if (!in.read(chunk.data(), static_cast<std::streamsize>(want)))
            return false;
        if (std::memcmp(chunk.data(), bytes.data() + done, want) != 0)
            return false;
        done += want;
    }
    return true;
}

NewErrorFile::NewErrorFile(NewErrorFile&& other) noexcept
    : target_(std::move(other.target_)), buffer_(std::move(other.buffer_)), spill_(std::move(other.spill_)),
      spillPath_(std::move(other.spillPath_)), spillTarget_(std::move(other.spillTarget_)),
      count_(other.count_) {
    // The moved-from object's destructor would otherwise remove the spill file this one now owns.
    other.spill_.reset();
    other.spillPath_.clear();
}

NewErrorFile::~NewErrorFile() {
    dropSpill();
}

// Called from the destructor and from failure paths, so a failed close is ignored and removal is
// still tried.
void NewErrorFile::dropSpill() noexcept {
    if (spillPath_.empty())
        return;
    try {
        if (spill_)
            spill_->close();
    } catch (...) {
        // Removed below all the same.
    }
    spill_.reset();
    std::error_code ec;
    std::filesystem::remove(spillPath_, ec);
    spillPath_.clear();
}

void NewErrorFile::forgetSpill() noexcept {
    spill_.reset();
    spillPath_.clear();
}

void NewErrorFile::add(const ErrorRecord& error) {
    const std::size_t at = buffer_.size();
    buffer_.resize(at + ErrorRecord::Size);
    codec::encodeInto(error, std::span<std::uint8_t>(buffer_).subspan(at, ErrorRecord::Size));
    ++count_;
    // Memory stays bounded here. With SpillRecords 4096, the 4096th record flushes 4096 *
    // ErrorRecord::Size bytes to the spill file and empties the buffer.
    if (buffer_.size() < SpillRecords * ErrorRecord::Size)
        return;
    if (!spill_) {
        // Staged as every replacement is, so that the opening's clean-up knows a killed run's file.
        StagedRecordFile staged = createStagedRecordFile(target_, ErrorRecord::Size);
        spillPath_ = staged.file.path();
        spillTarget_ = std::move(staged.target);
        spill_.emplace(std::move(staged.file));
    }
    spill_->writeRecords(buffer_);
    buffer_.clear();
}

std::optional<std::filesystem::path> NewErrorFile::finishSpill() {
    if (!spill_)
        return std::nullopt;
    // The records buffered since the last spill are appended before the sync, so the file holds
    // all count_ records in their order.
    spill_->writeRecords(buffer_);
    buffer_.clear();
    spill_->sync();
    spill_->close();
    spill_.reset();
    return spillPath_;
}

void commitFiles(const std::vector<NewFile>& files, NewErrorFile* errors, const NewFile* last,
                 const AroundRename& aroundRename) {
    std::vector<FileContents> changed;
    for (const auto& f : files)
        if (f.changed || !holdsBytes(f.path, f.bytes, f.stored))
            changed.push_back({f.path, f.bytes});
    if (errors) {
        std::optional<std::filesystem::path> spilled;
        try {
            // If finishing the spill fails, the staged file is removed before rethrowing, so none
            // is left beside the error file.
            spilled = errors->finishSpill();
        } catch (...) {
            errors->dropSpill();
            throw;
        }
        if (spilled) {
            // Written and on the disk already: it takes its name before the others.
            std::error_code ec;
            // The rename targets spillTarget, so when the error file is a link, the file it names
            // is replaced.
            std::filesystem::rename(*spilled, errors->spillTarget(), ec);
            if (ec) {
                errors->dropSpill();
                throw IoError(errors->target().string(), ec.message());
            }
            errors->forgetSpill();
            // The folder is synced so that the rename itself reaches the disk.
            syncFolderOf(errors->spillTarget());
        } else if (errors->inMemory().empty()) {
            // An empty list needs no copy to rename: the file is emptied (or made) in place. A
            // missing file holds no records either, so only an emptied one is put on the disk.
            if (!holdsBytes(errors->target(), {})) {
                std::error_code ec;
                const bool existed = std::filesystem::exists(errors->target(), ec);
                auto file = RecordFile::create(errors->target(), ErrorRecord::Size);
                // Only an existing file had content truncated away that must reach the disk; a
                // newly made empty file is not synced.
                if (existed)
                    file.sync();
                file.close();
            }
        } else if (!holdsBytes(errors->target(), errors->inMemory())) {
            changed.push_back({errors->target(), errors->inMemory()});
        }
    }
    // last joins the list after the error file, so it is renamed after everything else.
    if (last && (last->changed || !holdsBytes(last->path, last->bytes, last->stored)))
        changed.push_back({last->path, last->bytes});
    if (!changed.empty())
        replaceFilesContents(changed, aroundRename);
}

} // namespace vesklar::calc
