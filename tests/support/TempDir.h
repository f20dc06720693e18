/*
 * Gives each test a uniquely named folder, under the system temporary folder or a chosen base,
 * that is deleted with all its content when the object is destroyed. Copying is deleted, so only
 * one object ever removes a given folder. The free functions read and write a whole file as raw
 * bytes.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace vesklar::test {

// A fresh folder under the system's temporary folder, removed with its content afterwards.
class TempDir {
public:
    TempDir() : TempDir(std::filesystem::temp_directory_path()) {}
    // The same inside `base`, a folder on another file system for instance.
    explicit TempDir(const std::filesystem::path& base) {
        std::random_device rd;
        // Up to 100 random names are tried. create_directory returns false for a name that already
        // exists, so a clash picks another name instead of sharing a folder; 100 clashes throw.
        for (int i = 0; i < 100; ++i) {
            auto p = base / ("vesklar-test-" + std::to_string(rd()));
            if (std::filesystem::create_directory(p)) {
                path_ = p;
                return;
            }
        }
        throw std::runtime_error("no temporary folder");
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace vesklar::test
