#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <string>

#include "model/Errors.h"
#include "platform/Prompter.h"

namespace vesklar::platform {

// A field's text that is no number: the message names the field by its caption, and the focus
// goes to the field, so the user sees at once what to mend.
class FieldConversionError : public ConversionError {
public:
    FieldConversionError(QWidget* field, QString caption, std::string text)
        : ConversionError(std::move(text)), field_(field), caption_(std::move(caption)) {}
    QWidget* field() const { return field_; }
    const QString& caption() const { return caption_; }

private:
    QPointer<QWidget> field_;
    QString caption_;
};

// "Längd: 'tre' är inget giltigt tal"; without a caption the quoted text alone.
QString numberRefusalText(const QString& caption, const QString& text);

// After the message: the field a FieldConversionError names gets the focus once the event under
// way is done (a page switched back to is then visible again). Other errors change nothing.
void focusRefusedField(const std::exception& error);

// The Swedish message for an error a handler may raise.
QString errorMessage(const std::exception& error);

// Runs a handler the user triggered. Any error it raises ends it with its message (an InputError
// after a beep); false then. Nothing escapes into the event loop.
bool runGuarded(Prompter& prompter, const std::function<void()>& handler);

// runGuarded with one prompter, for a window whose handlers all report through it: the window
// holds one as its member `guarded` and runs each handler as guarded(handler).
class HandlerGuard {
public:
    explicit HandlerGuard(Prompter& prompter) : prompter_(&prompter) {}
    bool operator()(const std::function<void()>& handler) const { return runGuarded(*prompter_, handler); }

private:
    Prompter* prompter_;
};

} // namespace vesklar::platform
