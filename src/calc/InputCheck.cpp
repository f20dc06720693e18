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

// Writes the error records as they are found, a chunk at a time: a network full of faults (a
// file of blank sections pairs every section with every other) needs no more memory than a
// small one.
class ErrorWriter {
public:
    explicit ErrorWriter(RecordFile& file) : file_(file) { buffer_.reserve(ChunkRecords * ErrorRecord::Size); }

    void add(const ErrorRecord& error) {
        const auto bytes = encodeRecord(error);
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
        ++count_;
        if (buffer_.size() >= ChunkRecords * ErrorRecord::Size)
            flush();
    }
    void flush() {
        if (buffer_.empty())
            return;
        file_.writeRecords(buffer_);
        buffer_.clear();
    }
    int count() const { return count_; }

private:
    static constexpr std::size_t ChunkRecords = 4096;
    RecordFile& file_;
    std::vector<std::uint8_t> buffer_;
    int count_ = 0;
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
                                ErrorWriter& errors) {
    RegisterPresence registers(programDir);
    bool sound = true;
    std::vector<int> partners;
    for (int i = 1; i <= net.n; ++i) {
        const SectionRecord& s = net.sections[i];
        if (!s.ControlValve.empty() && !registers.exists(s.ControlValve, RegisterType::Valve))
            errors.add(sectionError(net.sections, i, "Styrventiltyp finns ej"));
        if (!s.ThrottleValve.empty() && !registers.exists(s.ThrottleValve, RegisterType::Valve))
            errors.add(sectionError(net.sections, i, "Ventiltyp finns ej"));
        if (!s.PipeMaterial.empty() && !registers.exists(s.PipeMaterial, RegisterType::Pipe))
            errors.add(sectionError(net.sections, i, "Materialtyp finns ej"));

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
                errors.add(sectionError(net.sections, i, "Dubbel numrering startnr"));
                errors.add(sectionError(net.sections, j, "Dubbel numrering startnr"));
            }
            if (net.ids.end[j] == start && net.ids.start[j] == end) {
                sound = false;
                errors.add(sectionError(net.sections, i, "Omvänd numrering finns"));
                errors.add(sectionError(net.sections, j, "Omvänd numrering finns"));
            }
        }
    }
    return sound;
}

// A network has one root; sections without continuation are reported only when there are more.
void checkContinuations(const Network& net, ErrorWriter& errors) {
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
            errors.add(sectionError(net.sections, firstWithout, "Saknar fortsättning"));
            several = true;
        }
        errors.add(sectionError(net.sections, i, "Saknar fortsättning"));
    }
}

// Marks the sections that nothing feeds; those without throttle valve get the default valve.
// Returns true when any record changed.
bool markTerminals(Network& net, const std::string& defaultValve, ErrorWriter& errors) {
    std::vector<char> fedNode(static_cast<std::size_t>(net.ids.count), 0);
    for (int k = 1; k <= net.n; ++k)
        fedNode[net.ids.end[k]] = 1;
    std::string valve = win1252::fit(defaultValve, ValveNameCapacity);
    bool changed = false;
    for (int i = 1; i <= net.n; ++i) {
        SectionRecord& s = net.sections[i];
        const auto flagBefore = s.TerminalFlag;
        const auto offsetBefore = s.ValveSizeOffset;
        const bool valveBefore = s.ThrottleValve.empty();
        bool terminal = !fedNode[net.ids.start[i]];
        s.TerminalFlag = terminal ? 1 : 0;
        if (terminal) {
            if (s.ThrottleValve.empty()) {
                s.ThrottleValve = valve;
                s.ValveSizeOffset = -1;
            }
            if (s.Flow == 0.0f)
                errors.add(sectionError(net.sections, i, "Flöde saknas"));
        }
        // Rewriting a record unchanged would leave its bytes as they are, so only changed ones are
        // encoded anew.
        if (s.TerminalFlag != flagBefore || s.ThrottleValve.empty() != valveBefore ||
            s.ValveSizeOffset != offsetBefore) {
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
    auto errorFile = RecordFile::create(files.errors(), ErrorRecord::Size);
    if (callbacks.closeErrorList)
        callbacks.closeErrorList();
    if (callbacks.status)
        callbacks.status("Kontrollerar sträckor");

    auto sections = readAllRecords<SectionRecord>(files.sections());
    Network net{sections, numberNodes(sections), {}, 0};
    net.startingAt = net.ids.sectionsStartingAt();
    net.n = sections.empty() ? 0 : static_cast<int>(sections.size()) - 1;

    bool sectionsChanged = false;
    std::vector<int> order(sections.size());
    std::iota(order.begin(), order.end(), 0);
    ErrorWriter errors(errorFile);
    try {
        bool sound = checkRegistersAndNumbering(net, programDir, errors);
        checkContinuations(net, errors);
        // Terminal marks and the order check need a sound numbering.
        if (sound) {
            sectionsChanged = markTerminals(net, defaultValve, errors);
            SectionOrder plan = planSectionOrder(sections);
            for (const ErrorRecord& loop : plan.loops)
                errors.add(loop);
            if (plan.moved) {
                order = plan.order;
                sectionsChanged = true;
            }
        }
        errors.flush();
        errorFile.close();
    } catch (...) {
        // No half list: the error file stays as emptied.
        try {
            errorFile.close();
            RecordFile::create(files.errors(), ErrorRecord::Size).close();
        } catch (...) {
            // The check's own error is the one to report.
        }
        throw;
    }
    if (sectionsChanged)
        replaceFileContents(files.sections(), orderedSectionBytes(sections, order));
    return errors.count();
}

} // namespace vesklar::calc
