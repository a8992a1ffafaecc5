#include "platform/PictureBuffer.h"

#include <atomic>
#include <cstdint>
#include <sys/mman.h>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

} // namespace

// One mapping; `busy` while an image is over it.
struct PictureBuffer::Block {
    void *data = nullptr;
    size_t bytes = 0;
    std::atomic<bool> busy{false};

    explicit Block(size_t wanted)
    {
        // Whole huge pages: where the system offers them, a large picture is
        // faulted in by the fifty instead of by the ten thousand.
        const size_t rounded = (wanted + kHugePage - 1) / kHugePage * kHugePage;
        void *p = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return;
#ifdef MADV_HUGEPAGE
        madvise(p, rounded, MADV_HUGEPAGE);
#endif
        data = p;
        bytes = rounded;
    }
    ~Block()
    {
        if (data)
            munmap(data, bytes);
    }
};

PictureBuffer::PictureBuffer() = default;
PictureBuffer::~PictureBuffer() = default;

QImage PictureBuffer::image(int width, int height, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (width <= 0 || height <= 0 || depth <= 0)
        return QImage();
    // Rows on 32-bit boundaries, as QImage wants them.
    const qsizetype bytesPerLine = (qsizetype(width) * depth + 31) / 32 * 4;
    const size_t need = size_t(bytesPerLine) * size_t(height);
    if (!m_block || m_block->busy.load() || m_block->bytes < need) {
        // A busy block stays with the image over it and goes with it.
        auto block = std::make_shared<Block>(need);
        if (!block->data)
            return QImage();
        m_block = std::move(block);
    }
    m_block->busy.store(true);
    auto *owner = new std::shared_ptr<Block>(m_block);
    auto release = [](void *info) {
        auto *held = static_cast<std::shared_ptr<Block> *>(info);
        (*held)->busy.store(false);
        delete held;
    };
    QImage out(static_cast<uchar *>(m_block->data), width, height, bytesPerLine, format, release, owner);
    if (out.isNull())
        release(owner);
    return out;
}
