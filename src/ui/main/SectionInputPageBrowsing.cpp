// The section page's browsing, the numbering check of a section's start and end numbers, and new
// and deleted sections.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

#include "model/RecordFile.h"
#include "model/Win1252.h"
#include "platform/AppServices.h"
#include "ui/main/ProgramState.h"
#include "ui/main/ProjectRecords.h"
#include "ui/main/SectionInputPage.h"

namespace vesklar::ui {
namespace {

const QString NoProjectText = QStringLiteral("Fil måste väljas före hantering av data");

} // namespace

void SectionInputPage::StrackNrKontroll() {
    if (state_.SectionCount == 1)
        return;
    state_.NumberCheckPending = false;
    auto& prompter = services_.prompter;
    // As the section file would hold them.
    const std::string start = win1252::fit(toStd(Startnr->text()), 10);
    if (start == win1252::fit(toStd(Slutnr->text()), 10)) {
        prompter.beep();
        prompter.message(QStringLiteral("Start- och slutnr måste vara olika"));
        state_.NumberCheckOk = false;
        return;
    }
    const auto sections = readAllRecords<SectionRecord>(state_.project().sections());
    for (std::size_t j = 1; j < sections.size(); ++j) {
        if (static_cast<int>(j) != state_.CurrentSection && sections[j].StartNode == start) {
            prompter.beep();
            prompter.message(QStringLiteral("StartNr upptaget"));
            state_.NumberCheckOk = false;
        }
    }
}

void SectionInputPage::withNumberingGuard(const std::function<void()>& work) {
    struct Accept {
        bool& ok;
        ~Accept() { ok = true; }
    } accept{state_.NumberCheckOk};
    if (state_.NumberCheckPending)
        StrackNrKontroll();
    if (state_.NumberCheckOk)
        work();
}

bool SectionInputPage::commandAllowed() {
    KodBox->hide();
    if (state_.FileOpenFlag)
        return true;
    services_.prompter.beep();
    services_.prompter.message(NoProjectText);
    return false;
}

void SectionInputPage::browse(int step) {
    if (!commandAllowed())
        return;
    bool loaded = false;
    withNumberingGuard([this, step, &loaded] {
        const bool atEnd =
            step > 0 ? state_.CurrentSection >= state_.SectionCount : state_.CurrentSection < 2;
        if (atEnd)
            services_.prompter.beep();
        // A save that failed keeps the page as it is, with its edit pending.
        if (state_.SectionInputChanged && !SparaTillStrackFil())
            return;
        if (!atEnd) {
            state_.CurrentSection += step;
            LaesFraanStrackFil();
            loaded = true;
        }
        Uppfriska();
    });
    if (loaded)
        focusStartOfLoadedSection();
    else
        Startnr->setFocus();
}

void SectionInputPage::focusStartOfLoadedSection() {
    // Entering the start number hides the valve panels; a section just loaded shows its own.
    Startnr->setFocus();
    showPanelsOfSection();
}

void SectionInputPage::BlaeddraUpClick() {
    browse(+1);
}

void SectionInputPage::BlaeddraDownClick() {
    browse(-1);
}

void SectionInputPage::NyStrackaClick() {
    if (!commandAllowed())
        return;
    if (state_.SectionInputChanged && !SparaTillStrackFil())
        return;
    const auto last = readRecordAt<SectionRecord>(state_.project().sections(),
                                                  static_cast<std::size_t>(state_.SectionCount));
    const bool pageComplete = !Startnr->text().isEmpty() && !Slutnr->text().isEmpty();
    if (pageComplete && !last.StartNode.empty() && !last.EndNode.empty()) {
        ++state_.SectionCount;
        state_.CurrentSection = state_.SectionCount;
        StrackNr->setText(QString::number(state_.CurrentSection));
        NollstaelBlanket();
    } else {
        // A blank last section is shown rather than a second one made.
        state_.CurrentSection = state_.SectionCount;
        StrackNr->setText(QString::number(state_.CurrentSection));
        LaesFraanStrackFil();
    }
    Uppfriska();
    NyStracka->setEnabled(state_.SectionCount < MaxSections);
    focusStartOfLoadedSection();
}

void SectionInputPage::RaderaButtonClick() {
    if (!commandAllowed())
        return;
    auto& prompter = services_.prompter;
    if (state_.SectionCount == 1) {
        prompter.beep();
        prompter.message(QStringLiteral("Endast denna sträcka kvar. Går ej att radera"),
                         platform::MessageKind::Information);
        return;
    }
    prompter.beep();
    if (prompter.askYesCancel(QStringLiteral("Skall sträcka raderas ?"))) {
        const auto sectionFile = state_.project().sections();
        std::vector<std::uint8_t> bytes;
        {
            auto file = RecordFile::open(sectionFile, SectionRecord::Size, RecordFile::Mode::ReadOnly);
            bytes = file.read(file.count());
        }
        const int last = static_cast<int>(bytes.size() / SectionRecord::Size) - 1;
        if (state_.CurrentSection > last) {
            // The shown section was never written.
            --state_.CurrentSection;
            state_.SectionCount = state_.CurrentSection;
            LaesFraanStrackFil();
            Uppfriska();
        } else if (state_.CurrentSection >= 1) {
            // The results go first: a deletion that then fails leaves them marked, never a
            // changed network with results that look valid.
            storeResultsValid(state_.project().general(), false);
            state_.CalcValidFlag = false;
            // The later sections move one down as stored, byte for byte; the file is written
            // whole through a temporary file, so a failure leaves the old one as it was.
            const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(state_.CurrentSection * SectionRecord::Size);
            bytes.erase(at, at + static_cast<std::ptrdiff_t>(SectionRecord::Size));
            replaceFileContents(sectionFile, bytes);
            if (state_.CurrentSection == last)
                --state_.CurrentSection;
            --state_.SectionCount;
            // The section moved in is shown as stored: no edit of the user's to save.
            LaesFraanStrackFil();
            Uppfriska();
        }
    }
    if (state_.SectionCount < MaxSections)
        NyStracka->setEnabled(true);
}

} // namespace vesklar::ui
