/*
 * Reads the heat-loss program's room files and the project's radiator link file, and writes into
 * them. loadHeatLossFile checks record 0 (version 1, matching temperatures), decodes the room
 * records and flattens them through radiatorRows into list rows. writeRadiatorLink later takes one
 * of those rows, rereads its record, checks it still matches, and patches only the slot's start
 * node and link number in place. radiatorFlowText and radiatorVolumeText turn a row's texts into
 * section-page values. linkFileNumber finds or appends the heat-loss path in the link file and
 * returns its number.
 */
#include "model/RadiatorFiles.h"

#include <cmath>
#include <limits>
#include <span>

#include "model/Errors.h"
#include "model/NumberText.h"
#include "model/RecordFile.h"
#include "model/Records.h"
#include "model/Win1252.h"

namespace vesklar {
namespace {

// Accepts the whole long range, so only text that is no whole number fails.
long wholeNumber(const std::string& text) {
    return parseWhole(text, std::numeric_limits<long>::min(), std::numeric_limits<long>::max());
}

// A version text that is no whole number throws rather than returning false; writeRadiatorLink
// catches that ConversionError and loadHeatLossFile lets it through.
bool versionAccepted(const HeatLossHeader& header) {
    return wholeNumber(header.FormatVersion) == 1;
}

// A slot with an empty first heat-output text shows the second one, in the list and in the
// comparison before a write.
std::string shownHeatOutput(const RadiatorSlot& slot) {
    return slot.HeatOutput.empty() ? slot.HeatOutputAlt : slot.HeatOutput;
}

} // namespace

// Example: room A with two radiators and room B with none gives A (first), A, blank, B (slot 0),
// blank. No rooms gives a single blank row.
std::vector<RadiatorRow> radiatorRows(const std::vector<HeatLossRoom>& rooms) {
    std::vector<RadiatorRow> rows;
    for (std::size_t r = 0; r < rooms.size(); ++r) {
        const HeatLossRoom& room = rooms[r];
        // Record numbers start at 1 because record 0 of the file is the header.
        const int k = static_cast<int>(r) + 1;
        if (r > 0)
            rows.push_back({});
        bool any = false;
        for (int i = 0; i < RadiatorSlots; ++i) {
            const RadiatorSlot& slot = room.Slots[static_cast<std::size_t>(i)];
            // Slots are taken as filled from index 0 up; the first empty type ends the room, and
            // any later slots are not shown.
            if (slot.RadiatorType.empty())
                break;
            rows.push_back({room.RoomName, !any, slot.RadiatorType, shownHeatOutput(slot), slot.WaterVolume,
                            slot.SectionStart, k, i + 1});
            any = true;
        }
        // A room without radiators still gets a row, so its name is listed.
        if (!any)
            rows.push_back({room.RoomName, true, "", "", "", "", k, 0});
    }
    rows.push_back({});
    return rows;
}

HeatLossList loadHeatLossFile(const std::filesystem::path& file, const std::string& supplyTempText,
                              const std::string& returnTempText) {
    auto in = RecordFile::open(file, HeatLossRecordSize, RecordFile::Mode::ReadOnly);
    HeatLossList list;
    list.header = in.readRecord<HeatLossHeader>();
    if (!versionAccepted(list.header)) {
        list.status = HeatLossList::Status::WrongVersion;
        return list;
    }
    if (wholeNumber(supplyTempText) != wholeNumber(list.header.SupplyTempText) ||
        wholeNumber(returnTempText) != wholeNumber(list.header.ReturnTempText)) {
        list.status = HeatLossList::Status::TemperaturesDiffer;
        return list;
    }
    // Counts whole records, so a partial trailing record is ignored; record 0 was already read,
    // which leaves n − 1 rooms.
    const std::size_t n = in.count();
    std::vector<HeatLossRoom> rooms;
    if (n > 1) {
        // All rooms are read in one call starting at record 1, where reading the header left the
        // position, and then decoded slice by slice.
        const auto bytes = in.read(n - 1);
        rooms.reserve(n - 1);
        for (std::size_t k = 0; k + 1 < n; ++k)
            rooms.push_back(decodeRecord<HeatLossRoom>(
                std::span<const std::uint8_t>(bytes).subspan(k * HeatLossRecordSize, HeatLossRecordSize)));
    }
    in.close();
    list.rows = radiatorRows(rooms);
    return list;
}

RadiatorLinkResult writeRadiatorLink(const std::filesystem::path& file, const RadiatorRow& row,
                                     const std::string& sectionStart, std::int32_t linkFileNumber) {
    // A blank row or a slot out of range has nothing to write into and is reported like a changed
    // file.
    if (row.roomRecord < 1 || row.slot < 1 || row.slot > RadiatorSlots)
        return RadiatorLinkResult::FileChanged;
    auto io = RecordFile::open(file, HeatLossRecordSize, RecordFile::Mode::ReadWrite);
    const auto k = static_cast<std::size_t>(row.roomRecord);
    // Record k must exist in full; a file that has shrunk since loading gives FileChanged.
    if (io.count() <= k)
        return RadiatorLinkResult::FileChanged;
    const auto header = io.readRecord<HeatLossHeader>();
    try {
        if (!versionAccepted(header))
            return RadiatorLinkResult::FileChanged;
    } catch (const ConversionError&) {
        return RadiatorLinkResult::FileChanged;
    }
    // Seeks to the room record directly, because reading the header moved the position to 1.
    io.seek(k);
    std::vector<std::uint8_t> bytes = io.read();
    const auto room = decodeRecord<HeatLossRoom>(bytes);
    // row.slot is 1-based, so slot 1 is index 0.
    const RadiatorSlot& slot = room.Slots[static_cast<std::size_t>(row.slot - 1)];
    if (room.RoomName != row.roomName || slot.RadiatorType != row.radiatorType ||
        shownHeatOutput(slot) != row.heatOutput || slot.WaterVolume != row.waterVolume)
        return RadiatorLinkResult::FileChanged;

    // Encodes over the bytes just read, so every byte outside the two fields stays as the file had
    // it.
    const codec::Encoder patch{bytes};
    patch.text(SectionStartOffset(row.slot - 1), 15, sectionStart);
    patch.i32(LinkFileNumberOffset(row.slot - 1), linkFileNumber);
    // In place: the file is another program's, so it keeps its own inode and permissions.
    io.seek(k);
    io.write(bytes);
    io.sync();
    io.close();
    return RadiatorLinkResult::Written;
}

std::string radiatorFlowText(const std::string& heatOutput, FlowUnit unit, long supplyTemp, long returnTemp,
                             long heatCapacity, bool decimalPointFlag) {
    // Parsed before the unit test, so a heat output that is no whole number throws even when W
    // returns the text unchanged.
    const long watt = wholeNumber(heatOutput);
    if (unit == FlowUnit::Watt)
        return heatOutput;
    const double difference = std::abs(static_cast<double>(supplyTemp) - static_cast<double>(returnTemp));
    if (difference == 0 || heatCapacity <= 0)
        throw CalcError("tillopps- och returtemperatur lika eller värmekapacitet 0");
    // Litres per second, taking a litre of water as a kilogram.
    const double perSecond = static_cast<double>(watt) / (difference * static_cast<double>(heatCapacity));
    // Example: 1000 W, 55 and 45 degrees, capacity 4190: 1000 / (10 · 4190) ≈ 0.0239 per second,
    // times 3600 ≈ 85.9 per hour before formatWhole.
    if (unit == FlowUnit::LitrePerHour)
        return formatWhole(perSecond * 3.6 * 1000);
    return flowText(static_cast<float>(perSecond * 3.6), FlowUnit::LitrePerSecond, 0, 0, 0, decimalPointFlag);
}

std::string radiatorVolumeText(const std::string& volume) {
    // Example: "2,5" rounds to 2, and "0,4" rounds to 0, which is then shown as "1".
    const double litres = roundHalfEven(parseNumber(volume));
    // The limit is the int16 maximum, 32767 litres.
    if (litres > std::numeric_limits<std::int16_t>::max())
        throw ConversionError(volume);
    return litres >= 1 ? formatWhole(litres) : "1";
}

bool fitsLinkFile(const std::string& heatLossPath) {
    // 255 is the capacity of the link record's path field, counted in Windows-1252 characters.
    return win1252::representable(heatLossPath) && win1252::length(heatLossPath) <= 255;
}

std::optional<std::string> firstLinkedPath(const std::filesystem::path& linkFile) {
    // A link file that is missing, or a name that is no regular file, counts as no link.
    if (!fileExists(linkFile))
        return std::nullopt;
    auto in = RecordFile::open(linkFile, RadiatorLinkRecord::Size, RecordFile::Mode::ReadOnly);
    if (in.count() == 0)
        return std::nullopt;
    return in.readRecord<RadiatorLinkRecord>().HeatLossPath;
}

std::int16_t linkFileNumber(const std::filesystem::path& linkFile, const std::filesystem::path& projectBase,
                            const std::string& heatLossPath) {
    // Checked first, so a path that cannot be stored is refused before the link file is touched.
    if (!fitsLinkFile(heatLossPath))
        throw IoError(linkFile.string(), "sökvägen kan inte sparas: " + heatLossPath);
    const bool existed = fileExists(linkFile);
    int last = -1;
    std::optional<std::int16_t> found;
    if (existed) {
        for (const auto& record : readAllRecords<RadiatorLinkRecord>(linkFile)) {
            // Keeps the number of the last record rather than the largest. A missing file leaves
            // −1, so the first path gets 0.
            last = record.FileNumber;
            // Later matches overwrite earlier ones, so the last record naming the path decides.
            if (record.HeatLossPath == heatLossPath)
                found = record.FileNumber;
        }
    }
    if (found)
        return *found;
    // A new number must still fit in int16.
    if (last >= std::numeric_limits<std::int16_t>::max())
        throw IoError(linkFile.string(), "inga fler filnummer");
    RadiatorLinkRecord record;
    record.FileNumber = static_cast<std::int16_t>(last + 1);
    record.ProjectBase = projectBase.string();
    record.HeatLossPath = heatLossPath;
    if (existed) {
        auto out = RecordFile::open(linkFile, RadiatorLinkRecord::Size, RecordFile::Mode::ReadWrite);
        // A trailing partial record of an earlier failed append is overwritten.
        out.seek(out.count());
        out.writeRecord(record);
        out.sync();
        out.close();
    } else {
        // Made whole or not at all: a killed run leaves no empty link file. A failure leaves
        // nothing of this run's behind, so nothing is removed here: not a user's link that stood
        // at the name, nor a whole file already renamed into place.
        writeAllRecords(linkFile, std::vector<RadiatorLinkRecord>{record});
    }
    return record.FileNumber;
}

} // namespace vesklar
