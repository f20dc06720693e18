// Record codecs and the record-file reader on any bytes: the first byte picks the record type.
// A decoded record encodes back to its bytes wherever no length byte exceeds its field, and a
// second round gives the same bytes as the first.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "FuzzSupport.h"
#include "model/Errors.h"
#include "model/RecordFile.h"
#include "model/Records.h"

namespace {
using namespace vesklar;

template <class R> void roundTrip(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> bytes(R::Size, 0);
    std::copy_n(data.begin(), std::min(data.size(), R::Size), bytes.begin());
    const R record = decodeRecord<R>(bytes);
    const auto once = encodeRecord(record);
    bool lengthsFit = true;
    for (const auto& [offset, capacity] : fuzz::textFields<R>())
        lengthsFit = lengthsFit && bytes[offset] <= capacity;
    if (lengthsFit && !std::equal(once.begin(), once.end(), bytes.begin()))
        std::abort(); // stored bytes changed by a read and a write
    const auto twice = encodeRecord(decodeRecord<R>(once));
    if (once != twice)
        std::abort();
}

template <class R> void readAsFile(std::span<const std::uint8_t> data) {
    const auto file = fuzz::scratchFolder() / "records.bin";
    fuzz::writeFile(file, data);
    try {
        const std::vector<R> records = readAllRecords<R>(file);
        if (records.size() != data.size() / R::Size)
            std::abort(); // a trailing partial record never counts, a whole one always does
        for (std::size_t i = 0; i < records.size(); ++i)
            if (!std::equal(records[i].raw.begin(), records[i].raw.end(), data.begin() + long(i * R::Size)))
                std::abort();
        if (!records.empty()) {
            const R last = readRecordAt<R>(file, records.size() - 1);
            if (last.raw != records.back().raw)
                std::abort();
        }
    } catch (const IoError&) {
    }
}

template <class R> void both(std::span<const std::uint8_t> data) {
    roundTrip<R>(data);
    readAsFile<R>(data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    switch (data[0] % 6) {
    case 0: both<GeneralRecord>(rest); break;
    case 1: both<SectionRecord>(rest); break;
    case 2: both<ErrorRecord>(rest); break;
    case 3: both<MaterialQuantityRecord>(rest); break;
    case 4: both<RegisterRecord>(rest); break;
    case 5: both<UserRecord>(rest); break;
    }
    return 0;
}
