#pragma once

#include <QString>
#include <exception>
#include <functional>

#include "platform/Prompter.h"

namespace vesklar::platform {

// The Swedish message for an error a handler may raise.
QString errorMessage(const std::exception& error);

// Runs a handler the user triggered. Any error it raises ends it with its message (an InputError
// after a beep); false then. Nothing escapes into the event loop.
bool runGuarded(Prompter& prompter, const std::function<void()>& handler);

} // namespace vesklar::platform
