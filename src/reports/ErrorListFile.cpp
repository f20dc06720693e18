/*
 * Reads fixed-size error records through RecordFile. record() keeps one aligned block of decoded
 * records and rereads only when a row falls outside it. distinctTexts() scans the raw bytes in
 * large chunks, collecting each text field's distinct values without decoding whole records. Both
 * read no further than the smaller of the count at opening and the file's current count, so a file
 * cut meanwhile yields fewer records. fileStamp and FileStamp::recent tell from stat data whether
 * the file at a path has changed.
 */
#include "reports/ErrorListFile.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "model/Win1252.h"

namespace vesklar::reports {
namespace {

// Records decoded per cached block in record(); blocks start at multiples of this.
constexpr std::size_t BlockRecords = 256;
// Records per chunk in distinctTexts; its buffer holds at most this many.
constexpr std::size_t ScanRecords = 16384;

// A stored text as its length byte and characters, without the bytes beyond its length.
std::string_view storedText(const std::uint8_t* record, std::size_t offset, std::size_t capacity) {
    // The view keeps the length byte first, so texts of different lengths never compare equal.
    // Clamping stops a corrupt length byte reading past the field: a length byte of 200 in a
    // 40-character field gives a 41-byte view.
    const std::size_t length = std::min<std::size_t>(record[offset], capacity);
    return {reinterpret_cast<const char*>(record + offset), length + 1};
}

struct TextHash {
    using is_transparent = void;
    // The transparent hash with std::equal_to<> lets seen.find take a string_view without building
    // a std::string per lookup.
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// The distinct stored texts of one field; a run of equal texts is looked up once.
struct Distinct {
    TextSet seen;
    std::string last;
    bool any = false;

    // last is updated even past the cap, so runs are still skipped then. Past MaxDistinct kept
    // texts, a new one only raises longer to its character count, the view size less the length
    // byte. Kept texts are decoded without their length byte.
    void add(std::vector<std::string>& out, std::size_t& longer, std::string_view stored) {
        if (any && stored == last)
            return;
        last.assign(stored);
        any = true;
        if (seen.find(stored) != seen.end())
            return;
        if (seen.size() >= ErrorListTexts::MaxDistinct) {
            // One byte is one character in the file's code page.
            longer = std::max(longer, stored.size() - 1);
            return;
        }
        seen.emplace(stored);
        out.push_back(win1252::decode(stored.substr(1)));
    }
};

} // namespace

ErrorListRow errorListRow(const ErrorRecord& record) {
    return {std::to_string(record.SectionNumber), record.StartNode + " - " + record.EndNode, record.Message};
}

FileStamp fileStamp(const std::filesystem::path& path) {
    struct stat st {};
    // A failed stat gives a stamp with exists false and every field zero, so two looks at a
    // missing file compare equal.
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return {true,
            static_cast<std::uintmax_t>(st.st_dev),
            static_cast<std::uintmax_t>(st.st_ino),
            static_cast<std::uintmax_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

bool FileStamp::recent() const {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    // Two seconds: recent when the later of modification and status-change time lies less than
    // this before now.
    constexpr std::int64_t Settled = 2'000'000'000;
    return nowNs - std::max(modifiedNs, changedNs) < Settled;
}

ErrorListFile::ErrorListFile(const std::filesystem::path& path)
    : file_(RecordFile::open(path, ErrorRecord::Size, RecordFile::Mode::ReadOnly)), count_(file_->count()) {}

std::optional<ErrorRecord> ErrorListFile::record(std::size_t row) {
    if (!file_ || row >= count_)
        return std::nullopt;
    if (row < blockFirst_ || row >= blockFirst_ + block_.size()) {
        block_.clear();
        // Rounds down to a block boundary: row 600 gives 512, and the block covers 512 to 767 when
        // the file still holds them.
        blockFirst_ = row - row % BlockRecords;
        // The file may have been cut since it was opened: read what is still there.
        const std::size_t available = std::min(file_->count(), count_);
        if (blockFirst_ >= available)
            return std::nullopt;
        const std::size_t n = std::min(BlockRecords, available - blockFirst_);
        std::vector<std::uint8_t> bytes(n * ErrorRecord::Size);
        file_->seek(blockFirst_);
        file_->readInto(bytes);
        block_.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            codec::decodeInto(block_[i], std::span<const std::uint8_t>(bytes).subspan(i * ErrorRecord::Size,
                                                                                      ErrorRecord::Size));
    }
    // A block read short because the file shrank can still leave row past its end.
    if (row - blockFirst_ >= block_.size())
        return std::nullopt;
    return block_[row - blockFirst_];
}

ErrorListTexts ErrorListFile::distinctTexts() {
    ErrorListTexts texts;
    if (!file_)
        return texts;
    Distinct messages, starts, ends;
    // One flag per 16-bit pattern, indexed unsigned, so negative sections get their own slot: -1
    // marks index 65535.
    std::vector<bool> sections(65536, false);
    const std::size_t available = std::min(file_->count(), count_);
    const auto buffer =
        std::make_unique_for_overwrite<std::uint8_t[]>(std::min(available, ScanRecords) * ErrorRecord::Size);
    for (std::size_t first = 0; first < available; first += ScanRecords) {
        const std::size_t n = std::min(ScanRecords, available - first);
        file_->seek(first);
        file_->readInto({buffer.get(), n * ErrorRecord::Size});
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* record = buffer.get() + i * ErrorRecord::Size;
            // The field offsets of ErrorRecord.
            messages.add(texts.messages, texts.longerMessage, storedText(record, 25, 40));
            starts.add(texts.startNodes, texts.longerStartNode, storedText(record, 3, 10));
            ends.add(texts.endNodes, texts.longerEndNode, storedText(record, 14, 10));
            // Little-endian 16-bit section number at bytes 1 and 2: bytes 0x34, 0x12 give 0x1234,
            // that is 4660.
            const auto section = static_cast<std::int16_t>(record[1] | (record[2] << 8));
            if (!sections[static_cast<std::uint16_t>(section)]) {
                sections[static_cast<std::uint16_t>(section)] = true;
                texts.sections.push_back(section);
            }
        }
    }
    return texts;
}

} // namespace vesklar::reports
