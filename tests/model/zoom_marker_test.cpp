#include "model/json_codec.h"
#include "model/video_export_options.h"
#include "model/zoom_marker.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

TEST(ZoomMarker, ZoomFactor)
{
    struct Case {
        double start, end, scale, t, factor;
    };
    const Case cases[] = {
        {10, 12, 2, 10, 1},        {10, 12, 2, 10.15, 1.5}, {10, 12, 2, 10.3, 2},    {10, 12, 2, 11, 2},
        {10, 12, 2, 11.7, 2},      {10, 12, 2, 11.85, 1.5}, {10, 12, 2, 12, 1},      {10, 12, 2, 9.99, 1},
        {10, 12, 2, nan, 1},       {10, 10.3, 2, 10.1, 2},  {10, 10.3, 2, 10.15, 2}, {10, 10.3, 2, 10.2, 2},
        {10, 10.3, 2, 10.05, 1.5}, {10, 12, 5, 11, 3},      {10, 12, 0.8, 11, 1},    {10, 12, nan, 11, 1},
        {10, 12, inf, 11, 1},      {10, 12, 1, 11, 1},      {12, 10, 2, 11, 1},      {10, 10, 2, 10, 1},
        {nan, 12, 2, 11, 1},       {10, inf, 2, 11, 1},
    };
    for (const Case& c : cases) {
        ZoomMarker marker(c.start, c.end);
        marker.scale = c.scale;
        EXPECT_NEAR(marker.zoomFactor(c.t), c.factor, 1e-9)
            << c.start << "-" << c.end << " scale " << c.scale << " at " << c.t;
    }
}

TEST(ZoomMarker, NewMarkerAndJson)
{
    const ZoomMarker a(1, 4);
    const ZoomMarker b(1, 4);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.scale, 1.6);
    EXPECT_EQ(a.x, 0.5);
    EXPECT_EQ(a.y, 0.5);
    ZoomMarker full(2.5, 7.75);
    full.scale = 2.2;
    full.x = 0.1;
    full.y = 0.9;
    for (Json::Format format : {Json::Pretty, Json::Compact})
        EXPECT_EQ(Json::decode<QList<ZoomMarker>>(Json::encode(QList<ZoomMarker>{a, full}, format)),
                  (QList<ZoomMarker>{a, full}));
    const QJsonObject json = full.toJson();
    EXPECT_EQ(json.keys(), (QStringList{"end", "id", "scale", "start", "x", "y"}));
    for (const QString& key : json.keys()) {
        QJsonObject broken = json;
        broken.insert(key, QJsonValue::Null);
        EXPECT_THROW(Json::fromValue<ZoomMarker>(broken), KelvError) << key.toStdString();
    }
    full.scale = nan;
    EXPECT_THROW(Json::encode(full, Json::Compact), KelvError);
}

TEST(VideoExportOptions, SanitizedFrameRate)
{
    const std::pair<qint64, qint64> cases[] = {{24, 24}, {25, 25},  {30, 30}, {60, 60}, {29, 30},
                                               {50, 30}, {120, 30}, {-1, 30}, {0, 30},  {-24, 30}};
    for (const auto& [given, kept] : cases)
        EXPECT_EQ(VideoExportOptions::sanitizedFrameRate(given), kept) << given;
}

TEST(VideoExportOptions, OutputSize)
{
    struct Case {
        qint64 longEdge;
        QSizeF canvas;
        QSizeF output;
    };
    const Case cases[] = {
        {1280, {1920, 1080}, {1280, 720}},  {1280, {1080, 1920}, {720, 1280}},  {1280, {1000, 333}, {1280, 426}},
        {2560, {1366, 768}, {2560, 1438}},  {1920, {1920, 1080}, {1920, 1080}}, {3840, {1920, 1080}, {3840, 2160}},
        {1920, {1920, 1920}, {1920, 1920}}, {1280, {10000, 1}, {1280, 2}},      {0, {1366, 767}, {1366, 767}},
        {720, {1366, 768}, {1366, 768}},    {-1280, {1366, 768}, {1366, 768}},  {0, {0, 1080}, {1920, 1080}},
        {1280, {nan, 1080}, {1920, 1080}},  {1280, {1920, inf}, {1920, 1080}},  {1280, {1920, -1080}, {1920, 1080}},
    };
    for (const Case& c : cases) {
        VideoExportOptions options;
        options.longEdge = c.longEdge;
        const QSizeF size = options.outputSize(c.canvas);
        EXPECT_EQ(size.width(), c.output.width()) << c.longEdge << " " << c.canvas.width() << "x" << c.canvas.height();
        EXPECT_EQ(size.height(), c.output.height()) << c.longEdge << " " << c.canvas.width() << "x" << c.canvas.height();
    }
}

TEST(VideoExportOptions, DefaultsAndJson)
{
    const VideoExportOptions defaults;
    EXPECT_EQ(defaults.longEdge, 0);
    EXPECT_EQ(defaults.frameRate, 30);
    EXPECT_EQ(defaults.toJson(), (QJsonObject{{"longEdge", 0}, {"frameRate", 30}}));
    const VideoExportOptions chosen{2560, 60};
    for (Json::Format format : {Json::Pretty, Json::Compact})
        EXPECT_EQ(Json::decode<VideoExportOptions>(Json::encode(chosen, format)), chosen);
    EXPECT_THROW(Json::decode<VideoExportOptions>("{\"longEdge\":1280}"), KelvError);
    EXPECT_THROW(Json::decode<VideoExportOptions>("{\"longEdge\":1280,\"frameRate\":29.97}"), KelvError);
}

} // namespace
