#pragma once

// The order the calculation needs: every section before the section it feeds (the section whose
// start node is its end node). Closed loops are reported instead, since they have no such order.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "calc/CalcState.h"
#include "calc/SectionNetwork.h"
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

// The order check over sections 1..N numbered as `ids` says (index 0 holds no section), with
// startingAt = sectionsByNode(ids.start, ids.count). Loops are pairs of sections: the one to report
// "Loop startar", the one to report "Loop slutar". Throws CalcError if the reordering does not
// settle within its bound.
struct OrderPlan {
    std::vector<std::pair<int, int>> loops;
    std::vector<int> order; // as SectionOrder::order
    bool moved = false;
};
OrderPlan planOrder(const NodeIds& ids, const SectionsByNode& startingAt);

// The loop records of a plan, two per loop; errorFor(k, message) makes the record of section k.
std::vector<ErrorRecord> loopRecords(const std::vector<std::pair<int, int>>& loops,
                                     const std::function<ErrorRecord(int, const std::string&)>& errorFor);

// Plans the order check over records 0..N of a section file (index 0 holds no section). Texts are
// compared exactly. Throws CalcError if the reordering does not settle within its bound.
SectionOrder planSectionOrder(const std::vector<SectionRecord>& sections);

// The order check on a project's files: appends the loop records to the error file (creating it
// when missing) and leaves the section file alone, or rewrites the section file in its new order
// in one go, each record as its stored bytes. A file already in order is not written. Returns the
// number of loop records written.
int CheckSectionOrder(const std::filesystem::path& projectPath);

} // namespace vesklar::calc
