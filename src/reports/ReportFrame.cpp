/*
 * Shared groundwork for the printed reports: captions in two languages, job titles and output file
 * names for each ReportKind, millimetre-to-pixel and font-size arithmetic, and the page head. A
 * ReportFrame keeps the printer, the settings and a ReportPageState, which holds the Y cursor,
 * line height, row pitch, page number and column positions. The reports use it in a fixed order:
 * construct it (which checks the page size), optionally call setColumns, then startFirstPage,
 * printFirstPageHead, the text and line moves, startContinuationPage as needed, and finally end
 * the job. LineHeight and fontSize_ are set only by startFirstPage, so every move that depends on
 * them must come after it.
 */
#include "reports/ReportFrame.h"

#include <algorithm>
#include <cctype>

#include "model/GeneralFile.h"

namespace vesklar::reports {
namespace {

// Any language other than English gets these Swedish captions.
const ReportCaptions SwedishCaptions{
    .Page = "sida ",
    .Plant = "Anläggning: ",
    .Name = "Namn: ",
    .Date = "Datum: ",
    .Revised = "Reviderat Dat.: ",
    .Path = "Sökväg: ",
    .ResultTitle = "RESULTAT",
    .InputTitle = "INDATA",
    .DimPath = "  Dim. väg",
    .Section = "Sträcka",
    .StartNo = "StartNr-",
    .EndNo = "-SlutNr",
    .MaterialDim = "Material-Dim",
    .ThrottleValve = "Strypventil",
    .ShutOffValve = "Avst.ventil",
    .Flow = "Flöde",
    .Velocity = "Hast",
    .SingleLoss = "Stöt-",
    .SingleLoss2 = "motst",
    .RValue = "R-",
    .RValue2 = "Värde",
    .Pipe = "Rör-",
    .Resistance = "Motst",
    .Special = "Spec.-",
    .Total = "Total-",
    .Head = "Tryck",
    .Throttle = "Stryp",
    .Length = "Längd",
    .Effect = "Effekt",
    .Transition = "Överg-",
    .Code = "Kod",
    .Bends = "Böjar",
    .Coeff = "coeff.",
    .BasicThrottling = "Grundstrypning",
    .TotalHead = "Tryck",
    .EndPressure = "Styrt sluttryck",
    .NetworkVolume = "Volym i rörsystemet",
    .DimensionedPart = "Dimensionerande sträcka",
    .SystemTemp = "Systemtemp.",
    .DegreesC = "Grader C",
    .Density = "Densitet",
    .Viscosity = "Viskositet",
    .HeatCapacity = "Värmekapacitet",
    .MinFlow = "Min. Flöde",
    .WaterVolume = "Vattenvolym",
};

const ReportCaptions EnglishCaptions{
    .Page = "page ",
    .Plant = "Project: ",
    .Name = "Name: ",
    .Date = "Date: ",
    .Revised = "Revision: ",
    .Path = "Path: ",
    .ResultTitle = "RESULT",
    .InputTitle = "INPUT",
    .DimPath = "  Dim. path",
    .Section = "Part",
    .StartNo = "StartNr-",
    .EndNo = "-EndNr",
    .MaterialDim = "Material-Dim",
    .ThrottleValve = "Balanc. valve",
    .ShutOffValve = "Close valve",
    .Flow = "Flow",
    .Velocity = "Veloc",
    .SingleLoss = "Loss",
    .SingleLoss2 = "parts",
    .RValue = "R-",
    .RValue2 = "Value",
    .Pipe = "Pipe-",
    .Resistance = "res.",
    .Special = "Spec.-",
    .Total = "Total-",
    .Head = "head",
    .Throttle = "Balanc.",
    .Length = "Length",
    .Effect = "Effect",
    .Transition = "Conn.",
    .Code = "Code",
    .Bends = "Bends",
    .Coeff = "coeff.",
    .BasicThrottling = "Add. reduction",
    .TotalHead = "Total head",
    .EndPressure = "Req. press. drop",
    .NetworkVolume = "Volume in pipesystem",
    .DimensionedPart = "Dimensioned part",
    .SystemTemp = "System temp.",
    .DegreesC = "Degree C",
    .Density = "Density",
    .Viscosity = "Kin. viscosity",
    .HeatCapacity = "Spec. heat cap.",
    .MinFlow = "Min. Flow",
    .WaterVolume = "Watervolume",
};

// Steps 12 to 10, 11 to 9, 10 to 8 and 9 to 7. Any other size, including one above 12, drops
// straight to 6.
int smallerFontSize(int size) {
    switch (size) {
    case 12:
        return 10;
    case 11:
        return 9;
    case 10:
        return 8;
    case 9:
        return 7;
    default:
        return 6;
    }
}

} // namespace

namespace {

struct ReportNames {
    const char* file;
    const char* title;
};
// In the order of ReportKind.
constexpr ReportNames reportNames[] = {
    {"resultat", "Resultat"},           {"indata", "Indata"},
    {"material", "Materialmängd"},      {"ventillista", "Ventilförteckning"},
    {"felmeddelande", "Felmeddelande"}, {"radiatorer", "Radiatorförteckning"},
};

} // namespace

// Example: base "/p/Net" and Material give the title "Net – Materialmängd" and the report name
// "material".
PrintJobInfo reportJob(const std::filesystem::path& base, ReportKind kind) {
    const ReportNames& n = reportNames[static_cast<std::size_t>(kind)];
    return {base.filename().string() + " – " + n.title, base, n.file};
}

// Example: base "/p/Net" and "material" give "/p/Net-material.pdf", next to the project.
std::filesystem::path reportFile(const PrintJobInfo& job) {
    return job.projectBase.parent_path() / (job.projectBase.filename().string() + "-" + job.reportName + ".pdf");
}

// The comparison is exact and case-sensitive against the six report names.
bool isReportFileName(const std::filesystem::path& base, const std::string& fileName) {
    for (const ReportNames& n : reportNames)
        if (fileName == reportFile({{}, base, n.file}).filename().string())
            return true;
    return false;
}

ReportCaptions SetPrintLanguage(ReportLanguage language) {
    return language == ReportLanguage::English ? EnglishCaptions : SwedishCaptions;
}

// Example: 17 mm at 11.81 px/mm is 200.77, which rounds to 201.
int mmToPixels(double mm, float pixelsPerMm) {
    return static_cast<int>(roundHalfEven(mm * static_cast<double>(pixelsPerMm)));
}

// Each point of font size counts as 0.4 mm. Example: size 10 at 11.81 px/mm is 47.24, which rounds
// to 47.
int lineHeightFor(int fontSize, float pixelsPerMm) {
    return static_cast<int>(roundHalfEven(fontSize * 0.4 * static_cast<double>(pixelsPerMm)));
}

// The pitch is given in tenths of a line. Example: a line of 47 with 12 tenths is 56.4, which
// rounds to 56; the factor passes through float first.
int rowPitchFor(int lineHeight, int rowPitchTenths) {
    float factor = static_cast<float>(rowPitchTenths) / 10.0f;
    return static_cast<int>(roundHalfEven(lineHeight * static_cast<double>(factor)));
}

// Leaves the printer set to the returned size, so the caller must reset the font afterwards. Size
// 6 is returned even when the text is still too wide, and also when x2 is left of x1.
int FitFontSize(ReportPrinter& printer, int x1, int x2, int size, const std::string& text,
                const std::string& fontName) {
    // Every step ends at 6 within five steps, and 6 is never left.
    for (;;) {
        printer.setFont(fontName, size);
        if (size == 6 || printer.textWidth(text) <= x2 - x1)
            return size;
        size = smallerFontSize(size);
    }
}

// Empty paths and paths that end in a separator throw before anything is opened. Example:
// "Net.RD1" gives "Net", "Net.v2" stays as it is, and "Net.rd1.rd1" loses only its last extension.
std::filesystem::path reportBasePath(const std::filesystem::path& projectPath) {
    if (projectPath.empty() || !projectPath.has_filename())
        throw PrintError("Fil måste väljas före hantering av data");
    std::filesystem::path base = projectPath;
    // Only a project file's own extension is dropped: "Net.v2" is a project of its own.
    static const char* const ownExtensions[] = {".rd1", ".rd2", ".rf", ".rmd"};
    std::string ext = base.extension().string();
    for (const char* own : ownExtensions) {
        if (ext.size() == std::string(own).size() &&
            std::equal(ext.begin(), ext.end(), own,
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
            base.replace_extension();
    }
    return base;
}

std::string productLine() {
    return std::string("VESKLAR ver. ") + ProgramVersion + ",  Velbo DATA";
}

std::string listProductLine() {
    return std::string("Vesklar ver. ") + ProgramVersion + "  Velbo DATA";
}

// In the dimensioning-path view the DimPath caption is appended to the title. The page number
// always sits at 180 mm.
PageHead bilingualPageHead(const ReportCaptions& captions, const std::string& title, bool dimPathView,
                           double titleMm, double valueMm) {
    return PageHead{
        .productLine = productLine(),
        .title = title + (dimPathView ? captions.DimPath : ""),
        .pageCaption = captions.Page,
        .plantCaption = captions.Plant,
        .signatureCaption = captions.Name,
        .dateCaption = captions.Date,
        .revisedCaption = captions.Revised,
        .pathCaption = captions.Path,
        .titleMm = titleMm,
        .valueMm = valueMm,
        .pageNumberMm = 180,
    };
}

// The captions are fixed Swedish text, whatever the print language, and values start at 49 mm.
PageHead ownCaptionsPageHead(const std::string& title, double titleMm, double pageNumberMm) {
    return PageHead{
        .productLine = productLine(),
        .title = title,
        .pageCaption = "sida ",
        .plantCaption = "Anläggning : ",
        .signatureCaption = "Sign : ",
        .dateCaption = "Datum :",
        .revisedCaption = "Reviderat Dat. : ",
        .pathCaption = "Sökväg : ",
        .titleMm = titleMm,
        .valueMm = 49,
        .pageNumberMm = pageNumberMm,
    };
}

// PixelsPerMm comes from the horizontal figures alone and is also used for vertical distances.
ReportFrame::ReportFrame(ReportPrinter& printer, const PrintSettings& settings)
    : printer_(printer), settings_(settings) {
    PrinterCapabilities caps = printer_.capabilities();
    if (caps.HorzRes <= 0 || caps.HorzSize <= 0 || caps.VertRes <= 0)
        throw PrintError("Skrivaren anger ingen utskrivbar yta");
    state_.HorzRes = caps.HorzRes;
    state_.HorzSize = caps.HorzSize;
    state_.VertRes = caps.VertRes;
    state_.PixelsPerMm = static_cast<float>(caps.HorzRes) / static_cast<float>(caps.HorzSize);
}

// Columns without a millimetre value stay at 0, and values beyond the array's size are ignored. It
// needs only PixelsPerMm, so it may be called before startFirstPage.
void ReportFrame::setColumns(std::span<const double> millimetres) {
    state_.ColumnX.fill(0);
    std::size_t i = 0;
    for (double mm : millimetres) {
        if (i == state_.ColumnX.size())
            break;
        state_.ColumnX[i++] = x(mm);
    }
}

// The line height is based on the size setFont reports, which may differ from the requested text
// size. The first line sits one line height down.
void ReportFrame::startFirstPage() {
    fontSize_ = printer_.setFont(ReportFontName, settings_.textSize);
    state_.LineHeight = lineHeightFor(fontSize_, state_.PixelsPerMm);
    state_.RowPitch = rowPitchFor(state_.LineHeight, settings_.rowPitch);
    state_.Y = state_.LineHeight;
    state_.PageNumber = 1;
}

void ReportFrame::printPageNumber(const PageHead& head) {
    text(x(head.pageNumberMm), head.pageCaption + std::to_string(state_.PageNumber));
}

// The second plant line is printed only when it is not empty. The revised date shares the date
// line, at the title's position.
void ReportFrame::printFirstPageHead(const PageHead& head, const GeneralRecord& general,
                                     const std::filesystem::path& basePath) {
    const int captionX = x(CaptionMm);
    const int valueX = x(head.valueMm);
    const int titleX = x(head.titleMm);

    text(captionX, head.productLine);
    text(titleX, head.title);
    printPageNumber(head);
    down(2 * state_.LineHeight);

    text(captionX, head.plantCaption);
    text(valueX, general.PlantName1);
    lineDown();
    if (!general.PlantName2.empty()) {
        text(valueX, general.PlantName2);
        lineDown();
    }
    if (head.blankLineBeforeSignature)
        lineDown();
    text(captionX, head.signatureCaption);
    text(valueX, general.Signature);
    lineDown();
    text(captionX, head.dateCaption);
    text(valueX, general.CreatedDate);
    text(titleX, head.revisedCaption + general.RevisedDate);
    lineDown();

    // The path is fitted without its extension and printed with it.
    text(captionX, head.pathCaption);
    const std::string base = basePath.string();
    FitFontSize(printer_, valueX, state_.HorzRes, fontSize_, base, ReportFontName);
    text(valueX, base + ".rd1");
    // The font is reset to the configured text size so that the lines after the path use the
    // report's size again.
    printer_.setFont(ReportFontName, settings_.textSize);
    down(head.linesAfterPath * state_.LineHeight);
}

// Callers print their own column headers after this call, at the Y it leaves, two lines below the
// page number.
void ReportFrame::startContinuationPage(const PageHead& head) {
    printer_.newPage();
    state_.Y = state_.LineHeight;
    ++state_.PageNumber;
    printPageNumber(head);
    down(2 * state_.LineHeight);
}

// Skipping empty text lets callers pass optional fields, such as an empty signature or path,
// without checking them first.
void ReportFrame::text(int x, const std::string& text) {
    if (!text.empty())
        printer_.textOut(x, state_.Y, text);
}

} // namespace vesklar::reports
