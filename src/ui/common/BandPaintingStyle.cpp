#include "ui/common/BandPaintingStyle.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>

namespace vesklar::ui {
namespace {

// Fewer rows than the 96 spans at which the raster engine starts to split an operation.
constexpr int BandRows = 64;

// Whether the painter paints through the raster engine with no clip or transformation of its own:
// then its visible part is the system clip and bands or copies can be clipped to parts of it.
bool plainRasterPainter(QPainter* painter) {
    const QPaintEngine* engine = painter->paintEngine();
    return engine && engine->type() == QPaintEngine::Raster && !painter->hasClipping() &&
           painter->deviceTransform().type() <= QTransform::TxTranslate;
}

// The part of `area` that the painter paints, in its coordinates, as rectangles.
QRegion visiblePart(QPainter* painter, const QRect& area) {
    QRegion visible = painter->paintEngine()->systemClip();
    if (visible.isEmpty())
        return QRegion(area);
    const QTransform toDevice = painter->deviceTransform();
    visible.translate(-static_cast<int>(toDevice.dx()), -static_cast<int>(toDevice.dy()));
    return visible & area;
}

// Paints `paint` once per band of the painter's visible part of `area`, clipped to the band; paints
// it once, unclipped, where bands cannot be taken.
template <typename Paint> void paintInBands(QPainter* painter, const QRect& area, Paint paint) {
    if (!plainRasterPainter(painter) || area.height() <= BandRows) {
        paint();
        return;
    }
    for (const QRect& rect : visiblePart(painter, area)) {
        for (int top = rect.top(); top <= rect.bottom(); top += BandRows) {
            painter->save();
            painter->setClipRect(
                QRect(rect.left(), top, rect.width(), std::min(BandRows, rect.bottom() + 1 - top)));
            paint();
            painter->restore();
        }
    }
}

// Everything of a scroll bar's options that its look can follow.
QByteArray scrollBarKey(const QStyleOptionSlider& option, const QWidget* widget) {
    QByteArray key;
    auto add = [&key](auto value) { key.append(reinterpret_cast<const char*>(&value), sizeof value); };
    add(widget);
    add(option.rect.x());
    add(option.rect.y());
    add(option.rect.width());
    add(option.rect.height());
    add(static_cast<int>(option.state));
    add(static_cast<int>(option.direction));
    add(option.palette.cacheKey());
    add(static_cast<int>(option.subControls));
    add(static_cast<int>(option.activeSubControls));
    add(static_cast<int>(option.orientation));
    add(option.minimum);
    add(option.maximum);
    add(option.sliderPosition);
    add(option.sliderValue);
    add(option.singleStep);
    add(option.pageStep);
    add(option.upsideDown);
    add(static_cast<int>(option.tickPosition));
    add(option.tickInterval);
    return key;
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

void BandPaintingStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                           QPainter* painter, const QWidget* widget) const {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !slider || !plainRasterPainter(painter) ||
        painter->device()->devicePixelRatio() != 1.0 || painter->opacity() != 1.0 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QByteArray key = scrollBarKey(*slider, widget);
    auto found =
        std::find_if(scrollBars_.begin(), scrollBars_.end(), [&](const Painted& p) { return p.key == key; });
    if (found == scrollBars_.end()) {
        QImage image(option->rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter cache(&image);
        cache.translate(-option->rect.topLeft());
        cache.setFont(painter->font());
        cache.setPen(painter->pen());
        cache.setBrush(painter->brush());
        cache.setBrushOrigin(painter->brushOrigin());
        cache.setRenderHints(painter->renderHints());
        cache.setLayoutDirection(painter->layoutDirection());
        QProxyStyle::drawComplexControl(control, option, &cache, widget);
        cache.end();
        if (scrollBars_.size() >= 4)
            scrollBars_.pop_back();
        scrollBars_.push_front({key, std::move(image)});
        found = scrollBars_.begin();
    }
    // Copied in bands as well: the engine copies an image row by row, through its thread pool.
    const QImage& image = found->image;
    paintInBands(painter, option->rect, [&] { painter->drawImage(option->rect.topLeft(), image); });
}

} // namespace vesklar::ui
