// When a redaction, blur or crop cannot be applied, flattening fails with a sentence for the
// user instead of handing back the unredacted or uncropped picture.
#include "model/kelv_error.h"
#include "rendering/markup_renderer.h"
#include "scenes.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

using Scenes::mark;

namespace {

const QList<Markup> redaction = {mark(MarkupTool::redact, {{0.1, 0.1}, {0.6, 0.6}})};
const QList<Markup> blur = {mark(MarkupTool::blur, {{0.0, 0.0}, {0.9, 0.9}})};

TEST(RenderFailure, APictureWithoutPixelsCannotBeRedactedOrCropped)
{
    const QImage none;
    EXPECT_THROW(MarkupRenderer::render(none, redaction), KelvError);
    EXPECT_THROW(MarkupRenderer::render(none, blur), KelvError);
    EXPECT_THROW(MarkupRenderer::render(none, {}, QRectF(0.1, 0.1, 0.5, 0.5)), KelvError);
    EXPECT_THROW(MarkupRenderer::blurred(none, blur), KelvError);
    try {
        MarkupRenderer::render(none, redaction);
    } catch (const KelvError& error) {
        EXPECT_TRUE(error.message().endsWith(QLatin1String("Open it again."))) << error.what();
    }
    // With nothing to apply there is nothing to refuse.
    EXPECT_TRUE(MarkupRenderer::render(none, {}).isNull());
    EXPECT_TRUE(MarkupRenderer::render(none, {}, QRectF(0, 0, 0.005, 1)).isNull());
}

// Caps the address space a little above what the process uses now, so the next large
// allocation fails the way it would on a machine out of memory.
void capMemory(long headroomBytes)
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        std::_Exit(10);
    const long pages = statm.readAll().split(' ').value(0).toLong();
    const rlimit limit{rlim_t(pages * sysconf(_SC_PAGESIZE) + headroomBytes),
                       rlim_t(pages * sysconf(_SC_PAGESIZE) + headroomBytes)};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        std::_Exit(11);
}

// Exit codes: 0 refused with the memory sentence; 1 returned a picture; 2 other sentence; 3 other error.
[[noreturn]] void renderUnderPressure(const QList<Markup>& marks, std::optional<QRectF> crop, long headroom = 24 << 20)
{
    QImage source(3000, 3000, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::white);
    capMemory(headroom);
    try {
        MarkupRenderer::render(source, marks, crop);
        std::_Exit(1);
    } catch (const KelvError& error) {
        std::_Exit(error.message().contains(QLatin1String("not enough memory")) ? 0 : 2);
    } catch (...) {
        std::_Exit(3);
    }
}

TEST(RenderFailureDeathTest, RunningOutOfMemoryRefusesInsteadOfReturningTheSource)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(renderUnderPressure(redaction, std::nullopt), testing::ExitedWithCode(0), "") << "redaction";
    EXPECT_EXIT(renderUnderPressure(blur, std::nullopt), testing::ExitedWithCode(0), "") << "blur";
    EXPECT_EXIT(renderUnderPressure({}, QRectF(0.1, 0.1, 0.8, 0.8)), testing::ExitedWithCode(0), "") << "crop";
    // With room to work the same calls succeed: the cap is what made them refuse.
    EXPECT_EXIT(renderUnderPressure(blur, QRectF(0.1, 0.1, 0.8, 0.8), 1L << 30), testing::ExitedWithCode(1), "");
}

} // namespace
