#include "calc/InputCheck.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include "calc/OrderCheck.h"
#include "calc/SectionNetwork.h"
#include "model/Paths.h"
#include "model/RecordFile.h"
#include "model/Registers.h"
#include "model/Win1252.h"

namespace vesklar::calc {

namespace {

// Whether a register exists, asking the folder once per name.
class RegisterPresence {
public:
    explicit RegisterPresence(std::filesystem::path programDir) : programDir_(std::move(programDir)) {}

    bool exists(const std::string& name, RegisterType type) {
        auto key = std::make_pair(static_cast<int>(type), name);
        auto it = known_.find(key);
        if (it == known_.end())
            it = known_.emplace(key, registerFile(programDir_, name, type).has_value()).first;
        return it->second;
    }

private:
    std::filesystem::path programDir_;
    std::map<std::pair<int, std::string>, bool> known_;
};

struct Network {
    std::vector<SectionRecord>& sections; // [0] holds no section
    NodeIds ids;
    std::vector<std::vector<int>> startingAt;
    int n = 0;
};

// Missing registers and numbering faults, section by section. Returns true when the numbering is
// sound (no doubled start node, no pair of sections in opposite directions).
bool checkRegistersAndNumbering(const Network& net, const std::filesystem::path& programDir,
                                std::vector<ErrorRecord>& errors) {
    RegisterPresence registers(programDir);
    bool sound = true;
    std::vector<int> partners;
    for (int i = 1; i <= net.n; ++i) {
        const SectionRecord& s = net.sections[i];
        if (!s.ControlValve.empty() && !registers.exists(s.ControlValve, RegisterType::Valve))
            errors.push_back(sectionError(net.sections, i, "Styrventiltyp finns ej"));
        if (!s.ThrottleValve.empty() && !registers.exists(s.ThrottleValve, RegisterType::Valve))
            errors.push_back(sectionError(net.sections, i, "Ventiltyp finns ej"));
        if (!s.PipeMaterial.empty() && !registers.exists(s.PipeMaterial, RegisterType::Pipe))
            errors.push_back(sectionError(net.sections, i, "Materialtyp finns ej"));

        // Each pair is reported by its lower-numbered member; a section from a node to itself
        // pairs with itself in the reversed test.
        int start = net.ids.start[i];
        int end = net.ids.end[i];
        partners.clear();
        for (int j : net.startingAt[start])
            if (j > i)
                partners.push_back(j);
        for (int j : net.startingAt[end])
            if (j >= i && net.ids.end[j] == start)
                partners.push_back(j);
        std::sort(partners.begin(), partners.end());
        partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
        for (int j : partners) {
            if (j != i && net.ids.start[j] == start) {
                sound = false;
                errors.push_back(sectionError(net.sections, i, "Dubbel numrering startnr"));
                errors.push_back(sectionError(net.sections, j, "Dubbel numrering startnr"));
            }
            if (net.ids.end[j] == start && net.ids.start[j] == end) {
                sound = false;
                errors.push_back(sectionError(net.sections, i, "Omvänd numrering finns"));
                errors.push_back(sectionError(net.sections, j, "Omvänd numrering finns"));
            }
        }
    }
    return sound;
}

// A network has one root; sections without continuation are reported only when there are more.
void checkContinuations(const Network& net, std::vector<ErrorRecord>& errors) {
    int firstWithout = 0;
    bool several = false;
    for (int i = 1; i <= net.n; ++i) {
        if (!net.startingAt[net.ids.end[i]].empty())
            continue;
        if (firstWithout == 0) {
            firstWithout = i;
            continue;
        }
        if (!several) {
            errors.push_back(sectionError(net.sections, firstWithout, "Saknar fortsättning"));
            several = true;
        }
        errors.push_back(sectionError(net.sections, i, "Saknar fortsättning"));
    }
}

// Marks the sections that nothing feeds; those without throttle valve get the default valve.
// Returns true when any record changed.
bool markTerminals(Network& net, const std::string& defaultValve, std::vector<ErrorRecord>& errors) {
    std::vector<char> fedNode(static_cast<std::size_t>(net.ids.count), 0);
    for (int k = 1; k <= net.n; ++k)
        fedNode[net.ids.end[k]] = 1;
    std::string valve = win1252::fit(defaultValve, ValveNameCapacity);
    bool changed = false;
    for (int i = 1; i <= net.n; ++i) {
        SectionRecord& s = net.sections[i];
        const SectionRecord before = s;
        bool terminal = !fedNode[net.ids.start[i]];
        s.TerminalFlag = terminal ? 1 : 0;
        if (terminal) {
            if (s.ThrottleValve.empty()) {
                s.ThrottleValve = valve;
                s.ValveSizeOffset = -1;
            }
            if (s.Flow == 0.0f)
                errors.push_back(sectionError(net.sections, i, "Flöde saknas"));
        }
        // Rewriting a record unchanged would leave its bytes as they are, so only changed ones are
        // encoded anew.
        if (s.TerminalFlag != before.TerminalFlag || s.ThrottleValve != before.ThrottleValve ||
            s.ValveSizeOffset != before.ValveSizeOffset) {
            s.raw = encodeRecord(s);
            changed = true;
        }
    }
    return changed;
}

} // namespace

int KontrolleraIndata(const std::filesystem::path& projectPath, const std::filesystem::path& programDir,
                      const std::string& defaultValve, const InputCheckCallbacks& callbacks) {
    ProjectFiles files{projectPath};
    RecordFile::create(files.errors(), ErrorRecord::Size).close();
    if (callbacks.closeErrorList)
        callbacks.closeErrorList();
    if (callbacks.status)
        callbacks.status("Kontrollerar sträckor");

    auto sections = readAllRecords<SectionRecord>(files.sections());
    Network net{sections, numberNodes(sections), {}, 0};
    net.startingAt = net.ids.sectionsStartingAt();
    net.n = sections.empty() ? 0 : static_cast<int>(sections.size()) - 1;

    std::vector<ErrorRecord> errors;
    bool sound = checkRegistersAndNumbering(net, programDir, errors);
    checkContinuations(net, errors);

    bool sectionsChanged = false;
    std::vector<int> order(sections.size());
    std::iota(order.begin(), order.end(), 0);
    // Terminal marks and the order check need a sound numbering.
    if (sound) {
        sectionsChanged = markTerminals(net, defaultValve, errors);
        SectionOrder plan = planSectionOrder(sections);
        errors.insert(errors.end(), plan.loops.begin(), plan.loops.end());
        if (plan.moved) {
            order = plan.order;
            sectionsChanged = true;
        }
    }

    if (!errors.empty())
        writeAllRecords(files.errors(), errors);
    if (sectionsChanged)
        replaceFileContents(files.sections(), orderedSectionBytes(sections, order));
    return static_cast<int>(errors.size());
}

} // namespace vesklar::calc
