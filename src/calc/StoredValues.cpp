/*
 * Checks the float values of a calculation's state and throws a CalcError with a Swedish message
 * naming the value and the section. Entered inputs must be finite and in range, and results must
 * be finite. Record offsets are mapped to names, and the field walks of GeneralRecord and
 * SectionValues pass each float to a checking lambda through FloatVisitor. The input check reads
 * only the entered section fields through member pointers, while the result check walks every
 * float of every section and every material row.
 */
#include "calc/StoredValues.h"

#include <cmath>
#include <map>
#include <string>

#include "model/Errors.h"

namespace vesklar::calc {
namespace {

// Swedish names of the float fields by their offset in the record.
const std::map<std::size_t, const char*> GeneralFloatNames = {{244, "framledningstemperaturen"},
                                                              {248, "returtemperaturen"},
                                                              {252, "sluttrycket"},
                                                              {256, "densiteten"},
                                                              {260, "viskositeten"},
                                                              {264, "värmekapaciteten"},
                                                              {268, "nätets vattenvolym"}};

// Keys must match the offsets the field walk hands over; a float field missing here makes at()
// throw std::out_of_range instead of a CalcError.
const std::map<std::size_t, const char*> SectionFloatNames = {{84, "längden"},
                                                              {88, "flödet"},
                                                              {92, "extra tryckfallet"},
                                                              {96, "zeta-summan"},
                                                              {100, "strypventilens minsta Kv"},
                                                              {104, "strypventilens största Kv"},
                                                              {108, "strypventilens Kv-inställning"},
                                                              {112, "strypventilens Kv för tryck"},
                                                              {116, "största differenstrycket"},
                                                              {120, "minsta differenstrycket"},
                                                              {124, "strypventilens fasta Kv"},
                                                              {128, "avstängningsventilens Kv"},
                                                              {132, "avstängningsventilens fasta Kv"},
                                                              {136, "antalet böjar"},
                                                              {140, "innerdiametern"},
                                                              {144, "tryckfallet i ventilerna"},
                                                              {148, "hastigheten"},
                                                              {152, "tryckfallet i engångsmotstånd"},
                                                              {156, "friktionsgradienten"},
                                                              {160, "friktionstryckfallet"},
                                                              {164, "erforderligt tryck"},
                                                              {168, "strypningstrycket"},
                                                              {172, "sträckans tryckfall"},
                                                              {176, "beräknat flöde"},
                                                              {180, "flödesfaktorn"},
                                                              {184, "styrventilens Kvs"},
                                                              {188, "önskat Kvs för styrventilen"}};

// The section fields the user enters, in record order; a file may hold anything in them. Read
// straight from the record: walking every field of every section to find these costs more than
// the rest of the check.
struct InputField {
    // Used only to look up the name in SectionFloatNames, while the value itself comes through the
    // member pointer, so both must refer to the same field.
    std::size_t offset;
    float SectionValues::*value;
};
// Every entry is checked for being finite on every section, terminal or not.
constexpr InputField SectionInputs[] = {{84, &SectionValues::Length},
                                        {88, &SectionValues::Flow},
                                        {92, &SectionValues::ExtraPressureDrop},
                                        {96, &SectionValues::ZetaSum},
                                        {136, &SectionValues::Bends},
                                        {180, &SectionValues::FlowFactor},
                                        {188, &SectionValues::ControlValveKvsWanted}};

std::string sectionName(const CalcState& state, int k) {
    const auto& s = state.sections[static_cast<std::size_t>(k)];
    // For k = 3 with nodes A and B this gives "sträcka 3 (A - B)".
    return "sträcka " + std::to_string(k) + " (" + s.StartNode + " - " + s.EndNode + ")";
}

// Walks the float fields of a record, handing each offset and value to `check`.
template <class Check> struct FloatVisitor {
    Check check;
    // Every handler except f32 is empty, so only float fields reach the check; the template text
    // handler accepts whatever text type the walk passes.
    template <class Text> void text(std::size_t, std::size_t, const Text&) const {}
    void keptText(std::size_t, std::size_t) const {}
    void i16(std::size_t, std::int16_t) const {}
    void u8(std::size_t, std::uint8_t) const {}
    // A throw from check ends the walk, so only the first non-finite field in record order is
    // reported.
    void f32(std::size_t offset, float value) const { check(offset, value); }
};
// Lets FloatVisitor{lambda} deduce the lambda's type.
template <class Check> FloatVisitor(Check) -> FloatVisitor<Check>;

std::string notFinite(const std::string& where, const char* what, float value) {
    // Only ever called with a value that is not finite, so anything that is not NaN here is an
    // infinity.
    return where + ": " + what + " är inget ändligt tal (" + (std::isnan(value) ? "nan" : "inf") + ")";
}

} // namespace

void checkStoredInputs(const CalcState& state) {
    GeneralRecord::fields(state.general, FloatVisitor{[](std::size_t offset, float value) {
                              // Offset 268 is exempt here, but checkResultsFinite still checks it.
                              if (offset != 268 && !std::isfinite(value))
                                  throw CalcError(
                                      notFinite("Allmänna indata", GeneralFloatNames.at(offset), value));
                          }});
    // Covers sections 1..N; record 0 holds no section and is skipped.
    for (int k = 1; k <= state.sectionCount(); ++k) {
        const auto& s = state.sections[static_cast<std::size_t>(k)];
        for (const auto& input : SectionInputs)
            if (const float value = s.*input.value; !std::isfinite(value))
                throw CalcError(notFinite(sectionName(state, k), SectionFloatNames.at(input.offset), value));
        // Throws at once, so only the first failing rule of the first failing section is reported.
        auto refuse = [&](const char* what) { throw CalcError(sectionName(state, k) + ": " + what); };
        if (s.Length < 0)
            refuse("längden är negativ");
        // Only a terminal section's flow is entered; the others' is the sum the run writes.
        if (s.TerminalFlag == 1 && s.Flow < 0)
            refuse("flödet (värmeeffekten) är negativt");
        if (s.ExtraPressureDrop < 0)
            refuse("extra tryckfallet är negativt");
        if (s.ExtraVolume < 0)
            refuse("extra vattenvolymen är negativ");
    }
}

void checkResultsFinite(const CalcState& state) {
    // Unlike the input check, every general float, including offset 268, must be finite here.
    GeneralRecord::fields(state.general, FloatVisitor{[](std::size_t offset, float value) {
                              if (!std::isfinite(value))
                                  throw CalcError(
                                      notFinite("Allmänna data", GeneralFloatNames.at(offset), value));
                          }});
    // Walks every float field of each section, not only the inputs, so each such offset needs an
    // entry in SectionFloatNames.
    for (int k = 1; k <= state.sectionCount(); ++k)
        SectionValues::fields(
            state.sections[static_cast<std::size_t>(k)], FloatVisitor{[&](std::size_t offset, float value) {
                if (!std::isfinite(value))
                    throw CalcError(notFinite(sectionName(state, k), SectionFloatNames.at(offset), value));
            }});
    // Only Kv and Quantity of each material row are checked, and the message names the row but not
    // which of the two values failed.
    for (const auto& row : state.materials)
        if (!std::isfinite(row.Kv) || !std::isfinite(row.Quantity))
            throw CalcError("materialmängd för " + row.Name + " är inget ändligt tal");
}

} // namespace vesklar::calc
