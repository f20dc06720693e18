/*
 * Runs two copy operations on the open project's sections: a series copy from a start to an end
 * number, and a copy-in of another project's file, both with the marking typed here. Each goes
 * through run, which tells the host when calculated results stop being valid, and through report,
 * which turns the outcome into messages and sets SubFel for a broken chain or double numbering.
 * Shown with showModeless, OK copies through the host's section page and hides only after sections
 * were appended; otherwise OK always accepts. While visible, the host's copy button is disabled.
 */
#include "ui/side/MultiCopyDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "model/GeneralFile.h"
#include "platform/AppServices.h"
#include "platform/ErrorGuard.h"
#include "ui/common/TextFit.h"

namespace vesklar::ui {
namespace {

// Makes a named line edit with a character limit and a tooltip.
QLineEdit* edit(QWidget* parent, const char* name, int maxLength, const QString& hint) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    e->setToolTip(hint);
    return e;
}

std::string text(const QLineEdit* e) {
    // toStdString gives the text as UTF-8.
    return e->text().toStdString();
}

} // namespace

MultiCopyDialog::MultiCopyDialog(QWidget* mainWindow, platform::AppServices& services)
    : QDialog(mainWindow), services_(services) {
    setObjectName("SubBox");
    setWindowTitle(QStringLiteral("MULTIKOPIERING - kopiera en serie sträckor"));
    setModal(false);
    resize(383, 160);
    keepCaptionWhole(this);
    auto* grid = new QGridLayout(this);
    Bokstav = edit(
        this, "Bokstav", 5,
        QStringLiteral("1:a tecknet / tecknen som kopierade sträckors start- och slutnr skall börjar med"));
    CheckBox1 = new QCheckBox(QStringLiteral("Byt 1:a tecknet mot ovanstående"), this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setToolTip(QStringLiteral(
        "x byter ut första tecknet i start- och slutnr annars läggs märkningen till i början"));
    StartNr =
        edit(this, "StartNr", 10, QStringLiteral("Startnummer på sträcka som kopiering skall börja med"));
    SlutNr = edit(this, "SlutNr", 10, QStringLiteral("Slutnummer på sträcka som kopiering skall sluta med"));
    AnslPunkt =
        edit(this, "AnslPunkt", 10, QStringLiteral("Knutpunkt där kopierade sträckor skall anslutas"));
    // A node number of 10 characters shows whole; the layout keeps the captions clear of the boxes.
    for (QLineEdit* node : {StartNr, SlutNr, AnslPunkt})
        node->setMinimumWidth(editWidthFor(node, widestNodeNumber(node->font())));
    // The marking box is sized for its full length of characters, each as wide as a W.
    Bokstav->setMinimumWidth(editWidthFor(Bokstav, QString(Bokstav->maxLength(), QLatin1Char('W'))));
    grid->addWidget(new QLabel(QStringLiteral("Bokstavs / Siffer\nmärkning"), this), 0, 0);
    grid->addWidget(Bokstav, 0, 1);
    grid->addWidget(CheckBox1, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Start nr"), this), 0, 2);
    grid->addWidget(StartNr, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Slut nr"), this), 1, 2);
    grid->addWidget(SlutNr, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Anslutnings punkt"), this), 2, 2);
    grid->addWidget(AnslPunkt, 2, 3);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Avbryt"), this);
    BitBtn2->setObjectName("BitBtn2");
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 3, 0, 1, 4);
    // OK runs inside runGuarded with the prompter, so an exception out of BitBtn1Click, including
    // its rethrow, ends there.
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { platform::runGuarded(services_.prompter, [this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void MultiCopyDialog::clearEntries() {
    // Clears all four fields and the checkbox.
    for (auto* e : {Bokstav, StartNr, SlutNr, AnslPunkt})
        e->clear();
    CheckBox1->setChecked(false);
}

calc::CopyMarking MultiCopyDialog::marking() const {
    // The marking is the prefix text, whether it replaces the first character, and the node the
    // copies join at.
    return {text(Bokstav), CheckBox1->isChecked(), text(AnslPunkt)};
}

void MultiCopyDialog::showModeless() {
    show();
    // Set after show(); hideEvent clears it, so a later modal use takes the accept path.
    modeless_ = true;
}

void MultiCopyDialog::BitBtn1Click() {
    // A modeless dialog whose host gives no runFromSectionPage takes the modal path below.
    if (modeless_ && host.runFromSectionPage) {
        // Nobody waits for this dialog: the main window must follow the appended sections itself.
        bool appended = false;
        host.runFromSectionPage([this, &appended] { appended = copySeries(); });
        // A refused copy leaves the dialog open so the entries can be corrected.
        if (appended)
            hide();
        return;
    }
    // The button closes the dialog with OK whatever the copy found.
    try {
        // Accepts before rethrowing, so the dialog closes with OK even when the copy throws.
        copySeries();
    } catch (...) {
        accept();
        throw;
    }
    accept();
}

bool MultiCopyDialog::copySeries() {
    // All four fields must be filled, the marking included.
    for (const QLineEdit* e : {Bokstav, StartNr, SlutNr, AnslPunkt})
        if (e->text().isEmpty()) {
            services_.prompter.message(QStringLiteral("Alla fält måste vara ifyllda"));
            return false;
        }
    const auto base = host.projectPath ? host.projectPath() : std::filesystem::path();
    // Without an open project nothing is copied and no message is shown.
    if (base.empty())
        return false;
    // Cleared before every attempt; report sets it again for a broken chain or double numbering.
    SubFel = false;
    const std::string start = text(StartNr);
    const std::string end = text(SlutNr);
    const auto result = run([&](bool& calcValid) {
        // The run may set calcValid to false, which run passes on to the host.
        return calc::runMultiCopy(ProjectFiles{base}, start, end, marking(), calcValid);
    });
    // True only when sections were appended.
    return report(result, false);
}

void MultiCopyDialog::KopieraInFil() {
    const auto base = host.projectPath ? host.projectPath() : std::filesystem::path();
    if (base.empty())
        return;
    platform::FileDialogOptions options;
    options.title = QStringLiteral("Öppna");
    options.filter = QStringLiteral("Indata filer (*.rd1);;Alla filer (*)");
    options.mustExist = true;
    options.folder = QString::fromStdString(base.parent_path().string());
    const auto chosen = services_.files.openFile(options);
    if (!chosen)
        return;
    // The other project's base is the chosen file without its extension, e.g. /data/other.rd1
    // gives /data/other.
    const auto other = std::filesystem::path(chosen->toStdString()).replace_extension();
    SubFel = false;
    const auto result = run([&](bool& calcValid) {
        return calc::runCopyIn(ProjectFiles{base}, ProjectFiles{other}, marking(), calcValid);
    });
    // On Appended nothing more happens.
    if (report(result, true))
        return;
    // After double numbering the error file is cleared, as report's copy-in message announced.
    if (result.outcome == calc::CopyOutcome::DoubleNumbering)
        calc::clearErrorFile(ProjectFiles{base});
}

calc::CopyResult MultiCopyDialog::run(const std::function<calc::CopyResult(bool&)>& copy) {
    // Starts valid; the copy sets it false when the results are no longer valid.
    bool calcValid = true;
    try {
        const auto result = copy(calcValid);
        // The host is told both on a normal return and, below, on an exception before it is
        // rethrown.
        if (!calcValid && host.resultsNotValid)
            host.resultsNotValid();
        return result;
    } catch (...) {
        // The general record may already say so; the window must not save it back as valid.
        if (!calcValid && host.resultsNotValid)
            host.resultsNotValid();
        throw;
    }
}

bool MultiCopyDialog::report(const calc::CopyResult& result, bool copyIn) {
    auto& prompter = services_.prompter;
    // The error list is shown only when the host provides showErrorList.
    auto showErrors = [this](const QString& caption) {
        if (host.showErrorList)
            host.showErrorList(caption);
    };
    switch (result.outcome) {
    case calc::CopyOutcome::Appended:
        // The only outcome that counts as success.
        return true;
    case calc::CopyOutcome::StartNotFound:
        prompter.message(QStringLiteral("Start nr finns ej !"));
        return false;
    case calc::CopyOutcome::BrokenChain:
        SubFel = true;
        prompter.message(QStringLiteral("Systemet hänger ej ihop mellan kopieringens startnr ") +
                             StartNr->text() + QStringLiteral(" och slutnr ") + SlutNr->text() +
                             QStringLiteral(" Avbrott i sträckföljden efter sträcka ") +
                             QString::fromStdString(result.brokenAfter) +
                             QStringLiteral(" gör att multikopieringen avbryts"),
                         platform::MessageKind::Warning);
        return false;
    case calc::CopyOutcome::DoubleNumbering:
        SubFel = true;
        // The error list is shown first without a caption; a copy-in then shows it again under a
        // caption about both files and says nothing is copied.
        showErrors({});
        prompter.message(QStringLiteral("Märkning skapade dubbel numrering\rvälj annan märkning"));
        if (copyIn) {
            showErrors(QStringLiteral("FELMEDDELANDE - Dubbel numrering i båda filerna"));
            prompter.message(QStringLiteral("Ingen kopiering sker.\rFelmeddelande raderas"));
        }
        return false;
    case calc::CopyOutcome::TooManySections:
        prompter.message(QStringLiteral("För många sträckor. Tot. sträckantal överskrider Max antal"));
        return false;
    case calc::CopyOutcome::OtherVersion:
        prompter.beep();
        // Another file version gets a beep and the refusal text from fileVersionRefusalText.
        prompter.message(QString::fromStdString(fileVersionRefusalText(result.otherVersion)),
                         platform::MessageKind::Information);
        return false;
    case calc::CopyOutcome::WaterDataDiffer:
        prompter.message(
            QStringLiteral("Vattendata i filerna är ej lika\rkontrollera temperatur, viskositet, "
                           "densitet och värmekapacitet"));
        return false;
    }
    // An outcome outside the cases above counts as failure.
    return false;
}

void MultiCopyDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The host's copy button stays disabled while the dialog is visible.
    if (host.setCopyButtonEnabled)
        host.setCopyButtonEnabled(false);
}

void MultiCopyDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Clearing modeless_ here ends modeless use however the dialog was hidden.
    modeless_ = false;
    if (host.setCopyButtonEnabled)
        host.setCopyButtonEnabled(true);
}

} // namespace vesklar::ui
