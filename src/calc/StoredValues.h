#pragma once

// Guards on the values a calculation takes from the project's files and on those it writes back:
// a damaged file ends the run with a message naming the value, and no value that is not finite
// ever reaches a file.

#include "calc/CalcState.h"

namespace vesklar::calc {

// The general values and the section inputs the calculation reads. A value that is not finite, or
// a negative length, flow of a terminal section, extra pressure drop or extra water volume, is a
// CalcError naming the section and the value.
void checkStoredInputs(const CalcState& state);

// Every number the run is about to write. One that is not finite is a CalcError naming it.
void checkResultsFinite(const CalcState& state);

} // namespace vesklar::calc
