#pragma once

// Heat-loss room files for tests, written with the program's own record code. Every byte that
// no known field owns is filled with a pattern, as the heat-loss program fills them with its own
// data, so a test sees whether such a byte was disturbed.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/RadiatorFiles.h"
#include "model/Records.h"
#include "support/TempDir.h"

namespace vesklar::test {

struct TestRadiator {
    std::string type;
    std::string heatOutput;
    std::string volume;
    std::string heatOutputAlt;
    std::string sectionStart;
    std::int32_t linkNumber = 0;
};

struct TestRoom {
    std::string name;
    std::vector<TestRadiator> radiators;
};

struct TestHeader {
    std::string version = "1";
    std::string supply = "60";
    std::string ret = "40";
};

inline void fillPattern(std::array<std::uint8_t, HeatLossRecordSize>& raw, std::size_t record) {
    for (std::size_t j = 0; j < raw.size(); ++j)
        raw[j] = static_cast<std::uint8_t>((j * 31 + record * 7 + 0x5A) & 0xFF);
}

inline std::vector<std::uint8_t> heatLossBytes(const std::vector<TestRoom>& rooms, const TestHeader& head = {}) {
    HeatLossHeader header;
    fillPattern(header.raw, 0);
    header.FormatVersion = head.version;
    header.SupplyTempText = head.supply;
    header.ReturnTempText = head.ret;
    auto h = encodeRecord(header);
    std::vector<std::uint8_t> bytes(h.begin(), h.end());
    for (std::size_t k = 0; k < rooms.size(); ++k) {
        HeatLossRoom room;
        fillPattern(room.raw, k + 1);
        room.RoomName = rooms[k].name;
        // Slots after the last radiator hold an empty type, which ends the room's list.
        for (std::size_t i = 0; i < room.Slots.size(); ++i) {
            RadiatorSlot& slot = room.Slots[i];
            if (i < rooms[k].radiators.size()) {
                const TestRadiator& r = rooms[k].radiators[i];
                slot = {r.type, r.heatOutput, r.heatOutputAlt, r.volume, r.sectionStart, r.linkNumber};
            } else {
                slot = {"", "", "", "", "", 0};
            }
        }
        auto b = encodeRecord(room);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

inline void writeHeatLossFile(const std::filesystem::path& path, const std::vector<TestRoom>& rooms,
                              const TestHeader& head = {}) {
    writeBytes(path, heatLossBytes(rooms, head));
}

// Rooms with the cases a list must show: two radiators (one with only the second heat output,
// volumes with a comma and a point), a room without radiator, and a room of one radiator.
inline std::vector<TestRoom> sampleRooms() {
    return {
        {"101 Hall", {{"C22 600x1000", "1000", "2,5", "", "", 0}, {"C11 300x500", "", "0,3", "450", "", 0}}},
        {"102 Förråd", {}},
        {"103 Kök", {{"C33 600x1200", "1250", "3.5", "", "", 0}}},
    };
}

} // namespace vesklar::test
