#pragma once

// The printer a report draws on. Positions are pixels of the printable area, origin at its
// top-left corner; a text is placed by its top-left corner.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace vesklar::reports {

// A print job could not be started or finished, or a report was refused before it began.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const std::string& what) : std::runtime_error(what) {}
};

struct PrinterCapabilities {
    int HorzRes = 0;  // printable width, pixels
    int HorzSize = 0; // printable width, millimetres
    int VertRes = 0;  // printable height, pixels
};

// What a job is called and where it may be written when it goes to a file instead of a printer.
struct PrintJobInfo {
    std::string title;                 // "<project> – <report>", shown by the print queue
    std::filesystem::path projectBase; // the project's path without extension
    std::string reportName;            // "resultat", "indata", ...: names the file "<project>-<report>.pdf"
};

enum class ReportKind { Results, InputData, Material, ValveList, ErrorList, RadiatorList };

// The job of a report of the project at base: its title tells the reports apart in the queue.
PrintJobInfo reportJob(const std::filesystem::path& base, ReportKind kind);

// The PDF of a job printed to a file under no name of the user's: "<project>-<report>.pdf" beside
// the project.
std::filesystem::path reportFile(const PrintJobInfo& job);

// Whether a file name is that of one of the project's reports as reportFile names it.
bool isReportFileName(const std::filesystem::path& base, const std::string& fileName);

class ReportPrinter {
public:
    virtual ~ReportPrinter() = default;

    // The printer set-up dialog, shown before the job `next` (empty title: none known yet): the next
    // jobs go where the user chose. False when cancelled; the printer chosen before then stays.
    virtual bool choosePrinter(const PrintJobInfo& next) = 0;
    virtual PrinterCapabilities capabilities() = 0;
    // Throws PrintError when the job cannot start.
    virtual void beginJob(const PrintJobInfo& info) = 0;
    virtual void newPage() = 0;
    virtual void endJob() = 0;
    // Drops the job begun last; must not throw.
    virtual void abortJob() noexcept = 0;
    // Sets the font and returns the size in points that the font reports back.
    virtual int setFont(const std::string& name, int points) = 0;
    virtual void textOut(int x, int y, const std::string& text) = 0;
    virtual int textWidth(const std::string& text) = 0;
    virtual int textHeight(const std::string& text) = 0;
    // The file the last finished job was written to; empty when it went to a printer.
    virtual std::filesystem::path writtenFile() const = 0;
    // The printer the last finished job was handed to; empty when it went to a file or the
    // printer has no name to tell.
    virtual std::string printerName() const { return {}; }
};

// Begins a job and aborts it unless end() was reached, so a report that fails half-way never
// leaves a job open.
class PrintJobGuard {
public:
    PrintJobGuard(ReportPrinter& printer, const PrintJobInfo& info) : printer_(printer) {
        printer_.beginJob(info);
    }
    PrintJobGuard(const PrintJobGuard&) = delete;
    PrintJobGuard& operator=(const PrintJobGuard&) = delete;
    ~PrintJobGuard() {
        if (open_)
            printer_.abortJob();
    }

    void end() {
        printer_.endJob();
        open_ = false;
    }

private:
    ReportPrinter& printer_;
    bool open_ = true;
};

} // namespace vesklar::reports
