#include "calc/ControlValves.h"

#include <utility>

#include "calc/Hydraulics.h"
#include "model/Errors.h"
#include "model/NumberText.h"

namespace vesklar::calc {
namespace {

const std::vector<RegisterRecord>& controlValveRows(BalancingState& b, const SectionValues& s) {
    const auto& rows = b.calc.registers.valve(s.ControlValve.str());
    if (rows.empty())
        throw CalcError("styrventilregistret " + s.ControlValve + " har inga rader");
    return rows;
}

const std::vector<RegisterRecord>& sortedRows(BalancingState& b, const std::vector<RegisterRecord>& rows) {
    auto it = b.sortedControlValveRows.find(&rows);
    if (it == b.sortedControlValveRows.end())
        it = b.sortedControlValveRows.emplace(&rows, SortedControlValveRows(rows)).first;
    return it->second;
}

// The first row in file order with the wanted Kvs; failing an exact match, the first whose Kvs
// reads the same with two decimals, as the Kvs box offers them.
const RegisterRecord* rowOfWantedKvs(const std::vector<RegisterRecord>& rows, float wanted) {
    for (const auto& row : rows)
        if (row.Kvs == wanted)
            return &row;
    const auto wantedText = formatFixed(wanted, 2, false);
    for (const auto& row : rows)
        if (formatFixed(row.Kvs, 2, false) == wantedText)
            return &row;
    return nullptr;
}

// The largest valve whose authority reaches the wanted one; failing that, the smallest Kvs.
const RegisterRecord& rowByAuthority(const std::vector<RegisterRecord>& sorted, float q, float required,
                                     int authority) {
    for (const auto& row : sorted) {
        double p = ValvePressureDrop(q, row.Kvs);
        double total = p + required;
        double a = total == 0.0 ? 0.0 : 100.0 * p / total;
        if (a >= authority)
            return row;
    }
    const RegisterRecord* smallest = &sorted.front();
    for (const auto& row : sorted)
        if (row.Kvs < smallest->Kvs)
            smallest = &row;
    return *smallest;
}

} // namespace

float RowConnectionLoss(float pipeVelocity, float q, float d, double density) {
    if (!(d > 0.0f) || q == 0.0f)
        return 0.0f;
    return CalcTransitionLoss(4, pipeVelocity, velocity(q, d), density);
}

float ValveConnectionLoss(const std::vector<RegisterRecord>& rows, int dimension, float pipeVelocity, float q,
                          double density) {
    for (const auto& row : rows)
        if (row.Dimension == dimension)
            return RowConnectionLoss(pipeVelocity, q, row.InnerDiameter, density);
    return 0.0f;
}

std::vector<RegisterRecord> SortedControlValveRows(std::vector<RegisterRecord> rows) {
    // Two exchange sorts, kept as such: rows of equal dimension and Kvs stay in the order these
    // sorts leave them, which decides the connection diameter that is used.
    const std::size_t n = rows.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i; j < n; ++j)
            if (rows[j].Dimension > rows[i].Dimension)
                std::swap(rows[i], rows[j]);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i; j < n; ++j)
            if (rows[j].Dimension == rows[i].Dimension && rows[j].Kvs > rows[i].Kvs)
                std::swap(rows[i], rows[j]);
    return rows;
}

float SizeControlValve(BalancingState& b, int k, float required) {
    b.controlValveConnectionLoss = 0.0f;
    b.controlValveDrop = 0.0f;
    auto& sized = b.controlValveSized[static_cast<std::size_t>(k)];
    if (sized)
        return 0.0f;

    auto& s = b.section(k);
    const float q = s.CalcFlow;
    const auto& rows = controlValveRows(b, s);
    const RegisterRecord* chosen =
        s.ControlValveKvsWanted != 0.0f ? rowOfWantedKvs(rows, s.ControlValveKvsWanted) : nullptr;
    const auto& sorted = sortedRows(b, rows);
    if (!chosen)
        chosen = &rowByAuthority(sorted, q, required, s.Authority);
    s.ControlValveDimension = chosen->Dimension;
    s.ControlValveKvs = chosen->Kvs;

    const float drop = ValvePressureDrop(q, s.ControlValveKvs);
    b.controlValveDrop = drop;
    b.stable = false;
    b.controlValveConnectionLoss = RowConnectionLoss(s.Velocity, q, chosen->InnerDiameter, b.calc.density);
    s.SingleResistanceDrop =
        static_cast<float>(static_cast<double>(s.SingleResistanceDrop) + b.controlValveConnectionLoss);
    // A row of dimension 0 or an unmatched Kvs must not have the valve sized again in every pass.
    sized = 1;
    return drop;
}

void RechooseControlValve(BalancingState& b, int k, int basicThrottlingText) {
    auto& s = b.section(k);
    const float q = s.CalcFlow;
    const double density = b.calc.density;
    const auto& rows = controlValveRows(b, s);
    const double conn = ValveConnectionLoss(rows, s.ControlValveDimension, s.Velocity, q, density);
    const double budget = static_cast<double>(basicThrottlingText) +
                          (b.hasBalancingValve(k) ? ValvePressureDrop(q, s.ThrottleKvMax) : 0.0f);
    const auto& sorted = sortedRows(b, rows);

    const RegisterRecord* chosen = nullptr;
    double chosenLoss = 0;
    if (s.ControlValveKvsWanted == 0.0f) {
        // What the throttle valve, the control valve and its connection take beyond the budget.
        const double x = b.V(k) + conn + ValvePressureDrop(q, s.ControlValveKvs) - budget;
        for (const auto& row : sorted) {
            double loss = RowConnectionLoss(s.Velocity, q, row.InnerDiameter, density);
            if (ValvePressureDrop(q, row.Kvs) + loss <= x + 1.0) {
                chosen = &row;
                chosenLoss = loss;
            }
        }
        if (!chosen)
            return;
        s.ControlValveKvs = chosen->Kvs;
        s.ControlValveDimension = chosen->Dimension;
        const double d = chosenLoss - conn;
        s.SingleResistanceDrop = static_cast<float>(s.SingleResistanceDrop + d);
        // The throttle pressure gives up what the new valve and its connection take more.
        b.V(k) = static_cast<float>(budget + x - d - conn - ValvePressureDrop(q, s.ControlValveKvs));
        return;
    }

    // A wanted Kvs: the valve stays; only its connection loss is measured again.
    for (const auto& row : sorted) {
        if (row.Dimension == s.ControlValveDimension && row.Kvs == s.ControlValveKvs) {
            const double d = RowConnectionLoss(s.Velocity, q, row.InnerDiameter, density) - conn;
            s.SingleResistanceDrop = static_cast<float>(s.SingleResistanceDrop + d);
            return;
        }
    }
}

} // namespace vesklar::calc
