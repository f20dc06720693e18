#pragma once

// Readable heat-loss tables (examples/*-rum.txt) turned into a room file of the heat-loss
// program, so the radiator list can be tried and tested without that program.
//
//   supply = 60                          header: version (default 1), supply, return
//   return = 40
//   room = 101 Vardagsrum                a room; its radiators follow
//   radiator = C22 600x1400 | 1800 | 4,5 the type | heat output W | volume l [| second heat output]
//
// Blank lines and lines starting with '#' are skipped.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vesklar::tools {

struct HeatLossRadiator {
    std::string type;
    std::string heatOutput;
    std::string volume;
    std::string heatOutputAlt;
    std::string sectionStart;
    std::int32_t linkNumber = 0;
};

struct HeatLossRoomRow {
    std::string name;
    std::vector<HeatLossRadiator> radiators;
};

struct HeatLossTable {
    std::string version = "1";
    std::string supply = "60";
    std::string ret = "40";
    std::vector<HeatLossRoomRow> rooms;
};

// Parses a table; throws TableError naming the line and what is wrong.
HeatLossTable parseHeatLossTable(const std::string& text, const std::string& sourceName);

// The file's bytes: the header record, then one record per room. fill gives each byte that no
// known field owns (the heat-loss program's own data); zero when not given.
std::vector<std::uint8_t>
heatLossFileBytes(const HeatLossTable& table,
                  const std::function<std::uint8_t(std::size_t record, std::size_t offset)>& fill = {});

void writeHeatLossFile(const HeatLossTable& table, const std::filesystem::path& file);

} // namespace vesklar::tools
