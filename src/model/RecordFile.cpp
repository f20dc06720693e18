#include "model/RecordFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesklar {
namespace {

std::string errnoText() {
    return std::strerror(errno);
}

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
      position_(other.position_) {
    other.fd_ = -1;
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        path_ = std::move(other.path_);
        recordSize_ = other.recordSize_;
        fd_ = other.fd_;
        position_ = other.position_;
        other.fd_ = -1;
    }
    return *this;
}

RecordFile::~RecordFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

RecordFile RecordFile::open(const std::filesystem::path& path, std::size_t recordSize, Mode mode) {
    int fd = ::open(path.c_str(), (mode == Mode::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        throw IoError(path.string(), errnoText());
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw IoError(path.string(), "is a folder");
    }
    return RecordFile(path, recordSize, fd);
}

RecordFile RecordFile::create(const std::filesystem::path& path, std::size_t recordSize) {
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

void RecordFile::writeRecords(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0)
        throw IoError(path_.string(), "file not open");
    if (bytes.size() % recordSize_ != 0)
        throw IoError(path_.string(), "wrong record size");
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw IoError(path_.string(), errnoText());
    auto offset = static_cast<off_t>(position_ * recordSize_);
    if (st.st_size < offset) {
        // Fill the gap explicitly rather than relying on a sparse hole.
        std::vector<std::uint8_t> zeros(static_cast<std::size_t>(offset - st.st_size), 0);
        writeFully(fd_, zeros.data(), zeros.size(), st.st_size, path_.string());
    }
    writeFully(fd_, bytes.data(), bytes.size(), offset, path_.string());
    position_ += bytes.size() / recordSize_;
}

void RecordFile::truncate() {
    if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(position_ * recordSize_)) != 0)
        throw IoError(path_.string(), fd_ < 0 ? "file not open" : errnoText());
}

void RecordFile::sync() {
    if (fd_ < 0 || ::fsync(fd_) != 0)
        throw IoError(path_.string(), fd_ < 0 ? "file not open" : errnoText());
}

void RecordFile::close() {
    if (fd_ >= 0) {
        int rc = ::close(fd_);
        fd_ = -1;
        if (rc != 0)
            throw IoError(path_.string(), errnoText());
    }
}

bool fileExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void eraseFile(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec)
        throw IoError(path.string(), ec.message());
}

std::filesystem::path stageFileContents(const std::filesystem::path& path,
                                        std::span<const std::uint8_t> bytes) {
    auto dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::string tmpl = (dir / ("." + path.filename().string() + ".tmpXXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        throw IoError(path.string(), errnoText());
    std::string tmpName(name.data());
    try {
        writeFully(fd, bytes.data(), bytes.size(), 0, path.string());
        if (::fsync(fd) != 0)
            throw IoError(path.string(), errnoText());
        struct stat st {};
        ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
        if (::close(fd) != 0) {
            fd = -1;
            throw IoError(path.string(), errnoText());
        }
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tmpName.c_str());
        throw;
    }
    return tmpName;
}

void replaceFileContents(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    const auto tmpName = stageFileContents(path, bytes);
    if (::rename(tmpName.c_str(), path.c_str()) != 0) {
        const std::string reason = errnoText();
        ::unlink(tmpName.c_str());
        throw IoError(path.string(), reason);
    }
}

} // namespace vesklar
