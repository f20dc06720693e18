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
    QPaintEngine* engine = painter->paintEngine();
    if (control != CC_ScrollBar || !slider || !engine || engine->type() != QPaintEngine::Raster ||
        painter->hasClipping() || painter->deviceTransform().type() > QTransform::TxTranslate ||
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
    painter->drawImage(option->rect.topLeft(), found->image);
}

} // namespace vesklar::ui
