/*
 * Reaches the system's print queues in two ways: Qt's printer info lists the queues and their
 * default paper, while the CUPS library, loaded at run time, tells whether a queue takes jobs,
 * prints the PDF and follows the job. CupsLibrary resolves its functions once, when it is made.
 * CupsQueues holds one and answers with a message whenever the library is not usable. After
 * printing, submit polls the job's state briefly to tell a failed job from one still on its way.
 * NoQueues answers every request as if no printer existed.
 */
#include "platform/PrintQueues.h"

#include <dlfcn.h>

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <chrono>
#include <ctime>
#include <thread>

namespace vesklar::platform {
namespace {

// The parts of the CUPS library's C interface used here (stable since CUPS 1.1; the library is
// loaded at run time so the program needs no CUPS headers to build and runs where CUPS is absent).
struct CupsOption {
    char* name;
    char* value;
};
struct CupsDest {
    char* name;
    char* instance;
    int isDefault;
    int numOptions;
    CupsOption* options;
};
struct CupsJob {
    int id;
    char* dest;
    char* title;
    char* user;
    char* format;
    int state;
    int size;
    int priority;
    std::time_t completedTime;
    std::time_t creationTime;
    std::time_t processingTime;
};

// The CUPS job-selection and job-state values that jobState and jobFailure compare against; they
// must match the library's own numbers.
constexpr int WhichJobsAll = -1;
constexpr int JobStopped = 6;
constexpr int JobCanceled = 7;
constexpr int JobAborted = 8;
constexpr int JobCompleted = 9;
// The printer state arrives as option text, so the stopped state is compared as a string.
constexpr const char* PrinterStopped = "5";

class CupsLibrary {
public:
    CupsLibrary() {
        // RTLD_LOCAL keeps the library's symbols out of the global namespace; when the library
        // cannot be loaded, handle_ stays null and usable() is false.
        handle_ = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!handle_)
            return;
        // Each load clears complete_ on a missing symbol, so one absent function makes the whole
        // library unusable instead of leaving a null pointer to be called.
        load(getNamedDest, "cupsGetNamedDest");
        load(freeDests, "cupsFreeDests");
        load(getOption, "cupsGetOption");
        load(addOption, "cupsAddOption");
        load(freeOptions, "cupsFreeOptions");
        load(printFile, "cupsPrintFile");
        load(lastErrorString, "cupsLastErrorString");
        load(getJobs, "cupsGetJobs");
        load(freeJobs, "cupsFreeJobs");
    }
    ~CupsLibrary() {
        if (handle_)
            ::dlclose(handle_);
    }
    CupsLibrary(const CupsLibrary&) = delete;
    CupsLibrary& operator=(const CupsLibrary&) = delete;

    bool usable() const { return handle_ && complete_; }

    // Null until the constructor resolves them; call them only after usable() returned true.
    CupsDest* (*getNamedDest)(void* http, const char* name, const char* instance) = nullptr;
    void (*freeDests)(int count, CupsDest* dests) = nullptr;
    const char* (*getOption)(const char* name, int count, CupsOption* options) = nullptr;
    int (*addOption)(const char* name, const char* value, int count, CupsOption** options) = nullptr;
    void (*freeOptions)(int count, CupsOption* options) = nullptr;
    int (*printFile)(const char* name, const char* file, const char* title, int count,
                     CupsOption* options) = nullptr;
    const char* (*lastErrorString)() = nullptr;
    int (*getJobs)(CupsJob** jobs, const char* name, int myJobs, int whichJobs) = nullptr;
    void (*freeJobs)(int count, CupsJob* jobs) = nullptr;

private:
    // F is the member's function-pointer type, so the dlsym result is cast to exactly that
    // signature.
    template <class F> void load(F& function, const char* symbol) {
        function = reinterpret_cast<F>(::dlsym(handle_, symbol));
        complete_ = complete_ && function;
    }
    void* handle_ = nullptr;
    bool complete_ = true;
};

// The library gives null for an absent option; an empty string lets callers compare without a null
// check.
std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

class CupsQueues : public PrintQueues {
public:
    std::vector<std::string> names() override {
        std::vector<std::string> out;
        // Taken from Qt, not through cups_, so the list needs no loaded library.
        for (const QString& name : QPrinterInfo::availablePrinterNames())
            out.push_back(name.toStdString());
        return out;
    }

    std::string defaultName() override {
        const QString name = QPrinterInfo::defaultPrinterName();
        if (!name.isEmpty())
            return name.toStdString();
        // With no default set, the first listed queue is used; empty only when there are no queues
        // at all.
        const auto all = names();
        return all.empty() ? std::string() : all.front();
    }

    std::optional<QPageLayout> defaultLayout(const std::string& queue) override {
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(queue));
        if (info.isNull())
            return std::nullopt;
        // The printer's own margins come with the page size set on a printer of that queue.
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setPageSize(info.defaultPageSize());
        return printer.pageLayout();
    }

    std::string refusal(const std::string& queue) override {
        if (!cups_.usable())
            return "utskriftssystemet (CUPS) kan inte nås";
        CupsDest* dest = cups_.getNamedDest(nullptr, queue.c_str(), nullptr);
        if (!dest)
            return "skrivaren finns inte längre";
        std::string why;
        // The state message is added only when the queue refuses jobs; a queue that accepts jobs
        // yields an empty refusal whatever its message says.
        if (text(cups_.getOption("printer-is-accepting-jobs", dest->numOptions, dest->options)) == "false")
            why = "skrivaren tar inte emot utskrifter";
        const std::string reason =
            text(cups_.getOption("printer-state-message", dest->numOptions, dest->options));
        if (!why.empty() && !reason.empty())
            why += " (" + reason + ")";
        cups_.freeDests(1, dest);
        return why;
    }

    QueueJob submit(const std::string& queue, const std::filesystem::path& pdf, const std::string& title,
                    const QueueOptions& options) override {
        if (!cups_.usable())
            return {0, "utskriftssystemet (CUPS) kan inte nås"};
        // addOption grows list and returns the new count, so starting from 0 and null builds the
        // set from nothing.
        int count = 0;
        CupsOption* list = nullptr;
        for (const auto& [name, value] : options)
            count = cups_.addOption(name.c_str(), value.c_str(), count, &list);
        // A job id of 0 or less means the queue did not take the job; lastErrorString then gives
        // the reason.
        const int id = cups_.printFile(queue.c_str(), pdf.c_str(), title.c_str(), count, list);
        cups_.freeOptions(count, list);
        if (id <= 0)
            return {0, text(cups_.lastErrorString())};
        return {id, jobFailure(queue, id)};
    }

private:
    // A job the queue cancels or aborts at once, or one held by a stopped printer, did not reach
    // the paper; a job still on its way after a short look is taken as sent.
    std::string jobFailure(const std::string& queue, int id) {
        using namespace std::chrono_literals;
        // Polls every 100 ms for at most 1.5 s, so a quick verdict is seen but submit never waits
        // long on a slow printer.
        const auto until = std::chrono::steady_clock::now() + 1500ms;
        for (;;) {
            // A state of 0 means the job was not in the list; it is treated like a pending job and
            // polling goes on.
            const int state = jobState(queue, id);
            if (state == JobCompleted)
                return {};
            if (state == JobCanceled || state == JobAborted)
                return "jobb " + std::to_string(id) + " avbröts av skrivarkön" + printerMessage(queue);
            if (state == JobStopped)
                return "jobb " + std::to_string(id) + " har stoppats i skrivarkön" + printerMessage(queue);
            if (std::chrono::steady_clock::now() >= until)
                break;
            std::this_thread::sleep_for(100ms);
        }
        // Once time runs out the job is taken as sent, unless the printer itself is stopped and so
        // holds the job in the queue.
        CupsDest* dest = cups_.getNamedDest(nullptr, queue.c_str(), nullptr);
        std::string why;
        if (dest && text(cups_.getOption("printer-state", dest->numOptions, dest->options)) == PrinterStopped)
            why =
                "skrivaren är stoppad, jobb " + std::to_string(id) + " väntar i kön" + printerMessage(queue);
        if (dest)
            cups_.freeDests(1, dest);
        return why;
    }

    int jobState(const std::string& queue, int id) {
        CupsJob* jobs = nullptr;
        // myJobs 0 with all states, so the job is found even when already finished or listed under
        // another user.
        const int n = cups_.getJobs(&jobs, queue.c_str(), 0, WhichJobsAll);
        int state = 0;
        for (int i = 0; i < n; ++i)
            if (jobs[i].id == id)
                state = jobs[i].state;
        // Freed only when jobs came back; an empty or failed listing has nothing to free.
        if (n > 0)
            cups_.freeJobs(n, jobs);
        return state;
    }

    std::string printerMessage(const std::string& queue) {
        CupsDest* dest = cups_.getNamedDest(nullptr, queue.c_str(), nullptr);
        if (!dest)
            return {};
        const std::string message =
            text(cups_.getOption("printer-state-message", dest->numOptions, dest->options));
        cups_.freeDests(1, dest);
        // Wrapped as " (message)" so it appends directly to a sentence; empty when the printer has
        // no message.
        return message.empty() ? std::string() : " (" + message + ")";
    }

    CupsLibrary cups_;
};

// Refusal and submit give the same text, so a job ends with that message whichever step catches
// it.
class NoQueues : public PrintQueues {
public:
    std::vector<std::string> names() override { return {}; }
    std::string defaultName() override { return {}; }
    std::optional<QPageLayout> defaultLayout(const std::string&) override { return std::nullopt; }
    std::string refusal(const std::string&) override { return "ingen skrivare finns"; }
    QueueJob submit(const std::string&, const std::filesystem::path&, const std::string&,
                    const QueueOptions&) override {
        return {0, "ingen skrivare finns"};
    }
};

} // namespace

std::unique_ptr<PrintQueues> noPrintQueues() {
    return std::make_unique<NoQueues>();
}

// The CUPS library is opened in the constructor of each CupsQueues made; a missing library shows
// only when refusal or submit is called.
std::unique_ptr<PrintQueues> systemPrintQueues() {
    return std::make_unique<CupsQueues>();
}

} // namespace vesklar::platform
