#pragma once

// The order the calculation needs: every section before the section it feeds (the section whose
// start node is its end node). Closed loops are reported instead, since they have no such order.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "model/Records.h"

namespace vesklar::calc {

struct SectionOrder {
    // "Loop startar" / "Loop slutar" records, one pair per loop; empty when there is none.
    std::vector<ErrorRecord> loops;
    // Where the sections end up when there is no loop: order[m] is the index (in the vector the
    // plan was made from) of the section that position m then holds; order[0] is what record 0
    // holds, the last section moved (0 when nothing moved). Empty when loops were found.
    std::vector<int> order;
    bool moved = false;
};

// Plans the order check over records 0..N of a section file (index 0 holds no section). Texts are
// compared exactly. Throws CalcError if the reordering does not settle within its bound.
SectionOrder planSectionOrder(const std::vector<SectionRecord>& sections);

// The bytes of a section file whose records are placed as `order` says; each record is written
// as its stored bytes (`raw`).
std::vector<std::uint8_t> orderedSectionBytes(const std::vector<SectionRecord>& sections,
                                              const std::vector<int>& order);

// The order check on a project's files: appends the loop records to the error file (creating it
// when missing) and leaves the section file alone, or rewrites the section file in its new order
// in one go. A file already in order is not written. Returns the number of loop records written.
int CheckSectionOrder(const std::filesystem::path& projectPath);

} // namespace vesklar::calc
