/*
 * Turns the line-based heat-loss table text into a HeatLossTable, and that table into the bytes of
 * a room file: one header record, then one record per room, each encoded by encodeRecord. Parsing
 * keeps rooms and radiators in the order written, and each radiator line joins the latest room
 * line above it. fill is applied to each record's raw bytes first, and the named fields are set
 * after that. writeHeatLossFile passes no fill.
 */
#include "HeatLossTable.h"

#include <fstream>
#include <sstream>

#include "RegisterTable.h"
#include "TableText.h"
#include "model/RadiatorFiles.h"
#include "model/Records.h"

namespace vesklar::tools {
namespace {

// Splits at every '|' and trims each piece, so "C22 | 1800 | 4,5" gives three cells. A bar as the
// very last character adds no empty cell, because getline yields nothing after a final delimiter.
std::vector<std::string> splitBars(const std::string& value) {
    std::vector<std::string> cells;
    std::istringstream in(value);
    for (std::string cell; std::getline(in, cell, '|');)
        cells.push_back(trim(cell));
    return cells;
}

template <class R>
void fillRaw(R& record, std::size_t number,
             const std::function<std::uint8_t(std::size_t, std::size_t)>& fill) {
    // Without a fill function the raw bytes stay as the record type leaves them. With one, byte j
    // of record number gets fill(number, j).
    if (!fill)
        return;
    for (std::size_t j = 0; j < record.raw.size(); ++j)
        record.raw[j] = fill(number, j);
}

} // namespace

HeatLossTable parseHeatLossTable(const std::string& text, const std::string& sourceName) {
    HeatLossTable table;
    std::istringstream in(text);
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        line = trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        // Each line gets its own fail, so the message names the source and the line number. fail
        // always throws, so the steps after a failed check never run.
        auto fail = [&](const std::string& what) {
            throw TableError(sourceName + ":" + std::to_string(lineNumber) + ": " + what);
        };
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            fail("expected key = value");
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        // A repeated version, supply or return key overwrites the earlier value. Each room key
        // opens a new room with no radiators yet.
        if (key == "version")
            table.version = value;
        else if (key == "supply")
            table.supply = value;
        else if (key == "return")
            table.ret = value;
        else if (key == "room")
            table.rooms.push_back({value, {}});
        else if (key == "radiator") {
            const auto cells = splitBars(value);
            if (table.rooms.empty())
                fail("radiator before the first room");
            // A row needs three cells, or four with a second heat output. Only the type must be
            // non-empty; the other cells stay text exactly as written.
            if (cells.size() < 3 || cells.size() > 4 || cells[0].empty())
                fail("expected type | heat output | volume [| second heat output]");
            // A room holds at most RadiatorSlots radiators; the line that would go beyond that
            // fails.
            if (table.rooms.back().radiators.size() == static_cast<std::size_t>(RadiatorSlots))
                fail("more than 20 radiators in a room");
            // Section start stays empty and the link number stays zero, because the table has no
            // cells for them.
            table.rooms.back().radiators.push_back(
                {cells[0], cells[1], cells[2], cells.size() == 4 ? cells[3] : "", "", 0});
        } else {
            fail("unknown key '" + key + "'");
        }
    }
    return table;
}

std::vector<std::uint8_t>
heatLossFileBytes(const HeatLossTable& table,
                  const std::function<std::uint8_t(std::size_t, std::size_t)>& fill) {
    HeatLossHeader header;
    // For fill, the header is record 0 and room k is record k + 1.
    fillRaw(header, 0, fill);
    header.FormatVersion = table.version;
    header.SupplyTempText = table.supply;
    header.ReturnTempText = table.ret;
    const auto h = encodeRecord(header);
    std::vector<std::uint8_t> bytes(h.begin(), h.end());
    for (std::size_t k = 0; k < table.rooms.size(); ++k) {
        HeatLossRoom room;
        fillRaw(room, k + 1, fill);
        room.RoomName = table.rooms[k].name;
        // Slots after the last radiator hold an empty type, which ends the room's list.
        for (std::size_t i = 0; i < room.Slots.size(); ++i) {
            RadiatorSlot& slot = room.Slots[i];
            if (i < table.rooms[k].radiators.size()) {
                const HeatLossRadiator& r = table.rooms[k].radiators[i];
                // The slot takes the second heat output before the volume, which is the reverse of
                // the order in the table row.
                slot = {r.type, r.heatOutput, r.heatOutputAlt, r.volume, r.sectionStart, r.linkNumber};
            } else {
                slot = {"", "", "", "", "", 0};
            }
        }
        const auto b = encodeRecord(room);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

void writeHeatLossFile(const HeatLossTable& table, const std::filesystem::path& file) {
    const auto bytes = heatLossFileBytes(table);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Success is judged through the flush. A failed write leaves the stream failed too, so it also
    // ends in the exception.
    if (!out.flush())
        throw std::runtime_error(file.string() + ": cannot be written");
}

} // namespace vesklar::tools
