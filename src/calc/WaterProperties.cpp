/*
 * Derives pure-water density and viscosity from the mean of the supply and return temperatures,
 * formats them for display, compares stored and new water data, flags texts with non-positive
 * values, and rescales the section file's flows when the heat capacity or temperature difference
 * changes.
 */
#include "calc/WaterProperties.h"

#include <cmath>

#include "model/Errors.h"
#include "model/NumberText.h"
#include "model/RecordFile.h"

namespace vesklar::calc {

PureWater pureWaterProperties(float supplyTemp, float returnTemp) {
    float tm = (supplyTemp + returnTemp) / 2.0f;
    // The viscosity formula divides by 278 plus the mean, so a mean at or below -278, or one that
    // is not finite, throws.
    if (!std::isfinite(tm) || !(278.0f + tm > 0.0f))
        throw CalcError("medeltemperatur");
    float nu = static_cast<float>(2.64e-9 * std::exp(1758.0 / (278.0 + tm)));
    float tm2 = tm * tm;
    float tm3 = tm2 * tm;
    float rho = static_cast<float>(999.84 * (1.0 + 5.705e-5 * tm - 7.296e-6 * tm2 + 2.752e-8 * tm3));
    // nu times 1e10, rounded and divided by 10000, gives mm²/s with four decimals: a product just
    // above 5615 becomes 0.5615.
    float viscosity = static_cast<float>(roundHalfEven(static_cast<double>(nu) * 1e10) / 10000.0);
    float density = static_cast<float>(roundHalfEven(rho));
    return {density, viscosity, PureWaterHeatCapacity};
}

std::string densityText(const PureWater& water, bool decimalPointFlag) {
    return DecimalFormat(formatWhole(water.density), decimalPointFlag);
}

std::string viscosityText(const PureWater& water, bool decimalPointFlag) {
    // The edit shows the rounded value itself, not its float neighbour (0.5615, not 0.561500012874603).
    return formatGeneral(roundHalfEven(static_cast<double>(water.viscosity) * 10000.0) / 10000.0,
                         decimalPointFlag);
}

bool waterDataUnchanged(float storedSupplyTemp, float storedReturnTemp, double supplyTemp, double returnTemp,
                        const std::string& storedHeatCapacityText, const std::string& heatCapacityText,
                        bool decimalPointFlag) {
    return roundHalfEven(storedSupplyTemp) == roundHalfEven(supplyTemp) &&
           roundHalfEven(storedReturnTemp) == roundHalfEven(returnTemp) &&
           DecimalFormat(storedHeatCapacityText, decimalPointFlag) ==
               DecimalFormat(heatCapacityText, decimalPointFlag);
}

namespace {

bool notPositive(const std::string& text) {
    try {
        return !(parseNumber(text) > 0.0);
    } catch (const ConversionError&) {
        return false;
    }
}

} // namespace

ZeroWaterData zeroWaterData(const std::string& densityText, const std::string& viscosityText,
                            const std::string& heatCapacityText) {
    return {notPositive(densityText), notPositive(viscosityText), notPositive(heatCapacityText)};
}

void rescaleSectionFlows(const std::filesystem::path& sectionFile, double heatCapacityOld, double deltaTOld,
                         double heatCapacityNew, double deltaTNew) {
    double denominator = heatCapacityNew * deltaTNew;
    double ratio = heatCapacityOld * deltaTOld / denominator;
    if (!(denominator > 0) || !std::isfinite(ratio))
        throw CalcError("omräkning av flöden");
    auto records = readAllRecords<SectionRecord>(sectionFile);
    // Record 0 is skipped; sections are records 1 onward.
    for (std::size_t j = 1; j < records.size(); ++j) {
        auto& s = records[j];
        float flowOld = s.Flow;
        float flowNew = static_cast<float>(heatCapacityOld * deltaTOld * flowOld / denominator);
        // The ratio comes from the stored float flows; a zero flow falls back to the exact ratio.
        // Same heat capacity and ΔT halved from 20 to 10: flow 0.5 becomes 1.0 and an extra drop
        // of 100 becomes 400.
        double flowRatio = flowOld != 0.0f ? static_cast<double>(flowNew) / flowOld : ratio;
        float extra = static_cast<float>(s.ExtraPressureDrop * flowRatio * flowRatio);
        if (!std::isfinite(flowNew) || !std::isfinite(extra))
            throw CalcError("omräkning av flöden");
        s.Flow = flowNew;
        s.ExtraPressureDrop = extra;
    }
    // Written only after every record passed its checks, so a throw leaves the file as read.
    writeAllRecords(sectionFile, records);
}

} // namespace vesklar::calc
