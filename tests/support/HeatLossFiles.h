#pragma once

// Heat-loss room files for tests, written with the program's own record code. Every byte that
// no known field owns is filled with a pattern, as the heat-loss program fills them with its own
// data, so a test sees whether such a byte was disturbed.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "HeatLossTable.h"
#include "support/TempDir.h"

namespace vesklar::test {

using TestRadiator = tools::HeatLossRadiator;
using TestRoom = tools::HeatLossRoomRow;

struct TestHeader {
    std::string version = "1";
    std::string supply = "60";
    std::string ret = "40";
};

inline std::vector<std::uint8_t> heatLossBytes(const std::vector<TestRoom>& rooms,
                                               const TestHeader& head = {}) {
    return tools::heatLossFileBytes({head.version, head.supply, head.ret, rooms},
                                    [](std::size_t record, std::size_t j) {
                                        return static_cast<std::uint8_t>((j * 31 + record * 7 + 0x5A) & 0xFF);
                                    });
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
