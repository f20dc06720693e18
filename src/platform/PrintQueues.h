#pragma once

// The system's print queues as the report printer uses them: which exist, the paper they default
// to, whether they take jobs, and handing a finished PDF to one with its outcome checked.

#include <QPageLayout>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vesklar::platform {

// Options of a job as the queue names them ("media", "copies", "sides").
using QueueOptions = std::vector<std::pair<std::string, std::string>>;

// What became of a job handed to a queue.
struct QueueJob {
    int id = 0;          // the queue's job number; 0 when the queue never took the job
    std::string failure; // why the job did not reach the printer; empty when it did or is on its way
};

class PrintQueues {
public:
    virtual ~PrintQueues() = default;
    // The queues set up on the system.
    virtual std::vector<std::string> names() = 0;
    // The queue jobs go to unless the user chooses another; empty when there is none.
    virtual std::string defaultName() = 0;
    // The printer's own default paper with its printable area; none when the queue is unknown.
    virtual std::optional<QPageLayout> defaultLayout(const std::string& queue) = 0;
    // Why the queue cannot take a job now (it is gone, or refuses jobs); empty when it can.
    virtual std::string refusal(const std::string& queue) = 0;
    // Hands the PDF to the queue and looks at the job once it had a moment to start.
    virtual QueueJob submit(const std::string& queue, const std::filesystem::path& pdf,
                            const std::string& title, const QueueOptions& options) = 0;
};

// The CUPS queues, through the CUPS library that Qt's own printing uses; a system without it has
// no queues.
std::unique_ptr<PrintQueues> systemPrintQueues();
// A system without print queues: every report becomes a file.
std::unique_ptr<PrintQueues> noPrintQueues();

} // namespace vesklar::platform
