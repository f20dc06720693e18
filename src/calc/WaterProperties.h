#pragma once

// Water data of the general page: pure-water properties from the temperatures, the change test
// and the flow rescaling that keeps each section's heat output when the water data change.

#include <filesystem>
#include <string>

namespace vesklar::calc {

inline constexpr float PureWaterHeatCapacity = 4182.0f; // J/(kg·°C)

struct PureWater {
    float density;      // kg/m³, whole number (halves to even)
    float viscosity;    // mm²/s, 4 decimals (halves to even)
    float heatCapacity; // J/(kg·°C)
};

// Pure water at the mean of the supply and return temperatures, computed in 32-bit floats:
// 60/40 gives 988 and 0.5615.
PureWater pureWaterProperties(float supplyTemp, float returnTemp);

// The texts the general page shows for them.
std::string densityText(const PureWater& water, bool decimalPointFlag);
std::string viscosityText(const PureWater& water, bool decimalPointFlag);

// The water data count as unchanged when both temperatures round to the same whole degrees
// (halves to even) and the heat-capacity text is the same; density and viscosity do not count.
bool waterDataUnchanged(float storedSupplyTemp, float storedReturnTemp, double supplyTemp, double returnTemp,
                        const std::string& storedHeatCapacityText, const std::string& heatCapacityText,
                        bool decimalPointFlag);

// Which of the density, viscosity and heat-capacity texts the group refuses as zero: a text
// whose value is <= 0 ("0", "0,0", "-1"). A text that is no number is not refused here; the
// conversion that reads it reports it.
struct ZeroWaterData {
    bool density = false;
    bool viscosity = false;
    bool heatCapacity = false;
    bool any() const { return density || viscosity || heatCapacity; }
};
ZeroWaterData zeroWaterData(const std::string& densityText, const std::string& viscosityText,
                            const std::string& heatCapacityText);

// Rescales Flow of every section (records 1..N) by cpOld·ΔTold / (cpNew·ΔTnew), so the heat output
// stays, and ExtraPressureDrop by the square of the flow ratio. A flow of 0 stays 0 and its extra
// pressure drop scales by the square of that ratio. The file is rewritten whole or not at all.
void rescaleSectionFlows(const std::filesystem::path& sectionFile, double heatCapacityOld, double deltaTOld,
                         double heatCapacityNew, double deltaTNew);

} // namespace vesklar::calc
