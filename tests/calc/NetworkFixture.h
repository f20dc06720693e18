#pragma once

// Small section networks in a temporary project, with a program folder holding the pipe register
// "Stal", the throttle valve "TA" and the control valve "Styr1".

#include <string>
#include <tuple>
#include <vector>

#include "model/RecordFile.h"
#include "support/ProjectFixture.h"
#include "support/TempDir.h"

namespace vesklar::test {

struct Sec {
    std::string start;
    std::string end;
    float flow = 1.0f;
    std::string throttle = "TA";
    std::string control = "";
    std::string material = "Stal";
    std::int16_t offset = 0;
    std::string shutOff = "";
};

// kind, section number, start node, end node, message
using Fault = std::tuple<int, int, std::string, std::string, std::string>;

// A terminal flag the check never writes, to see which sections it left alone.
inline constexpr std::uint8_t UnmarkedFlag = 7;

class NetworkFixture {
public:
    NetworkFixture() {
        std::filesystem::create_directory(programDir());
        writeRegisterFile(programDir(), "Stal.rrm", {RegisterRecord{}});
        writeRegisterFile(programDir(), "TA.rvm", {RegisterRecord{}}, "Stryp");
        writeRegisterFile(programDir(), "Styr1.rvm", {RegisterRecord{}}, "Styr");
    }

    std::filesystem::path programDir() const { return dir / "prog"; }
    std::filesystem::path base() const { return dir / "proj"; }
    ProjectFiles files() const { return ProjectFiles{base()}; }

    static SectionRecord record(const Sec& s) {
        SectionRecord r = makeSection(s.start, s.end, s.material, 10.0f, s.flow);
        r.ThrottleValve = s.throttle;
        r.ControlValve = s.control;
        r.ValveSizeOffset = s.offset;
        r.ShutOffValve = s.shutOff;
        r.TerminalFlag = UnmarkedFlag;
        return r;
    }

    void write(const std::vector<Sec>& net) const {
        std::vector<SectionRecord> records;
        for (const auto& s : net)
            records.push_back(record(s));
        writeProject(base(), defaultGeneral(), records);
    }

    std::vector<SectionRecord> sections() const { return readAllRecords<SectionRecord>(files().sections()); }

    std::vector<Fault> faults() const {
        std::vector<Fault> out;
        for (const auto& e : readAllRecords<ErrorRecord>(files().errors()))
            out.emplace_back(e.Kind, e.SectionNumber, e.StartNode, e.EndNode, e.Message);
        return out;
    }

    // Start and end node of each section, in record order from 1.
    std::vector<std::pair<std::string, std::string>> nodes() const {
        std::vector<std::pair<std::string, std::string>> out;
        auto all = sections();
        for (std::size_t k = 1; k < all.size(); ++k)
            out.emplace_back(all[k].StartNode, all[k].EndNode);
        return out;
    }

    TempDir dir;
};

} // namespace vesklar::test
