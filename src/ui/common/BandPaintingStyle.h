#pragma once

#include <QByteArray>
#include <QImage>
#include <QProxyStyle>
#include <deque>

class QWidget;

namespace vesklar::ui {

// Qt's raster engine hands every fill or line of more than 95 pixel rows to its thread pool and
// waits for it; for a frame of thin lines the hand-over costs far more than the drawing (a tab
// widget's frame took 4 ms to paint, a list's scroll bar 1 ms). This style paints a tab widget's
// frame in bands of fewer rows, each clipped to its band, so that each operation stays on the
// painting thread: each pixel is painted once, by the same operations. A scroll bar, which Fusion
// paints with clips of its own that a band cannot hold, is painted once into an image kept for the
// same options (size, position, state, palette) and copied from there, in bands, while they stay
// the same.
class BandPaintingStyle : public QProxyStyle {
public:
    // Gives `widget` its own such style, on the application's style, when that is Fusion (whose
    // tab widget frame is painted without clips of its own). The style is the widget's child.
    static void install(QWidget* widget);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    using QProxyStyle::QProxyStyle;

    // A scroll bar as painted for the options of `key`, the last few kept.
    struct Painted {
        QByteArray key;
        QImage image;
    };
    mutable std::deque<Painted> scrollBars_;
};

} // namespace vesklar::ui
