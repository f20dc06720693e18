#pragma once

// Finds every text a window shows cut: each visible widget's text measured with the widget's own
// font against the room its style gives that text (labels, buttons, check boxes, tabs, headers,
// item view cells through the model, choice boxes and line edits).

#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace vesklar::test {

struct CutText {
    QString where; // the widget's object name path, and the cell or tab
    QString text;
    int needed = 0; // pixels the text needs (width, or height when only that is short)
    int room = 0;   // pixels the widget gives it
};

// The texts of the widget and of the widgets inside it that belong to the same window, that are
// wider or higher than their room, or that an ancestor cuts off.
std::vector<CutText> cutTexts(QWidget* widget);

// One line per cut text, for a failure message.
std::string describe(const std::vector<CutText>& cuts);

} // namespace vesklar::test
