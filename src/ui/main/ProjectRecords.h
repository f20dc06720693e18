#pragma once

#include "model/GeneralFile.h"

namespace vesklar::ui {

using vesklar::readGeneralLenient;

} // namespace vesklar::ui
