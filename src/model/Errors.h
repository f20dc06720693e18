#pragma once

#include <stdexcept>
#include <string>

namespace vesklar {

// A file could not be opened, read or written.
class IoError : public std::runtime_error {
public:
    IoError(std::string file, std::string reason)
        : std::runtime_error(file + ": " + reason), file_(std::move(file)), reason_(std::move(reason)) {}
    const std::string& file() const { return file_; }
    const std::string& reason() const { return reason_; }

private:
    std::string file_;
    std::string reason_;
};

// A text is no valid number for the field it is meant for.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(std::string text)
        : std::runtime_error("'" + text + "' is not a valid number"), text_(std::move(text)) {}
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// An input the user must mend before it is stored; the text is the message to show.
class InputError : public std::runtime_error {
public:
    explicit InputError(std::string message) : std::runtime_error(std::move(message)) {}
};

// The calculation met a value it cannot go on with (a zero divisor, a result that is not finite,
// a balancing that does not settle); the text names what was being computed.
class CalcError : public std::runtime_error {
public:
    explicit CalcError(std::string what) : std::runtime_error(std::move(what)) {}
};

} // namespace vesklar
