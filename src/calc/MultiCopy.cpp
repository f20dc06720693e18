/*
 * Copies sections into a project: either a chain walked inside the project from a start node to an
 * end node, or every section of another project. Each copy takes over the source record's copied
 * byte ranges, and gets node names marked by prefixing, or by replacing the first byte. A chain's
 * last copy ends at the connection point. Both runs write the copies to the staging file first.
 * checkAndAppend then writes the error file, refuses on double numbering or too many sections,
 * clears the results-valid flag and appends the raw copies.
 */
#include "calc/MultiCopy.h"

#include <algorithm>
#include <bit>
#include <set>

#include "model/GeneralFile.h"
#include "model/RecordFile.h"
#include "model/Win1252.h"

namespace vesklar::calc {
namespace {

// Node fields hold 10 bytes, so fitNode brings typed node names to that width before they are
// compared with stored node names.
constexpr std::size_t NodeCapacity = 10;

// Byte ranges of a section record that a copy takes over from its source: the valves, material,
// dimensions, codes, volume, authority, length, flow, extra drop and zeta sum; the bends; the flow
// factor and the control-valve Kvs; the flags, the control valve and the info text.
struct ByteRange {
    std::size_t from;
    std::size_t to;
};
constexpr ByteRange CopiedRanges[] = {{22, 100}, {136, 140}, {180, 192}, {222, SectionRecord::Size}};

std::string fitNode(const std::string& text) {
    return win1252::fit(text, NodeCapacity);
}

// One copy past what a project can hold is enough for the limit to refuse the series.
void stage(ChainWalk& walk, const SectionRecord& source, const CopyMarking& marking, bool last) {
    // walkChain's full() tests the same bound, so a walk stops right after the copy that passes
    // it.
    if (walk.copies.size() <= static_cast<std::size_t>(MaxSections))
        walk.copies.push_back(stagedCopy(source, marking, last));
}

// The staging file holds a zeroed record 0, then each copy's raw section bytes followed by one
// zero byte.
std::vector<std::uint8_t> stagingBytes(const std::vector<SectionRecord>& copies) {
    // Record 0 is a placeholder of zeros.
    std::vector<std::uint8_t> bytes(StagedSectionRecord::Size, 0);
    bytes.reserve((copies.size() + 1) * StagedSectionRecord::Size);
    for (const SectionRecord& copy : copies) {
        bytes.insert(bytes.end(), copy.raw.begin(), copy.raw.end());
        bytes.push_back(0);
    }
    return bytes;
}

void writeErrors(const ProjectFiles& files, const std::vector<ErrorRecord>& errors) {
    std::vector<std::uint8_t> bytes;
    for (const ErrorRecord& e : errors) {
        const auto b = encodeRecord(e);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    // Written even when there are no errors, so a check that finds nothing leaves the error file
    // empty.
    replaceFileContents(files.errors(), bytes);
}

// Stages, checks and appends the copies; the section file's bytes are moved, never re-encoded.
CopyResult checkAndAppend(const ProjectFiles& files, const std::vector<SectionRecord>& copies,
                          const std::string& connectionPoint, bool& calcValid) {
    // The decoded records serve only the numbering test; the bytes read here are what get written
    // back, with the copies appended.
    const auto sectionFile = files.sections();
    std::vector<std::uint8_t> sectionBytes;
    std::size_t records = 0;
    {
        auto file = RecordFile::open(sectionFile, SectionRecord::Size, RecordFile::Mode::ReadOnly);
        records = file.count();
        sectionBytes = file.read(records);
    }
    std::vector<SectionRecord> project;
    project.reserve(records);
    for (std::size_t i = 0; i < records; ++i)
        project.push_back(
            decodeRecord<SectionRecord>(std::span<const std::uint8_t>(sectionBytes)
                                            .subspan(i * SectionRecord::Size, SectionRecord::Size)));

    const auto errors = doubleNumbering(project, copies, connectionPoint);
    // The error file is replaced before any outcome is decided, so it always reflects this check.
    writeErrors(files, errors);
    CopyResult result;
    if (!errors.empty()) {
        result.outcome = CopyOutcome::DoubleNumbering;
        return result;
    }
    // Record 0 holds no section: a file of 5 records holds 4 sections, and 4 plus 3 copies is what
    // is checked against MaxSections.
    const int sections = records == 0 ? 0 : static_cast<int>(records) - 1;
    if (sections + static_cast<int>(copies.size()) > MaxSections) {
        result.outcome = CopyOutcome::TooManySections;
        return result;
    }
    // With no copies, the default result returns before the valid flag is touched.
    if (copies.empty())
        return result;
    // Marked first: copies must never sit beside results that claim to be valid.
    calcValid = false;
    storeResultsValid(files.general(), false);
    // An empty section file first gets its placeholder record 0, so the copies start at record 1.
    if (records == 0)
        sectionBytes.assign(SectionRecord::Size, 0); // record 0 holds no section
    for (const SectionRecord& copy : copies)
        sectionBytes.insert(sectionBytes.end(), copy.raw.begin(), copy.raw.end());
    replaceFileContents(sectionFile, sectionBytes);
    result.appended = static_cast<int>(copies.size());
    return result;
}

// Compares bit patterns, so 0.0 and -0.0 differ and a NaN matches only identical bits: water data
// must be stored identically, not merely equal in value.
bool sameStoredValue(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

} // namespace

std::string markedNode(const std::string& node, const CopyMarking& marking) {
    const std::string mark = win1252::encode(marking.marking);
    const std::string old = win1252::encode(node);
    // Works on encoded bytes, so the capacity counts bytes. With marking "A" and node "12",
    // replacing gives "A2" and prefixing gives "A12"; a node of one byte is always prefixed.
    std::string joined = marking.replaceFirstChar && old.size() >= 2 ? mark + old.substr(1) : mark + old;
    // The tail is cut, so two nodes differing only at their end can come out alike;
    // doubleNumbering then reports them.
    if (joined.size() > NodeCapacity)
        joined.resize(NodeCapacity);
    return win1252::decode(joined);
}

// Bytes outside CopiedRanges stay zero; the start node is then written at offset 0 and the end
// node at offset 11, each up to NodeCapacity bytes.
SectionRecord stagedCopy(const SectionRecord& source, const CopyMarking& marking, bool lastOfSeries) {
    std::array<std::uint8_t, SectionRecord::Size> bytes{};
    for (const ByteRange& range : CopiedRanges)
        std::copy(source.raw.begin() + static_cast<std::ptrdiff_t>(range.from),
                  source.raw.begin() + static_cast<std::ptrdiff_t>(range.to),
                  bytes.begin() + static_cast<std::ptrdiff_t>(range.from));
    const std::string start = markedNode(source.StartNode, marking);
    // Only a chain's last copy ends at the connection point, which joins the series to the
    // existing network; the others keep a marked end.
    const std::string end =
        lastOfSeries ? fitNode(marking.connectionPoint) : markedNode(source.EndNode, marking);
    const codec::Encoder encoder{bytes};
    encoder.text(0, NodeCapacity, start);
    encoder.text(11, NodeCapacity, end);
    return decodeRecord<SectionRecord>(bytes);
}

ChainWalk walkChain(const std::vector<SectionRecord>& records, const std::string& startNr,
                    const std::string& endNr, const CopyMarking& marking) {
    ChainWalk walk;
    const std::size_t n = records.size();
    const std::string end = fitNode(endNr);
    std::string startKey = fitNode(startNr);
    auto firstStartingAt = [&](const std::string& node) -> const SectionRecord* {
        for (std::size_t k = 1; k < n; ++k)
            if (records[k].StartNode == node)
                return &records[k];
        return nullptr;
    };
    const SectionRecord* first = firstStartingAt(startKey);
    if (!first) {
        walk.result = WalkResult::StartNotFound;
        return walk;
    }
    // The chain follows the first section starting at each reached node; currentEnd is where that
    // section leads.
    std::string currentEnd = first->EndNode;
    // The start node is in the set from the outset, so a chain that returns to it is reported
    // broken.
    std::set<std::string> passed{startKey};
    auto full = [&] { return walk.copies.size() > static_cast<std::size_t>(MaxSections); };
    for (;;) {
        for (std::size_t k = 1; k < n; ++k) {
            const SectionRecord& s = records[k];
            // Every section starting at the current node is staged. Once currentEnd equals the end
            // node, the first of them is staged as the last copy and the walk returns.
            if (s.StartNode == startKey) {
                const bool last = currentEnd == end;
                stage(walk, s, marking, last);
                if (last)
                    return walk;
            } else if (s.EndNode == currentEnd && currentEnd != end) {
                for (std::size_t f = 1; f < n; ++f)
                    if (records[f].EndNode == s.StartNode)
                        stage(walk, records[f], marking, false);
                stage(walk, s, marking, false);
            }
            if (full())
                return walk;
        }
        // The next pass walks from the end just reached; brokenAfter names that node when no
        // section starts there or when it was passed before.
        startKey = currentEnd;
        const SectionRecord* next = firstStartingAt(startKey);
        // A node passed before means the numbering runs in a loop that never reaches the end.
        if (!next || !passed.insert(startKey).second) {
            walk.result = WalkResult::Broken;
            walk.brokenAfter = startKey;
            return walk;
        }
        currentEnd = next->EndNode;
    }
}

// A copy clashes when a project section has its start node, or has its end node unless that end is
// the connection point, or when an earlier copy has its start node.
std::vector<ErrorRecord> doubleNumbering(const std::vector<SectionRecord>& records,
                                         const std::vector<SectionRecord>& copies,
                                         const std::string& connectionPoint) {
    const std::string exempt = fitNode(connectionPoint);
    std::vector<ErrorRecord> errors;
    for (std::size_t j = 0; j < copies.size(); ++j) {
        const SectionRecord& copy = copies[j];
        bool found = false;
        for (std::size_t k = 1; k < records.size() && !found; ++k)
            found = records[k].StartNode == copy.StartNode ||
                    (records[k].EndNode == copy.EndNode && copy.EndNode != exempt);
        // The marking can make two copies alike; branches may share an end node.
        for (std::size_t i = 0; i < j && !found; ++i)
            found = copies[i].StartNode == copy.StartNode;
        if (!found)
            continue;
        ErrorRecord e;
        e.Kind = 0;
        // The copy's 1-based place in the series, capped to fit the int16 field.
        e.SectionNumber = static_cast<std::int16_t>(std::min<std::size_t>(j + 1, INT16_MAX));
        e.StartNode = copy.StartNode;
        e.EndNode = copy.EndNode;
        e.Message = DoubleNumberingMessage;
        errors.push_back(std::move(e));
    }
    return errors;
}

CopyResult runMultiCopy(const ProjectFiles& files, const std::string& startNr, const std::string& endNr,
                        const CopyMarking& marking, bool& calcValid) {
    const auto records = readAllRecords<SectionRecord>(files.sections());
    const ChainWalk walk = walkChain(records, startNr, endNr, marking);
    // Written whatever the walk's outcome; when the start is not found, the file holds only the
    // placeholder record.
    replaceFileContents(files.staging(), stagingBytes(walk.copies));
    CopyResult result;
    if (walk.result == WalkResult::StartNotFound) {
        result.outcome = CopyOutcome::StartNotFound;
        return result;
    }
    if (walk.result == WalkResult::Broken) {
        result.outcome = CopyOutcome::BrokenChain;
        result.brokenAfter = walk.brokenAfter;
        return result;
    }
    return checkAndAppend(files, walk.copies, marking.connectionPoint, calcValid);
}

CopyResult runCopyIn(const ProjectFiles& files, const ProjectFiles& other, const CopyMarking& marking,
                     bool& calcValid) {
    CopyResult result;
    const GeneralRecord theirs = readGeneralLenient(other.general());
    // Another file version is refused before any section is read, and the version found goes into
    // the result.
    if (theirs.FileVersion != GeneralRecord::CurrentFileVersion) {
        result.outcome = CopyOutcome::OtherVersion;
        result.otherVersion = theirs.FileVersion;
        return result;
    }
    const GeneralRecord ours = readGeneralLenient(files.general());
    if (!sameStoredValue(theirs.Viscosity, ours.Viscosity) ||
        !sameStoredValue(theirs.Density, ours.Density) ||
        !sameStoredValue(theirs.HeatCapacity, ours.HeatCapacity) ||
        !sameStoredValue(theirs.SupplyTemp, ours.SupplyTemp) ||
        !sameStoredValue(theirs.ReturnTemp, ours.ReturnTemp)) {
        result.outcome = CopyOutcome::WaterDataDiffer;
        return result;
    }
    const auto sources = readAllRecords<SectionRecord>(other.sections());
    std::vector<SectionRecord> copies;
    for (std::size_t k = 1; k < sources.size(); ++k) {
        const SectionRecord& s = sources[k];
        // Records with both nodes empty count as blank and are not copied.
        if (s.StartNode.empty() && s.EndNode.empty())
            continue;
        // Copied-in sections all get marked ends, and none is tied to the connection point; here
        // it only exempts end-node clashes in doubleNumbering.
        copies.push_back(stagedCopy(s, marking, false));
        // More than a project can hold is refused by the limit anyway.
        if (copies.size() > static_cast<std::size_t>(MaxSections))
            break;
    }
    replaceFileContents(files.staging(), stagingBytes(copies));
    return checkAndAppend(files, copies, marking.connectionPoint, calcValid);
}

void clearErrorFile(const ProjectFiles& files) {
    replaceFileContents(files.errors(), {});
}

} // namespace vesklar::calc
