#pragma once

// The room files of the heat-loss program (".tdi") and the project's radiator link file (".rtl").
//
// A heat-loss file belongs to another program: it is read read-only, and the only write is the
// start node and link number of one radiator slot, in place, after the record was checked to be
// the one the list shows. Its records are never decoded and encoded again as a whole.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/NumberText.h"
#include "model/RecordCodec.h"

namespace vesklar {

inline constexpr int RadiatorSlots = 20;
inline constexpr std::size_t HeatLossRecordSize = 5154;

// Record 0 of a heat-loss file: the fields this program reads.
struct HeatLossHeader {
    static constexpr std::size_t Size = HeatLossRecordSize;

    std::string FormatVersion;
    std::string SupplyTempText;
    std::string ReturnTempText;

    std::array<std::uint8_t, Size> raw{};

    // The version and return texts have no stated capacity: their length byte is taken as stored.
    template <class Self, class V> static void fields(Self& r, V&& v) {
        v.text(0, 255, r.FormatVersion);
        v.text(2969, 5, r.SupplyTempText);
        v.text(2975, 255, r.ReturnTempText);
    }
};

struct RadiatorSlot {
    std::string RadiatorType;
    std::string HeatOutput;
    std::string HeatOutputAlt;
    std::string WaterVolume;
    std::string SectionStart;
    std::int32_t LinkFileNumber = 0;
};

inline constexpr std::size_t SectionStartOffset(int slot) {
    return 4327 + 16 * static_cast<std::size_t>(slot);
}
inline constexpr std::size_t LinkFileNumberOffset(int slot) {
    return 5047 + 4 * static_cast<std::size_t>(slot);
}

// Records 1, 2, ... of a heat-loss file: one room with up to 20 radiator slots (index 0 to 19).
struct HeatLossRoom {
    static constexpr std::size_t Size = HeatLossRecordSize;

    std::string RoomName;
    std::array<RadiatorSlot, RadiatorSlots> Slots;

    std::array<std::uint8_t, Size> raw{};

    template <class Self, class V> static void fields(Self& r, V&& v) {
        v.text(209, 255, r.RoomName);
        for (int i = 0; i < RadiatorSlots; ++i) {
            auto& s = r.Slots[static_cast<std::size_t>(i)];
            v.text(2987 + 31 * static_cast<std::size_t>(i), 30, s.RadiatorType);
            v.text(3847 + 6 * static_cast<std::size_t>(i), 5, s.HeatOutput);
            v.text(3967 + 6 * static_cast<std::size_t>(i), 5, s.HeatOutputAlt);
            v.text(4207 + 6 * static_cast<std::size_t>(i), 5, s.WaterVolume);
            v.text(SectionStartOffset(i), 15, s.SectionStart);
            v.i32(LinkFileNumberOffset(i), s.LinkFileNumber);
        }
    }
};

// One row of the radiator list below its caption row. A room's first row carries its name; a
// blank row separates two rooms and ends the list.
struct RadiatorRow {
    std::string roomName;     // the room this row belongs to (also in its later rows)
    bool firstOfRoom = false; // the row shows the room's name
    std::string radiatorType;
    std::string heatOutput; // the heat output, or the second text when that is empty
    std::string waterVolume;
    std::string sectionStart;
    int roomRecord = 0; // k: record number of the room; 0 in a blank row
    int slot = 0;       // i: 1 to 20; 0 in a room's row without radiator and in a blank row

    bool hasRadiator() const { return slot > 0; }
    bool operator==(const RadiatorRow&) const = default;
};

struct HeatLossList {
    enum class Status { Loaded, WrongVersion, TemperaturesDiffer };
    Status status = Status::Loaded;
    HeatLossHeader header;
    std::vector<RadiatorRow> rows; // empty unless loaded
};

// Reads a heat-loss file read-only. The format version must be 1 and the header temperatures
// must equal the whole numbers of the supply and return texts the main window shows. A version
// or temperature text that is no whole number is a ConversionError, an unreadable file an IoError.
HeatLossList loadHeatLossFile(const std::filesystem::path& file, const std::string& supplyTempText,
                              const std::string& returnTempText);

// The rows of the list from the rooms in file order.
std::vector<RadiatorRow> radiatorRows(const std::vector<HeatLossRoom>& rooms);

enum class RadiatorLinkResult { Written, FileChanged };

// Writes the start node (cut to 15 characters) and the link number into the slot of the row, in
// place. Before that, record k is read again and its version, room name, radiator type, heat
// output and volume must still be what the row shows; otherwise nothing is written and
// FileChanged returned. Exactly the bytes of the two fields change.
RadiatorLinkResult writeRadiatorLink(const std::filesystem::path& file, const RadiatorRow& row,
                                     const std::string& sectionStart, std::int32_t linkFileNumber);

// The flow text a transfer puts into the section page for a heat output text (whole watts), in
// the page's unit: in W the text itself, in l/h Q / (|ts − tr| · c) · 3600 rounded, in l/s
// Q / (|ts − tr| · c) as the section page shows l/s. A heat output that is no whole number is a
// ConversionError; equal temperatures or a heat capacity not above 0 a CalcError.
std::string radiatorFlowText(const std::string& heatOutput, FlowUnit unit, long supplyTemp, long returnTemp,
                             long heatCapacity, bool decimalPointFlag);

// The whole litres a transfer puts into the section page: the volume (comma or point) rounded,
// halves to even, and at least 1. A text that is no number, or more litres than a section
// holds, is a ConversionError.
std::string radiatorVolumeText(const std::string& volume);

// The project's link file: one record for every heat-loss file used, in the order of first use.
struct RadiatorLinkRecord {
    static constexpr std::size_t Size = 516;

    std::int16_t FileNumber = 0;
    std::string ProjectBase;
    std::string HeatLossPath;

    std::array<std::uint8_t, Size> raw{};

    template <class Self, class V> static void fields(Self& r, V&& v) {
        v.i16(2, r.FileNumber);
        v.text(4, 255, r.ProjectBase);
        v.text(260, 255, r.HeatLossPath);
    }
};

// True when the path can be stored in the link file whole: at most 255 characters, all of them
// in Windows-1252.
bool fitsLinkFile(const std::string& heatLossPath);

// The path of the link file's first record; nullopt when the file is missing or empty.
std::optional<std::string> firstLinkedPath(const std::filesystem::path& linkFile);

// The number of the heat-loss file in the link file (the last record naming it exactly). A path
// not listed yet is appended with one more than the last number; the file is created when
// missing. A path that does not fit is refused with an IoError before anything is written. A
// failure removes nothing: a symbolic link there that names no file is refused and stays.
std::int16_t linkFileNumber(const std::filesystem::path& linkFile, const std::filesystem::path& projectBase,
                            const std::string& heatLossPath);

} // namespace vesklar
