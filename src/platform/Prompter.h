#pragma once

#include <QString>

namespace vesklar::platform {

enum class MessageKind { Plain, Information, Warning, Error, Question };

// Message boxes and questions. Texts use "\r" for a line break; boxes are titled "VESKLAR".
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void beep() = 0;
    // A box with the single button "OK".
    virtual void message(const QString& text, MessageKind kind = MessageKind::Plain) = 0;
    // "Ja" / "Nej"; true for "Ja".
    virtual bool askYesNo(const QString& text, MessageKind kind = MessageKind::Question) = 0;
    // "Ja" / "Avbryt"; true for "Ja".
    virtual bool askYesCancel(const QString& text, MessageKind kind = MessageKind::Question) = 0;
};

} // namespace vesklar::platform
