#pragma once

#include <QTranslator>

namespace vesklar::app {

// The texts of Qt's print dialog and its property pages in Swedish ("Name", "Location",
// "Properties", "Options >>", "Print to File (PDF)", ...): the distribution's Swedish file does
// not hold them for this Qt.
class SwedishPrintDialog : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace vesklar::app
