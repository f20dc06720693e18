// The section search routine of the main window and the section page's search and copy
// commands that use it.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <limits>

#include "model/Errors.h"
#include "model/NumberText.h"
#include "model/RecordFile.h"
#include "model/SectionSearch.h"
#include "model/Win1252.h"
#include "platform/AppServices.h"
#include "ui/main/Controls.h"
#include "ui/main/MainWindow.h"
#include "ui/main/SectionInputPage.h"
#include "ui/main/SectionSearchDialog.h"

namespace vesklar::ui {
namespace {

// The width that nodeText fits a box's text to, so typed node names are compared in the same size
// as the stored ones.
constexpr std::size_t NodeCapacity = 10;

std::string nodeText(const QComboBox* box) {
    return win1252::fit(toStd(box->currentText()), NodeCapacity);
}

// The box's pick list holds this search step's hits only; its text stays.
void offer(QComboBox* box, const std::vector<std::string>& hits) {
    setItems(box, hits, false);
}

// Every failed search beeps before its message; only the part search's "Ingen sträcka funnen"
// comes without a beep.
void notFound(platform::Prompter& prompter, const QString& text) {
    prompter.beep();
    prompter.message(text);
}

} // namespace

// Runs the search dialog in one or two rounds and sets SearchDialogOk only when the boxes end up
// naming a section. searchedSection later turns that into a number. A part search or a node search
// with one node open shows the dialog a second time, for the user to pick among the hits.
void MainWindow::DialogBoxRutin() {
    auto& st = state_;
    auto& dialog = *StrakDlg;
    auto& prompter = services_.prompter;
    // Cleared first, so every early return below reports a failed search.
    st.SearchDialogOk = false;
    if (!requireOpenProject())
        return;
    SectionSearchDialog::setDropDown(dialog.StartNr, false);
    SectionSearchDialog::setDropDown(dialog.SlutNr, false);
    if (!services_.dialogs.exec(dialog))
        return;
    const auto records = readAllRecords<SectionRecord>(st.project().sections());
    // Record 0 is not a section, so the count is one less than the record count: 5 records hold
    // sections 1 to 4. An empty file gives 0.
    const int sectionCount = records.empty() ? 0 : static_cast<int>(records.size()) - 1;

    if (dialog.TestaString->isChecked()) {
        const std::string startPart = toStd(dialog.StartNr->currentText());
        const std::string endPart = toStd(dialog.SlutNr->currentText());
        const PartSearchResult part = searchNodeParts(records, startPart, endPart);
        if (!startPart.empty())
            offer(dialog.StartNr, part.startHits);
        if (!endPart.empty())
            offer(dialog.SlutNr, part.endHits);
        // A lastSection of 0 means no section matched either part.
        if (part.lastSection == 0) {
            prompter.message(QStringLiteral("Ingen sträcka funnen"));
            return;
        }
        setBoxText(dialog.StrackNr, QString::number(part.lastSection));
        // A box with several hits offers them; one with a single hit keeps the text typed.
        for (auto [box, hits] :
             {std::pair{dialog.StartNr, &part.startHits}, std::pair{dialog.SlutNr, &part.endHits}})
            if (hits->size() >= 2) {
                // The number is emptied so the second round finds the section by its node texts.
                // For example, with 3 start hits and 1 end hit, only the start box becomes a
                // drop-down, preset to its first hit.
                setBoxText(dialog.StrackNr, {});
                SectionSearchDialog::setDropDown(box, true);
                setBoxText(box, toQt(hits->front()));
            }
        // Unticked so the reopened dialog is read as a number or node search, not as another part
        // search.
        dialog.TestaString->setChecked(false);
        if (!services_.dialogs.exec(dialog))
            return;
    }

    const QString number = dialog.StrackNr->currentText();
    // A number typed in the box wins over the node texts. The search succeeds only when the number
    // lies between 1 and the section count.
    if (!number.isEmpty()) {
        const NumberSearchResult found = searchSectionNumber(toStd(number), sectionCount);
        if (found.outcome == NumberOutcome::TooLarge)
            notFound(prompter, QStringLiteral("Finns ej så många sträckor"));
        else if (found.outcome == NumberOutcome::BelowOne)
            notFound(prompter, QStringLiteral("Felaktigt nummer"));
        else
            st.SearchDialogOk = true;
        return;
    }

    st.SearchStart = nodeText(dialog.StartNr);
    st.SearchEnd = nodeText(dialog.SlutNr);
    const bool startEmpty = st.SearchStart.empty();
    const bool endEmpty = st.SearchEnd.empty();
    // With both nodes empty nothing is searched, and SearchDialogOk stays false.
    if (startEmpty && endEmpty)
        return;
    const NodeSearchResult nodes = searchNodes(records, st.SearchStart, st.SearchEnd);
    if (startEmpty)
        offer(dialog.StartNr, nodes.startChoices);
    if (endEmpty)
        offer(dialog.SlutNr, nodes.endChoices);
    if (nodes.lastSection == 0) {
        notFound(prompter, QStringLiteral("Sträcka finns ej"));
        return;
    }
    setBoxText(dialog.StrackNr, QString::number(nodes.lastSection));
    // Both nodes given and a section found: the search is complete without a second round.
    if (!startEmpty && !endEmpty) {
        st.SearchDialogOk = true;
        return;
    }

    // One node was left open: the user picks it among the sections found.
    QComboBox* open = startEmpty ? dialog.StartNr : dialog.SlutNr;
    const auto& choices = startEmpty ? nodes.startChoices : nodes.endChoices;
    // Two or more choices clear the number, so the section follows the user's pick. With one
    // choice the box is simply filled and the number stays.
    if (choices.size() >= 2) {
        setBoxText(dialog.StrackNr, {});
        SectionSearchDialog::setDropDown(open, true);
    }
    setBoxText(open, toQt(choices.front()));
    if (!services_.dialogs.exec(dialog))
        return;
    // Read again after the user's pick; findSection gives 0 when no section joins the two nodes.
    st.SearchStart = nodeText(dialog.StartNr);
    st.SearchEnd = nodeText(dialog.SlutNr);
    const int section = findSection(records, st.SearchStart, st.SearchEnd);
    if (section == 0) {
        notFound(prompter, QStringLiteral("Sträcka finns ej"));
        return;
    }
    st.SearchDialogOk = true;
    setBoxText(dialog.StrackNr, QString::number(section));
}

// The number box wins and is parsed with a lower bound of 1. Otherwise the nodes stored by
// DialogBoxRutin are searched, and an empty node box gives 0.
int MainWindow::searchedSection() {
    const QString number = StrakDlg->StrackNr->currentText();
    if (!number.isEmpty())
        return static_cast<int>(parseWhole(toStd(number), 1, std::numeric_limits<int>::max()));
    if (StrakDlg->StartNr->currentText().isEmpty() || StrakDlg->SlutNr->currentText().isEmpty())
        return 0;
    return findSection(readAllRecords<SectionRecord>(state_.project().sections()), state_.SearchStart,
                       state_.SearchEnd);
}

// Returns 0 when the pending save fails, the dialog is cancelled or nothing is found; callers test
// for a result below 1.
int MainWindow::searchWithDialog(const QString& caption, const std::function<void()>& propose) {
    // Only the section page's own edit of the shown section is saved; a pending edit of another
    // page never writes the section page's widgets.
    if (state_.SectionInputChanged && state_.FileOpenFlag && !StrackInMatning->SparaTillStrackFil())
        return 0;
    StrakDlg->setWindowTitle(caption);
    StrakDlg->emptyBoxes();
    // Called after the boxes are emptied, so the proposed texts are the ones the dialog opens
    // with.
    if (propose)
        propose();
    DialogBoxRutin();
    return state_.SearchDialogOk ? searchedSection() : 0;
}

void MainWindow::StrackSoekClick() {
    auto* page = StrackInMatning;
    if (!page->commandAllowed())
        return;
    const int section = searchWithDialog(QStringLiteral("Sök sträcka"), {});
    if (section < 1)
        return;
    state_.CurrentSection = section;
    // The page's edit was already saved by searchWithDialog, so loading the found section loses
    // nothing.
    page->LaesFraanStrackFil();
    page->Uppfriska();
}

void MainWindow::KopiaStrackaClick() {
    auto* page = StrackInMatning;
    if (!page->commandAllowed())
        return;
    page->withNumberingGuard([this, page] {
        // The dialog proposes the section copied last.
        const int section = searchWithDialog(QStringLiteral("Kopiera Sträcka"), [this] {
            setBoxText(StrakDlg->StrackNr, QString::number(state_.CopySourceIndex));
            setBoxText(StrakDlg->StartNr, toQt(state_.CopySourceStart));
            setBoxText(StrakDlg->SlutNr, toQt(state_.CopySourceEnd));
        });
        if (section < 1)
            return;
        const auto source =
            readRecordAt<SectionRecord>(state_.project().sections(), static_cast<std::size_t>(section));
        page->copyInputOf(source);
        // Remembered so the next copy proposes this section again.
        state_.CopySourceIndex = section;
        state_.CopySourceStart = source.StartNode;
        state_.CopySourceEnd = source.EndNode;
    });
}

} // namespace vesklar::ui
