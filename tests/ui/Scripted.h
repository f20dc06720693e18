/*
 * Scripted implementations of the platform services that windows call for messages, questions,
 * file dialogs, modal dialogs, programs and the date, so a test runs real widgets without
 * blocking. Each service logs what it was asked. Answers come from FIFO queues that a test fills
 * before the action, in the order the window will ask. A question, file dialog or dialog with
 * nothing queued is reported as a gtest failure and answered with false or no file, so the test
 * goes on and shows what followed.
 */
#pragma once

// Scripted stand-ins for the platform seams: they answer from a queue and log what the windows
// asked, so a test drives the real widgets without a modal box blocking it.

#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/AppServices.h"

// Texts in failure output as text, not as arrays of UTF-16 units.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace vesklar::test {

using platform::MessageKind;

struct PromptEntry {
    // Kind tells which prompter method made the entry; text is empty for a beep.
    enum Kind { Beep, Message, YesNo, YesCancel } kind;
    QString text;
};

class ScriptedPrompter : public platform::Prompter {
public:
    // Queues the answer to the next question, which must have this text.
    void answer(const QString& question, bool yes) { answers_.push_back({question, yes}); }

    void beep() override { log.push_back({PromptEntry::Beep, {}}); }
    void message(const QString& text, MessageKind) override { log.push_back({PromptEntry::Message, text}); }
    bool askYesNo(const QString& text, MessageKind) override { return ask(PromptEntry::YesNo, text); }
    bool askYesCancel(const QString& text, MessageKind) override { return ask(PromptEntry::YesCancel, text); }

    // Only plain messages; questions stay in log under their own kinds.
    std::vector<QString> messages() const {
        std::vector<QString> out;
        for (const auto& e : log)
            if (e.kind == PromptEntry::Message)
                out.push_back(e.text);
        return out;
    }
    int beeps() const {
        int n = 0;
        for (const auto& e : log)
            n += e.kind == PromptEntry::Beep;
        return n;
    }
    // True while queued answers remain, so a test can check every scripted question was asked.
    bool unanswered() const { return !answers_.empty(); }
    // Empties the log only; queued answers are kept.
    void clear() { log.clear(); }

    std::vector<PromptEntry> log;

private:
    bool ask(PromptEntry::Kind kind, const QString& text) {
        // Logged before the answer is looked up, so an unexpected question still shows in the log.
        log.push_back({kind, text});
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return false;
        }
        // The front answer is used up even when the text differs; EXPECT_EQ reports the mismatch
        // and the queued answer is still returned.
        auto [expected, yes] = answers_.front();
        answers_.pop_front();
        EXPECT_EQ(text.toStdString(), expected.toStdString());
        return yes;
    }
    std::deque<std::pair<QString, bool>> answers_;
};

class ScriptedFileChooser : public platform::FileChooser {
public:
    void nextOpen(std::optional<QString> file) { opens_.push_back(std::move(file)); }
    void nextSave(std::optional<QString> file) { saves_.push_back(std::move(file)); }

    std::optional<QString> openFile(const platform::FileDialogOptions& options) override {
        // Options are recorded even when the call is forwarded.
        asked.push_back(options);
        return forwardTo ? forwardTo->openFile(options) : take(opens_, "open");
    }
    std::optional<QString> saveFile(const platform::FileDialogOptions& options) override {
        asked.push_back(options);
        return forwardTo ? forwardTo->saveFile(options) : take(saves_, "save");
    }

    std::vector<platform::FileDialogOptions> asked;
    // While set, the dialogs are the real ones of this chooser.
    platform::FileChooser* forwardTo = nullptr;

private:
    // Returns a queued nullopt as is; an empty queue also gives nullopt, after a test failure.
    static std::optional<QString> take(std::deque<std::optional<QString>>& queue, const char* what) {
        if (queue.empty()) {
            ADD_FAILURE() << "unexpected " << what << " dialog";
            return std::nullopt;
        }
        auto file = queue.front();
        queue.pop_front();
        return file;
    }
    std::deque<std::optional<QString>> opens_;
    std::deque<std::optional<QString>> saves_;
};

// Fills the real dialog through a queued step, which returns whether it is accepted.
class ScriptedDialogHost : public platform::DialogHost {
public:
    void next(std::function<bool(QDialog&)> step) { steps_.push_back(std::move(step)); }
    bool exec(QDialog& dialog) override {
        // The object name is recorded before the step runs, so unexpected dialogs appear in shown
        // too.
        shown.push_back(dialog.objectName());
        if (steps_.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
            return false;
        }
        auto step = std::move(steps_.front());
        steps_.pop_front();
        // The step fills the dialog and its result stands for exec's accepted or rejected.
        return step(dialog);
    }
    std::vector<QString> shown;

private:
    std::deque<std::function<bool(QDialog&)>> steps_;
};

class RecordingShell : public platform::Shell {
public:
    bool startProgram(const QString& path) override {
        started.push_back(path);
        return succeeds;
    }
    bool openDocument(const QString& path) override {
        opened.push_back(path);
        return succeeds;
    }
    std::vector<QString> started;
    std::vector<QString> opened;
    // One switch for both calls.
    bool succeeds = true;
};

class FixedClock : public platform::Clock {
public:
    QDate today() const override { return date; }
    QDate date{2026, 3, 14};
};

} // namespace vesklar::test
