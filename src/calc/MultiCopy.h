#pragma once

// Many sections added at once: a series of the project's own sections copied under new node
// numbers (the chain from a start node towards the root up to an end node, with the branches
// that join it), or every section of another project. The copies are staged in the ".rs" file,
// checked for double numbering against the project and each other, and only then appended.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/Paths.h"
#include "model/Records.h"

namespace vesklar::calc {

// One record of the staging file: a section record and one spare byte (0).
struct StagedSectionRecord {
    static constexpr std::size_t Size = SectionRecord::Size + 1;
};

// The dialog's marking, its check box and its connection point.
struct CopyMarking {
    std::string marking;
    bool replaceFirstChar = false;
    std::string connectionPoint;
};

// The new number of a node: the marking before the number, or in place of its first character
// when asked and the number has two characters or more; cut to 10 characters.
std::string markedNode(const std::string& node, const CopyMarking& marking);

// A staged copy: the input fields (and the few results the copy keeps) moved byte for byte from
// the source's stored bytes (its raw record as read), the new node numbers, every other byte 0. The last
// section of a series ends at the connection point.
SectionRecord stagedCopy(const SectionRecord& source, const CopyMarking& marking, bool lastOfSeries);

enum class WalkResult { Done, StartNotFound, Broken };

struct ChainWalk {
    WalkResult result = WalkResult::Done;
    std::string brokenAfter; // the node the chain stops at
    std::vector<SectionRecord> copies;
};

// Walks from the section that starts at startNr towards the root until the section that ends at
// endNr, staging the chain and the branches (with their direct feeders) that join it. records[0]
// holds no section. A chain that comes back to a node it passed is broken there; staging stops
// once more copies than a project can hold are made.
ChainWalk walkChain(const std::vector<SectionRecord>& records, const std::string& startNr,
                    const std::string& endNr, const CopyMarking& marking);

inline constexpr const char* DoubleNumberingMessage = "Ej multikop. Märkn. ger dubbel numrering";

// One error record per copy whose start node is in use (in the project or by an earlier copy),
// or whose end node ends a project section and is not the connection point. SectionNumber is the
// copy's number in the staging file (from 1).
std::vector<ErrorRecord> doubleNumbering(const std::vector<SectionRecord>& records,
                                         const std::vector<SectionRecord>& copies,
                                         const std::string& connectionPoint);

enum class CopyOutcome {
    Appended,
    StartNotFound,
    BrokenChain,
    DoubleNumbering,
    TooManySections,
    OtherVersion,
    WaterDataDiffer
};

struct CopyResult {
    CopyOutcome outcome = CopyOutcome::Appended;
    std::string brokenAfter; // BrokenChain
    int otherVersion = 0;    // OtherVersion
    int appended = 0;
};

// The multi-section copy: stages the series (".rs", written anew), checks it (".rf" emptied and
// written), and appends it when nothing was found and the project stays within 1000 sections.
// The append marks the results not valid (calcValid cleared, the general record written) before
// the section file is replaced whole; every refusal leaves the section file as it was.
CopyResult runMultiCopy(const ProjectFiles& files, const std::string& startNr, const std::string& endNr,
                        const CopyMarking& marking, bool& calcValid);

// The copy-in: every section of the other project (read only; sections without start and end
// node skipped) staged with the marking, checked and appended as above. A project of another
// file version or with other water data is refused before anything is written.
CopyResult runCopyIn(const ProjectFiles& files, const ProjectFiles& other, const CopyMarking& marking,
                     bool& calcValid);

// Empties the project's error file.
void clearErrorFile(const ProjectFiles& files);

} // namespace vesklar::calc
