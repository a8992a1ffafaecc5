#pragma once

#include "platform/Picture.h"

#include <QRgb>
#include <QString>
#include <span>

// The picture operations the engine and the editor build watermarks from. Masks
// follow the picture convention: 0 opaque, 255 transparent. Colours are 0xRRGGBB
// (any alpha byte is ignored). Unless said otherwise an operation leaves its
// source unchanged and returns a new picture; a null picture stands for "none".
class PictureEffects {
public:
    // --- Shape effects -------------------------------------------------------
    // "Blur", "EdgeDetect" (new pictures) or "InvertPicture" (inverts `source` in
    // place and returns it); names compare without regard to case; others: null.
    static Picture PictureApplyEffect(Picture &source, const QString &effectName);
    // One pass of a soft 3x3 blur, or an edge detection, of the colours; no mask.
    static Picture Blur(const Picture &source);
    static Picture EdgeDetect(const Picture &source);

    // A layer of the source's size: the shape lit from (-offsetX, -offsetY) and
    // shaded towards (offsetX, offsetY), transparent over the shape itself.
    static Picture PictureEffectBevelOuter(const Picture &source, int offsetX, int offsetY, int strength, int softness);
    // The same relief inside the shape.
    static Picture PictureEffectBevelInner(const Picture &source, int offsetX, int offsetY, int strength, int softness);
    // A `colour` layer whose mask is the blurred, offset silhouette; its sides are
    // 2 x Int((side + 2 x softness + offset) / 2).
    static Picture PictureEffectShadowOuter(const Picture &source, int offsetX, int offsetY, int strength, QRgb colour,
                                            double softness);
    // The source centred on a canvas larger by d = Int(2 x strokeWidth x scale + 1)
    // on every side, with a white outline. `colour` and `level` are not used.
    // mode 0: outline outside the shape; 2: only inside it; anything else: both.
    static Picture PictureEffectStroke(const Picture &source, QRgb colour, int level, int mode, int strokeWidth,
                                       double scale);

    // --- Plaques and colour -------------------------------------------------
    // The source on an opaque bevelled plate of `colour`, larger by 4 x size.
    static Picture PictureAsPlaque(const Picture &source, QRgb colour, double size);
    // Transparent where the source, drawn over white in 16 colours, is pure white.
    static Picture PictureKnockOutWhite(const Picture &source);
    // Every colour channel v becomes 255 - v, in place.
    static Picture &Invert(Picture &picture);
    // The same for a bare image (RGB32 or a Grayscale8 mask).
    static QImage &Invert(QImage &image);
    // A new grey picture of the source's size (luminance). `grayscaleTypeValue`
    // and `mask` are accepted for the callers' sake and change nothing.
    static Picture GrayScale(const Picture &picture, int grayscaleTypeValue = 0, const QImage *mask = nullptr);

    // --- Geometry ----------------------------------------------------------
    // The whole source stretched to width x height, its mask likewise, its
    // resolution kept; null when the source is null or a side is under 10.
    static Picture Resize(const Picture &source, int width, int height);
    // The source unscaled and centred on a width x height canvas whose margin is
    // transparent.
    static Picture PictureResizeCanvas(const Picture &source, int width, int height);
    // Layers (index 0 at the bottom, null ones skipped) centred on one picture as
    // large as the largest. With `drawOnly` False the result starts black and
    // transparent and its mask is the union of the layers' coverage; with True the
    // layers are only drawn over white and there is no mask. Null with no layer.
    static Picture BFMODPictureArrayComposite(std::span<const Picture> layers, bool drawOnly = false);

    // --- Tone ----------------------------------------------------------------
    // Moves every mask level towards 255 by t / 255 of its distance (the mask is
    // created opaque first). t is clamped to 0..255.
    static void Translucency(Picture &picture, int t);
    // Stretches (amount > 0) or flattens the colours around middle grey, in place.
    static Picture &Contrast(Picture &picture, int amount);

    // --- Size names ----------------------------------------------------------
    struct PictureSize {
        const char *key;   // "width x height"
        const char *name;
    };
    // The known formats, in table order.
    static std::span<const PictureSize> PictureSizes();
    static QString PictureAspectRatio(int width, int height);
    static QString PictureSizeInRealWorld(int width, int height);
    static QString PictureSizeInRealWorld(const Picture &picture);
};
