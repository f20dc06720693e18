#pragma once

// Checks that every printed report must pass on the recording printer.

#include <gtest/gtest.h>

#include <string>

#include "support/RecordingPrinter.h"

namespace vesklar::test {

// One job begun and ended, nothing printed outside it, and no text reaching below the page.
inline void expectWholeJobOnPaper(const RecordingPrinter& printer) {
    EXPECT_EQ(printer.jobsBegun, 1);
    EXPECT_EQ(printer.jobsEnded, 1);
    EXPECT_FALSE(printer.jobOpen);
    EXPECT_TRUE(printer.misuse.empty());
    for (const auto& t : printer.texts)
        EXPECT_LE(t.y + RecordingPrinter::HeightPerPoint * t.points, printer.caps.VertRes)
            << "below the page: " << t.text << " on page " << t.page;
}

// The one text printed with this content.
inline PrintedText onlyText(const RecordingPrinter& printer, const std::string& text) {
    auto found = printer.find(text);
    EXPECT_EQ(found.size(), 1u) << text;
    return found.empty() ? PrintedText{} : found[0];
}

} // namespace vesklar::test
