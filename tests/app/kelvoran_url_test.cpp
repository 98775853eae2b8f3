// Reading kelvoran:// requests and recording package paths from their raw text.
#include "app/kelvoran_url.h"

#include <gtest/gtest.h>

namespace {

struct HostCase {
    const char* text;
    std::optional<QString> host; // nullopt: no host
};

TEST(KelvoranUrl, HostIsTakenAsWrittenAndOnlyTheExactSchemeCounts)
{
    const HostCase cases[] = {
        {"kelvoran://capture", QStringLiteral("capture")},
        {"kelvoran://Capture", QStringLiteral("Capture")}, // QUrl would lower-case it
        {"kelvoran://finish-scroll?x=1", QStringLiteral("finish-scroll")},
        {"kelvoran://layout/some/path#frag", QStringLiteral("layout")},
        {"kelvoran://user@capture:80/", QStringLiteral("capture")},
        {"kelvoran://", std::nullopt},
        {"kelvoran:", std::nullopt},
        {"kelvoran:capture", std::nullopt},
        {"kelvoran://?destination=editor", std::nullopt},
    };
    for (const HostCase& c : cases) {
        const std::optional<KelvoranUrl> url = KelvoranUrl::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(url.has_value()) << c.text;
        EXPECT_EQ(url->host, c.host) << c.text;
    }

    for (const char* foreign : {"KELVORAN://capture", "Kelvoran://capture", "kelvoranx://capture", "https://capture",
                                "capture", "", "/home/u/a.kelvoranrecording", "file:///tmp/x"}) {
        EXPECT_FALSE(KelvoranUrl::parse(QString::fromUtf8(foreign)).has_value()) << foreign;
    }
}

TEST(KelvoranUrl, QueryValuesFirstItemWinsAndValuelessItemsAreAbsent)
{
    const std::optional<KelvoranUrl> url = KelvoranUrl::parse(QStringLiteral(
        "kelvoran://capture?destination=clipboard&destination=library&repeat&Mode=pip&empty=&path=a%20b%26c&plus=a+b"));
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->queryValue("destination"), QStringLiteral("clipboard"));
    EXPECT_EQ(url->queryValue("repeat"), std::nullopt); // no "=": no value
    EXPECT_EQ(url->queryValue("mode"), std::nullopt);   // names are case-sensitive
    EXPECT_EQ(url->queryValue("Mode"), QStringLiteral("pip"));
    EXPECT_EQ(url->queryValue("empty"), QString(""));
    EXPECT_EQ(url->queryValue("path"), QStringLiteral("a b&c"));
    EXPECT_EQ(url->queryValue("plus"), QStringLiteral("a+b")); // "+" is not a space here
    EXPECT_EQ(url->queryValue("missing"), std::nullopt);

    // A "?" inside the fragment is not a query.
    const std::optional<KelvoranUrl> fragment =
        KelvoranUrl::parse(QStringLiteral("kelvoran://capture#x?destination=library"));
    ASSERT_TRUE(fragment.has_value());
    EXPECT_TRUE(fragment->queryItems.isEmpty());
}

TEST(KelvoranUrl, RecordingPackagePathsFromPathsAndFileUrls)
{
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"/home/u/Demo.kelvoranrecording", QStringLiteral("/home/u/Demo.kelvoranrecording")},
        {"/home/u/Demo.kelvoranrecording/", QStringLiteral("/home/u/Demo.kelvoranrecording")},
        {"/home/u/../u/Demo.kelvoranrecording", QStringLiteral("/home/u/Demo.kelvoranrecording")},
        {"file:///home/u/My%20Demo.kelvoranrecording", QStringLiteral("/home/u/My Demo.kelvoranrecording")},
        {"/home/u/Demo.KELVORANRECORDING", std::nullopt}, // the extension is case-sensitive
        {"/home/u/Demo.kelvoranrecording.zip", std::nullopt},
        {"Demo.kelvoranrecording", std::nullopt}, // relative: the caller makes it absolute
        {"kelvoran://capture", std::nullopt},
        {"https://example.com/a.kelvoranrecording", std::nullopt},
        {"file://otherhost/a.kelvoranrecording", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(recordingPackagePath(QString::fromUtf8(text)), expected) << text;
}

} // namespace
