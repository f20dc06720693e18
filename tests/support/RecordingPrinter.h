#pragma once

// A printer for tests: fixed capabilities, metrics that follow from the font size alone, and a
// record of every text with its page, position and font.

#include <algorithm>
#include <string>
#include <vector>

#include "model/Win1252.h"
#include "reports/ReportPrinter.h"

namespace vesklar::test {

struct PrintedText {
    int page = 0;
    int x = 0;
    int y = 0;
    std::string text;
    std::string font;
    int points = 0;
};

class RecordingPrinter : public reports::ReportPrinter {
public:
    // 4800 × 6600 pixels on 200 mm: 24 pixels per millimetre (about 610 dpi).
    reports::PrinterCapabilities caps{4800, 200, 6600};
    // Every character is 4 pixels wide per point, every line 10 pixels high per point.
    static constexpr int WidthPerPoint = 4;
    static constexpr int HeightPerPoint = 10;
    // The size a font reports back, when it is not the size asked for.
    int fontSizeReadBack = 0;
    // textOut throws once this many texts have been printed (negative: never).
    int failAfterTexts = -1;

    // What the set-up dialog answers, and how often it was shown.
    bool setUpConfirmed = true;
    int setUps = 0;

    int jobsBegun = 0;
    int jobsEnded = 0;
    int jobsAborted = 0;
    int pages = 0;
    bool jobOpen = false;
    std::string title;
    reports::PrintJobInfo lastJob;
    std::vector<PrintedText> texts;
    std::vector<std::string> fontsSet; // "Arial 12" in order
    std::vector<std::string> misuse;   // calls outside a job and the like

    reports::PrintJobInfo setUpFor; // the job the last set-up dialog was shown for
    bool choosePrinter(const reports::PrintJobInfo& next) override {
        setUpFor = next;
        ++setUps;
        return setUpConfirmed;
    }
    reports::PrinterCapabilities capabilities() override { return caps; }
    void beginJob(const reports::PrintJobInfo& info) override {
        if (jobOpen)
            misuse.push_back("beginJob in an open job");
        ++jobsBegun;
        jobOpen = true;
        pages = 1;
        title = info.title;
        lastJob = info;
    }
    void newPage() override {
        if (!jobOpen)
            misuse.push_back("newPage outside a job");
        ++pages;
    }
    void endJob() override {
        if (!jobOpen)
            misuse.push_back("endJob outside a job");
        ++jobsEnded;
        jobOpen = false;
    }
    void abortJob() noexcept override {
        ++jobsAborted;
        jobOpen = false;
    }
    int setFont(const std::string& name, int points) override {
        font_ = name;
        points_ = fontSizeReadBack > 0 ? fontSizeReadBack : points;
        fontsSet.push_back(name + " " + std::to_string(points));
        return points_;
    }
    void textOut(int x, int y, const std::string& text) override {
        if (!jobOpen)
            misuse.push_back("textOut outside a job: " + text);
        if (failAfterTexts >= 0 && static_cast<int>(texts.size()) >= failAfterTexts)
            throw reports::PrintError("printer failed");
        texts.push_back({pages, x, y, text, font_, points_});
    }
    int textWidth(const std::string& text) override {
        return static_cast<int>(win1252::length(text)) * WidthPerPoint * points_;
    }
    int textHeight(const std::string&) override { return HeightPerPoint * points_; }
    std::filesystem::path writtenFile() const override { return {}; }

    // Texts found by their content.
    std::vector<PrintedText> find(const std::string& text) const {
        std::vector<PrintedText> out;
        std::copy_if(texts.begin(), texts.end(), std::back_inserter(out),
                     [&](const PrintedText& t) { return t.text == text; });
        return out;
    }
    // Texts of one line of one page, left to right.
    std::vector<PrintedText> line(int page, int y) const {
        std::vector<PrintedText> out;
        std::copy_if(texts.begin(), texts.end(), std::back_inserter(out),
                     [&](const PrintedText& t) { return t.page == page && t.y == y; });
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        return out;
    }

private:
    std::string font_ = "Arial";
    int points_ = 10;
};

} // namespace vesklar::test
