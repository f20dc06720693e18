#pragma once

// Print queues for tests: one queue of a chosen paper that takes, refuses or loses jobs as told,
// and keeps a copy of every PDF handed to it.

#include <QMarginsF>
#include <QPageSize>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/PrintQueues.h"

namespace vesklar::test {

struct SubmittedJob {
    std::string queue;
    std::string title;
    std::string pdf; // the file's bytes when it was handed over
    platform::QueueOptions options;

    std::string option(const std::string& name) const {
        for (const auto& [n, v] : options)
            if (n == name)
                return v;
        return {};
    }
};

// What the queue does; shared with the test after the printer took the queues over.
struct FakeQueueState {
    std::string name = "Kontor";
    QPageLayout layout{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(4, 4, 4, 4),
                       QPageLayout::Millimeter};
    bool exists = true;
    std::string refusal;    // why the queue refuses jobs now
    std::string jobFailure; // what the queue says of a job after it was handed over
    std::vector<SubmittedJob> jobs;
};

class FakePrintQueues : public platform::PrintQueues {
public:
    explicit FakePrintQueues(std::shared_ptr<FakeQueueState> state) : state_(std::move(state)) {}

    std::vector<std::string> names() override {
        return state_->exists ? std::vector<std::string>{state_->name} : std::vector<std::string>{};
    }
    std::string defaultName() override { return state_->exists ? state_->name : std::string(); }
    std::optional<QPageLayout> defaultLayout(const std::string& queue) override {
        if (!state_->exists || queue != state_->name)
            return std::nullopt;
        return state_->layout;
    }
    std::string refusal(const std::string& queue) override {
        if (!state_->exists || queue != state_->name)
            return "skrivaren finns inte längre";
        return state_->refusal;
    }
    platform::QueueJob submit(const std::string& queue, const std::filesystem::path& pdf,
                              const std::string& title, const platform::QueueOptions& options) override {
        if (!state_->exists || queue != state_->name)
            return {0, "The printer or class does not exist."};
        std::ifstream in(pdf, std::ios::binary);
        state_->jobs.push_back(
            {queue, title, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, options});
        return {static_cast<int>(state_->jobs.size()), state_->jobFailure};
    }

private:
    std::shared_ptr<FakeQueueState> state_;
};

} // namespace vesklar::test
