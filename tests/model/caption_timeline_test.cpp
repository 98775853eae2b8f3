#include "model/caption_timeline.h"
#include "model/removed_range.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

QStringList texts(const QList<VideoCaption>& captions)
{
    QStringList list;
    for (const VideoCaption& c : captions)
        list.append(c.text);
    return list;
}

TEST(CaptionNormalisation, KeepsOnlyCaptionsThatCountInStartOrder)
{
    const QList<VideoCaption> captions{
        {5, 7, "b"},    {1, 3, "a"},   {2, 2, "x"},   {-1, 4, "y"},
        {8, 9, "  \n"}, {nan, 4, "n"}, {3, inf, "i"}, {6, 6.5, "\u2028\t\u00a0"},
    };
    const QList<VideoCaption> normal = CaptionTimeline::normalized(captions);
    EXPECT_EQ(normal, (QList<VideoCaption>{captions[1], captions[0]}));
}

TEST(CaptionNormalisation, EqualStartsKeepTheirOrderAndTextIsUntouched)
{
    const QList<VideoCaption> captions{{2, 3, "second "}, {1, 4, " first"}, {2, 2.5, "third"}};
    EXPECT_EQ(texts(CaptionTimeline::normalized(captions)), (QStringList{" first", "second ", "third"}));
}

TEST(CaptionLookup, EndIsExclusiveAndEarliestStartWins)
{
    const QList<VideoCaption> captions{{3, 5, "next"},    {-1, 10, "negative start"}, {1, 3, "first"},
                                       {2, 6, "overlap"}, {1, 2.75, "same start"},    {7, 8, " "}};
    struct Case {
        double t;
        const char* expected; // nullptr: no caption
    };
    const Case cases[] = {
        {0.99, nullptr}, {1, "first"},   {2.5, "first"}, {3, "overlap"},  {5.5, "overlap"},
        {6, nullptr},    {7.5, nullptr}, {nan, nullptr}, {-inf, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const std::optional<VideoCaption> found = CaptionTimeline::caption(captions, c.t);
        if (!c.expected)
            EXPECT_FALSE(found.has_value());
        else
            EXPECT_EQ(found ? found->text : QString(), QString::fromUtf8(c.expected));
    }
}

struct Timed {
    double start, end;
    QString text;
    friend bool operator==(const Timed&, const Timed&) = default;
};

void PrintTo(const Timed& t, std::ostream* os)
{
    *os << t.start << "–" << t.end << " " << t.text.toStdString();
}

QList<Timed> timed(const QList<VideoCaption>& captions)
{
    QList<Timed> list;
    for (const VideoCaption& c : captions)
        list.append({c.start, c.end, c.text});
    return list;
}

TEST(CaptionRemap, CaptionsFollowTheCuts)
{
    const QList<VideoCaption> captions{{4, 9, "spans"}, {5.5, 6.5, "cut away"}, {0, 1, "head"}};
    const QList<VideoCaption> mapped = CaptionTimeline::remap(captions, {{0, 5}, {7, 10}});
    EXPECT_EQ(timed(mapped), (QList<Timed>{{0, 1, "head"}, {4, 5, "spans"}, {5, 7, "spans"}}));

    QSet<QUuid> ids{captions[0].id, captions[1].id, captions[2].id};
    for (const VideoCaption& c : mapped) {
        EXPECT_FALSE(c.id.isNull());
        EXPECT_FALSE(ids.contains(c.id)) << "each piece gets a fresh id";
        ids.insert(c.id);
    }
}

TEST(CaptionRemap, UnusableSegmentsAddNoTime)
{
    const QList<VideoCaption> captions{{0, 20, "all"}};
    const QList<KeptSegment> segments{{3, 3}, {1, inf}, {nan, 2}, {5, 4}, {2, 4}, {6, 7}};
    EXPECT_EQ(timed(CaptionTimeline::remap(captions, segments)), (QList<Timed>{{0, 2, "all"}, {2, 3, "all"}}));
}

// The remap exactly as described: every segment against every caption.
QList<Timed> referenceRemap(const QList<VideoCaption>& captions, const QList<KeptSegment>& segments)
{
    const QList<VideoCaption> normal = CaptionTimeline::normalized(captions);
    QList<Timed> out;
    double offset = 0;
    for (const KeptSegment& seg : segments) {
        if (!(std::isfinite(seg.start) && std::isfinite(seg.end) && seg.start < seg.end))
            continue;
        for (const VideoCaption& c : normal) {
            const double a = std::max(seg.start, c.start);
            const double b = std::min(seg.end, c.end);
            if (b > a)
                out.append({a - seg.start + offset, b - seg.start + offset, c.text});
        }
        offset += seg.end - seg.start;
    }
    return out;
}

TEST(CaptionRemap, MatchesReferenceOnRandomInput)
{
    std::mt19937 rng(1216);
    std::uniform_int_distribution<int> grid(-4, 60);
    std::uniform_int_distribution<int> count(0, 10);
    std::uniform_int_distribution<int> oddity(0, 24);
    const auto value = [&] {
        switch (oddity(rng)) {
        case 0:
            return nan;
        case 1:
            return inf;
        default:
            return grid(rng) / 4.0;
        }
    };
    for (int round = 0; round < 3000; ++round) {
        QList<VideoCaption> captions;
        for (int i = count(rng); i > 0; --i)
            captions.append(VideoCaption(value(), value(), oddity(rng) == 0 ? " " : QString::number(i)));

        // Half the rounds use real kept segments; the rest arbitrary, unordered, overlapping ones.
        QList<KeptSegment> segments;
        if (round % 2 == 0) {
            QList<RemovedRange> removed;
            for (int i = count(rng); i > 0; --i)
                removed.append(RemovedRange(value(), value()));
            segments = Timeline::keptSegments(removed, value(), value(), value());
        } else {
            for (int i = count(rng); i > 0; --i)
                segments.append({value(), value()});
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_EQ(timed(CaptionTimeline::remap(captions, segments)), referenceRemap(captions, segments));
    }
}

TEST(SubRip, DocumentIsExactToTheByte)
{
    const QList<VideoCaption> captions{
        {400000, 400001, "past the clamp"},
        {0.0005, 1.5, "Hello\r\n\r\nworld  "},
        {2.25, 3.2344, "line\u2028sep\u2029para\u0085next\vtab\tkept"},
        {1.9, 1.9, "empty span"},
        {1.2346, 2, "  \n  "},
        {1.2346, 2.0004, " spaced \n"},
    };
    const QByteArray expected = "1\n"
                                "00:00:00,001 --> 00:00:01,500\n"
                                "Hello\n"
                                "world  \n"
                                "\n"
                                "2\n"
                                "00:00:01,235 --> 00:00:02,000\n"
                                " spaced \n"
                                "\n"
                                "3\n"
                                "00:00:02,250 --> 00:00:03,234\n"
                                "line\n"
                                "sep\n"
                                "para\n"
                                "next\n"
                                "tab\tkept\n"
                                "\n"
                                "4\n"
                                "99:59:59,000 --> 99:59:59,000\n"
                                "past the clamp\n";
    EXPECT_EQ(CaptionTimeline::srtDocument(captions).toUtf8(), expected);
}

TEST(SubRip, NoCaptionsGiveAnEmptyDocument)
{
    EXPECT_TRUE(CaptionTimeline::srtDocument({}).isEmpty());
    EXPECT_TRUE(CaptionTimeline::srtDocument({{3, 2, "reversed"}, {1, 2, " \r\n "}}).isEmpty());
}

TEST(SubRip, TimestampsRoundAndClamp)
{
    struct Case {
        double seconds;
        const char* expected;
    };
    const Case cases[] = {
        {0, "00:00:00,000"},       {0.0005, "00:00:00,001"},   {0.0004, "00:00:00,000"}, {1.5, "00:00:01,500"},
        {59.9996, "00:01:00,000"}, {3661.001, "01:01:01,001"}, {359999, "99:59:59,000"}, {359998.9999, "99:59:59,000"},
        {400000, "99:59:59,000"},  {1e300, "99:59:59,000"},    {inf, "99:59:59,000"},    {-3, "00:00:00,000"},
        {-inf, "00:00:00,000"},    {nan, "00:00:00,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(CaptionTimeline::srtTimestamp(c.seconds), QString::fromLatin1(c.expected));
    }
}

} // namespace
