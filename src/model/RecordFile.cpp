/*
 * Gives fixed-size record access to a file through a POSIX descriptor and replaces whole files by
 * staging them. A RecordFile keeps a record position: each read or write uses pread or pwrite at
 * position · recordSize and then moves the position past the records it handled. Moves hand over
 * the descriptor, and whichever object still holds it closes it. A replacement is written under a
 * hidden unique name beside its target, synced and renamed over the target, and the folders are
 * synced afterwards. Symbolic links are resolved, so the file a link names is replaced and the
 * link itself stays.
 */
#include "model/RecordFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "model/Durability.h"

namespace vesklar {
namespace {

std::string errnoText() {
    return std::strerror(errno);
}

// pwrite can write less than asked, so the loop continues from where it stopped and retries on
// EINTR. Because the offset is explicit, the descriptor's own file offset is not used.
void writeFully(int fd, const std::uint8_t* data, std::size_t size, off_t offset, const std::string& name) {
    while (size > 0) {
        ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw IoError(name, errnoText());
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
}

} // namespace

RecordFile::RecordFile(std::filesystem::path path, std::size_t recordSize, int fd)
    : path_(std::move(path)), recordSize_(recordSize), fd_(fd) {}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : path_(std::move(other.path_)), recordSize_(other.recordSize_), fd_(other.fd_),
      position_(other.position_), sizeAtOpen_(other.sizeAtOpen_) {
    // Leaves the moved-from object without a descriptor, so its destructor closes nothing.
    other.fd_ = -1;
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    if (this != &other) {
        // Closes the descriptor this object held before taking over the other one, so it does not
        // leak.
        if (fd_ >= 0)
            ::close(fd_);
        path_ = std::move(other.path_);
        recordSize_ = other.recordSize_;
        fd_ = other.fd_;
        position_ = other.position_;
        sizeAtOpen_ = other.sizeAtOpen_;
        other.fd_ = -1;
    }
    return *this;
}

// Close errors are lost here; close() is the call that reports them.
RecordFile::~RecordFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

RecordFile RecordFile::open(const std::filesystem::path& path, std::size_t recordSize, Mode mode) {
    // Not blocking: a FIFO or a device under a project file's name must not wait for a writer.
    int fd = ::open(path.c_str(), (mode == Mode::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw IoError(path.string(), errnoText());
    struct stat st {};
    // If fstat fails, st stays zeroed and is not a folder, so the message says no regular file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const std::string reason = S_ISDIR(st.st_mode) ? "is a folder" : "ingen vanlig fil";
        ::close(fd);
        throw IoError(path.string(), reason);
    }
    // Blocking again; no other status flag was set at the open, so none is asked for.
    ::fcntl(fd, F_SETFL, 0);
    RecordFile file(path, recordSize, fd);
    // The size seen at open is stored apart from count(), which looks at the current size every
    // time.
    file.sizeAtOpen_ = static_cast<std::size_t>(st.st_size);
    return file;
}

RecordFile RecordFile::create(const std::filesystem::path& path, std::size_t recordSize) {
    // Truncates an existing file; createNew below fails with EEXIST instead.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw IoError(path.string(), errnoText());
    return RecordFile(path, recordSize, fd);
}

RecordFile RecordFile::createNew(const std::filesystem::path& path, std::size_t recordSize) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw IoError(path.string(), errnoText());
    return RecordFile(path, recordSize, fd);
}

std::size_t RecordFile::count() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        throw IoError(path_.string(), "file not open");
    // Rounds down. Example: 10310 bytes with records of 5154 bytes gives 2, and the last 2 bytes
    // are not counted.
    return static_cast<std::size_t>(st.st_size) / recordSize_;
}

std::vector<std::uint8_t> RecordFile::read() {
    return read(1);
}

std::vector<std::uint8_t> RecordFile::read(std::size_t records) {
    std::vector<std::uint8_t> bytes(records * recordSize_);
    readInto(bytes);
    return bytes;
}

// Reads whole records only. The position moves only after every byte has arrived, so a short file
// throws with the position unchanged.
void RecordFile::readInto(std::span<std::uint8_t> bytes) {
    if (fd_ < 0)
        throw IoError(path_.string(), "file not open");
    if (bytes.size() % recordSize_ != 0)
        throw IoError(path_.string(), "wrong record size");
    const std::size_t size = bytes.size();
    std::size_t got = 0;
    auto offset = static_cast<off_t>(position_ * recordSize_);
    while (got < size) {
        ssize_t n = ::pread(fd_, bytes.data() + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw IoError(path_.string(), errnoText());
        }
        // pread returns 0 at end of file; without this check the loop would never finish.
        if (n == 0)
            throw IoError(path_.string(), "read beyond end of file");
        got += static_cast<std::size_t>(n);
    }
    position_ += size / recordSize_;
}

void RecordFile::write(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != recordSize_)
        throw IoError(path_.string(), "wrong record size");
    writeRecords(bytes);
}

// A position past the end of the file is allowed.
void RecordFile::writeRecords(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0)
        throw IoError(path_.string(), "file not open");
    if (bytes.size() % recordSize_ != 0)
        throw IoError(path_.string(), "wrong record size");
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw IoError(path_.string(), errnoText());
    auto offset = static_cast<off_t>(position_ * recordSize_);
    // Example: a one-record file with the position at 3 gets two records of zero bytes before the
    // new data, at offset 3 · recordSize.
    if (st.st_size < offset) {
        // Fill the gap explicitly rather than relying on a sparse hole.
        std::vector<std::uint8_t> zeros(static_cast<std::size_t>(offset - st.st_size), 0);
        writeFully(fd_, zeros.data(), zeros.size(), st.st_size, path_.string());
    }
    writeFully(fd_, bytes.data(), bytes.size(), offset, path_.string());
    position_ += bytes.size() / recordSize_;
}

void RecordFile::truncate() {
    // Cuts the file at the current position, dropping every record from there on.
    if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(position_ * recordSize_)) != 0)
        throw IoError(path_.string(), fd_ < 0 ? "file not open" : errnoText());
}

void RecordFile::sync() {
    if (fd_ < 0 || !syncDescriptor(fd_, path_))
        throw IoError(path_.string(), fd_ < 0 ? "file not open" : errnoText());
}

void RecordFile::close() {
    if (fd_ >= 0) {
        int rc = ::close(fd_);
        // Cleared before the error is thrown, so the destructor cannot close the descriptor a
        // second time.
        fd_ = -1;
        if (rc != 0)
            throw IoError(path_.string(), errnoText());
    }
}

bool fileExists(const std::filesystem::path& path) {
    std::error_code ec;
    // Follows symbolic links; an error of any kind counts as no file.
    return std::filesystem::is_regular_file(path, ec);
}

void eraseFile(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec)
        throw IoError(path.string(), ec.message());
}

namespace {

struct Replacement {
    std::filesystem::path target;
    mode_t mode = 0644; // of the file replaced; a new file gets 0644
};

// Finds what a replacement must rename onto and which permission bits it keeps. A missing name is
// a new file with 0644. A regular file gives itself. A link to a regular file gives the resolved
// path with that file's bits. Anything else, including a link that names nothing, throws.
Replacement replacementOf(const std::filesystem::path& path) {
    struct stat own {};
    if (::lstat(path.c_str(), &own) != 0)
        return {path}; // a new file
    if (S_ISREG(own.st_mode))
        return {path, own.st_mode & 07777};
    struct stat target {};
    if (S_ISLNK(own.st_mode) && ::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
        std::error_code ec;
        auto resolved = std::filesystem::canonical(path, ec);
        if (!ec)
            return {resolved, target.st_mode & 07777};
    }
    throw IoError(path.string(), "ingen vanlig fil");
}

} // namespace

std::filesystem::path replacementTarget(const std::filesystem::path& path) {
    return replacementOf(path).target;
}

namespace {

// The name a staged file takes before it is renamed: hidden, beside its target, ".tmp" and the
// six characters mkstemp fills in.
std::string stagingTemplate(const std::string& targetName) {
    // Example: "a.rtl" gives ".a.rtl.tmpXXXXXX".
    return "." + targetName + ".tmpXXXXXX";
}
// StagedNameExtra counts the leading dot as well: 10 + 1 = 11.
static_assert(std::string_view(".tmpXXXXXX").size() + 1 == StagedNameExtra);

} // namespace

bool isStagedNameOf(const std::string& fileName, const std::string& targetName) {
    // The prefix is the dot, the target name and ".tmp", which is target.size() + 5 characters.
    const std::string prefix = stagingTemplate(targetName).substr(0, targetName.size() + 5);
    if (fileName.size() != prefix.size() + 6 || fileName.compare(0, prefix.size(), prefix) != 0)
        return false;
    // Only a name ending in exactly six letters or digits counts as staged.
    for (std::size_t i = prefix.size(); i < fileName.size(); ++i) {
        const char c = fileName[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

namespace {

// A temporary file beside its target with the bytes written but not yet on the disk.
struct PendingFile {
    std::filesystem::path target;
    std::string tmpName;
    int fd = -1;
};

// Makes the file of a unique hidden name beside `given`, with the mode of the file it replaces.
PendingFile openStaged(const std::filesystem::path& given) {
    // A symbolic link stays a link: the file it names is replaced, beside itself.
    const auto [path, mode] = replacementOf(given);
    // A bare file name stages in the current folder.
    auto dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::string tmpl = (dir / stagingTemplate(path.filename().string())).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    // mkstemp replaces the Xs in place, which is why the name is a writable buffer that ends in a
    // null.
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        throw IoError(path.string(), errnoText());
    ::fchmod(fd, mode);
    // tmpName holds the full path in the target's folder, because the rename and unlink calls use
    // it.
    return {path, std::string(name.data()), fd};
}

// Writes the bytes under a unique hidden name beside `path` and starts putting them on the disk.
PendingFile startStaging(const std::filesystem::path& given, std::span<const std::uint8_t> bytes) {
    PendingFile pending = openStaged(given);
    try {
        writeFully(pending.fd, bytes.data(), bytes.size(), 0, pending.target.string());
        // Only a head start: the fsync below is what counts.
        ::sync_file_range(pending.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    } catch (...) {
        ::close(pending.fd);
        ::unlink(pending.tmpName.c_str());
        throw;
    }
    return pending;
}

// Puts the file on the disk and closes it; false with errno set when either fails.
bool finishStaging(PendingFile& pending) {
    const bool synced = syncDescriptor(pending.fd, pending.target);
    // Saved because close may overwrite errno; the sync error is the one reported.
    const int syncErrno = errno;
    const bool closed = ::close(pending.fd) == 0;
    // Closed in any case; fd −1 keeps discard from closing it again.
    pending.fd = -1;
    if (!synced)
        errno = syncErrno;
    return synced && closed;
}

// After the renames: each folder once, so that the new names are on the disk too.
void syncFoldersOf(const std::vector<PendingFile>& placed) {
    std::vector<std::filesystem::path> folders;
    for (const auto& p : placed)
        if (std::find(folders.begin(), folders.end(), p.target.parent_path()) == folders.end())
            folders.push_back(p.target.parent_path());
    for (const auto& folder : folders)
        syncFolder(folder);
}

// Called only with files that have not been renamed, so each unlink removes a temporary name and
// never a target.
void discard(std::vector<PendingFile>& pending) {
    for (auto& p : pending) {
        if (p.fd >= 0)
            ::close(p.fd);
        ::unlink(p.tmpName.c_str());
    }
}

} // namespace

StagedRecordFile createStagedRecordFile(const std::filesystem::path& path, std::size_t recordSize) {
    PendingFile pending = openStaged(path);
    // The caller writes through a RecordFile on the temporary name; the target is returned for the
    // later rename.
    return {RecordFile(pending.tmpName, recordSize, pending.fd), pending.target};
}

void removeStagedLeftovers(const std::filesystem::path& folder,
                           const std::function<bool(const std::string& targetName)>& isTarget) {
    // Ten characters: ".tmp" and the six filled in by mkstemp.
    const std::size_t tailSize = stagingTemplate("").size() - 1; // ".tmp" and six characters
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= 1 + tailSize)
            continue;
        // Example: ".a.rtl.tmpAb12Cd" gives the target name "a.rtl".
        const std::string target = name.substr(1, name.size() - 1 - tailSize);
        if (!isStagedNameOf(name, target) || !isTarget(target))
            continue;
        std::error_code typeError;
        // Symbolic links and other non-regular entries are never removed. Errors in this loop are
        // ignored, and the loop stops when iteration fails.
        if (it->is_symlink(typeError) || !it->is_regular_file(typeError))
            continue;
        std::error_code removeError;
        std::filesystem::remove(it->path(), removeError);
    }
}

std::filesystem::path stageFileContents(const std::filesystem::path& path,
                                        std::span<const std::uint8_t> bytes) {
    std::vector<PendingFile> pending{startStaging(path, bytes)};
    // The synced temporary file is left for the caller, who gets its name; on failure it is
    // removed.
    if (!finishStaging(pending.front())) {
        const std::string reason = errnoText();
        discard(pending);
        throw IoError(path.string(), reason);
    }
    return pending.front().tmpName;
}

void replaceFileContents(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    replaceFilesContents({{path, bytes}});
}

// Works in phases: write every file, sync every file, rename each in order, then sync the folders.
// A failure before the first rename leaves only the old files.
void replaceFilesContents(const std::vector<FileContents>& files, const AroundRename& aroundRename) {
    std::vector<PendingFile> pending;
    pending.reserve(files.size());
    try {
        // Every file written before any is synced, so the file system can commit them together.
        for (const auto& f : files)
            pending.push_back(startStaging(f.path, f.bytes));
        for (auto& p : pending)
            if (!finishStaging(p))
                throw IoError(p.target.string(), errnoText());
    } catch (...) {
        discard(pending);
        throw;
    }
    for (std::size_t i = 0; i < pending.size(); ++i) {
        int error = 0;
        // Records the rename error instead of throwing, so aroundRename runs its code both before
        // and after the rename; the lambda captures error by reference.
        const std::function<void()> rename = [&] {
            error = ::rename(pending[i].tmpName.c_str(), pending[i].target.c_str()) == 0 ? 0 : errno;
        };
        // Copied before the rename. The files from i on are the ones a failure must clean up,
        // while earlier ones are already in place and stay there.
        std::vector<PendingFile> rest(pending.begin() + static_cast<std::ptrdiff_t>(i), pending.end());
        try {
            if (aroundRename)
                aroundRename(pending[i].tmpName, pending[i].target, rename);
            else
                rename();
        } catch (...) {
            discard(rest);
            throw;
        }
        // Files renamed earlier keep their new contents; only the rest are discarded.
        if (error != 0) {
            discard(rest);
            throw IoError(pending[i].target.string(), std::strerror(error));
        }
    }
    syncFoldersOf(pending);
}

} // namespace vesklar
