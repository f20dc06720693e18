#include "calc/FlowsAndPipes.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "calc/Hydraulics.h"
#include "model/Errors.h"

namespace vesklar::calc {

namespace {

// Fixed-point iteration of Colebrook-White on x = 1/√λ from the given start; returns λ = 1/x²,
// not yet rounded (the transition band blends it first).
double colebrook(double re, double k, double d, double start) {
    double roughnessTerm = k / (3.7 * d);
    double x = start;
    for (int step = 0; step < ColebrookMaxSteps; ++step) {
        double argument = 2.51 * x / re + roughnessTerm;
        if (!(argument > 0.0) || !std::isfinite(argument))
            throw CalcError("friktionsfaktor: ogiltig ruhet eller hastighet");
        double next = static_cast<float>(-2.0 * std::log10(argument));
        if (!std::isfinite(next) || next == 0.0)
            throw CalcError("friktionsfaktor");
        if (std::fabs(x - next) < 0.01)
            return 1.0 / (next * next);
        x = next;
    }
    throw CalcError("friktionsfaktorn konvergerar inte");
}

// The friction gradient, handing back the velocity it was computed from.
float frictionGradient(const CalcState& state, float q, float k, float d, float& v) {
    if (!(state.viscosity > 0.0) || !std::isfinite(state.viscosity))
        throw CalcError("viskositet " + std::to_string(state.viscosity * 1e6) + " mm2/s");
    v = velocity(q, d);
    float re = storedFloat(static_cast<double>(v) * d / state.viscosity, "reynoldstal");
    double lambda = frictionFactor(re, k, d);
    double vd = v;
    return storedFloat(lambda / d * vd * vd * state.density / 2.0, "friktionsgradient");
}

// The pipe fields of one register row for flow q; the velocity is the one the gradient used.
void takePipeRow(const CalcState& state, SectionValues& s, const RegisterRecord& row, float q) {
    float v = 0.0f;
    s.FrictionGradient = frictionGradient(state, q, row.Roughness, row.InnerDiameter, v);
    s.Velocity = v;
    s.PipeDimension = row.Dimension;
    s.InnerDiameter = row.InnerDiameter;
}

// Sizes the pipe of a section with flow q > 0; returns the bend coefficient of the last row read.
float sizePipe(CalcState& state, SectionValues& s, float q) {
    const auto& rows = state.registers.pipe(s.PipeMaterial.str());
    if (rows.empty())
        throw CalcError("rörregistret " + s.PipeMaterial + " har inga rader");
    if (s.FixedDimension != 0) {
        for (const auto& row : rows) {
            if (row.Dimension == s.FixedDimension) {
                takePipeRow(state, s, row, q);
                return row.BendZeta;
            }
        }
        // A dimension the register lacks keeps the stored pipe fields.
        return rows.back().BendZeta;
    }
    for (const auto& row : rows) {
        takePipeRow(state, s, row, q);
        if (s.FrictionGradient <= row.MaxGradient)
            return row.BendZeta;
    }
    return rows.back().BendZeta; // no row fits: the largest stays
}

} // namespace

float frictionFactor(float re, float k, float d) {
    double r = re;
    if (!(r > 0.0) || !std::isfinite(r))
        throw CalcError("reynoldstal " + std::to_string(r));
    if (r < LaminarLimit)
        return storedFloat(64.0 / r, "friktionsfaktor");
    if (r >= TurbulentLimit)
        return storedFloat(colebrook(r, k, d, 7.0), "friktionsfaktor");
    double turbulent = colebrook(r, k, d, 4.8);
    // The blend divides by 1200, not by the 1180 between the limits; stored results rely on it.
    return storedFloat((turbulent * (r - LaminarLimit) + 0.027586206896551724 * (TurbulentLimit - r)) /
                           1200.0,
                       "friktionsfaktor");
}

float CalcFrictionGradient(const CalcState& state, float q, float k, float d) {
    float v = 0.0f;
    return frictionGradient(state, q, k, d, v);
}

void CalcFlowsAndPipeSizes(CalcState& state) {
    const GeneralRecord& g = state.general;
    // The calculation-wide values are 32-bit floats like the record's.
    state.density = g.Density;
    state.viscosity = static_cast<float>(static_cast<double>(g.Viscosity) / 1000000.0);
    state.endPressure = g.EndPressure;
    state.basicThrottling = g.BasicThrottling;
    const double minFlow = g.MinFlow / 1000.0; // stored in l/h

    // Feeders of every node, in record order; the node texts do not change during the pass.
    const int n = state.sectionCount();
    std::optional<NodeIds> ownIds;
    const NodeIds& ids = state.nodeIds(ownIds);
    const SectionsByNode feedersOf = sectionsByNode(ids.end, ids.count);
    // The flows the sums read, beside the records: a feeder is any record, and on a large network
    // reading it from its record waits on memory. A feeder stored after its section still gives
    // the flow it holds from before.
    std::vector<float> calcFlow(static_cast<std::size_t>(n) + 1);
    for (int k = 1; k <= n; ++k)
        calcFlow[static_cast<std::size_t>(k)] = state.sections[static_cast<std::size_t>(k)].CalcFlow;

    for (int i = 1; i <= n; ++i) {
        SectionValues& s = state.section(i);
        float q = 0.0f;
        if (s.TerminalFlag == 1) {
            q = storedFloat(static_cast<double>(s.Flow) * s.FlowFactor, "flöde");
            if (minFlow > q)
                q = static_cast<float>(minFlow);
        } else {
            float sum = 0.0f;
            for (int j : feedersOf.of(ids.start[static_cast<std::size_t>(i)]))
                sum = storedFloat(static_cast<double>(sum) + calcFlow[static_cast<std::size_t>(j)], "flöde");
            q = storedFloat(static_cast<double>(sum) * s.FlowFactor, "flöde");
            s.Flow = sum;
        }

        if (!(q > 0.0)) {
            // No flow: no pipe is sized; a velocity of an earlier run must not feed the losses.
            s.FrictionGradient = 0.0f;
            s.SingleResistanceDrop = 0.0f;
            s.Velocity = 0.0f;
        } else {
            double bendZeta = sizePipe(state, s, q);
            double v = s.Velocity;
            s.SingleResistanceDrop = storedFloat(
                v * v * (static_cast<double>(s.Bends) * bendZeta + s.ZetaSum) * state.density / 2.0,
                "engångsmotstånd");
        }
        s.CalcFlow = q;
        calcFlow[static_cast<std::size_t>(i)] = q;
        s.FrictionDrop =
            storedFloat(static_cast<double>(s.Length) * s.FrictionGradient, "friktionstryckfall");
        s.FlowStatus.clear();
    }
}

} // namespace vesklar::calc
