#include "rendering/large_image.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Below this, ordinary allocation is as quick and wastes less.
constexpr std::size_t hugeFrom = std::size_t(4) << 20;
constexpr std::size_t hugePage = std::size_t(2) << 20;

struct Block {
    void* mapping;
    std::size_t length;
};

void unmap(void* info)
{
    auto* block = static_cast<Block*>(info);
    munmap(block->mapping, block->length);
    delete block;
}

// A mapping with room to start on a huge-page boundary; the aligned start is returned.
void* mapAligned(std::size_t bytes, Block& block)
{
    block.length = bytes + hugePage;
    block.mapping = mmap(nullptr, block.length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block.mapping == MAP_FAILED)
        return nullptr;
    const auto start = (reinterpret_cast<std::uintptr_t>(block.mapping) + hugePage - 1) / hugePage * hugePage;
    madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

} // namespace

namespace LargeImage {

QImage allocate(const QSize& size, QImage::Format format)
{
    if (size.isEmpty())
        return {};
    const int depth = QImage(1, 1, format).depth();
    const qsizetype bytesPerLine = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
    if (bytes < hugeFrom)
        return QImage(size, format);
    auto* block = new Block{};
    void* start = mapAligned(bytes, *block);
    if (!start) {
        delete block;
        return {};
    }
    return QImage(static_cast<uchar*>(start), size.width(), size.height(), bytesPerLine, format, unmap, block);
}

QImage premultipliedCopy(const QImage& image)
{
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                              ? image
                              : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return {};
    QImage copy = allocate(source.size());
    if (copy.isNull())
        return {};
    const qsizetype bytes = qsizetype(source.width()) * 4;
    for (int y = 0; y < source.height(); ++y)
        memcpy(copy.scanLine(y), source.constScanLine(y), bytes);
    copy.setDevicePixelRatio(image.devicePixelRatio());
    return copy;
}

void* reserve(std::size_t bytes)
{
    if (bytes < hugeFrom)
        return std::malloc(bytes);
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    madvise(memory, bytes, MADV_HUGEPAGE);
    return memory;
}

void release(void* memory, std::size_t bytes)
{
    if (!memory)
        return;
    if (bytes < hugeFrom)
        std::free(memory);
    else
        munmap(memory, bytes);
}

} // namespace LargeImage
