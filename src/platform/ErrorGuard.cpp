/*
 * Turns exceptions thrown by a window's handler into Swedish messages shown through the Prompter.
 * runGuarded runs the handler, catches each std::exception and shows errorMessage's text for it.
 * For a refused number it also queues focus back to the field the number came from. Exceptions not
 * derived from std::exception pass through uncaught.
 */
#include "platform/ErrorGuard.h"

#include <QTimer>
#include <filesystem>
#include <new>

#include "model/Errors.h"
#include "platform/FieldFocus.h"
#include "reports/ReportPrinter.h"

namespace vesklar::platform {

QString numberRefusalText(const QString& caption, const QString& text) {
    // With caption "Flöde" and text "1,2x" this yields "Flöde: '1,2x' är inget giltigt tal". An
    // empty caption leaves the bare refusal.
    const QString refusal = QStringLiteral("'") + text + QStringLiteral("' är inget giltigt tal");
    return caption.isEmpty() ? refusal : caption + QStringLiteral(": ") + refusal;
}

void focusRefusedField(const std::exception& error) {
    const auto* refused = dynamic_cast<const FieldConversionError*>(&error);
    if (!refused || !refused->field())
        return;
    QPointer<QWidget> field = refused->field();
    // Queued with the field as context, so focus is set once control is back in the event loop
    // after the throwing handler has unwound. The call is dropped if the widget is deleted, and
    // the check inside skips a field that is hidden or disabled by then.
    QTimer::singleShot(0, field, [field] {
        if (field && field->isVisible() && field->isEnabled())
            focusField(field);
    });
}

QString errorMessage(const std::exception& error) {
    if (auto* io = dynamic_cast<const IoError*>(&error))
        return QStringLiteral("In/ut-fel: ") + QString::fromStdString(io->file()) + QStringLiteral(": ") +
               QString::fromStdString(io->reason());
    // A filesystem_error reports its first path and the system error's message, in the same form
    // as an IoError.
    if (auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&error))
        return QStringLiteral("In/ut-fel: ") + QString::fromStdString(fs->path1().string()) +
               QStringLiteral(": ") + QString::fromStdString(fs->code().message());
    // Tested before ConversionError so that the field's caption reaches the text.
    if (auto* field = dynamic_cast<const FieldConversionError*>(&error))
        return numberRefusalText(field->caption(), QString::fromStdString(field->text()));
    if (auto* conversion = dynamic_cast<const ConversionError*>(&error))
        return numberRefusalText({}, QString::fromStdString(conversion->text()));
    if (auto* calc = dynamic_cast<const CalcError*>(&error))
        return QStringLiteral("Beräkningsfel: ") + QString::fromStdString(calc->what());
    if (auto* input = dynamic_cast<const InputError*>(&error))
        return QString::fromStdString(input->what());
    if (auto* print = dynamic_cast<const reports::PrintError*>(&error))
        return QString::fromStdString(print->what());
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return QStringLiteral("Minnet räckte inte till. Åtgärden avbröts.");
    return QStringLiteral("Oväntat fel, åtgärden avbröts: ") + QString::fromStdString(error.what());
}

// Returns true only when the handler ran to its end. Any caught failure shows its message and
// returns false.
bool runGuarded(Prompter& prompter, const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const IoError& e) {
        prompter.message(errorMessage(e), MessageKind::Error);
    } catch (const ConversionError& e) {
        prompter.message(errorMessage(e), MessageKind::Error);
        focusRefusedField(e);
    } catch (const CalcError& e) {
        prompter.message(errorMessage(e), MessageKind::Error);
    } catch (const std::filesystem::filesystem_error& e) {
        prompter.message(errorMessage(e), MessageKind::Error);
    } catch (const reports::PrintError& e) {
        // A job that did not start or finish is said so; it never reads as printed.
        prompter.message(errorMessage(e), MessageKind::Error);
    } catch (const InputError& e) {
        // Only input errors beep before their message.
        prompter.beep();
        prompter.message(errorMessage(e), MessageKind::Error);
    } catch (const std::exception& e) {
        // The last resort (memory exhausted included): the handler stops, the program goes on.
        try {
            prompter.message(errorMessage(e), MessageKind::Error);
        } catch (...) {
            // Not even the message could be shown; the program still goes on.
        }
    }
    return false;
}

} // namespace vesklar::platform
