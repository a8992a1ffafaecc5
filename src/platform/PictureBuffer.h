#pragma once

#include <QImage>
#include <memory>

// Pixel memory kept from one picture of a batch to the next. Touching a fresh
// buffer of a hundred megabytes costs far more in page faults than the work
// done in it, so the next picture of the same size or smaller reuses it.
class PictureBuffer {
public:
    PictureBuffer();
    ~PictureBuffer();
    PictureBuffer(const PictureBuffer &) = delete;
    PictureBuffer &operator=(const PictureBuffer &) = delete;

    // An uninitialised image over the kept memory, or over new memory (then kept)
    // when the kept memory is too small or still holds a picture. The memory
    // lives as long as the image does, even past this object. Null when there is
    // not enough memory.
    QImage image(int width, int height, QImage::Format format);

private:
    struct Block;
    std::shared_ptr<Block> m_block;
};
