#pragma once

// What one calculation run works on: the project's records loaded once, the registers read once,
// and the calculation-wide values. The passes change the records in memory; the driver writes the
// files back once at the end.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "calc/SectionNetwork.h"
#include "model/Records.h"
#include "model/Registers.h"

namespace vesklar::calc {

// The register files of the program folder, listed once per run and found as registerFile finds
// them (the exact name, else the one name that differs only in case): the check and the
// calculation ask for every name, and a name whose case differs from its file's would list the
// folder at each asking. A name the list lacks is looked for in the folder itself.
class RegisterFolder {
public:
    explicit RegisterFolder(std::filesystem::path programDir) : programDir_(std::move(programDir)) {}
    std::optional<std::filesystem::path> find(const std::string& name, RegisterType type);
    const std::filesystem::path& programDir() const { return programDir_; }

private:
    std::filesystem::path programDir_;
    bool listed_ = false;
    std::set<std::string, std::less<>> files_; // regular files
    // Lower-case name -> the file; empty when two files share it.
    std::map<std::string, std::string, std::less<>> byLowerCase_;
};

// Reads each register at most once per run. A register that is missing or unreadable is an IoError
// naming the file, and ends the run.
class RegisterCache {
public:
    explicit RegisterCache(std::filesystem::path programDir) : folder_(std::move(programDir)) {}
    explicit RegisterCache(RegisterFolder folder) : folder_(std::move(folder)) {}
    // A copy starts without a last register: it must not point into the other cache. A move
    // takes the registers, and so the last ones, along.
    RegisterCache(const RegisterCache& other)
        : folder_(other.folder_), pipes_(other.pipes_), valves_(other.valves_) {}
    RegisterCache& operator=(const RegisterCache& other) {
        if (this != &other)
            *this = RegisterCache(other);
        return *this;
    }
    RegisterCache(RegisterCache&&) = default;
    RegisterCache& operator=(RegisterCache&&) = default;

    // The register asked for last is found without a call: the passes ask once per section.
    const std::vector<RegisterRecord>& pipe(const std::string& name) {
        return lastPipe_ && lastPipe_->first == name ? lastPipe_->second : get(name, RegisterType::Pipe);
    }
    const std::vector<RegisterRecord>& valve(const std::string& name) {
        return lastValve_ && lastValve_->first == name ? lastValve_->second : get(name, RegisterType::Valve);
    }
    const std::filesystem::path& programDir() const { return folder_.programDir(); }

private:
    const std::vector<RegisterRecord>& get(const std::string& name, RegisterType type);

    RegisterFolder folder_;
    // One map per register type, looked up by the name itself: the passes ask once per section.
    using Registers = std::map<std::string, std::vector<RegisterRecord>, std::less<>>;
    Registers pipes_;
    Registers valves_;
    // The register asked for last of each type: neighbouring sections mostly name the same one.
    const Registers::value_type* lastPipe_ = nullptr;
    const Registers::value_type* lastValve_ = nullptr;
    // And the one before it: the passes ask for a section's throttle and shut-off valve in turn.
    const Registers::value_type* previousPipe_ = nullptr;
    const Registers::value_type* previousValve_ = nullptr;
};

// The sections at each node in ascending record order, as one array: a network of 100 000
// sections would otherwise need as many small lists.
struct SectionsByNode {
    std::vector<int> offsets; // the sections of node v stand at [offsets[v], offsets[v + 1])
    std::vector<int> sections;

    std::span<const int> of(int node) const {
        const auto first = static_cast<std::size_t>(offsets[static_cast<std::size_t>(node)]);
        const auto last = static_cast<std::size_t>(offsets[static_cast<std::size_t>(node) + 1]);
        return std::span<const int>(sections).subspan(first, last - first);
    }
};

// nodeOf[k] is the node of section k (1..N); nodeOf[0] is not read.
SectionsByNode sectionsByNode(const std::vector<int>& nodeOf, int nodeCount);

struct CalcState {
    explicit CalcState(std::filesystem::path programDir) : registers(std::move(programDir)) {}
    explicit CalcState(RegisterFolder folder) : registers(std::move(folder)) {}

    GeneralRecord general;
    // Index k is record k of the section file: [0] holds no section, [1..N] the sections.
    std::vector<SectionValues> sections;
    // Warning records of this run, in the order written.
    std::vector<ErrorRecord> warnings;
    // Rows of the material quantity file this run builds.
    std::vector<MaterialQuantityRecord> materials;
    RegisterCache registers;

    // Calculation-wide values, set by the first pass from the general record.
    double density = 0;               // ρ, kg/m³
    double viscosity = 0;             // ν, m²/s
    float endPressure = 0;            // Pa
    std::int16_t basicThrottling = 0; // G, Pa

    // The node numbering of a whole run, made once by RunPasses: no pass changes a node text.
    std::optional<NodeIds> runNodeIds;

    // The run's node numbering, or, for a pass run on its own, one made now into `own`.
    const NodeIds& nodeIds(std::optional<NodeIds>& own) const {
        if (runNodeIds)
            return *runNodeIds;
        own = numberNodes(sections);
        return *own;
    }

    int sectionCount() const { return sections.empty() ? 0 : static_cast<int>(sections.size()) - 1; }
    SectionValues& section(int k) { return sections.at(static_cast<std::size_t>(k)); }

    void warn(int k, const std::string& message) {
        warnings.push_back(sectionError(sections, k, message, 0));
    }
};

} // namespace vesklar::calc
