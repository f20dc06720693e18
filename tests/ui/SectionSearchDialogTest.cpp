// The section search and copy dialog: search by number, by start and end node and by part of a
// node, up to three showings in one run, going to the section found, and copying a section.

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "model/Errors.h"
#include "ui/CutTexts.h"
#include "ui/SectionInputPageFixture.h"
#include "ui/main/SectionSearchDialog.h"

namespace vesklar::test {
namespace {

using ui::MainWindow;
using ui::SectionSearchDialog;

// Fixture for the section search and copy dialog. It loads the six-section net, queues one
// scripted answer per showing of the dialog, and types into the dialog's combo boxes key by key,
// so the boxes react as they do to a user.
class SectionSearch : public SectionInputPageFixture {
protected:
    // Sections 1..6: three end at 10, starting at 1, 11 and 21.
    std::vector<SectionRecord> net() {
        // Sections are numbered by position from 1, so section k is net()[k-1]. The values the
        // tests rely on: start node 11 is section 2, only section 5 starts at "Väst", only section
        // 6 ends at 30, and start nodes containing "1" are those of sections 1 to 4.
        return {makeSection("1", "10"),  makeSection("11", "10"),   makeSection("21", "10"),
                makeSection("10", "20"), makeSection("Väst", "20"), makeSection("20", "30")};
    }
    // Queues one showing of the dialog: fill runs on it, then OK (true) or Cancel.
    void showing(std::function<void(SectionSearchDialog&)> fill, bool ok = true) {
        // The callback is moved into the queue, so it owns the fill function after showing()
        // returns. The bool it returns decides between OK and Cancel for that showing. Each search
        // consumes queued answers in order, one per showing.
        dialogs.next([fill = std::move(fill), ok](QDialog& d) {
            // The cast assumes the queued showing belongs to the search dialog; the tests check
            // this through dialogs.shown.
            fill(static_cast<SectionSearchDialog&>(d));
            return ok;
        });
    }
    // Typing as the user types, so the boxes empty each other.
    static void type(QComboBox* box, const char* text) {
        // Selecting all first makes the first key replace any earlier text rather than append to
        // it. For example, typing "11" over "old" leaves "11".
        box->lineEdit()->selectAll();
        // Key by key, national letters too.
        for (QChar ch : QString::fromUtf8(text))
            QTest::sendKeyEvent(QTest::Press, box->lineEdit(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // Returns the drop list's entries in their order, so a test can compare all offered hits at
    // once. A box without entries gives an empty list.
    static QStringList items(const QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // The same dialog object serves every showing, so its texts, check box and drop lists carry
    // over from one showing to the next unless the code under test resets them.
    SectionSearchDialog& dialog() { return *form->StrakDlg; }
    // One click runs the whole search, including every showing it needs. The answers queued
    // beforehand must cover those showings.
    void search() { control<QPushButton>("StrackSoek")->click(); }
};

// section is 1-based: the page should end on it, and its start node should show in the start
// field. An empty message means that no message may appear. beep means exactly one beep.
struct NumberCase {
    const char* typed;
    int section;         // where the page ends
    const char* message; // "" = none
    bool beep;
};

class SearchByNumber : public SectionSearch, public ::testing::WithParamInterface<NumberCase> {};

// Every case starts on section 2, so a search that fails is seen leaving the page there.
TEST_P(SearchByNumber, GoesToTheSectionOrSaysWhy) {
    const NumberCase& c = GetParam();
    openOnSectionPage(net());
    show(2);
    prompter.clear();
    showing([&](SectionSearchDialog& d) { type(d.StrackNr, c.typed); });
    search();
    EXPECT_EQ(state().CurrentSection, c.section);
    // For case "4" this is net()[3], whose start node is "10".
    EXPECT_EQ(edit("Startnr")->text(), QString::fromStdString(net()[c.section - 1].StartNode));
    const std::string message = c.message;
    // An empty expected message turns into an empty list, so any message at all fails the case.
    EXPECT_EQ(prompter.messages(), message.empty() ? std::vector<QString>{} : strings({c.message}));
    EXPECT_EQ(prompter.beeps(), c.beep ? 1 : 0);
    // The dialog result is OK only in the cases that give no message; the text that is not a
    // number fails without a beep.
    EXPECT_EQ(state().SearchDialogOk, message.empty());
    EXPECT_EQ(dialog().windowTitle(), QStringLiteral("Sök sträcka"));
}

// 6 is the last valid number. 7 is one past the six sections and 0 is below 1; both beep. "x" is
// not a number and only gets a message.
INSTANTIATE_TEST_SUITE_P(SectionSearch, SearchByNumber,
                         ::testing::Values(NumberCase{"4", 4, "", false}, NumberCase{"6", 6, "", false},
                                           NumberCase{"7", 2, "Finns ej så många sträckor", true},
                                           NumberCase{"0", 2, "Felaktigt nummer", true},
                                           NumberCase{"x", 2, "'x' är inget giltigt tal", false}));

// Fills every box with its longest text, then checks for cut text first at the size the dialog
// opens with and then at its minimum size. Any cut found fails with its description.
TEST_F(SectionSearch, NodeNumbersOfTenCharactersShowWhole) {
    start();
    ui::SectionSearchDialog* dialog = form->StrakDlg;
    dialog->StrackNr->setEditText(QStringLiteral("1000"));
    dialog->StartNr->setEditText(QStringLiteral("XY12345678"));
    dialog->SlutNr->setEditText(QStringLiteral("1234567890"));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    const QSize opened = dialog->size();
    for (const QSize& size : {opened, dialog->minimumSize()}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        dialog->resize(size);
        // Lets the layout follow the resize before any text is measured.
        QApplication::processEvents();
        const std::vector<CutText> cuts = cutTexts(dialog);
        EXPECT_TRUE(cuts.empty()) << describe(cuts);
    }
    dialog->hide();
}

// Changes section 1's info text and leaves "old" in the start box, both as an item and as text.
// The single showing is cancelled, so the search ends after its checks. Those checks run while the
// dialog shows, which proves the page was saved and the box cleared before the dialog appeared.
TEST_F(SectionSearch, SearchSavesThePageFirstAndEmptiesTheBoxes) {
    const auto project = openOnSectionPage(net());
    show(1);
    QTest::keyClicks(edit("StrakInfo"), "x");
    dialog().StartNr->addItem(QStringLiteral("old"));
    dialog().StartNr->setEditText(QStringLiteral("old"));
    showing(
        [&](SectionSearchDialog& d) {
            EXPECT_EQ(d.StartNr->count(), 0);
            EXPECT_EQ(d.StartNr->currentText(), QString());
            EXPECT_FALSE(SectionSearchDialog::isDropDown(d.StartNr));
            // stored is indexed here by the same number that show() uses.
            EXPECT_EQ(stored(project)[1].InfoText, "x") << "saved before the dialog shows";
        },
        false);
    search();
    EXPECT_EQ(dialogs.shown, std::vector<QString>{QStringLiteral("StrakDlg")});
}

// 11 to 10 is section 2 and is found outright, in one showing; its node pair is kept in the state.
// A second search for 11 to 20, a pair no section has, beeps once with a message. It leaves the
// page on 2 and the result not OK.
TEST_F(SectionSearch, ExactPairGoesToItsSection) {
    openOnSectionPage(net());
    showing([](SectionSearchDialog& d) {
        type(d.StartNr, "11");
        type(d.SlutNr, "10");
    });
    search();
    EXPECT_EQ(state().CurrentSection, 2);
    EXPECT_EQ(state().SearchStart, "11");
    EXPECT_EQ(state().SearchEnd, "10");
    EXPECT_EQ(dialogs.shown.size(), 1u);

    prompter.clear();
    showing([](SectionSearchDialog& d) {
        type(d.StartNr, "11");
        type(d.SlutNr, "20");
    });
    search();
    EXPECT_EQ(state().CurrentSection, 2);
    EXPECT_EQ(prompter.messages(), strings({"Sträcka finns ej"}));
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_FALSE(state().SearchDialogOk);
}

// Only the end node 10 is given. Sections 1, 2 and 3 end there, so a second showing offers their
// start nodes 1, 11 and 21 as a drop list in net order, with the first one chosen. Picking 21
// lands on section 3.
TEST_F(SectionSearch, EmptyStartOffersEverySectionEndingAtTheNode) {
    openOnSectionPage(net());
    showing([](SectionSearchDialog& d) { type(d.SlutNr, "10"); });
    showing([&](SectionSearchDialog& d) {
        EXPECT_EQ(items(d.StartNr), (QStringList{"1", "11", "21"}));
        EXPECT_TRUE(SectionSearchDialog::isDropDown(d.StartNr));
        EXPECT_EQ(d.StartNr->currentText(), QStringLiteral("1"));
        EXPECT_EQ(d.StrackNr->currentText(), QString());
        EXPECT_EQ(d.SlutNr->currentText(), QStringLiteral("10")) << "the search's own writes empty nothing";
        pick(d.StartNr, QStringLiteral("21"));
    });
    search();
    EXPECT_EQ(state().CurrentSection, 3);
    EXPECT_TRUE(state().SearchDialogOk);
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

// Only section 5 starts at "Väst", so its one end node, 20, is written into the end box as plain
// text without a drop list, together with section number 5.
TEST_F(SectionSearch, EmptyEndWithOneHitKeepsTheNumber) {
    openOnSectionPage(net());
    show(1);
    showing([](SectionSearchDialog& d) { type(d.StartNr, "Väst"); });
    showing([&](SectionSearchDialog& d) {
        EXPECT_EQ(items(d.SlutNr), QStringList{"20"});
        EXPECT_FALSE(SectionSearchDialog::isDropDown(d.SlutNr));
        EXPECT_EQ(d.SlutNr->currentText(), QStringLiteral("20"));
        EXPECT_EQ(d.StrackNr->currentText(), QStringLiteral("5"));
    });
    search();
    EXPECT_EQ(state().CurrentSection, 5);
}

// No section ends at 99: there is a message and no second showing. An empty second try must leave
// the log empty, beeps included.
TEST_F(SectionSearch, OneSidedNodeThatNothingMatches) {
    openOnSectionPage(net());
    showing([](SectionSearchDialog& d) { type(d.SlutNr, "99"); });
    search();
    EXPECT_EQ(prompter.messages().back(), QStringLiteral("Sträcka finns ej"));
    EXPECT_EQ(dialogs.shown.size(), 1u);

    // Both boxes empty: nothing is searched and nothing said.
    prompter.clear();
    showing([](SectionSearchDialog&) {});
    search();
    EXPECT_TRUE(prompter.log.empty());
    EXPECT_FALSE(state().SearchDialogOk);
}

// A part search for "1" in start nodes finds sections 1 to 4. The second showing offers them and
// clears the part check box. Picking 11 still leaves the end open, so a third showing offers the
// end nodes of sections starting at 11; only 10 does, which means section 2.
TEST_F(SectionSearch, PartSearchWithSeveralHitsTakesThreeShowings) {
    openOnSectionPage(net());
    showing([](SectionSearchDialog& d) {
        type(d.StartNr, "1");
        d.TestaString->setChecked(true);
    });
    showing([&](SectionSearchDialog& d) {
        EXPECT_EQ(items(d.StartNr), (QStringList{"1", "11", "21", "10"}));
        EXPECT_TRUE(SectionSearchDialog::isDropDown(d.StartNr));
        EXPECT_EQ(d.StartNr->currentText(), QStringLiteral("1"));
        EXPECT_EQ(d.StrackNr->currentText(), QString());
        EXPECT_FALSE(d.TestaString->isChecked());
        pick(d.StartNr, QStringLiteral("11"));
    });
    // The end node is still open: the sections starting at 11 are offered.
    showing([&](SectionSearchDialog& d) {
        EXPECT_EQ(items(d.SlutNr), QStringList{"10"});
        EXPECT_EQ(d.SlutNr->currentText(), QStringLiteral("10"));
    });
    search();
    EXPECT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(state().CurrentSection, 2);
    EXPECT_TRUE(prompter.messages().empty());
}

// Lower-case "väs" still finds "Väst", so this part match ignores case. With one hit the second
// showing only confirms section 5.
TEST_F(SectionSearch, PartSearchWithOneHitGoesToIt) {
    openOnSectionPage(net());
    show(1);
    showing([](SectionSearchDialog& d) {
        type(d.StartNr, "väs");
        d.TestaString->setChecked(true);
    });
    showing([&](SectionSearchDialog& d) {
        EXPECT_EQ(d.StrackNr->currentText(), QStringLiteral("5"));
        EXPECT_EQ(d.StartNr->currentText(), QStringLiteral("väs")) << "a single hit keeps the text typed";
        EXPECT_FALSE(SectionSearchDialog::isDropDown(d.StartNr));
    });
    search();
    EXPECT_EQ(state().CurrentSection, 5);
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

// A part search that finds nothing answers "Ingen sträcka funnen" without a beep, unlike the exact
// miss, which beeps, and the page stays on section 1.
TEST_F(SectionSearch, PartSearchWithoutHits) {
    openOnSectionPage(net());
    show(1);
    showing([](SectionSearchDialog& d) {
        type(d.SlutNr, "ö");
        d.TestaString->setChecked(true);
    });
    search();
    EXPECT_EQ(prompter.messages().back(), QStringLiteral("Ingen sträcka funnen"));
    EXPECT_EQ(prompter.beeps(), 0);
    EXPECT_EQ(state().CurrentSection, 1);
    EXPECT_FALSE(state().SearchDialogOk);
}

// Cancels the three-showing part search at showing 1, 2 or 3 in turn. Each round first runs a
// successful number search, so the cancel has to clear an OK result that was set. Section 4 and
// its start node "10" must stay.
TEST_F(SectionSearch, CancelAtAnyShowingLeavesThePage) {
    openOnSectionPage(net());
    show(4);
    auto partSearch = [](SectionSearchDialog& d) {
        type(d.StartNr, "1");
        d.TestaString->setChecked(true);
    };
    for (int cancelAt = 1; cancelAt <= 3; ++cancelAt) {
        // A search that succeeds first, so a stale result would show.
        showing([](SectionSearchDialog& d) {
            d.TestaString->setChecked(false);
            type(d.StrackNr, "4");
        });
        search();
        ASSERT_TRUE(state().SearchDialogOk);
        // OK unless this is the showing to cancel. For example, cancelAt 2 answers OK and then
        // Cancel, and queues no third showing.
        showing(partSearch, cancelAt != 1);
        if (cancelAt >= 2)
            showing([](SectionSearchDialog&) {}, cancelAt != 2);
        if (cancelAt >= 3)
            showing([](SectionSearchDialog&) {}, false);
        search();
        EXPECT_FALSE(state().SearchDialogOk) << cancelAt;
        EXPECT_EQ(state().CurrentSection, 4) << cancelAt;
        EXPECT_EQ(edit("Startnr")->text(), QStringLiteral("10"));
    }
    EXPECT_TRUE(prompter.messages().empty());
}

// A node box and the number box empty each other while the user types in them. The help button is
// hidden.
TEST_F(SectionSearch, TypingInOneKindOfBoxEmptiesTheOther) {
    start();
    auto& d = dialog();
    d.StrackNr->setEditText(QStringLiteral("3"));
    type(d.StartNr, "1");
    EXPECT_EQ(d.StrackNr->currentText(), QString());
    d.StrackNr->setEditText(QStringLiteral("3"));
    type(d.SlutNr, "2");
    EXPECT_EQ(d.StrackNr->currentText(), QString());
    type(d.StrackNr, "4");
    EXPECT_EQ(d.StartNr->currentText(), QString());
    EXPECT_EQ(d.SlutNr->currentText(), QString());
    EXPECT_FALSE(d.HelpBtn->isVisible());
}

// Without an open project the routine only shows its message. It turns an OK result left over from
// before into not OK and shows no dialog.
TEST_F(SectionSearch, RoutineWithoutAProject) {
    start();
    state().SearchDialogOk = true;
    form->DialogBoxRutin();
    EXPECT_FALSE(state().SearchDialogOk);
    EXPECT_EQ(prompter.messages(), strings({"Fil måste väljas före hantering av data"}));
    EXPECT_TRUE(dialogs.shown.empty());
}

// The end node 30 belongs only to section 6, and the second showing confirms it. The routine
// leaves number 6 in the box and the pair 20 to 30 in the state for its caller.
TEST_F(SectionSearch, RoutineLeavesTheNumberForTheCaller) {
    openOnSectionPage(net());
    showing([](SectionSearchDialog& d) { type(d.SlutNr, "30"); });
    showing([](SectionSearchDialog&) {});
    form->DialogBoxRutin();
    EXPECT_TRUE(state().SearchDialogOk);
    EXPECT_EQ(dialog().StrackNr->currentText(), QStringLiteral("6"));
    EXPECT_EQ(state().SearchStart, "20");
    EXPECT_EQ(state().SearchEnd, "30");
    EXPECT_EQ(state().CurrentSection, 6) << "the routine itself moves nothing";

    showing([](SectionSearchDialog& d) { type(d.StrackNr, "1x"); });
    // Called directly, the routine lets the conversion error of "1x" escape instead of showing a
    // message, and the result is not OK.
    EXPECT_THROW(form->DialogBoxRutin(), ConversionError);
    EXPECT_FALSE(state().SearchDialogOk);
}

// The flow unit chosen on the general page, whether the decimal point is a full stop (true) or a
// comma, and the length and flow texts expected after the copy.
struct CopyCase {
    const char* unit;
    bool decimalPointFlag;
    const char* length;
    const char* flow;
};

class CopySection : public SectionSearch, public ::testing::WithParamInterface<CopyCase> {};

// The source: length 12.3, flow 0.123456 m³/h. In W at 60/40 °C and 4182 J/(kg·°C):
// 20 · 0.123456 · 4182 / 3.6 = 2868.29 -> 2868. In l/h: 123.456 -> 123. In l/s:
// 0.123456 / 3.6 = 0.0342933 -> 0.0343.
TEST_P(CopySection, InputFieldsInTheGeneralFormAndTheFlowUnit) {
    const CopyCase& c = GetParam();
    GeneralRecord g = defaultGeneral();
    // Exactly one unit flag is set, from the unit's text.
    g.UnitWatt = std::string(c.unit) == "W";
    g.UnitLitrePerHour = std::string(c.unit) == "l/h";
    g.UnitLitrePerSecond = std::string(c.unit) == "l/s";
    // 12.3f is stored as 12.30000019073486..., which at 15 significant digits shows as
    // 12.3000001907349. In the same way 0.9f shows as 0.899999976158142 and 0.63f as
    // 0.629999995231628.
    auto source = makeSection("7", "8", "Cu", 12.3f, 0.123456f);
    source.FixedDimension = 18;
    source.TransitionCode = 3;
    source.ThrottleValve = "Strypa";
    source.ShutOffValve = "Kula";
    source.ControlValve = "Regla";
    source.ControlValveKvsWanted = 0.63f;
    source.Authority = 40;
    source.ValveSizeOffset = -2;
    source.BasicThrottlingFlag = 0;
    source.FlowFactor = 0.9f;
    source.ExtraPressureDrop = 250;
    source.ZetaSum = 1.5f;
    source.Bends = 4;
    source.ExtraVolume = 12;
    source.InfoText = "källare";
    // The source is section 1. The page opens on the other section, 1 to 2, and the dialog is then
    // given the number 1.
    const auto project = openOnSectionPage({source, makeSection("1", "2")}, c.decimalPointFlag, g);
    prompter.clear();
    showing([](SectionSearchDialog& d) {
        // The dialog that searches also serves for copying, with its own title.
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Kopiera Sträcka"));
        type(d.StrackNr, "1");
    });
    control<QPushButton>("KopiaStracka")->click();
    EXPECT_EQ(edit("Startnr")->text(), QStringLiteral("1")) << "the page's own nodes stay";
    EXPECT_EQ(edit("Slutnr")->text(), QStringLiteral("2"));
    EXPECT_EQ(edit("Langd")->text(), QString::fromUtf8(c.length));
    EXPECT_EQ(edit("Flode")->text(), QString::fromUtf8(c.flow));
    // Decimals follow the chosen separator. Of the flows only the l/s one has decimals, as in
    // "0,0343".
    const QString comma = c.decimalPointFlag ? QStringLiteral(".") : QStringLiteral(",");
    EXPECT_EQ(edit("RedFakt")->text(), QStringLiteral("0") + comma + QStringLiteral("899999976158142"));
    EXPECT_EQ(edit("KSI")->text(), QStringLiteral("1") + comma + QStringLiteral("5"));
    EXPECT_EQ(edit("SpecMotst")->text(), QStringLiteral("250"));
    EXPECT_EQ(edit("Bojar")->text(), QStringLiteral("4"));
    EXPECT_EQ(edit("OvergKod")->text(), QStringLiteral("3"));
    EXPECT_EQ(edit("VattenVolym")->text(), QStringLiteral("12"));
    EXPECT_EQ(edit("StrakInfo")->text(), QStringLiteral("källare"));
    EXPECT_EQ(control<QComboBox>("KvsVal")->currentText(),
              QStringLiteral("0") + comma + QStringLiteral("629999995231628"));
    EXPECT_EQ(control<QComboBox>("RorMaterialBox")->currentText(), QStringLiteral("Cu"));
    EXPECT_EQ(control<QComboBox>("RorDimValBox")->count(), 4) << "the new material's dimensions";
    EXPECT_EQ(control<QComboBox>("RorDimValBox")->currentText(), QStringLiteral("18"));
    EXPECT_EQ(control<QComboBox>("VentilValBox")->currentText(), QStringLiteral("Strypa"));
    EXPECT_EQ(control<QComboBox>("AventilValBox")->currentText(), QStringLiteral("Kula"));
    EXPECT_EQ(control<QComboBox>("StyrValBox")->currentText(), QStringLiteral("Regla"));
    EXPECT_EQ(control<QSpinBox>("Auktoritet")->value(), 40);
    EXPECT_EQ(control<QSpinBox>("RelativVentStorlek")->value(), -2);
    EXPECT_FALSE(control<QCheckBox>("GrundStrypCheck")->isChecked());
    // A copy counts as a change to the page, makes the calculation invalid and records the
    // source's number and nodes for the next copy.
    EXPECT_TRUE(state().SectionInputChanged);
    EXPECT_FALSE(state().CalcValidFlag);
    EXPECT_EQ(state().CopySourceIndex, 1);
    EXPECT_EQ(state().CopySourceStart, "7");
    EXPECT_EQ(state().CopySourceEnd, "8");
    EXPECT_TRUE(prompter.messages().empty());

    // The next save stores the copy under the page's own nodes.
    showPage(MainWindow::FilePage);
    const SectionRecord saved = stored(project)[2];
    EXPECT_EQ(saved.StartNode, "1");
    EXPECT_FLOAT_EQ(saved.Length, 12.3f);
    EXPECT_EQ(saved.ThrottleValve, "Strypa");
    EXPECT_EQ(saved.FixedDimension, 18);
    EXPECT_EQ(saved.ExtraVolume, 12);
}

// Each of the three units is tried with both decimal separators. Only the length and the l/s flow
// show the separator.
INSTANTIATE_TEST_SUITE_P(SectionSearch, CopySection,
                         ::testing::Values(CopyCase{"W", true, "12.3000001907349", "2868"},
                                           CopyCase{"W", false, "12,3000001907349", "2868"},
                                           CopyCase{"l/h", true, "12.3000001907349", "123"},
                                           CopyCase{"l/h", false, "12,3000001907349", "123"},
                                           CopyCase{"l/s", true, "12.3000001907349", "0.0343"},
                                           CopyCase{"l/s", false, "12,3000001907349", "0,0343"}));

// A new project proposes number 0, which gets "Felaktigt nummer" and changes nothing. Copying
// "Väst" to 20 takes section 5. The next showing proposes 5 with its nodes and is cancelled.
// Opening another project sets the copy source back to 0 with no nodes.
TEST_F(SectionSearch, CopyProposesTheSectionCopiedLast) {
    openOnSectionPage(net());
    prompter.clear();
    // A newly opened project proposes 0, which OK refuses.
    showing([](SectionSearchDialog& d) {
        EXPECT_EQ(d.StrackNr->currentText(), QStringLiteral("0"));
        EXPECT_EQ(d.StartNr->currentText(), QString());
    });
    control<QPushButton>("KopiaStracka")->click();
    EXPECT_EQ(prompter.messages(), strings({"Felaktigt nummer"}));
    EXPECT_FALSE(state().SectionInputChanged);

    showing([](SectionSearchDialog& d) {
        type(d.StartNr, "Väst");
        type(d.SlutNr, "20");
    });
    control<QPushButton>("KopiaStracka")->click();
    EXPECT_EQ(state().CopySourceIndex, 5);
    showing(
        [](SectionSearchDialog& d) {
            EXPECT_EQ(d.StrackNr->currentText(), QStringLiteral("5"));
            EXPECT_EQ(d.StartNr->currentText(), QStringLiteral("Väst"));
            EXPECT_EQ(d.SlutNr->currentText(), QStringLiteral("20"));
        },
        false);
    control<QPushButton>("KopiaStracka")->click();

    // Another project starts again from nothing.
    const auto other = writeProject(projects / "Other", defaultGeneral(), {makeSection("1", "2")});
    openProject(other.general());
    EXPECT_EQ(state().CopySourceIndex, 0);
    EXPECT_EQ(state().CopySourceStart, "");
}

// Start node 21 is already section 3's, so the first click stops at the numbering message without
// using the queued showing. A second click without any edit reaches the dialog, which is
// cancelled.
TEST_F(SectionSearch, CopyWaitsForTheNumberingCheck) {
    openOnSectionPage(net());
    show(2);
    prompter.clear();
    edit("Startnr")->setText(QStringLiteral("21"));
    control<QPushButton>("KopiaStracka")->click();
    EXPECT_EQ(prompter.messages(), strings({"StartNr upptaget"}));
    EXPECT_TRUE(dialogs.shown.empty()) << "a failed check holds the copy";
    showing([](SectionSearchDialog&) {}, false);
    control<QPushButton>("KopiaStracka")->click();
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

// An invalid supply temperature on the general page stops the copy with a message that names the
// field. The length keeps its own text.
TEST_F(SectionSearch, CopyNeedsNumbersOnTheGeneralPage) {
    openOnSectionPage(net());
    edit("TilloppsTemp")->setText(QStringLiteral("6o"));
    prompter.clear();
    showing([](SectionSearchDialog& d) { type(d.StrackNr, "1"); });
    control<QPushButton>("KopiaStracka")->click();
    EXPECT_EQ(prompter.messages(), strings({"Tillopp: '6o' är inget giltigt tal"}));
    EXPECT_EQ(edit("Langd")->text(), QStringLiteral("10.0")) << "nothing copied";
}

// The dialog is shown twice. The first showing ends with the focus in the end box, so the second
// showing proves that each showing puts the focus back on the number.
TEST_F(SectionSearch, EveryShowingStartsInTheSectionNumber) {
    openOnSectionPage(net());
    showActive();
    SectionSearchDialog& d = dialog();
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        d.show();
        d.activateWindow();
        // Focus is meaningful only once the dialog is the active window, so the test waits for
        // that first.
        ASSERT_TRUE(QTest::qWaitFor([&d] { return QApplication::activeWindow() == &d; }));
        EXPECT_TRUE(d.StrackNr->hasFocus());
        // The user ends this showing in the end-node box.
        d.SlutNr->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(d.SlutNr->hasFocus());
        d.hide();
        // Makes the main window active again between the two showings.
        showActive();
    }
}

} // namespace
} // namespace vesklar::test
