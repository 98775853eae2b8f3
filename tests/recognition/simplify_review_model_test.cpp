#include "recognition/simplify_review_model.h"

#include "recognition/simplify_detection.h"
#include "support/review_screenshot.h"

#include <gtest/gtest.h>

namespace {

using Message = SimplifyReviewModel::Message;
using namespace ReviewScreenshot;

SimplifyRegion region(QRectF rect, QString kind)
{
    return {QUuid::createUuid(), rect, std::move(kind)};
}

// Detection as it would come back for the sample screenshot: objects first, then text lines.
// Every run gives new ids.
QList<SimplifyRegion> detected()
{
    return {region(leftCard, "graphic"), region(leftIcon, "graphic"), region(title, "text"), region(email, "text"),
            region(leftCardText, "text")};
}

QPointF centre(const QRectF& r)
{
    return r.center();
}

struct Review {
    QList<QList<Markup>> applied;
    int cancelled = 0;
    std::function<void(const QList<Markup>&)> onApply = [](const QList<Markup>&) {};
    SimplifyReviewModel model;

    explicit Review(QList<Markup> existing = {}, QList<SimplifyRegion> found = detected(), QImage image = picture())
        : model(
            std::move(image), std::move(found), std::move(existing),
            [this](const QList<Markup>& m) {
                applied.append(m);
                onApply(m);
            },
            [this] { ++cancelled; })
    {
    }

    // Acts as the editor does: an equal list changes nothing; any other replaces the picture's
    // simplify blocks, which go back to the review.
    void editedBy(QList<Markup>& blocks)
    {
        onApply = [this, &blocks](const QList<Markup>& m) {
            if (m == blocks)
                return;
            blocks = m;
            model.setExisting(blocks);
        };
    }

    QUuid idOf(const QRectF& rect) const
    {
        for (const SimplifyRegion& r : model.allRegions()) {
            if (r.rect == rect)
                return r.id;
        }
        return {};
    }
    void click(const QPointF& p) { model.finishDrag(p, p); }
};

QList<QString> kindsOf(const QList<Markup>& marks)
{
    QList<QString> kinds;
    for (const Markup& m : marks)
        kinds.append(m.style && m.style->simplifyKind ? *m.style->simplifyKind : QString());
    return kinds;
}

TEST(SimplifyReviewModel, nothingReachesTheEditorBeforeTheReviewIsShown)
{
    Review review;
    review.model.simplifyAll();
    review.model.setKeepBackground(false);
    EXPECT_TRUE(review.applied.isEmpty());
    EXPECT_FALSE(review.model.ready());
    // Showing it loads the starting state (nothing chosen on a picture without blocks); that
    // result differs from the one shown before, so the editor gets it.
    review.model.prepare();
    EXPECT_TRUE(review.model.selected().isEmpty());
    EXPECT_TRUE(review.model.keepBackground());
    ASSERT_EQ(review.applied.size(), 1);
    EXPECT_TRUE(review.applied[0].isEmpty());
    review.click(centre(email));
    ASSERT_EQ(review.applied.size(), 2);
    EXPECT_EQ(review.applied[1].size(), 1);
    review.model.hover(centre(title)); // no change of the result, nothing handed over
    review.model.setDrawArea(true);
    EXPECT_EQ(review.applied.size(), 2);
}

// Blocks made by one review, reopened with a fresh detection over the same picture: the same
// blocks are chosen and the first result handed over equals what the picture carries, so the
// editor changes nothing.
TEST(SimplifyReviewModel, reopeningWithExistingBlocksHandsBackAnEqualList)
{
    Review first;
    first.model.prepare();
    first.model.setPalette(QStringLiteral("Purple"));
    first.click(centre(email));
    first.click(QPointF(0.45, 0.65)); // inside the card, beside its icon and text
    first.model.setKeepBackground(false);
    const QList<Markup> carried = first.applied.last();
    ASSERT_EQ(kindsOf(carried), (QList<QString>{"background", "graphic", "text"}));

    Review second(carried);
    EXPECT_EQ(second.model.allRegions().size(), detected().size()); // repeats of the blocks drop out
    second.model.prepare();
    ASSERT_EQ(second.applied.size(), 1);
    EXPECT_EQ(second.applied[0], carried);
    EXPECT_FALSE(second.model.keepBackground());
    EXPECT_EQ(second.model.backgroundId(), carried[0].id);
    EXPECT_EQ(second.model.selected(), (QSet<QUuid>{carried[1].id, carried[2].id}));

    // Blocks keep their colours while the palette stays; new ones take the current palette.
    second.click(centre(title));
    ASSERT_EQ(second.applied.size(), 2);
    EXPECT_EQ(second.applied[1].mid(0, 3), carried);
    EXPECT_EQ(second.applied[1][3].id, second.idOf(title));
}

TEST(SimplifyReviewModel, aChangedPaletteRecoloursEveryBlock)
{
    Review first;
    first.model.prepare();
    first.model.simplifyAll();
    first.model.setKeepBackground(false);
    Review second(first.applied.last());
    second.model.prepare();
    second.model.setPalette(QStringLiteral("Dark"));
    const QList<Markup> dark = second.applied.last();
    ASSERT_EQ(dark.size(), 1 + detected().size());
    EXPECT_EQ(dark[0].id, second.model.backgroundId());
    EXPECT_EQ(dark[0].color, QStringLiteral("20242D"));
    for (const Markup& m : dark.mid(1)) {
        const bool text = m.style->simplifyKind == QStringLiteral("text");
        EXPECT_EQ(m.color, QStringLiteral("8994AA"));
        EXPECT_EQ(m.style->fillColor, text ? QStringLiteral("39404E") : QStringLiteral("20242D"));
    }
}

TEST(SimplifyReviewModel, anExistingBackgroundOpensWithKeepBackgroundOff)
{
    Review first;
    first.model.prepare();
    first.model.setKeepBackground(false);
    ASSERT_EQ(kindsOf(first.applied.last()), QList<QString>{"background"});
    Review second(first.applied.last());
    EXPECT_TRUE(second.model.keepBackground());
    second.model.prepare();
    EXPECT_FALSE(second.model.keepBackground());
    EXPECT_TRUE(second.model.selected().isEmpty());
}

TEST(SimplifyReviewModel, textOnlyAndReset)
{
    Review first;
    first.model.prepare();
    first.model.simplifyAll();
    Review second(first.applied.last());
    second.model.prepare();
    second.model.textOnly();
    EXPECT_EQ(kindsOf(second.applied.last()), (QList<QString>{"text", "text", "text"}));
    // Existing blocks count too: the old text blocks are the ones chosen, the others dropped.
    for (const Markup& m : second.applied.last())
        EXPECT_TRUE(std::any_of(first.applied.last().begin(), first.applied.last().end(),
                                [&](const Markup& old) { return old.id == m.id; }));

    second.model.setKeepBackground(false);
    second.model.reset();
    EXPECT_TRUE(second.applied.last().isEmpty());
    EXPECT_TRUE(second.model.keepBackground());
    EXPECT_TRUE(second.model.selected().isEmpty());
}

TEST(SimplifyReviewModel, blocksFollowTheRegionOrderNotTheClickOrder)
{
    Review review;
    review.model.prepare();
    review.click(centre(leftCardText));
    review.click(centre(title));
    review.click(centre(leftIcon));
    QList<QUuid> ids;
    for (const Markup& m : review.applied.last())
        ids.append(m.id);
    EXPECT_EQ(ids, (QList<QUuid>{review.idOf(leftIcon), review.idOf(title), review.idOf(leftCardText)}));
}

TEST(SimplifyReviewModel, clickInsideAChosenLargerBlockRestoresIt)
{
    Review review;
    review.model.prepare();
    review.click(QPointF(0.45, 0.65)); // the card alone
    ASSERT_EQ(review.model.selected(), QSet<QUuid>{review.idOf(leftCard)});
    review.click(centre(leftIcon)); // the icon lies in the chosen card: the card goes
    EXPECT_TRUE(review.model.selected().isEmpty());
    EXPECT_TRUE(review.applied.last().isEmpty());

    // With the inner region chosen as well, both go.
    review.click(centre(leftIcon));
    review.click(QPointF(0.45, 0.65));
    ASSERT_EQ(review.model.selected().size(), 2);
    review.click(centre(leftIcon));
    EXPECT_TRUE(review.model.selected().isEmpty());
}

TEST(SimplifyReviewModel, clicksThatChangeNothing)
{
    Review review;
    review.model.prepare();
    EXPECT_EQ(review.model.message(), Message::clickHint);
    review.click(QPointF(0.1, 0.9)); // the sidebar: no region
    EXPECT_EQ(review.model.message(), Message::missedClick);
    EXPECT_TRUE(review.model.selected().isEmpty());

    review.model.setShowOriginal(true);
    review.click(centre(email));
    EXPECT_TRUE(review.model.selected().isEmpty());
    EXPECT_EQ(review.model.message(), Message::missedClick); // a click while comparing is no miss either
    review.model.setShowOriginal(false);
    review.click(centre(email));
    EXPECT_EQ(review.model.message(), Message::clickHint);
    EXPECT_EQ(review.applied.size(), 1);
}

TEST(SimplifyReviewModel, regionUnderAPoint)
{
    const QList<SimplifyRegion> regions = {region({0, 0, 1, 1}, "graphic"), region({0.2, 0.2, 0.2, 0.2}, "graphic"),
                                           region({0.2, 0.2, 0.2, 0.2}, "text")};
    struct Case {
        QPointF point;
        std::optional<int> index;
    };
    for (const Case& c : {Case{{0.3, 0.3}, 1},                      // the smallest; the earlier of two equal ones
                          Case{{0.2, 0.2}, 1}, Case{{0.4, 0.3}, 0}, // right edge belongs outside
                          Case{{0.9, 0.9}, 0}, Case{{1.0, 0.5}, std::nullopt}, Case{{-0.1, 0.5}, std::nullopt}}) {
        const std::optional<SimplifyRegion> found = SimplifyReviewModel::regionAt(c.point, regions);
        ASSERT_EQ(found.has_value(), c.index.has_value()) << c.point.x() << "," << c.point.y();
        if (found) {
            EXPECT_EQ(found->id, regions[*c.index].id) << c.point.x() << "," << c.point.y();
        }
    }
}

TEST(SimplifyReviewModel, hoverFollowsThePointer)
{
    Review review;
    review.model.prepare();
    review.model.hover(centre(leftIcon));
    EXPECT_EQ(review.model.hovered(), review.idOf(leftIcon));
    EXPECT_EQ(review.model.hoveredRect(), leftIcon);
    review.model.hover(QPointF(0.05, 0.95));
    EXPECT_FALSE(review.model.hovered());
    review.model.hover(centre(email));
    review.model.hover(std::nullopt); // the pointer left
    EXPECT_FALSE(review.model.hoveredRect());
}

TEST(SimplifyReviewModel, dragsDrawOnlyInSelectAreaMode)
{
    Review review;
    review.model.prepare();
    review.model.drag({0.1, 0.1}, {0.5, 0.4});
    EXPECT_FALSE(review.model.dragRect());
    review.model.setDrawArea(true);
    review.model.setShowOriginal(true);
    review.model.drag({0.1, 0.1}, {0.5, 0.4});
    EXPECT_FALSE(review.model.dragRect());
    review.model.setShowOriginal(false);
    review.model.drag({0.5, 0.4}, {0.1, 0.1}); // dragged up and left
    EXPECT_EQ(review.model.dragRect(), QRectF(0.1, 0.1, 0.4, 0.3));
    review.model.finishDrag({0.5, 0.4}, {0.1, 0.1});
    EXPECT_FALSE(review.model.dragRect());
}

TEST(SimplifyReviewModel, objectsInsideAnArea)
{
    Review review;
    review.model.prepare();
    review.model.setDrawArea(true);
    EXPECT_EQ(review.model.message(), Message::dragHint);
    // Around the whole card: what it holds, not the card itself.
    review.model.finishDrag({0.28, 0.34}, {0.62, 0.72});
    EXPECT_EQ(review.model.selected(), (QSet<QUuid>{review.idOf(leftIcon), review.idOf(leftCardText)}));
    EXPECT_EQ(review.model.message(), Message::dragHint);
    review.model.finishDrag({0.02, 0.5}, {0.2, 0.7}); // the sidebar
    EXPECT_EQ(review.model.message(), Message::noObjects);
    EXPECT_EQ(review.model.selected().size(), 2);
    review.model.setDrawArea(false);
    EXPECT_EQ(review.model.message(), Message::clickHint);
}

// Areas that are too thin, or lie outside the picture, select nothing and leave the message.
TEST(SimplifyReviewModel, tooSmallAnAreaSelectsNothing)
{
    struct Case {
        QPointF start, end;
        bool selects;
    };
    for (const Case& c : {Case{{0.30, 0.10}, {0.304, 0.60}, false}, Case{{0.30, 0.10}, {0.80, 0.105}, false},
                          Case{{0.0, 0.10}, {0.005, 0.60}, false}, Case{{1.2, 0.1}, {1.5, 0.6}, false},
                          Case{{0.998, 0.1}, {1.5, 0.6}, false}, Case{{0.30, 0.10}, {0.3051, 0.60}, true}}) {
        for (const QString& mode : {SimplifyReviewModel::objectsInside, SimplifyReviewModel::oneBox}) {
            Review review;
            review.model.prepare();
            review.model.setDrawArea(true);
            review.model.setAreaMode(mode);
            review.model.finishDrag({0.02, 0.5}, {0.2, 0.7}); // sets the "no objects" message
            const Message before = review.model.message();
            review.model.finishDrag(c.start, c.end);
            const bool oneBox = mode == SimplifyReviewModel::oneBox;
            EXPECT_EQ(review.model.selected().size(), c.selects && oneBox ? 2
                                                      : oneBox            ? 1
                                                                          : 0)
                << qPrintable(mode) << " " << c.end.x();
            if (!c.selects) {
                EXPECT_EQ(review.model.message(), before);
            }
        }
    }
}

TEST(SimplifyReviewModel, oneSolidBoxAddsAPanelForEveryDrag)
{
    Review review;
    review.model.prepare();
    review.model.setDrawArea(true);
    review.model.setAreaMode(SimplifyReviewModel::oneBox);
    review.model.finishDrag({0.28, 0.34}, {0.62, 0.72}); // over the card and its contents
    review.model.finishDrag({0.28, 0.34}, {0.62, 0.72}); // the same area again
    review.model.finishDrag({0.9, 0.9}, {1.4, 1.2});     // cut to the picture
    ASSERT_EQ(review.model.custom().size(), 3);
    EXPECT_EQ(review.model.custom()[2].rect, QRectF(0.9, 0.9, 0.1, 0.1));
    EXPECT_EQ(kindsOf(review.applied.last()), (QList<QString>{"panel", "panel", "panel"}));
    EXPECT_EQ(review.applied.last()[0].color, QStringLiteral("FFFFFF")); // sampled: mostly the white card
    EXPECT_EQ(review.model.allRegions().size(), detected().size() + 3);
    review.model.reset();
    EXPECT_TRUE(review.model.custom().isEmpty());
    EXPECT_EQ(review.model.allRegions().size(), detected().size());
    EXPECT_TRUE(review.applied.last().isEmpty());
}

// With the editor handing its blocks back, every change reaches it once, blocks chosen later
// come later in the list, and showing the review again keeps what is on the picture.
TEST(SimplifyReviewModel, theEditorsBlocksComeBackToTheReview)
{
    QList<Markup> blocks;
    Review review(blocks);
    review.editedBy(blocks);
    review.model.prepare();
    review.click(centre(leftCardText));
    review.click(centre(title));
    review.model.setDrawArea(true);
    review.model.setAreaMode(SimplifyReviewModel::oneBox);
    review.model.finishDrag({0.05, 0.05}, {0.2, 0.2});
    review.model.setDrawArea(false);
    review.click(centre(leftIcon));
    ASSERT_EQ(review.applied.size(), 4);
    QList<QUuid> ids;
    for (const Markup& m : blocks)
        ids.append(m.id);
    EXPECT_EQ(ids, (QList<QUuid>{review.idOf(leftCardText), review.idOf(title), review.model.custom()[0].id,
                                 review.idOf(leftIcon)}));
    EXPECT_EQ(review.model.allRegions().size(), detected().size() + 1);

    review.model.prepare(); // shown again
    EXPECT_EQ(review.applied.size(), 4);
    EXPECT_EQ(review.model.selected().size(), 4);
    review.model.reset();
    EXPECT_TRUE(blocks.isEmpty());
    EXPECT_EQ(review.applied.size(), 5);
}

TEST(SimplifyReviewModel, withoutPixelsMatchScreenshotIsNeutral)
{
    Review review({}, detected(), QImage());
    review.model.prepare();
    review.model.setKeepBackground(false);
    review.click(centre(email));
    ASSERT_EQ(review.applied.last().size(), 2);
    EXPECT_EQ(review.applied.last()[0].color, QStringLiteral("F4F5F8"));
    EXPECT_EQ(review.applied.last()[1].color, QStringLiteral("AFB8C8"));
    EXPECT_EQ(review.applied.last()[1].style->fillColor, QStringLiteral("FFFFFF"));
}

TEST(SimplifyReviewModel, doneCancels)
{
    Review review;
    review.model.prepare();
    review.model.done();
    EXPECT_EQ(review.cancelled, 1);
    EXPECT_TRUE(review.applied.isEmpty());
}

} // namespace
