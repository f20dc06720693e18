/*
 * Qt implementations of the prompter, file chooser, dialog host, shell and clock, plus the date
 * and decimal-point helpers. Every message and question goes through showBox. It builds a modal
 * box titled "VESKLAR" on the active window and reports whether its "Ja" button was the one
 * clicked. Both file dialogs come from buildFileDialog. Opening with confirmCreate also asks,
 * through the injected Prompter, before a name that does not exist yet is accepted.
 */
#include "platform/QtServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <memory>

#include "platform/FileDialogs.h"

namespace vesklar::platform {
namespace {

// Plain, and any value outside the listed kinds, falls out of the switch and gets no icon.
QMessageBox::Icon iconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Question:
        return QMessageBox::Question;
    case MessageKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

// Only YesNo and YesCancel add a button that can make showBox return true.
enum class Buttons { Ok, YesNo, YesCancel };

// True when "Ja" was pressed.
bool showBox(const QString& text, MessageKind kind, Buttons buttons) {
    QString shown = text;
    // Texts mark line breaks with '\r', as openFile's question does; Qt only breaks lines on '\n'.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(iconOf(kind), QStringLiteral("VESKLAR"), shown, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Stays null for Buttons::Ok, so a plain message always returns false.
    QPushButton* yes = nullptr;
    switch (buttons) {
    case Buttons::Ok:
        box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
        break;
    case Buttons::YesNo:
        yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
        // With an escape button, Esc or closing the box counts as "Nej", so the result is false.
        box.setEscapeButton(box.addButton(QStringLiteral("Nej"), QMessageBox::NoRole));
        box.setDefaultButton(yes);
        break;
    case Buttons::YesCancel:
        yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
        box.setEscapeButton(box.addButton(QStringLiteral("Avbryt"), QMessageBox::RejectRole));
        box.setDefaultButton(yes);
        break;
    }
    box.exec();
    // The null test matters: a box closed without a click can leave clickedButton null, which
    // would otherwise equal a null yes.
    return yes != nullptr && box.clickedButton() == yes;
}

// Nullopt when the dialog is cancelled or accepted with nothing selected; otherwise the first
// selected file.
std::optional<QString> runDialog(const FileDialogOptions& options, QFileDialog::AcceptMode mode) {
    const auto dialog = buildFileDialog(options, mode, QApplication::activeWindow());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().front();
}

} // namespace

void QtPrompter::beep() {
    QApplication::beep();
}

void QtPrompter::message(const QString& text, MessageKind kind) {
    showBox(text, kind, Buttons::Ok);
}

bool QtPrompter::askYesNo(const QString& text, MessageKind kind) {
    return showBox(text, kind, Buttons::YesNo);
}

bool QtPrompter::askYesCancel(const QString& text, MessageKind kind) {
    return showBox(text, kind, Buttons::YesCancel);
}

std::optional<QString> QtFileChooser::openFile(const FileDialogOptions& options) {
    auto chosen = runDialog(options, QFileDialog::AcceptOpen);
    // Qt's open dialog has no question of its own before a new file name is accepted.
    if (chosen && options.confirmCreate && !QFileInfo::exists(*chosen) &&
        !prompter_.askYesNo(*chosen + QStringLiteral("\rFilen finns inte.\rVill du skapa filen?")))
        return std::nullopt;
    // An existing file, or options without confirmCreate, pass through unchanged; refusing the
    // question acts like cancelling the dialog.
    return chosen;
}

std::optional<QString> QtFileChooser::saveFile(const FileDialogOptions& options) {
    return runDialog(options, QFileDialog::AcceptSave);
}

bool QtDialogHost::exec(QDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

// Starts the program with no arguments and does not wait; true only says it could be started.
bool QtShell::startProgram(const QString& path) {
    return QProcess::startDetached(path, {});
}

bool QtShell::openDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QDate QtClock::today() const {
    return QDate::currentDate();
}

// The locale's short date, unless it runs past ten characters; then the ten-character "yyyy-MM-dd"
// form replaces it. A twelve-character locale text would be replaced.
QString shortDateText(const QDate& date) {
    QString text = QLocale().toString(date, QLocale::ShortFormat);
    if (text.size() > 10)
        text = date.toString(QStringLiteral("yyyy-MM-dd"));
    return text;
}

bool systemDecimalPointFlag() {
    // Reads the system locale, not the default QLocale that shortDateText uses; "." gives true,
    // "," gives false.
    return QLocale::system().decimalPoint() != QStringLiteral(",");
}

} // namespace vesklar::platform
