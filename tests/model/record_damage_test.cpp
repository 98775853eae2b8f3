#include "model/capture_branding.h"
#include "model/click_effects.h"
#include "model/json_codec.h"
#include "model/markup.h"
#include "model/recorded_click.h"
#include "model/recording_preset.h"
#include "model/video_export_options.h"
#include "model/walkthrough_cue.h"
#include "model/zoom_marker.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Damages `valid` at random and decodes each result as T: it must either decode or fail
// with a KelvError. Returns how many damaged documents still decoded.
template <class T>
int decodeDamaged(const QByteArray& valid, int rounds, quint32 seed)
{
    static const char characters[] = "{}[]\":,.-+eE0123456789tfnul \n\\AZaz\x00\xff";
    static const QByteArray alphabet(characters, sizeof(characters) - 1);
    QRandomGenerator random(seed);
    int decoded = 0;
    for (int round = 0; round < rounds; ++round) {
        QByteArray text = valid;
        for (int e = 1 + random.bounded(3); e > 0 && !text.isEmpty(); --e) {
            const int at = random.bounded(int(text.size()));
            switch (random.bounded(3)) {
            case 0:
                text[at] = alphabet[random.bounded(int(alphabet.size()))];
                break;
            case 1:
                text.remove(at, 1 + random.bounded(6));
                break;
            case 2:
                text.insert(at, alphabet[random.bounded(int(alphabet.size()))]);
                break;
            }
        }
        try {
            Json::decode<T>(text);
            ++decoded;
        } catch (const KelvError& error) {
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
    return decoded;
}

TEST(RecordDecoding, DamagedDocumentsOfEveryRecordFailCleanly)
{
    Markup markup(MarkupTool::magnify, {{0.1, 0.2}, {0.3, 0.4}}, QStringLiteral("x"), QStringLiteral("FF654F"));
    markup.style = MarkupStyle();
    markup.style->shadowBlur = 0.01;
    markup.sourceRect = QRectF(0, 0, 0.5, 0.5);
    CaptureBranding branding;
    branding.logoPNG = QByteArray("\x89PNG\r\n\x1a\n", 8);
    const int rounds = 400;

    EXPECT_LT(decodeDamaged<QList<Markup>>(Json::encode(QList<Markup>{markup, markup}, Json::Pretty), rounds, 1), rounds);
    EXPECT_LT(decodeDamaged<CaptureBranding>(Json::encode(branding, Json::Compact), rounds, 2), rounds);
    EXPECT_LT(decodeDamaged<QList<RecordedClick>>(Json::encode(QList<RecordedClick>{{1.5, 0.2, 0.3, 0}}, Json::Compact),
                                                  rounds, 3),
              rounds);
    EXPECT_LT(decodeDamaged<ClickEffects>(Json::encode(ClickEffects(), Json::Pretty), rounds, 4), rounds);
    EXPECT_LT(decodeDamaged<QList<WalkthroughCue>>(
                  Json::encode(QList<WalkthroughCue>{WalkthroughCue(1, 2, QStringLiteral("Note"), false)}, Json::Compact),
                  rounds, 5),
              rounds);
    EXPECT_LT(decodeDamaged<QList<ZoomMarker>>(Json::encode(QList<ZoomMarker>{ZoomMarker(1, 3)}, Json::Pretty), rounds, 6),
              rounds);
    EXPECT_LT(decodeDamaged<VideoExportOptions>(Json::encode(VideoExportOptions{1280, 60}, Json::Compact), rounds, 7),
              rounds);
    EXPECT_LT(decodeDamaged<QList<RecordingPreset>>(Json::encode(RecordingPreset::builtIn(), Json::Compact), rounds, 8),
              rounds);
}

} // namespace
