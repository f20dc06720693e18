#pragma once

// A main window on a temporary program folder, with scripted services.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "support/ProjectFixture.h"
#include "support/TempDir.h"
#include "ui/Scripted.h"
#include "ui/main/FileHandlingPage.h"
#include "ui/main/MainWindow.h"

namespace vesklar::test {

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A pipe register of the rows 15, 20 and 25 and one throttle valve.
        std::vector<RegisterRecord> pipes(3);
        for (int i = 0; i < 3; ++i)
            pipes[i].Dimension = static_cast<std::int16_t>(15 + 5 * i);
        writeRegisterFile(programDir.path(), "Stal.rrm", pipes);
        writeRegisterFile(programDir.path(), "Koppar.rrm", pipes);
        writeRegisterFile(programDir.path(), "Injust.rvm", std::vector<RegisterRecord>(2), "Stryp");
    }

    void TearDown() override {
        if (form) {
            // Closing would ask; the window just goes.
            form->hide();
            form.reset();
        }
        EXPECT_FALSE(prompter.unanswered()) << "a queued answer was never asked for";
    }

    // Creates the window and runs the start-up with the given command-line arguments.
    ui::MainWindow& start(const QStringList& arguments = {}, bool decimalPointFlag = true) {
        services = std::make_unique<platform::AppServices>(platform::AppServices{
            prompter, files, dialogs, shell, clock, programDir.path(), decimalPointFlag});
        form = std::make_unique<ui::MainWindow>(*services);
        form->FormCreate(QStringList{QStringLiteral("vesklar")} + arguments);
        return *form;
    }

    // Shows the window and waits until it has the focus, for tests of focus changes.
    void showActive() {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Switches pages as a click on the tab does.
    void showPage(int page) { form->PageControl1->setCurrentIndex(page); }

    ui::ProgramState& state() { return form->state(); }

    // "Ny / Öppna Fil" on the given file, as the open dialog would return it.
    void openProject(const std::filesystem::path& file) {
        files.nextOpen(path(file));
        form->Filhantering->NyFilButton->click();
    }

    // A project of the given sections, with results marked valid.
    ProjectFiles writeNet(const std::vector<SectionRecord>& sections,
                          GeneralRecord general = defaultGeneral()) {
        return writeProject(projects / "Net", general, sections);
    }

    template <class W> W* control(const char* name) {
        auto* w = form->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* edit(const char* name) { return control<QLineEdit>(name); }

    QString path(const std::filesystem::path& p) const { return QString::fromStdString(p.string()); }

    TempDir programDir;
    TempDir projects;
    ScriptedPrompter prompter;
    ScriptedFileChooser files;
    ScriptedDialogHost dialogs;
    RecordingShell shell;
    FixedClock clock;
    std::unique_ptr<platform::AppServices> services;
    std::unique_ptr<ui::MainWindow> form;
};

} // namespace vesklar::test
