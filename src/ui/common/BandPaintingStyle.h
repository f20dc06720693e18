#pragma once

#include <QProxyStyle>

class QWidget;

namespace vesklar::ui {

// Qt's raster engine hands every fill or line of more than 95 pixel rows to its thread pool and
// waits for it; for a frame of thin lines the hand-over costs far more than the drawing (a tab
// widget's frame took 4 ms to paint). This style paints a tab widget's frame in bands of fewer
// rows, each clipped to its band, so that each operation stays on the painting thread. Each pixel
// is painted once, by the same operations, as the application's style paints it. (Not scroll bars:
// Fusion sets clips of its own there, which a band cannot hold.)
class BandPaintingStyle : public QProxyStyle {
public:
    // Gives `widget` its own such style, on the application's style, when that is Fusion (whose
    // tab widget frame is painted without clips of its own). The style is the widget's child.
    static void install(QWidget* widget);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    using QProxyStyle::QProxyStyle;
};

} // namespace vesklar::ui
