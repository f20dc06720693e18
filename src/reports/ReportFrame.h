#pragma once

// What every printed report shares: the print settings of the file page, the caption table of
// the bilingual reports, the millimetre grid, the font with its line height and row pitch, the
// page head and the continuation pages.

#include <array>
#include <filesystem>
#include <span>
#include <string>

#include "model/NumberText.h"
#include "model/Records.h"
#include "reports/ReportPrinter.h"

namespace vesklar::reports {

enum class ReportLanguage { Swedish = 0, English = 1 };

// The print settings as the main window shows them, saved or not.
struct PrintSettings {
    int textSize = 10; // points, 8 to 12
    int rowPitch = 15; // tenths of the line height, 10 to 20
    ReportLanguage language = ReportLanguage::Swedish;
    FlowUnit flowUnit = FlowUnit::Watt; // l/s prints l/s; W and l/h print l/h
    bool decimalPointFlag = true;       // the locale writes "." as decimal separator
};

// Fixed texts of the results and input reports.
struct ReportCaptions {
    std::string Page, Plant, Name, Date, Revised, Path;
    std::string ResultTitle, InputTitle, DimPath;
    std::string Section, StartNo, EndNo, MaterialDim, ThrottleValve, ShutOffValve;
    std::string Flow, Velocity, SingleLoss, SingleLoss2, RValue, RValue2, Pipe, Resistance;
    std::string Special, Total, Head, Throttle;
    std::string Length, Effect, Transition, Code, Bends, Coeff, BasicThrottling;
    std::string TotalHead, EndPressure, NetworkVolume, DimensionedPart;
    std::string SystemTemp, DegreesC, Density, Viscosity, HeatCapacity, MinFlow, WaterVolume;
};

ReportCaptions SetPrintLanguage(ReportLanguage language);

// Layout values of the report being printed; every report starts them afresh.
struct ReportPageState {
    int HorzRes = 0;
    int HorzSize = 0;
    int VertRes = 0;
    float PixelsPerMm = 0;
    int LineHeight = 0;
    int RowPitch = 0;
    int Y = 0;
    int PageNumber = 0;
    std::array<int, 10> ColumnX{};
};

inline const std::string ReportFontName = "Arial";

// round(mm · pixels per mm), halves to even.
int mmToPixels(double mm, float pixelsPerMm);
// 0.4 mm per point of font size, in pixels.
int lineHeightFor(int fontSize, float pixelsPerMm);
// The line height times rowPitchTenths / 10.
int rowPitchFor(int lineHeight, int rowPitchTenths);

// The largest of size, size − 2, ... (at least 6) at which text fits between x1 and x2; the
// printer's font is left at that size. A text that does not fit at 6 points is printed at 6.
int FitFontSize(ReportPrinter& printer, int x1, int x2, int size, const std::string& text,
                const std::string& fontName);

// The project's base path as a report takes it; an empty path (no project open) is refused.
std::filesystem::path reportBasePath(const std::filesystem::path& projectPath);

// Texts and positions of a report's page head.
struct PageHead {
    std::string productLine;
    std::string title;
    std::string pageCaption;
    std::string plantCaption;
    std::string signatureCaption;
    std::string dateCaption;
    std::string revisedCaption;
    std::string pathCaption;
    double titleMm = 106;
    double valueMm = 45;
    double pageNumberMm = 180;
    bool blankLineBeforeSignature = false;
    int linesAfterPath = 2; // the column captions follow a blank line
};

inline constexpr double CaptionMm = 17;

// The product line with the program version: in capitals on the results, input, material and
// valve reports; as a name on the error list and the radiator list.
std::string productLine();
std::string listProductLine();

// The page head of the bilingual reports: texts from the caption table, the title followed by
// the path caption when only the dimensioning path is printed.
PageHead bilingualPageHead(const ReportCaptions& captions, const std::string& title, bool dimPathView,
                           double titleMm, double valueMm);

// The page head of the reports that are always Swedish and carry captions of their own (material
// quantities, valve list): product line, captions and project values at 49 mm.
PageHead ownCaptionsPageHead(const std::string& title, double titleMm, double pageNumberMm);

class ReportFrame {
public:
    // Reads the device capabilities; a printer without a printable area is a PrintError.
    ReportFrame(ReportPrinter& printer, const PrintSettings& settings);

    void setColumns(std::span<const double> millimetres);
    int x(double mm) const { return mmToPixels(mm, state_.PixelsPerMm); }

    // After the job began: the report font, line height and row pitch; Y one line down, page 1.
    void startFirstPage();
    // The product line, title, page number and project lines; Y ends where the column captions go.
    void printFirstPageHead(const PageHead& head, const GeneralRecord& general,
                            const std::filesystem::path& basePath);
    // Ends the page and prints the next page's number; Y ends where the column captions go.
    void startContinuationPage(const PageHead& head);

    // Prints at the current Y; an empty text prints nothing.
    void text(int x, const std::string& text);
    void down(int pixels) { state_.Y += pixels; }
    void lineDown() { state_.Y += state_.LineHeight; }

    ReportPageState& state() { return state_; }
    const ReportPageState& state() const { return state_; }
    ReportPrinter& printer() { return printer_; }
    const PrintSettings& settings() const { return settings_; }
    int fontSize() const { return fontSize_; }

private:
    void printPageNumber(const PageHead& head);

    ReportPrinter& printer_;
    PrintSettings settings_;
    ReportPageState state_;
    int fontSize_ = 0;
};

} // namespace vesklar::reports
