#include "model/caption_timeline.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool counts(const VideoCaption& caption)
{
    return std::isfinite(caption.start) && std::isfinite(caption.end) && caption.start >= 0
           && caption.start < caption.end && !caption.text.trimmed().isEmpty();
}

// The normalised order without copying the captions: starts sit beside the pointers, so
// sorting thousands of captions stays in cache.
struct Entry {
    double start;
    const VideoCaption* caption;
};
using Ordered = std::vector<Entry>;

Ordered ordered(const QList<VideoCaption>& captions)
{
    Ordered entries;
    entries.reserve(static_cast<size_t>(captions.size()));
    for (const VideoCaption& c : captions) {
        if (counts(c))
            entries.push_back({c.start, &c});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.start < b.start; });
    return entries;
}

bool usable(const KeptSegment& segment)
{
    return std::isfinite(segment.start) && std::isfinite(segment.end) && segment.start < segment.end;
}

void appendPiece(QList<VideoCaption>& out, const VideoCaption& caption, const KeptSegment& segment, double offset)
{
    const double a = std::max(segment.start, caption.start);
    const double b = std::min(segment.end, caption.end);
    if (b > a)
        out.append(VideoCaption(a - segment.start + offset, b - segment.start + offset, caption.text));
}

// Segments whose starts and ends both never decrease can be swept once: a caption that
// ended before one segment's start is done for all later ones.
bool sweepable(const QList<KeptSegment>& segments)
{
    const KeptSegment* previous = nullptr;
    for (const KeptSegment& segment : segments) {
        if (!usable(segment))
            continue;
        if (previous && (segment.start < previous->start || segment.end < previous->end))
            return false;
        previous = &segment;
    }
    return true;
}

// Captions are sorted by start, so those starting before a segment's end are a prefix that
// only grows; the active list holds them, in caption order, minus those already over.
QList<VideoCaption> sweep(const Ordered& captions, const QList<KeptSegment>& segments)
{
    QList<VideoCaption> out;
    out.reserve(static_cast<qsizetype>(captions.size()));
    std::vector<const VideoCaption*> active;
    size_t next = 0;
    double offset = 0;
    for (const KeptSegment& segment : segments) {
        if (!usable(segment))
            continue;
        while (next < captions.size() && captions[next].start < segment.end)
            active.push_back(captions[next++].caption);
        std::erase_if(active, [&](const VideoCaption* c) { return c->end <= segment.start; });
        for (const VideoCaption* c : active)
            appendPiece(out, *c, segment, offset);
        offset += segment.end - segment.start;
    }
    return out;
}

QList<VideoCaption> everyPair(const Ordered& captions, const QList<KeptSegment>& segments)
{
    QList<VideoCaption> out;
    double offset = 0;
    for (const KeptSegment& segment : segments) {
        if (!usable(segment))
            continue;
        for (const Entry& entry : captions)
            appendPiece(out, *entry.caption, segment, offset);
        offset += segment.end - segment.start;
    }
    return out;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The caption's lines without empty ones, so no caption text can end its block early.
QString srtLines(const QString& text)
{
    QStringList lines;
    QString line;
    for (QChar c : text) {
        if (!isLineBreak(c)) {
            line.append(c);
        } else if (!line.isEmpty()) {
            lines.append(line);
            line.clear();
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

namespace CaptionTimeline {

QList<VideoCaption> normalized(const QList<VideoCaption>& captions)
{
    QList<VideoCaption> kept;
    for (const Entry& entry : ordered(captions))
        kept.append(*entry.caption);
    return kept;
}

std::optional<VideoCaption> caption(const QList<VideoCaption>& captions, double t)
{
    // The first hit of the normalised list is the earliest start, the first listed on a tie;
    // found in one pass, since the compositor asks for every frame.
    const VideoCaption* found = nullptr;
    for (const VideoCaption& c : captions) {
        if (c.start <= t && t < c.end && (!found || c.start < found->start) && counts(c))
            found = &c;
    }
    return found ? std::optional<VideoCaption>(*found) : std::nullopt;
}

QList<VideoCaption> remap(const QList<VideoCaption>& captions, const QList<KeptSegment>& segments)
{
    const Ordered sorted = ordered(captions);
    return sweepable(segments) ? sweep(sorted, segments) : everyPair(sorted, segments);
}

QString srtDocument(const QList<VideoCaption>& captions)
{
    QStringList blocks;
    qsizetype number = 0;
    for (const Entry& entry : ordered(captions)) {
        const VideoCaption& c = *entry.caption;
        blocks.append(QStringLiteral("%1\n%2 --> %3\n%4\n")
                          .arg(++number)
                          .arg(srtTimestamp(c.start), srtTimestamp(c.end), srtLines(c.text)));
    }
    return blocks.join(QLatin1Char('\n'));
}

QString srtTimestamp(double seconds)
{
    const double clamped = seconds > 0 ? std::min(seconds, 359999.0) : 0;
    const qint64 ms = static_cast<qint64>(std::round(clamped * 1000));
    const qint64 hours = ms / 3600000;
    const qint64 minutes = ms / 60000 - hours * 60;
    const qint64 secs = ms / 1000 - (ms / 60000) * 60;
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", static_cast<long long>(hours),
                             static_cast<long long>(minutes), static_cast<long long>(secs),
                             static_cast<long long>(ms % 1000));
}

} // namespace CaptionTimeline
