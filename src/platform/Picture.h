#pragma once

#include <QImage>
#include <optional>

// A picture with an optional mask, the way the rest of the program draws.
// The image is RGB32; the mask is Grayscale8 where black is opaque and white is
// fully transparent. A new picture is white and has no mask; asking for the mask
// creates an opaque one.
class Picture {
public:
    // The largest picture, in pixels, that the program decodes or makes.
    static constexpr long long kMaxPixels = 1LL << 28;
    static bool withinCap(int width, int height)
    {
        return width > 0 && height > 0 && (long long)width * height <= kMaxPixels;
    }

    Picture() = default;
    Picture(int width, int height);
    explicit Picture(const QImage &image);          // takes colour and, if present, alpha as mask

    bool isNull() const { return m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    QSize size() const { return m_image.size(); }

    QImage &image() { return m_image; }
    const QImage &image() const { return m_image; }

    bool hasMask() const { return m_mask.has_value(); }
    QImage &mask();                                  // created opaque on first use
    const QImage *maskIfAny() const { return m_mask ? &*m_mask : nullptr; }
    void setMask(const QImage &mask);                // converted to Grayscale8, same size required
    void clearMask() { m_mask.reset(); }

    // ARGB32 (not premultiplied) with the mask as alpha; opaque when there is no mask.
    QImage toARGB() const;
    // Replaces the picture from an image with alpha; a fully opaque image gets no mask.
    static Picture fromARGB(const QImage &argb);

    // Draws `source` at (x, y), blending through its mask and `opacity` (0..1).
    void drawPicture(const Picture &source, int x, int y, double opacity = 1.0);

    Picture clone() const { return *this; }          // QImage is implicitly shared; writes detach

private:
    QImage m_image;
    std::optional<QImage> m_mask;
};
