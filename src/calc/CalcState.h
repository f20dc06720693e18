#pragma once

// What one calculation run works on: the project's records loaded once, the registers read once,
// and the calculation-wide values. The passes change the records in memory; the driver writes the
// files back once at the end.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "calc/SectionNetwork.h"
#include "model/Records.h"
#include "model/Registers.h"

namespace vesklar::calc {

// Reads each register at most once per run. A register that is missing or unreadable is an IoError
// naming the file (as the original's failed open ended the run).
class RegisterCache {
public:
    explicit RegisterCache(std::filesystem::path programDir) : programDir_(std::move(programDir)) {}

    const std::vector<RegisterRecord>& pipe(const std::string& name) { return get(name, RegisterType::Pipe); }
    const std::vector<RegisterRecord>& valve(const std::string& name) { return get(name, RegisterType::Valve); }
    const std::filesystem::path& programDir() const { return programDir_; }

private:
    const std::vector<RegisterRecord>& get(const std::string& name, RegisterType type);

    std::filesystem::path programDir_;
    std::map<std::pair<int, std::string>, std::vector<RegisterRecord>> cache_;
};

struct CalcState {
    explicit CalcState(std::filesystem::path programDir) : registers(std::move(programDir)) {}

    GeneralRecord general;
    // Index k is record k of the section file: [0] holds no section, [1..N] the sections.
    std::vector<SectionRecord> sections;
    // Warning records of this run, in the order written.
    std::vector<ErrorRecord> warnings;
    // Rows of the material quantity file this run builds.
    std::vector<MaterialQuantityRecord> materials;
    RegisterCache registers;

    // Calculation-wide values, set by the first pass from the general record.
    double density = 0;    // ρ, kg/m³
    double viscosity = 0;  // ν, m²/s
    float endPressure = 0; // Pa
    std::int16_t basicThrottling = 0; // G, Pa

    int sectionCount() const { return sections.empty() ? 0 : static_cast<int>(sections.size()) - 1; }
    SectionRecord& section(int k) { return sections.at(static_cast<std::size_t>(k)); }

    void warn(int k, const std::string& message) { warnings.push_back(sectionError(sections, k, message, 0)); }
};

} // namespace vesklar::calc
