/*
 * Sizes each section's throttle and shut-off valves from the valve registers, then totals its
 * pressure drops. SelectValveSizes picks a register row per valve, copies its dimension, Kv and
 * limit values into the section and adds the pipe-to-valve connection loss to
 * SingleResistanceDrop. CalcTransitionLossesAndTotals adds the end-node transition loss and builds
 * SectionPressureDrop and ValvePressureDrop from the Kv values the first pass stored, so
 * SelectValveSizes must run before it.
 */
#include "calc/ValveSizing.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "calc/Hydraulics.h"
#include "model/Errors.h"
#include "model/Registers.h"

namespace vesklar::calc {

namespace {

// Throws on an empty register, so callers can read front() and index the row the fit functions
// return, which is 0 even when nothing fits.
template <std::size_t N>
const std::vector<RegisterRecord>& valveRows(CalcState& state, const ShortText<N>& name) {
    const auto& rows = state.registers.valve(name.str());
    if (rows.empty())
        throw CalcError("ventilregistret " + name + " har inga rader");
    return rows;
}

// Loss of the connection between the pipe and a valve of connection diameter dc. Without flow,
// or with a row that gives no diameter, there is no connection velocity and so no loss.
void addConnectionLoss(const CalcState& state, SectionValues& s, float dc) {
    float q = s.CalcFlow;
    if (!(q > 0.0) || !(dc > 0.0))
        return;
    float vc = velocity(q, dc);
    float loss = CalcTransitionLoss(4, s.Velocity, vc, state.density);
    s.SingleResistanceDrop =
        storedFloat(static_cast<double>(s.SingleResistanceDrop) + loss, "engångsmotstånd");
}

void clearThrottleValve(SectionValues& s) {
    s.ThrottleValveDimension = 0;
    s.ThrottleKvMin = 0;
    s.ThrottleKvMax = 0;
    s.ThrottleKvDrop = 0;
    s.ThrottleKvFixed = 0;
    s.DiffPressureMin = 0;
    s.DiffPressureMax = 0;
    s.ThrottleKvSetting = 0;
    s.ThrottleValveKind.clear();
    s.ThrottlePressure = 0;
}

// Kind and KvDrop come from the register's first row whatever row is chosen. With connection
// diameters 15, 20, 25 and a pipe of 22, a throttle or differential-pressure valve takes row 1, or
// row 2 with an offset of +1 or more; a fixed-Kv valve takes row 0.
void sizeThrottleValve(CalcState& state, SectionValues& s) {
    const auto& rows = valveRows(state, s.ThrottleValve);
    const std::string& kind = rows.front().ValveKind;
    const float kvDrop = rows.front().KvDrop;
    std::size_t row = 0;
    if (kind == KindThrottle || kind == KindDiff)
        row = offsetRow(lastFittingRow(rows, s.InnerDiameter), s.ValveSizeOffset, rows.size());
    else if (kind == KindFixedKv)
        row = firstFittingRow(rows, s.InnerDiameter); // no size offset for fixed-Kv valves
    else
        throw CalcError("ventilregistret " + s.ThrottleValve + " är ingen injusteringsventil (" + kind + ")");

    const RegisterRecord& r = rows[row];
    s.ThrottleValveDimension = r.Dimension;
    s.ThrottleKvMin = r.KvMin;
    s.ThrottleKvMax = r.KvMax;
    s.ThrottleKvDrop = kvDrop;
    // A plain throttle valve gets no fixed Kv; differential-pressure and fixed-Kv valves take the
    // row's Kvs.
    s.ThrottleKvFixed = kind == KindThrottle ? 0.0f : r.Kvs;
    s.ThrottleKvSetting = 0;
    s.ThrottleValveKind = kind;
    // Only differential-pressure valves set the pressure range and the flow status; a flow equal
    // to FlowMin or FlowMax clears the status.
    if (kind == KindDiff) {
        s.DiffPressureMin = r.DiffPressureMin;
        s.DiffPressureMax = r.DiffPressureMax;
        float q = s.CalcFlow;
        if (q > r.FlowMax)
            s.FlowStatus = "Flöde > max";
        else if (q < r.FlowMin)
            s.FlowStatus = "Flöde < min";
        else
            s.FlowStatus.clear();
    }
    addConnectionLoss(state, s, r.InnerDiameter);
}

void sizeShutOffValve(CalcState& state, SectionValues& s) {
    // Without a shut-off valve its outputs are zeroed and no connection loss is added.
    if (s.ShutOffValve.empty()) {
        s.ShutOffValveDimension = 0;
        s.ShutOffKv = 0;
        s.ShutOffKvFixed = 0;
        return;
    }
    const auto& rows = valveRows(state, s.ShutOffValve);
    const RegisterRecord& r = rows[lastFittingRow(rows, s.InnerDiameter)];
    s.ShutOffValveDimension = r.Dimension;
    s.ShutOffKv = r.KvDrop;
    s.ShutOffKvFixed = r.KvFixed;
    addConnectionLoss(state, s, r.InnerDiameter);
}

} // namespace

// Every row is scanned and the last fitting one wins, whatever the register's order: diameters 15,
// 20, 25 with a pipe of 22 give 1, with a pipe of 10 give 0.
std::size_t lastFittingRow(const std::vector<RegisterRecord>& rows, float pipeDiameter) {
    std::size_t chosen = 0;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].InnerDiameter <= pipeDiameter)
            chosen = r;
    return chosen;
}

// Stops at the first fitting row; the same rows with a pipe of 22 give 0.
std::size_t firstFittingRow(const std::vector<RegisterRecord>& rows, float pipeDiameter) {
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].InnerDiameter <= pipeDiameter)
            return r;
    return 0;
}

std::size_t offsetRow(std::size_t chosen, int offset, std::size_t rowCount) {
    // Signed arithmetic keeps a negative offset from wrapping: chosen 1 with offset -3 gives -2,
    // clamped to 0.
    long row = static_cast<long>(chosen) + offset;
    return static_cast<std::size_t>(std::clamp(row, 0L, static_cast<long>(rowCount) - 1));
}

void SelectValveSizes(CalcState& state) {
    for (int i = 1; i <= state.sectionCount(); ++i) {
        SectionValues& s = state.section(i);
        s.ControlValveDimension = 0; // the balancing chooses the control valve
        // Kvs and authority are kept when a control valve is named; they are cleared only without
        // one.
        if (s.ControlValve.empty()) {
            s.ControlValveKvs = 0;
            s.ControlValveKvsWanted = 0;
            s.Authority = 0;
        }
        if (s.ThrottleValve.empty())
            clearThrottleValve(s);
        else
            sizeThrottleValve(state, s);
        sizeShutOffValve(state, s);
    }
}

void CalcTransitionLossesAndTotals(CalcState& state) {
    const int n = state.sectionCount();
    // Velocities and nodes do not change in this pass, so the lookups are built once.
    std::optional<NodeIds> ownIds;
    const NodeIds& ids = state.nodeIds(ownIds);
    // Largest velocity of the code-2 sections at each end node; 0 where there is none.
    std::vector<float> branchVelocity(static_cast<std::size_t>(ids.count), 0.0f);
    // Each section's velocity beside the records, for the continuation's: on a large network
    // reading it from a record elsewhere waits on memory.
    std::vector<float> velocity(static_cast<std::size_t>(n) + 1);
    for (int j = 1; j <= n; ++j) {
        const SectionValues& s = state.section(j);
        velocity[static_cast<std::size_t>(j)] = s.Velocity;
        if (s.TransitionCode == 2) {
            float& vmax = branchVelocity[static_cast<std::size_t>(ids.end[static_cast<std::size_t>(j)])];
            if (s.Velocity > vmax)
                vmax = s.Velocity;
        }
    }
    // std::lower_bound below needs each node's list of section numbers in ascending order.
    const SectionsByNode sectionsStartingAt = sectionsByNode(ids.start, ids.count);

    for (int i = 1; i <= n; ++i) {
        SectionValues& s = state.section(i);
        float va = s.Velocity;
        const int endNode = ids.end[static_cast<std::size_t>(i)];
        // A code-1 section takes the largest code-2 velocity at its end node; with none there it
        // is 0 and the loss is skipped.
        if (s.TransitionCode == 1)
            va = branchVelocity[static_cast<std::size_t>(endNode)];
        // The continuation is the first section from i onward that starts at i's end node.
        std::optional<float> next;
        const auto starting = sectionsStartingAt.of(endNode);
        // Sections 3 and 7 start at node 5 and section 4 ends there: its continuation is 7, while
        // an 8 ending there has none.
        if (auto k = std::lower_bound(starting.begin(), starting.end(), i); k != starting.end())
            next = velocity[static_cast<std::size_t>(*k)];
        if (next && va != 0.0 && *next != 0.0) {
            float loss = CalcTransitionLoss(s.TransitionCode, va, *next, state.density);
            s.SingleResistanceDrop =
                storedFloat(static_cast<double>(s.SingleResistanceDrop) + loss, "engångsmotstånd");
        }
        s.SectionPressureDrop =
            storedFloat(static_cast<double>(s.SingleResistanceDrop) + s.FrictionDrop + s.ExtraPressureDrop,
                        "sträcktryckfall");

        // The valve drops go into both totals one valve at a time, each sum rounded as stored.
        const float q = s.CalcFlow;
        auto addValveDrop = [&s](double dp) {
            s.SectionPressureDrop =
                storedFloat(static_cast<double>(s.SectionPressureDrop) + dp, "sträcktryckfall");
            s.ValvePressureDrop =
                storedFloat(static_cast<double>(s.ValvePressureDrop) + dp, "tryckfall i ventil");
        };
        // Reset first so it holds only this pass's valve drops.
        s.ValvePressureDrop = 0;
        // The throttle valve's two Kv drops are summed and rounded first, then added as one drop.
        if (!s.ThrottleValve.empty())
            addValveDrop(storedFloat(static_cast<double>(ValvePressureDrop(q, s.ThrottleKvDrop)) +
                                         ValvePressureDrop(q, s.ThrottleKvFixed),
                                     "tryckfall i ventil"));
        if (!s.ShutOffValve.empty())
            addValveDrop(ValvePressureDrop(q, s.ShutOffKv));
    }
}

} // namespace vesklar::calc
