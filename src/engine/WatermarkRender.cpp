#include "engine/WatermarkRender.h"

#include "core/ErrorReporter.h"
#include "imaging/PictureDrawing.h"
#include "imaging/PictureEffects.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

namespace WatermarkRender {

namespace {

void step(const char *text)
{
    ErrorReporter::UpdateDebugPoint(QString::fromLatin1(text));
}

// Shapes are drawn on a colour image and their grey taken as the mask.
QImage shapeMask(QSize size, int shape, int level)
{
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(level, level, level));
    const QRectF r(0, 0, size.width(), size.height());
    switch (shape) {
    case 0: p.drawRect(r); break;
    case 1: p.drawEllipse(r); break;
    case 2: {
        // Corner ovals as wide and as high as the plate is high: half-round ends.
        const double radius = size.height() / 2.0;
        p.drawRoundedRect(r, std::min(radius, size.width() / 2.0), radius);
        break;
    }
    default: break;
    }
    p.end();
    return canvas.convertToFormat(QImage::Format_Grayscale8);
}

Picture plate(const RenderSettings &s, const Picture &wm)
{
    Picture plate(wm.width(), wm.height());
    plate.image().fill(s.backgroundColor.rgb());
    plate.setMask(shapeMask(wm.size(), s.backgroundShape, std::clamp(s.backgroundTranslucency, 0, 255)));
    plate.drawPicture(wm, 0, 0);
    // Opaque wherever the watermark is: black drawn into the mask through its mask.
    PictureDrawing::drawColour(plate.mask(), qRgb(0, 0, 0), wm.maskIfAny(), wm.size(), 0, 0);
    return plate;
}

} // namespace

Layout Combine(int location, QSize pic, QSize text)
{
    const int pw = pic.width(), ph = pic.height(), tw = text.width(), th = text.height();
    constexpr int gap = 10;
    switch (location) {
    case 1: return {{pw + tw + gap, std::max(th, ph)}, {tw + gap, 0}, {0, 0}};
    case 2: {
        const int w = std::max(tw, pw);
        return {{w, ph + th + gap}, {(w - pw) / 2, th + gap}, {0, 0}};
    }
    case 3: return {{pw + tw + gap, std::max(th, ph)}, {0, 0}, {pw + gap, 0}};
    default: {   // 0, and any value the editor never offers: picture above
        const int w = std::max(tw, pw);
        return {{w, ph + th + gap}, {(w - pw) / 2, 0}, {0, ph + gap}};
    }
    }
}

double EffectSize(int height)
{
    return std::max(1.0, height / 48.0);
}

Picture Rotate(const Picture &picture, double degrees)
{
    const QTransform turn = QTransform().rotate(degrees);
    const QRect bounds = turn.mapRect(QRectF(QPointF(0, 0), QSizeF(picture.size()))).toAlignedRect();
    const QTransform placed = turn * QTransform::fromTranslate(-bounds.x(), -bounds.y());
    auto turned = [&](const QImage &source, QColor ground) {
        QImage out(bounds.size(), QImage::Format_RGB32);
        out.fill(ground);
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(placed);
        p.drawImage(0, 0, source.convertToFormat(QImage::Format_RGB32));
        return out;
    };
    Picture out(turned(picture.image(), Qt::white));
    QImage mask = picture.maskIfAny() ? *picture.maskIfAny() : PictureDrawing::greyImage(picture.size(), 0);
    out.setMask(turned(mask, Qt::white).convertToFormat(QImage::Format_Grayscale8));
    return out;
}

Picture Render(const RenderSettings &s, const Picture &picture, const Picture &text)
{
    step("combineTextAndPicture");
    Picture wm;
    Picture copy = picture;
    if (!text.isNull() && !copy.isNull() && s.mode == 2) {
        const Layout l = Combine(s.imageRelativeLocation, copy.size(), text.size());
        wm = Picture(l.canvas.width(), l.canvas.height());
        wm.mask().fill(255);
        if (s.knockOutWhite)
            copy = PictureEffects::PictureKnockOutWhite(copy);
        PictureDrawing::draw(wm.mask(), copy.mask(), nullptr, l.picture.x(), l.picture.y());
        Picture t = text;
        PictureDrawing::draw(wm.mask(), t.mask(), nullptr, l.text.x(), l.text.y());
        PictureDrawing::draw(wm.image(), copy.image(), nullptr, l.picture.x(), l.picture.y());
        PictureDrawing::draw(wm.image(), t.image(), nullptr, l.text.x(), l.text.y());
    } else if (!text.isNull()) {
        wm = text;
    } else if (s.mode != 0 && !copy.isNull()) {
        wm = s.knockOutWhite ? PictureEffects::PictureKnockOutWhite(copy) : copy;
    } else {
        // Nothing this mode can show: no watermark rather than a stale one.
        return Picture();
    }

    if (s.background) {
        step("backgroundShape");
        wm = plate(s, wm);
    }
    step("maskValidator");
    wm.mask();
    step("calculateEffectSize");
    const double size = EffectSize(wm.height());
    // A negative angle turns the other way; whole turns leave the watermark as it is.
    if (s.rotation % 360 != 0) {
        step("Rotation");
        step("Rotate");
        wm = Rotate(wm, s.rotation);
    }

    step("Apply Effects");
    std::vector<Picture> layers;
    switch (s.effect) {
    case kEngraved:
        layers = {PictureEffects::PictureEffectBevelOuter(wm, 0, int(-size), 100, int(size * 0.5)), wm};
        break;
    case kShadow:
        layers = {PictureEffects::PictureEffectShadowOuter(wm, 0, int(2 * size), 100, 0x000000, size), wm};
        break;
    case kOutline:
        layers = {PictureEffects::PictureEffectStroke(wm, 0xFFFFFF, 100, 0, 3, size), wm};
        break;
    case kEmboss:
        layers = {PictureEffects::PictureEffectBevelOuter(wm, 0, int(size), 100, int(size * 0.5)),
                  PictureEffects::PictureEffectBevelInner(wm, 0, int(size), 100, int(size * 0.5))};
        break;
    case kBrassPlaque: wm = PictureEffects::PictureAsPlaque(wm, 0xC87C46, size); break;
    case kSilverPlaque: wm = PictureEffects::PictureAsPlaque(wm, 0xCCCCCC, size); break;
    case kGoldPlaque: wm = PictureEffects::PictureAsPlaque(wm, 0xFFE13C, size); break;
    default: break;
    }
    if (!layers.empty())
        wm = PictureEffects::BFMODPictureArrayComposite(layers, false);
    if (s.effect == kEmboss) {
        Picture grey = PictureEffects::GrayScale(wm, 0, nullptr);
        if (const QImage *mask = wm.maskIfAny())
            grey.setMask(*mask);
        wm = grey;
    }

    if (s.translucency > 0)
        PictureEffects::Translucency(wm, s.translucency);
    return wm;
}

} // namespace WatermarkRender
