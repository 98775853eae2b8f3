#include "platform/jpeg_frame.h"

#include <QtEndian>

#include <algorithm>
#include <vector>

namespace {

struct Component {
    int horizontal = 0;
    int vertical = 0;
};

bool isFrame(unsigned char marker)
{
    // Start of frame, every coding process; C4, C8 and CC are other tables.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Application segments and comments, which the decoder skips by their length alone.
bool isSkippedByLength(unsigned char marker)
{
    return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

bool isProgressive(unsigned char marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

quint64 roundedUp(quint64 value, quint64 step)
{
    return (value + step - 1) / step * step;
}

} // namespace

std::optional<JpegFrame> JpegFrame::read(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return std::nullopt;
    JpegFrame frame;
    std::vector<Component> components;
    bool progressive = false;
    qsizetype at = 2;
    for (;;) {
        // The decoder skips stray bytes and fill bytes before a marker.
        while (at < size && data[at] != 0xFF)
            ++at;
        while (at < size && data[at] == 0xFF)
            ++at;
        if (at >= size)
            return std::nullopt;
        const unsigned char marker = data[at++];
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no segment follows
        if (marker == 0xD8 || marker == 0xD9 || size - at < 2)
            return std::nullopt;
        const qsizetype length = qFromBigEndian<quint16>(data + at);
        // There a length under 2 skips nothing past itself: what follows is read for markers.
        if (length < 2 && isSkippedByLength(marker)) {
            at += 2;
            continue;
        }
        if (length < 2 || length > size - at)
            return std::nullopt;
        const unsigned char* body = data + at + 2;
        const qsizetype bodySize = length - 2;
        if (isFrame(marker)) {
            if (!components.empty() || bodySize < 6)
                return std::nullopt;
            frame.height = qFromBigEndian<quint16>(body + 1);
            frame.width = qFromBigEndian<quint16>(body + 3);
            const int count = body[5];
            if (count == 0 || bodySize < 6 + 3 * count)
                return std::nullopt;
            for (int i = 0; i < count; ++i) {
                const unsigned char sampling = body[6 + 3 * i + 1];
                components.push_back({sampling >> 4, sampling & 0x0F});
                if (components.back().horizontal == 0 || components.back().vertical == 0)
                    return std::nullopt;
            }
            progressive = isProgressive(marker);
        } else if (marker == 0xDA) {
            if (components.empty() || bodySize < 1)
                return std::nullopt;
            frame.multiScan = progressive || body[0] < int(components.size());
            break;
        }
        at += length;
    }
    if (frame.multiScan) {
        int widest = 1, tallest = 1;
        for (const Component& c : components) {
            widest = std::max(widest, c.horizontal);
            tallest = std::max(tallest, c.vertical);
        }
        // Each component's blocks, padded to whole units of its sampling, 64 coefficients each.
        for (const Component& c : components) {
            const quint64 across =
                (quint64(frame.width) * c.horizontal + quint64(widest) * 8 - 1) / (quint64(widest) * 8);
            const quint64 down = (quint64(frame.height) * c.vertical + quint64(tallest) * 8 - 1) / (quint64(tallest) * 8);
            frame.coefficientBytes += roundedUp(across, c.horizontal) * roundedUp(down, c.vertical) * 64 * 2;
        }
    }
    return frame;
}
