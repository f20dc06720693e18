#include "ui/common/BandPaintingStyle.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>

namespace vesklar::ui {
namespace {

// Fewer rows than the 96 spans at which the raster engine starts to split an operation.
constexpr int BandRows = 64;

// Paints `paint` once per band of the painter's visible part of `area`, clipped to the band; paints
// it once, unclipped, where bands cannot be taken (a painter with a clip or transformation of its
// own, or not the raster engine).
template <typename Paint> void paintInBands(QPainter* painter, const QRect& area, Paint paint) {
    QPaintEngine* engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || painter->hasClipping() ||
        painter->deviceTransform().type() > QTransform::TxTranslate || area.height() < 2 * BandRows) {
        paint();
        return;
    }
    QRegion visible = engine->systemClip();
    const QTransform toDevice = painter->deviceTransform();
    if (visible.isEmpty())
        visible = QRegion(area);
    else
        visible.translate(-static_cast<int>(toDevice.dx()), -static_cast<int>(toDevice.dy()));
    visible &= area;
    for (const QRect& rect : visible) {
        for (int top = rect.top(); top <= rect.bottom(); top += BandRows) {
            painter->save();
            painter->setClipRect(
                QRect(rect.left(), top, rect.width(), std::min(BandRows, rect.bottom() + 1 - top)));
            paint();
            painter->restore();
        }
    }
}

} // namespace

void BandPaintingStyle::install(QWidget* widget) {
    QStyle* shown = widget->style();
    if (shown->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return;
    QStyle* base = QStyleFactory::create(shown->name());
    if (!base)
        return;
    auto* style = new BandPaintingStyle(base);
    style->setParent(widget);
    widget->setStyle(style);
}

void BandPaintingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const {
    if (element != PE_FrameTabWidget) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    paintInBands(painter, option->rect,
                 [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
}

} // namespace vesklar::ui
