#pragma once

#include <QString>
#include <exception>
#include <functional>

#include "platform/Prompter.h"

namespace vesklar::platform {

// The Swedish message for an error a handler may raise.
QString errorMessage(const std::exception& error);

// Runs a handler the user triggered. An IoError, ConversionError or CalcError (or a file-system
// error) or a PrintError ends it with its message; false then.
bool runGuarded(Prompter& prompter, const std::function<void()>& handler);

} // namespace vesklar::platform
