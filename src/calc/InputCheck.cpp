#include "calc/InputCheck.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include "calc/OrderCheck.h"
#include "calc/SectionNetwork.h"
#include "calc/StoredSections.h"
#include "model/Paths.h"
#include "model/RecordFile.h"
#include "model/Registers.h"
#include "model/Win1252.h"

namespace vesklar::calc {

namespace {

// Whether a register exists, asking the folder's list once per name. Names are looked up by their
// stored characters and decoded only for the folder.
class RegisterPresence {
public:
    explicit RegisterPresence(RegisterFolder& folder) : folder_(folder) {}

    // Neighbouring sections mostly name the same register in each field, or one of two in turn:
    // those are answered without a search, the same one without a call.
    bool controlValve(std::string_view stored) { return exists(stored, valves_, controlValves_); }
    bool throttleValve(std::string_view stored) { return exists(stored, valves_, throttleValves_); }
    bool pipeMaterial(std::string_view stored) { return exists(stored, pipes_, pipeMaterials_); }

private:
    struct Known {
        std::map<std::string, bool, std::less<>> names;
        RegisterType type;
    };
    using Entry = std::pair<const std::string, bool>;
    struct Recent {
        const Entry* last = nullptr;
        const Entry* previous = nullptr;
    };

    bool exists(std::string_view stored, Known& known, Recent& recent) {
        return recent.last && recent.last->first == stored ? recent.last->second
                                                           : lookUp(stored, known, recent);
    }
    [[gnu::noinline]] bool lookUp(std::string_view stored, Known& known, Recent& recent) {
        if (recent.previous && recent.previous->first == stored) {
            std::swap(recent.last, recent.previous);
            return recent.last->second;
        }
        auto it = known.names.find(stored);
        if (it == known.names.end())
            it = known.names
                     .emplace(std::string(stored),
                              folder_.find(win1252::decode(stored), known.type).has_value())
                     .first;
        recent.previous = recent.last;
        recent.last = &*it;
        return it->second;
    }

    RegisterFolder& folder_;
    Known pipes_{{}, RegisterType::Pipe};
    Known valves_{{}, RegisterType::Valve};
    Recent controlValves_;
    Recent throttleValves_;
    Recent pipeMaterials_;
};

struct Network {
    StoredSections& sections;
    NodeIds ids;
    SectionsByNode startingAt;
    int n = 0;
};

// Missing registers and numbering faults, section by section. Returns true when the numbering is
// sound (no doubled start node, no pair of sections in opposite directions).
bool checkRegistersAndNumbering(const Network& net, RegisterFolder& folder, NewErrorFile& errors) {
    RegisterPresence registers(folder);
    bool sound = true;
    std::vector<int> partners;
    for (int i = 1; i <= net.n; ++i) {
        const auto controlValve = net.sections.controlValve(i);
        const auto throttleValve = net.sections.throttleValve(i);
        const auto pipeMaterial = net.sections.pipeMaterial(i);
        if (!controlValve.empty() && !registers.controlValve(controlValve))
            errors.add(net.sections.error(i, "Styrventiltyp finns ej"));
        if (!throttleValve.empty() && !registers.throttleValve(throttleValve))
            errors.add(net.sections.error(i, "Ventiltyp finns ej"));
        if (!pipeMaterial.empty() && !registers.pipeMaterial(pipeMaterial))
            errors.add(net.sections.error(i, "Materialtyp finns ej"));

        // Each pair is reported by its lower-numbered member; a section from a node to itself
        // pairs with itself in the reversed test.
        int start = net.ids.start[i];
        int end = net.ids.end[i];
        partners.clear();
        for (int j : net.startingAt.of(start))
            if (j > i)
                partners.push_back(j);
        for (int j : net.startingAt.of(end))
            if (j >= i && net.ids.end[j] == start)
                partners.push_back(j);
        std::sort(partners.begin(), partners.end());
        partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
        for (int j : partners) {
            if (j != i && net.ids.start[j] == start) {
                sound = false;
                errors.add(net.sections.error(i, "Dubbel numrering startnr"));
                errors.add(net.sections.error(j, "Dubbel numrering startnr"));
            }
            if (net.ids.end[j] == start && net.ids.start[j] == end) {
                sound = false;
                errors.add(net.sections.error(i, "Omvänd numrering finns"));
                errors.add(net.sections.error(j, "Omvänd numrering finns"));
            }
        }
    }
    return sound;
}

// A network has one root; sections without continuation are reported only when there are more.
void checkContinuations(const Network& net, NewErrorFile& errors) {
    int firstWithout = 0;
    bool several = false;
    for (int i = 1; i <= net.n; ++i) {
        if (!net.startingAt.of(net.ids.end[i]).empty())
            continue;
        if (firstWithout == 0) {
            firstWithout = i;
            continue;
        }
        if (!several) {
            errors.add(net.sections.error(firstWithout, "Saknar fortsättning"));
            several = true;
        }
        errors.add(net.sections.error(i, "Saknar fortsättning"));
    }
}

// Marks the sections that nothing feeds; those without throttle valve get the default valve.
// Returns true when any record changed.
bool markTerminals(Network& net, const std::string& defaultValve, NewErrorFile& errors) {
    std::vector<char> fedNode(static_cast<std::size_t>(net.ids.count), 0);
    for (int k = 1; k <= net.n; ++k)
        fedNode[net.ids.end[k]] = 1;
    const std::string valve = win1252::fit(defaultValve, ValveNameCapacity);
    bool changed = false;
    for (int i = 1; i <= net.n; ++i) {
        const bool terminal = !fedNode[net.ids.start[i]];
        const bool withoutValve = net.sections.throttleValve(i).empty();
        if (terminal && net.sections.flow(i) == 0.0f)
            errors.add(net.sections.error(i, "Flöde saknas"));
        // A record that would come out as stored keeps its bytes.
        const bool takesValve =
            terminal && withoutValve && (!valve.empty() || net.sections.valveSizeOffset(i) != -1);
        if (net.sections.terminalFlag(i) == (terminal ? 1 : 0) && !takesValve)
            continue;
        net.sections.mark(i, terminal ? 1 : 0, terminal && withoutValve ? &valve : nullptr);
        changed = true;
    }
    return changed;
}

} // namespace

void CheckedProject::commit() {
    // A check that changed no record leaves the section file as it is, bytes after its last whole
    // record included.
    std::vector<NewFile> changed;
    if (sectionsChanged)
        changed.push_back({files.sections, sections.bytes(), std::nullopt, true});
    commitFiles(changed, &errors);
}

CheckedProject checkProject(const RunFilePaths& files, const std::filesystem::path& programDir,
                            const std::string& defaultValve, const InputCheckCallbacks& callbacks,
                            bool cutBlankLast) {
    if (callbacks.closeErrorList)
        callbacks.closeErrorList();
    if (callbacks.status)
        callbacks.status("Kontrollerar sträckor");

    CheckedProject checked(files, programDir);
    StoredSections& sections = checked.sections;
    if (cutBlankLast && sections.cutBlankLast())
        checked.sectionsChanged = true;
    Network net{sections, sections.numberNodes(), {}, sections.count()};
    net.startingAt = sectionsByNode(net.ids.start, net.ids.count);

    NewErrorFile& errors = checked.errors;
    const bool sound = checkRegistersAndNumbering(net, checked.registers, errors);
    checkContinuations(net, errors);
    // Terminal marks and the order check need a sound numbering.
    if (sound) {
        if (markTerminals(net, defaultValve, errors))
            checked.sectionsChanged = true;
        OrderPlan plan = planOrder(net.ids, net.startingAt);
        auto errorFor = [&](int k, const std::string& message) { return sections.error(k, message); };
        for (const ErrorRecord& loop : loopRecords(plan.loops, errorFor))
            errors.add(loop);
        if (plan.moved) {
            sections = StoredSections(sections.inOrder(plan.order));
            checked.sectionsChanged = true;
            net.ids = inOrder(net.ids, plan.order);
        }
        if (plan.loops.empty())
            checked.ids = std::move(net.ids);
    }
    return checked;
}

int KontrolleraIndata(const std::filesystem::path& projectPath, const std::filesystem::path& programDir,
                      const std::string& defaultValve, const InputCheckCallbacks& callbacks) {
    CheckedProject checked =
        checkProject(RunFilePaths(ProjectFiles{projectPath}, false), programDir, defaultValve, callbacks);
    checked.commit();
    return checked.errors.count();
}

} // namespace vesklar::calc
