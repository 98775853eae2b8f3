#pragma once

// PNG files put together by hand, chunk by chunk, to make the broken and hostile ones a
// guide may hold, at any size in little time.
#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

namespace PngParts {

inline const QByteArray signature("\x89PNG\r\n\x1a\n", 8);

inline QByteArray chunk(const char* type, const QByteArray& body)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), out.data());
    const QByteArray typed = QByteArray(type, 4) + body;
    out += typed;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))),
                          crc.data());
    return out + crc;
}

inline QByteArray header(quint32 width, quint32 height, int depth, int colorType, int interlace = 0)
{
    QByteArray body(13, '\0');
    qToBigEndian<quint32>(width, body.data());
    qToBigEndian<quint32>(height, body.data() + 4);
    body[8] = char(depth);
    body[9] = char(colorType);
    body[12] = char(interlace);
    return chunk("IHDR", body);
}

// The zlib stream of `raw`.
inline QByteArray deflated(const QByteArray& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
             uLong(raw.size()));
    out.resize(qsizetype(size));
    return out;
}

// A zlib stream of `count` zero bytes, made without inflating them: one block that holds a
// mebibyte of zeros and refers to nothing before it, repeated, so even gigabytes take a few
// megabytes and no time.
inline QByteArray zeros(quint64 count)
{
    // A block ending in a full flush is byte-aligned and starts afresh.
    const auto block = [](qsizetype size) {
        z_stream stream{};
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        QByteArray in(size, '\0'), out(qsizetype(deflateBound(&stream, uLong(size))) + 64, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(in.data());
        stream.avail_in = uInt(size);
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, Z_FULL_FLUSH);
        out.resize(out.size() - qsizetype(stream.avail_out));
        deflateEnd(&stream);
        return out;
    };
    constexpr quint64 mebibyte = 1 << 20;
    QByteArray stream("\x78\x01", 2);
    const QByteArray whole = block(mebibyte);
    stream.reserve(qsizetype(count / mebibyte) * whole.size() + 1024);
    for (quint64 i = 0; i < count / mebibyte; ++i)
        stream += whole;
    if (count % mebibyte)
        stream += block(qsizetype(count % mebibyte));
    stream += QByteArray("\x03\x00", 2); // an empty last block
    // Zeros add nothing to the first sum, and one each to the second.
    QByteArray adler(4, '\0');
    qToBigEndian<quint32>(quint32(((count % 65521) << 16) | 1), adler.data());
    return stream + adler;
}

// The bytes the rows of an 8-bit grey picture take, each led by its filter byte: for a black
// one filtered with 0, all zeros.
inline quint64 greyRowBytes(quint64 width, quint64 height)
{
    return (width + 1) * height;
}

// The bytes an interlaced picture's seven passes take, `bytesPerPixel` a pixel.
inline quint64 interlacedBytes(quint64 width, quint64 height, quint64 bytesPerPixel)
{
    static constexpr int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    quint64 total = 0;
    for (const auto& p : passes) {
        const quint64 across = width > quint64(p[0]) ? (width - p[0] + p[2] - 1) / p[2] : 0;
        const quint64 down = height > quint64(p[1]) ? (height - p[1] + p[3] - 1) / p[3] : 0;
        if (across > 0 && down > 0)
            total += (across * bytesPerPixel + 1) * down;
    }
    return total;
}

// A whole PNG: header, the chunks between, image data and end.
inline QByteArray file(const QByteArray& header, const QByteArray& middle, const QByteArray& data)
{
    return signature + header + middle + chunk("IDAT", data) + chunk("IEND", {});
}

} // namespace PngParts
