// The valve panels of the section page after a section is loaded into it: the throttle-valve
// panel shows while a throttle valve is chosen and the control-valve panel while a control valve
// is, whatever field the user was in.

#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <functional>

#include "ui/SectionInputPageFixture.h"
#include "ui/main/SectionSearchDialog.h"

namespace vesklar::test {
namespace {

class ValvePanels : public SectionInputPageFixture {
protected:
    // 1 and 2: a throttle and a control valve, the same in both, so the boxes' texts stay as they
    // are between them; 3: a control valve only; 4: a throttle valve only.
    static std::vector<SectionRecord> net() {
        auto sections = chain(4);
        for (int k : {0, 1, 3})
            sections[static_cast<std::size_t>(k)].ThrottleValve = "Strypa";
        for (int k : {0, 1, 2}) {
            sections[static_cast<std::size_t>(k)].ControlValve = "Regla";
            sections[static_cast<std::size_t>(k)].ControlValveKvsWanted = 1.6f;
        }
        return sections;
    }

    QWidget* valvePanel() { return control<QWidget>("VentilPanel"); }
    QWidget* controlPanel() { return control<QWidget>("StyrPanel"); }
    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    // "Upp" or "Ner" clicked, or Page Up or Page Down pressed in the field that has the focus.
    void browse(int step, bool keys) {
        if (keys)
            QTest::keyClick(QApplication::focusWidget(), step > 0 ? Qt::Key_PageUp : Qt::Key_PageDown);
        else
            click(control<QToolButton>(step > 0 ? "BlaeddraUp" : "BlaeddraDown"));
    }

    // The panels show as the section's valves ask, and a click reaches the field of each shown.
    void expectPanelsOf(const SectionRecord& s) {
        const bool throttle = !s.ThrottleValve.empty();
        const bool controlValve = !s.ControlValve.empty();
        EXPECT_EQ(valvePanel()->isVisible(), throttle);
        EXPECT_EQ(controlPanel()->isVisible(), controlValve);
        if (throttle && valvePanel()->isVisible()) {
            auto* offset = control<QSpinBox>("RelativVentStorlek");
            click(offset);
            EXPECT_TRUE(offset->hasFocus()) << "the valve size offset is reachable";
        }
        if (controlValve && controlPanel()->isVisible()) {
            auto* kvs = control<QComboBox>("KvsVal");
            click(kvs);
            EXPECT_TRUE(kvs->hasFocus()) << "the Kvs box is reachable";
        }
        EXPECT_TRUE(prompter.messages().empty());
    }
};

struct BrowseCase {
    const char* name;
    int start;         // the section the user starts from
    int away;          // +1 "Upp", -1 "Ner"
    bool keys;         // Page Up and Page Down instead of the buttons
    const char* field; // clicked before browsing back
    bool hides;        // the click into the field hides the panels
};

void PrintTo(const BrowseCase& c, std::ostream* out) {
    *out << c.name;
}

class PanelsAfterBrowsing : public ValvePanels, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(PanelsAfterBrowsing, ShowWhileTheirValveIsChosen) {
    const BrowseCase& c = GetParam();
    const auto sections = net();
    openOnSectionPage(sections);
    showActive();
    while (state().CurrentSection > c.start)
        browse(-1, false);
    ASSERT_EQ(state().CurrentSection, c.start);
    const SectionRecord& shown = sections[static_cast<std::size_t>(c.start - 1)];
    ASSERT_EQ(valvePanel()->isVisible(), !shown.ThrottleValve.empty());
    ASSERT_EQ(controlPanel()->isVisible(), !shown.ControlValve.empty());

    browse(c.away, false);
    ASSERT_EQ(state().CurrentSection, c.start + c.away);
    auto* field = control<QWidget>(c.field);
    click(field);
    ASSERT_TRUE(field->hasFocus());
    if (c.hides) {
        EXPECT_FALSE(valvePanel()->isVisible()) << "a click into the field hides the panels";
        EXPECT_FALSE(controlPanel()->isVisible());
    }

    browse(-c.away, c.keys);
    ASSERT_EQ(state().CurrentSection, c.start);
    expectPanelsOf(shown);
}

INSTANTIATE_TEST_SUITE_P(
    SectionPage, PanelsAfterBrowsing,
    ::testing::Values(
        // From a throttle valve down to a control valve and back up.
        BrowseCase{"ThrottleDownAndUp", 4, -1, false, "Langd", true},
        BrowseCase{"ThrottleDownAndUpByKeys", 4, -1, true, "Langd", true},
        // From a control valve up to a throttle valve and back down.
        BrowseCase{"ControlUpAndDown", 3, +1, false, "Langd", true},
        BrowseCase{"ControlUpAndDownByKeys", 3, +1, true, "Langd", true},
        // Both valves, the section browsed to naming the same ones.
        BrowseCase{"BothUpAndDown", 1, +1, false, "Langd", true},
        BrowseCase{"BothDownAndUp", 2, -1, false, "Langd", true},
        // A click into a field that hides the valve panels only.
        BrowseCase{"BothAfterTheInfoText", 2, -1, false, "StrakInfo", true},
        // The start number, where browsing puts the focus anyway.
        BrowseCase{"BothAfterTheStartNumber", 2, -1, false, "Startnr", true},
        // The keys pressed in the Kvs box: the control-valve panel is left by the browsing.
        BrowseCase{"BothFromTheKvsBoxByKeys", 1, +1, true, "KvsVal", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ValvePanels, OtherLoadsShowThePanels) {
    // The last section has no end number yet, so "Ny sträcka" shows it rather than making another.
    auto sections = net();
    sections[3].EndNode.clear();
    sections[3].ControlValve = "Regla";
    openOnSectionPage(sections);
    showActive();
    browse(-1, false);
    const struct {
        const char* name;
        std::function<void()> load;
        int section;
    } loads[] = {
        {"search",
         [&] {
             dialogs.next([](QDialog& d) {
                 static_cast<ui::SectionSearchDialog&>(d).StrackNr->setEditText(QStringLiteral("1"));
                 return true;
             });
             click(control<QPushButton>("StrackSoek"));
         },
         1},
        // As after opening a section from the error list or the review list.
        {"page switch",
         [&] {
             showPage(ui::MainWindow::GeneralPage);
             showPage(ui::MainWindow::SectionPage);
         },
         1},
        {"new section", [&] { click(control<QPushButton>("NyStracka")); }, 4},
    };
    for (const auto& l : loads) {
        SCOPED_TRACE(l.name);
        click(edit("Langd"));
        ASSERT_FALSE(valvePanel()->isVisible());
        l.load();
        ASSERT_EQ(state().CurrentSection, l.section);
        expectPanelsOf(sections[static_cast<std::size_t>(l.section - 1)]);
    }

    // A section made new has no valve: no panel.
    click(edit("Slutnr"));
    QTest::keyClicks(edit("Slutnr"), "9");
    click(control<QPushButton>("NyStracka"));
    ASSERT_EQ(state().CurrentSection, 5);
    EXPECT_FALSE(valvePanel()->isVisible());
    EXPECT_FALSE(controlPanel()->isVisible());
}

} // namespace
} // namespace vesklar::test
