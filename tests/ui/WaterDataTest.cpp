// The water-data group of the general page: entering and leaving it through the focus, the
// checks, the question and the flow rescaling.

#include <QCheckBox>

#include "ui/MainWindowFixture.h"

namespace vesklar::test {
namespace {

using ui::MainWindow;

const QString RescaleQuestion =
    QStringLiteral("Vattendata är ändrade.\rSkall flöde räknas om för att effekten skall behållas ?");

class WaterData : public MainWindowFixture {
protected:
    ProjectFiles openOnGeneralPage(GeneralRecord g = defaultGeneral()) {
        auto first = makeSection("1", "2", "Stal", 10.0f, 0.1f);
        first.ExtraPressureDrop = 100.0f;
        auto second = makeSection("2", "3", "Stal", 10.0f, 0.2f);
        second.ExtraPressureDrop = 50.0f;
        auto net = writeNet({first, second}, g);
        start({path(net.general())});
        showActive();
        showPage(MainWindow::GeneralPage);
        return net;
    }
    // Moves the focus as a click would: into the group, and out of it again.
    void enterGroup() {
        edit("TilloppsTemp")->setFocus();
        ASSERT_TRUE(edit("TilloppsTemp")->hasFocus());
    }
    void leaveGroup() { edit("Anl")->setFocus(); }
    SectionRecord section(const ProjectFiles& net, int n) {
        return readRecordAt<SectionRecord>(net.sections(), n);
    }
};

TEST_F(WaterData, AcceptedChangeKeepsEachSectionsHeatOutput) {
    const auto net = openOnGeneralPage();
    enterGroup();
    edit("TilloppsTemp")->setText(QStringLiteral("50"));
    prompter.answer(RescaleQuestion, true);
    leaveGroup();
    // ΔT goes from 20 to 10 K with the same heat capacity: the flow doubles, and the extra
    // pressure drop follows the square of the flow.
    EXPECT_FLOAT_EQ(section(net, 1).Flow, 0.2f);
    EXPECT_FLOAT_EQ(section(net, 2).Flow, 0.4f);
    EXPECT_FLOAT_EQ(section(net, 1).ExtraPressureDrop, 400.0f);
    EXPECT_FLOAT_EQ(section(net, 2).ExtraPressureDrop, 200.0f);
    EXPECT_TRUE(state().GeneralInputChanged);
    EXPECT_EQ(state().StoredSupplyTemp, 50.0f);
    // Pure water at the new mean of 45 °C.
    EXPECT_EQ(edit("Densiteten")->text(), QStringLiteral("990"));
}

TEST_F(WaterData, LeavingThePageLeavesTheGroupFirst) {
    const auto net = openOnGeneralPage();
    enterGroup();
    edit("TilloppsTemp")->setText(QStringLiteral("50"));
    prompter.answer(RescaleQuestion, true);
    showPage(MainWindow::SectionPage);
    EXPECT_FLOAT_EQ(section(net, 1).Flow, 0.2f);
    // The page left was saved with the new temperature, and the section page shows the new flow.
    EXPECT_EQ(readRecordAt<GeneralRecord>(net.general(), 0).SupplyTemp, 50.0f);
    // The last section: 0.4 m³/h · 10 K · 4182 J/(kg·°C) / 3.6 = 4646.7 W.
    EXPECT_EQ(edit("Flode")->text(), QStringLiteral("4647"));
}

TEST_F(WaterData, CancelRestoresTemperaturesAndHeatCapacityOnly) {
    GeneralRecord g = defaultGeneral();
    g.OwnWaterData = 1;
    const auto net = openOnGeneralPage(g);
    const auto before = readBytes(net.sections());
    enterGroup();
    edit("TilloppsTemp")->setText(QStringLiteral("70"));
    edit("Varmekapaciteten")->setText(QStringLiteral("4000"));
    edit("Densiteten")->setText(QStringLiteral("990"));
    prompter.answer(RescaleQuestion, false);
    leaveGroup();
    EXPECT_EQ(edit("TilloppsTemp")->text(), QStringLiteral("60"));
    EXPECT_EQ(edit("Varmekapaciteten")->text(), QStringLiteral("4182"));
    EXPECT_EQ(edit("Densiteten")->text(), QStringLiteral("990"));
    EXPECT_EQ(readBytes(net.sections()), before);
}

TEST_F(WaterData, ChangeWithinTheSameWholeDegreeIsNoChange) {
    const auto net = openOnGeneralPage();
    const auto before = readBytes(net.sections());
    enterGroup();
    edit("TilloppsTemp")->setText(QStringLiteral("60.4"));
    leaveGroup();
    EXPECT_TRUE(prompter.log.empty());
    EXPECT_EQ(readBytes(net.sections()), before);
}

TEST_F(WaterData, EqualTemperaturesAreRefusedAndTheFocusGoesBack) {
    openOnGeneralPage();
    enterGroup();
    edit("TilloppsTemp")->setText(QStringLiteral("40"));
    leaveGroup();
    EXPECT_EQ(prompter.messages(),
              std::vector<QString>{QStringLiteral("Tillopps- och Returtemperatur får ej vara lika")});
    QTest::qWait(10);
    EXPECT_TRUE(edit("TilloppsTemp")->hasFocus());
    // The return into the group is no new entry: the reference values stay those of 60/40.
    EXPECT_EQ(state().StoredSupplyTemp, 60.0f);
}

TEST_F(WaterData, ZeroWaterDataAreRefused) {
    GeneralRecord g = defaultGeneral();
    g.OwnWaterData = 1;
    openOnGeneralPage(g);
    ASSERT_TRUE(control<QCheckBox>("CheckBox4")->isChecked());
    edit("Densiteten")->setFocus();
    edit("Densiteten")->setText(QStringLiteral("0"));
    leaveGroup();
    EXPECT_EQ(prompter.messages(), std::vector<QString>{QStringLiteral(
                                       "Densitet, viskositet eller värmekapacitet får ej vara 0")});
    QTest::qWait(10);
    EXPECT_TRUE(edit("Densiteten")->hasFocus());
}

TEST_F(WaterData, NewProjectWithoutFlowAsksNothing) {
    start();
    showActive();
    openProject(projects / "New.rd1");
    showPage(MainWindow::SectionPage);
    ASSERT_EQ(edit("Flode")->text(), QStringLiteral("0"));
    showPage(MainWindow::GeneralPage);
    enterGroup();
    edit("TilloppsTemp")->setText(QStringLiteral("80"));
    edit("ReturTemp")->setText(QStringLiteral("60"));
    leaveGroup();
    EXPECT_TRUE(prompter.log.empty());
    EXPECT_TRUE(state().GeneralInputChanged);
    // Pure water at 70 °C.
    EXPECT_EQ(edit("Densiteten")->text(), QStringLiteral("978"));
    EXPECT_EQ(edit("Viskositeten")->text(), QStringLiteral("0.4126"));
}

TEST_F(WaterData, OwnDataBoxSwitchesTheEdits) {
    openOnGeneralPage();
    auto* own = control<QCheckBox>("CheckBox4");
    EXPECT_FALSE(edit("Densiteten")->isEnabled());
    own->click();
    EXPECT_TRUE(edit("Densiteten")->isEnabled());
    EXPECT_EQ(edit("Densiteten")->text(), QStringLiteral("988"));
    EXPECT_TRUE(state().GeneralInputChanged) << "the box itself is input";
    edit("Densiteten")->setText(QStringLiteral("1000"));
    own->click();
    EXPECT_FALSE(edit("Densiteten")->isEnabled());
    EXPECT_EQ(edit("Densiteten")->text(), QStringLiteral("988"));
}

} // namespace
} // namespace vesklar::test
