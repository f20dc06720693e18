#pragma once

#include "model/GeneralFile.h"

namespace vesklar::ui {

using vesklar::readGeneralLenient;
using vesklar::storeResultsValid;

} // namespace vesklar::ui
