// Opening, creating, saving under a new name and deleting projects, and the start-up with a
// project named on the command line.

#include <QLabel>
#include <QPushButton>
#include <set>

#include "platform/Clock.h"
#include "ui/MainWindowFixture.h"
#include "ui/main/TForm2.h"

namespace vesklar::test {
namespace {

using ui::TForm1;
namespace fs = std::filesystem;

class Project : public MainWindowFixture {
protected:
    std::set<std::string> filesIn(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    void expectNoProject(const QString& label) {
        EXPECT_FALSE(state().FileOpenFlag);
        EXPECT_TRUE(state().ProjectPath.empty());
        EXPECT_EQ(control<QLabel>("VisaFilNamn")->text(), label);
        EXPECT_FALSE(control<QPushButton>("SaveAsButton")->isEnabled());
        EXPECT_FALSE(control<QPushButton>("VisaFelButton")->isEnabled());
    }
    static GeneralRecord versionOne() {
        GeneralRecord g = defaultGeneral();
        g.FileVersion = 1;
        return g;
    }
    const QString refusal =
        QStringLiteral("Filen är skapad av programversion 1.x. Konvertering till denna "
                       "programversion 2.22 behövs. Använd medföljande konverteringsprogram. "
                       "Se manual");
};

TEST_F(Project, NewProjectTakesTheGeneralPageAndOneBlankSection) {
    start();
    openProject(projects / "New.rd1");

    GeneralRecord g;
    g.FileVersion = 2;
    g.CreatedDate = platform::shortDateText(clock.date).toStdString();
    g.BasicThrottling = 1500;
    g.MinFlow = 10;
    g.PrintTextSize = 10;
    g.PrintRowPitch = 15;
    g.SupplyTemp = 60;
    g.ReturnTemp = 40;
    g.Density = 988;       // pure water at 50 °C
    g.Viscosity = 0.5615f; // mm²/s
    g.HeatCapacity = 4182;
    g.UnitWatt = 1;
    const auto general = encodeRecord(g);
    EXPECT_EQ(readBytes(projects / "New.rd1"), std::vector<std::uint8_t>(general.begin(), general.end()));

    std::vector<std::uint8_t> sections(SectionRecord::Size, 0);
    const auto blank = encodeRecord(SectionRecord::blank("", 50));
    sections.insert(sections.end(), blank.begin(), blank.end());
    EXPECT_EQ(readBytes(projects / "New.rd2"), sections);

    EXPECT_TRUE(state().FileOpenFlag);
    EXPECT_TRUE(state().NewProjectFlag);
    EXPECT_EQ(state().ProjectPath, projects / "New");
    EXPECT_EQ(state().SectionCount, 1);
    EXPECT_EQ(state().CurrentSection, 1);
    EXPECT_EQ(control<QLabel>("VisaFilNamn")->text(), path(projects / "New"));
    EXPECT_TRUE(control<QPushButton>("SaveAsButton")->isEnabled());
    EXPECT_TRUE(prompter.log.empty());
}

TEST_F(Project, OpenedProjectShowsItsLastSection) {
    GeneralRecord g = defaultGeneral();
    g.ResultsValid = 1;
    writeNet({makeSection("1", "2"), makeSection("2", "3"), makeSection("3", "4")}, g);
    start();
    openProject(projects / "Net.rd2"); // any extension names the project
    EXPECT_EQ(state().ProjectPath, projects / "Net");
    EXPECT_EQ(state().SectionCount, 3);
    showPage(TForm1::SectionPage);
    EXPECT_EQ(edit("Startnr")->text(), QStringLiteral("3"));
    EXPECT_EQ(control<QLabel>("StrackNr")->text(), QStringLiteral("3"));
    EXPECT_TRUE(state().CalcValidFlag);
    EXPECT_FALSE(state().SectionInputChanged);
    EXPECT_FALSE(state().NewProjectFlag);
}

TEST_F(Project, ProjectOfAnotherVersionIsRefusedAndLeftUntouched) {
    const auto net = writeNet({makeSection("1", "2")}, versionOne());
    const auto general = readBytes(net.general());
    const auto sections = readBytes(net.sections());
    start();
    openProject(net.general());
    EXPECT_EQ(prompter.messages(), std::vector<QString>{refusal});
    expectNoProject(QString());
    EXPECT_EQ(readBytes(net.general()), general);
    EXPECT_EQ(readBytes(net.sections()), sections);
    // The pages then say there is no project, and write nothing.
    prompter.clear();
    showPage(TForm1::SectionPage);
    edit("Langd")->setText(QStringLiteral("12"));
    showPage(TForm1::FilePage);
    EXPECT_EQ(readBytes(net.sections()), sections);
}

TEST_F(Project, StartUpOpensTheProjectNamedOnTheCommandLine) {
    writeNet({makeSection("1", "2"), makeSection("2", "3")});
    start({path(projects / "Net.rd2")});
    EXPECT_TRUE(state().FileOpenFlag);
    EXPECT_EQ(state().ProjectPath, projects / "Net");
    EXPECT_EQ(state().CurrentSection, 2);
    EXPECT_TRUE(prompter.log.empty());
}

TEST_F(Project, StartUpCreatesAProjectThatDoesNotExist) {
    start({path(projects / "Ny.txt")});
    EXPECT_TRUE(fs::exists(projects / "Ny.rd1"));
    EXPECT_EQ(fs::file_size(projects / "Ny.rd2"), 2 * SectionRecord::Size);
    EXPECT_TRUE(state().NewProjectFlag);
}

TEST_F(Project, StartUpWithAVersionOneProjectStartsWithNoProject) {
    writeNet({makeSection("1", "2")}, versionOne());
    start({path(projects / "Net.rd1")});
    EXPECT_EQ(prompter.messages(), std::vector<QString>{refusal});
    expectNoProject(QString());
}

TEST_F(Project, ArgumentNamingAFolderOrNoFileIsRefused) {
    for (const fs::path& argument : {projects.path(), projects / ".rd1"}) {
        start({path(argument)});
        EXPECT_EQ(prompter.messages().size(), 1u) << argument;
        expectNoProject(QStringLiteral("..."));
        EXPECT_TRUE(filesIn(projects.path()).empty()) << "nothing may be created";
        prompter.clear();
    }
}

TEST_F(Project, ProjectCopiedFromWindowsIsOpenedNotShadowed) {
    writeProject(projects / "NET", defaultGeneral(), {makeSection("1", "2"), makeSection("2", "3")});
    fs::rename(projects / "NET.rd1", projects / "NET.RD1");
    fs::rename(projects / "NET.rd2", projects / "NET.RD2");
    start({path(projects / "NET.rd1")});
    EXPECT_TRUE(state().FileOpenFlag);
    EXPECT_FALSE(state().NewProjectFlag);
    EXPECT_EQ(state().SectionCount, 2);
    EXPECT_EQ(filesIn(projects.path()), (std::set<std::string>{"NET.RD1", "NET.RD2"}));
}

TEST_F(Project, OpeningThatFailsPartWayLeavesNoProjectOpen) {
    const auto net = writeNet({makeSection("1", "2")});
    fs::remove(net.sections());
    start();
    openProject(net.general());
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("In/ut-fel: ")))
        << prompter.messages()[0].toStdString();
    expectNoProject(QStringLiteral("..."));
}

TEST_F(Project, CreationThatFailsLeavesNoFilesBehind) {
    start();
    // Typed on the general page while no project is open.
    edit("Grundstryp")->setText(QStringLiteral("15OO"));
    openProject(projects / "New.rd1");
    EXPECT_EQ(prompter.messages(), std::vector<QString>{QStringLiteral("Grundstrypn. ventil: '15OO' är inget giltigt tal")});
    expectNoProject(QStringLiteral("..."));
    EXPECT_TRUE(filesIn(projects.path()).empty());

    // Once mended, the same name makes a new project rather than one of version 0.
    prompter.clear();
    edit("Grundstryp")->setText(QStringLiteral("1500"));
    openProject(projects / "New.rd1");
    EXPECT_TRUE(prompter.messages().empty());
    EXPECT_TRUE(state().FileOpenFlag);
    EXPECT_TRUE(state().NewProjectFlag);
    EXPECT_EQ(fs::file_size(projects / "New.rd2"), 2 * SectionRecord::Size);
}

TEST_F(Project, CancelledOpenChangesNothing) {
    writeNet({makeSection("1", "2")});
    start({path(projects / "Net.rd1")});
    files.nextOpen(std::nullopt);
    control<QPushButton>("NyFilButton")->click();
    EXPECT_TRUE(state().FileOpenFlag);
    EXPECT_EQ(state().ProjectPath, projects / "Net");
}

TEST_F(Project, SaveAsOntoItselfChangesNothing) {
    const auto net = writeNet({makeSection("1", "2")});
    start({path(net.general())});
    const auto before = filesIn(projects.path());
    files.nextSave(path(projects / "Net.rd1"));
    control<QPushButton>("SaveAsButton")->click();
    EXPECT_EQ(prompter.messages(),
              std::vector<QString>{QStringLiteral("Data är redan sparade under detta filnamn")});
    EXPECT_EQ(filesIn(projects.path()), before);
    EXPECT_EQ(state().ProjectPath, projects / "Net");
}

TEST_F(Project, SaveAsOntoAnotherProjectReplacesItWhole) {
    const auto a = writeNet({makeSection("1", "2"), makeSection("2", "3")});
    writeAllRecords(a.materials(), std::vector<MaterialQuantityRecord>(2));
    fs::create_directory(projects / "Q");
    const auto b = writeProject(projects / "Q" / "B", defaultGeneral(), {makeSection("9", "8")});
    writeAllRecords(b.errors(), std::vector<ErrorRecord>(3));
    writeBytes(b.radiatorLinks(), {1, 2, 3});
    const auto aGeneral = readBytes(a.general());
    const auto aSections = readBytes(a.sections());
    const auto aMaterials = readBytes(a.materials());

    start({path(a.general())});
    files.nextSave(path(projects / "Q" / "B.rd1"));
    prompter.answer(path(projects / "Q" / "B.rd1") + QStringLiteral(" finns redan.\rVill du ersätta den?"),
                    true);
    control<QPushButton>("SaveAsButton")->click();

    EXPECT_EQ(state().ProjectPath, projects / "Q" / "B");
    EXPECT_EQ(readBytes(projects / "Q" / "B.rd1"), aGeneral);
    EXPECT_EQ(readBytes(projects / "Q" / "B.rd2"), aSections);
    EXPECT_EQ(readBytes(projects / "Q" / "B.rmd"), aMaterials);
    // B's own errors and radiator links belonged to another network.
    EXPECT_EQ(filesIn(projects / "Q"), (std::set<std::string>{"B.rd1", "B.rd2", "B.rmd"}));
    EXPECT_EQ(readBytes(a.general()), aGeneral);

    // The next saved edit goes into the copy.
    showPage(TForm1::SectionPage);
    edit("Langd")->setText(QStringLiteral("7"));
    showPage(TForm1::FilePage);
    EXPECT_EQ(readRecordAt<SectionRecord>(projects / "Q" / "B.rd2", 2).Length, 7.0f);
    EXPECT_EQ(readBytes(a.sections()), aSections);
}

TEST_F(Project, SaveAsThatCannotPutEveryCopyInPlaceLeavesTheTargetWhole) {
    const auto a = writeNet({makeSection("1", "2"), makeSection("2", "3")});
    writeAllRecords(a.materials(), std::vector<MaterialQuantityRecord>(2));
    const auto b = writeProject(projects / "B", defaultGeneral(), {makeSection("9", "8")});
    writeAllRecords(b.errors(), std::vector<ErrorRecord>(3));
    // A folder where the material file would go: that copy cannot take its name.
    fs::create_directories(projects / "B.rmd" / "inner");
    const auto before = filesIn(projects.path());
    const auto bGeneral = readBytes(b.general());
    const auto bSections = readBytes(b.sections());
    const auto bErrors = readBytes(b.errors());

    start({path(a.general())});
    files.nextSave(path(projects / "B.rd1"));
    prompter.answer(path(projects / "B.rd1") + QStringLiteral(" finns redan.\rVill du ersätta den?"), true);
    control<QPushButton>("SaveAsButton")->click();

    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("In/ut-fel: ")))
        << prompter.messages()[0].toStdString();
    EXPECT_EQ(state().ProjectPath, projects / "Net");
    EXPECT_EQ(filesIn(projects.path()), before);
    EXPECT_EQ(readBytes(b.general()), bGeneral);
    EXPECT_EQ(readBytes(b.sections()), bSections);
    EXPECT_EQ(readBytes(b.errors()), bErrors);
}

TEST_F(Project, SaveAsRefusedOverwriteChangesNothing) {
    const auto a = writeNet({makeSection("1", "2")});
    const auto b = writeProject(projects / "B", defaultGeneral(), {makeSection("9", "8")});
    const auto bSections = readBytes(b.sections());
    start({path(a.general())});
    files.nextSave(path(projects / "B.rd1"));
    prompter.answer(path(projects / "B.rd1") + QStringLiteral(" finns redan.\rVill du ersätta den?"), false);
    control<QPushButton>("SaveAsButton")->click();
    EXPECT_EQ(state().ProjectPath, projects / "Net");
    EXPECT_EQ(readBytes(b.sections()), bSections);
}

TEST_F(Project, SaveAsCopiesErrorsToANewName) {
    const auto a = writeNet({makeSection("1", "2")});
    writeAllRecords(a.errors(), std::vector<ErrorRecord>(1));
    start({path(a.general())});
    files.nextSave(path(projects / "C"));
    control<QPushButton>("SaveAsButton")->click();
    EXPECT_EQ(readBytes(projects / "C.rf"), readBytes(a.errors()));
    EXPECT_EQ(readBytes(projects / "C.rd2"), readBytes(a.sections()));
    EXPECT_TRUE(prompter.log.empty());
}

TEST_F(Project, DeleteRemovesExactlyTheProjectFiles) {
    writeNet({makeSection("1", "2")});
    for (const char* name :
         {"Net.rf", "Net.rmd", "Net.rs", "Net.rtl", "Net.Bak", "Net.rtf", "Net2.rd1", "NET.RD2"})
        writeBytes(projects / name, {0});
    start();
    files.nextOpen(path(projects / "Net.rd1"));
    prompter.answer(QStringLiteral("Radera ") + path(projects / "Net.rd1") + QStringLiteral("?"), true);
    control<QPushButton>("RaderaFilButton")->click();
    EXPECT_EQ(filesIn(projects.path()), (std::set<std::string>{"Net.Bak", "Net.rtf", "Net2.rd1", "NET.RD2"}));
}

TEST_F(Project, DeleteAnsweredNoKeepsEverything) {
    writeNet({makeSection("1", "2")});
    start();
    files.nextOpen(path(projects / "Net.rd1"));
    prompter.answer(QStringLiteral("Radera ") + path(projects / "Net.rd1") + QStringLiteral("?"), false);
    control<QPushButton>("RaderaFilButton")->click();
    EXPECT_EQ(filesIn(projects.path()), (std::set<std::string>{"Net.rd1", "Net.rd2"}));
}

TEST_F(Project, DeletingTheOpenProjectClosesIt) {
    writeNet({makeSection("1", "2")});
    start({path(projects / "Net.rd1")});
    form->Form2->show();
    files.nextOpen(path(projects / "Net.rd2"));
    prompter.answer(QStringLiteral("Radera ") + path(projects / "Net.rd2") + QStringLiteral("?"), true);
    control<QPushButton>("RaderaFilButton")->click();
    expectNoProject(QStringLiteral("..."));
    EXPECT_FALSE(form->Form2->isVisible());
    EXPECT_TRUE(filesIn(projects.path()).empty());
}

} // namespace
} // namespace vesklar::test
