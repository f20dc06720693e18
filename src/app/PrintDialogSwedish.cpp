/*
 * Gives Qt's print dialog classes Swedish texts through a translator that only looks up fixed
 * tables. translate first checks that the asking class is one of the listed print contexts. It
 * then looks up the exact English source text. Every miss or null pointer yields an empty QString,
 * which Qt treats as no translation, so the lookup moves on to the other installed translators.
 * The disambiguation and plural count are ignored, so each text has a single Swedish form.
 */
#include "app/PrintDialogSwedish.h"

#include <cstring>
#include <utility>

namespace vesklar::app {
namespace {

// The classes of Qt's print dialog that ask for their texts.
constexpr const char* PrintContexts[] = {
    "QPrintDialog",           "QUnixPrintWidget",       "QPrintWidget",     "QPrintSettingsOutput",
    "QPrintPropertiesDialog", "QPrintPropertiesWidget", "QPageSetupWidget", "QCupsJobWidget",
};

// The keys are the source texts exactly as Qt passes them, with their & mnemonics, %1 placeholders
// and line breaks. Matching is byte-exact, so "Print" and "&Print" need separate entries, and the
// first matching entry wins.
constexpr std::pair<const char*, const char*> PrintTexts[] = {
    // The dialog and its printer box.
    {"Print", "Skriv ut"},
    {"&Print", "Skriv &ut"},
    {"&Options >>", "&Alternativ >>"},
    {"&Options <<", "&Alternativ <<"},
    {"Printer", "Skrivare"},
    {"&Name:", "&Namn:"},
    {"Location:", "Plats:"},
    {"Type:", "Typ:"},
    {"P&roperties", "&Egenskaper"},
    {"Output &file:", "Utskrifts&fil:"},
    {"Preview", "Förhandsgranska"},
    {"Print to File (PDF)", "Skriv till fil (PDF)"},
    {"Print To File ...", "Skriv till fil ..."},
    {"Local file", "Lokal fil"},
    {"Write PDF file", "Skriver PDF-fil"},
    {"All Pages", "Alla sidor"},
    {"Odd Pages", "Udda sidor"},
    {"Even Pages", "Jämna sidor"},
    {"Automatic", "Automatiskt"},
    {"File exists", "Filen finns"},
    {"<qt>%1 already exists.<br>Do you want to overwrite it?</qt>",
     "<qt>%1 finns redan.<br>Vill du skriva över den?</qt>"},
    {"%1 is a directory.\nPlease choose a different file name.", "%1 är en mapp.\nVälj ett annat filnamn."},
    {"File %1 is not writable.\nPlease choose a different file name.",
     "Filen %1 kan inte skrivas.\nVälj ett annat filnamn."},
    {"The 'From' value cannot be greater than the 'To' value.",
     "Värdet i \"Från\" kan inte vara större än värdet i \"Till\"."},
    // The options.
    {"Options", "Alternativ"},
    {"Print range", "Utskriftsområde"},
    {"Print all", "Skriv ut alla"},
    {"Pages from", "Sidor från"},
    {"to", "till"},
    {"Pages", "Sidor"},
    {"Current Page", "Aktuell sida"},
    {"Selection", "Markering"},
    {"Page Set:", "Sidurval:"},
    {"Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a "
     "hyphen. "
     "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Ange sidor eller sidintervall åtskilda med kommatecken. Ett intervall är två tal med bindestreck "
     "emellan. Till exempel skriver 3,5-7,9 ut sidorna 3, 5, 6, 7 och 9."},
    {"Output Settings", "Utskriftsinställningar"},
    {"Copies", "Kopior"},
    {"Copies:", "Antal kopior:"},
    {"Collate", "Sortera"},
    {"Reverse", "Omvänd ordning"},
    {"Color Mode", "Färgläge"},
    {"Color", "Färg"},
    {"Grayscale", "Gråskala"},
    {"Double Sided Printing", "Dubbelsidig utskrift"},
    {"Off", "Av"},
    {"Long side binding", "Bindning längs långsidan"},
    {"Short side binding", "Bindning längs kortsidan"},
    // The printer's properties.
    {"Printer Properties", "Skrivaregenskaper"},
    {"Job Options", "Jobbalternativ"},
    {"Page Setup", "Sidinställning"},
    {"Advanced", "Avancerat"},
    {"There are conflicts in some options. Please fix them.",
     "Några alternativ strider mot varandra. Rätta dem."},
    {"Paper", "Papper"},
    {"Page size:", "Pappersstorlek:"},
    {"Width:", "Bredd:"},
    {"Height:", "Höjd:"},
    {"Paper source:", "Papperskälla:"},
    {"Orientation", "Orientering"},
    {"Portrait", "Stående"},
    {"Landscape", "Liggande"},
    {"Reverse landscape", "Omvänt liggande"},
    {"Reverse portrait", "Omvänt stående"},
    {"Margins", "Marginaler"},
    {"top margin", "övre marginal"},
    {"left margin", "vänster marginal"},
    {"right margin", "höger marginal"},
    {"bottom margin", "nedre marginal"},
    {"Page Layout", "Sidlayout"},
    {"Page order:", "Sidordning:"},
    {"Pages per sheet:", "Sidor per ark:"},
    {"Custom", "Anpassad"},
    {"Millimeters (mm)", "Millimeter (mm)"},
    {"Points (pt)", "Punkter (pt)"},
    {"Inches (in)", "Tum (in)"},
    {"Job", "Jobb"},
    {"Job Control", "Jobbhantering"},
    {"Scheduled printing:", "Schemalagd utskrift:"},
    {"Print Immediately", "Skriv ut direkt"},
    {"Hold Indefinitely", "Håll kvar tills vidare"},
    {"Billing information:", "Debiteringsinformation:"},
    {"Job priority:", "Jobbprioritet:"},
    {"Banner Pages", "Försättsblad"},
    {"Start:", "Början:"},
    {"End:", "Slut:"},
};

// A linear, case-sensitive scan over the class names; the caller has already made sure context is
// not null.
bool isPrintContext(const char* context) {
    for (const char* c : PrintContexts)
        if (std::strcmp(context, c) == 0)
            return true;
    return false;
}

} // namespace

// The context check comes before the text lookup, so a text in the table is only translated for
// print classes. For example, ("QPrintWidget", "&Name:") gives "&Namn:", while ("QFileDialog",
// "Name") gives an empty string here.
QString SwedishPrintDialog::translate(const char* context, const char* sourceText, const char*, int) const {
    // Guards strcmp, which must not be given a null pointer.
    if (!context || !sourceText || !isPrintContext(context))
        return {};
    for (const auto& [english, swedish] : PrintTexts)
        if (std::strcmp(sourceText, english) == 0)
            return QString::fromUtf8(swedish);
    // Empty means "not translated here", and Qt then asks the next translator.
    return {};
}

} // namespace vesklar::app
