#include "editor/simplify_review_view.h"

#include "recognition/simplify_review_model.h"
#include "support/golden_image.h"
#include "support/review_screenshot.h"
#include "widgets/canvas_input_overlay.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace ReviewScreenshot;

QList<SimplifyRegion> detected()
{
    QList<SimplifyRegion> regions;
    for (const auto& [rect, kind] :
         {std::pair{leftCard, "graphic"}, std::pair{rightCard, "graphic"}, std::pair{leftIcon, "graphic"},
          std::pair{rightIcon, "graphic"}, std::pair{title, "text"}, std::pair{email, "text"}, std::pair{phone, "text"},
          std::pair{leftCardText, "text"}, std::pair{rightCardText, "text"}, std::pair{footer, "text"}})
        regions.append({QUuid::createUuid(), rect, QString::fromLatin1(kind)});
    return regions;
}

class SimplifyReviewView : public testing::Test {
protected:
    QList<QList<Markup>> applied;
    int cancelled = 0;
    std::unique_ptr<SimplifyReview> view;

    void SetUp() override { GoldenImage::pinFonts(); }

    SimplifyReview& open(QList<Markup> existing = {})
    {
        view = std::make_unique<SimplifyReview>(
            picture(), detected(), std::move(existing), [this](const QList<Markup>& m) { applied.append(m); },
            [this] { ++cancelled; });
        view->resize(900, 620);
        view->show();
        QApplication::processEvents();
        return *view;
    }

    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : view->findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    template <typename T>
    T* named(const QString& name) const
    {
        return view->findChild<T*>(name);
    }
    QString message() const { return named<QLabel>(QStringLiteral("message"))->text(); }

    // A press and release on the picture at a point given as a fraction of it.
    void drag(QPointF from, QPointF to)
    {
        auto* layer = view->findChild<EditorCanvasInput*>();
        const QSizeF size = layer->size();
        auto at = [&](QPointF p) { return QPointF(p.x() * size.width(), p.y() * size.height()); };
        auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButtons held) {
            QMouseEvent event(type, at(p), layer->mapToGlobal(at(p)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(layer, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    void click(QPointF at) { drag(at, at); }
    void hover(QPointF p)
    {
        auto* layer = view->findChild<EditorCanvasInput*>();
        const QPointF at(p.x() * layer->width(), p.y() * layer->height());
        QMouseEvent event(QEvent::MouseMove, at, layer->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(layer, &event);
    }
    // The picture as the canvas shows it, scaled back to the screenshot's size.
    QImage shownPicture() const
    {
        return view->grab(view->pictureRect())
            .toImage()
            .scaled(picture().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
};

TEST_F(SimplifyReviewView, thePictureFillsTheCanvasCentredAndTakesThePointer)
{
    open();
    const QRect shown = view->pictureRect();
    EXPECT_NEAR(double(shown.width()) / shown.height(), 1.6, 0.01);
    auto* layer = view->findChild<EditorCanvasInput*>();
    EXPECT_EQ(layer->size(), shown.size());
    EXPECT_EQ(layer->mapTo(view.get(), QPoint(0, 0)), shown.topLeft());
    EXPECT_TRUE(view->model().ready());
    EXPECT_TRUE(applied.isEmpty());

    click(email.center());
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0].size(), 1);
    // The block is drawn in; "Compare" shows the screenshot as it is.
    const QColor plain = picture().pixelColor(int(email.x() * 640) + 6, int(email.center().y() * 400));
    auto sample = [&] { return shownPicture().pixelColor(int(email.x() * 640) + 6, int(email.center().y() * 400)); };
    EXPECT_NE(sample(), plain);
    button(QStringLiteral("Compare"))->click();
    EXPECT_TRUE(view->model().showOriginal());
    EXPECT_NEAR(sample().red(), plain.red(), 8);
    click(title.center()); // nothing while comparing
    EXPECT_EQ(applied.size(), 1);
}

TEST_F(SimplifyReviewView, selectAreaShowsItsPickerAndHint)
{
    open();
    auto* areaMode = named<QComboBox>(QStringLiteral("areaMode"));
    EXPECT_FALSE(areaMode->isVisible());
    EXPECT_EQ(message(), QStringLiteral("Click a simplified object to restore it. Changes stay in this editor. Use "
                                        "Redact for private information."));
    click({0.1, 0.95});
    EXPECT_EQ(message(), QStringLiteral("No suggested object here. Use Select area."));

    button(QStringLiteral("Select area"))->click();
    EXPECT_TRUE(areaMode->isVisible());
    EXPECT_EQ(message(), QStringLiteral("Drag around the objects to simplify. Changes are editable and can be undone."));
    drag({0.02, 0.5}, {0.2, 0.7});
    EXPECT_EQ(message(), QStringLiteral("No objects found here. Try a larger area."));
    areaMode->setCurrentIndex(1);
    EXPECT_EQ(view->model().areaMode(), SimplifyReviewModel::oneBox);
    drag({0.02, 0.5}, {0.2, 0.7});
    EXPECT_EQ(view->model().custom().size(), 1);

    button(QStringLiteral("Select area"))->click();
    EXPECT_FALSE(areaMode->isVisible());
    EXPECT_EQ(message(), QStringLiteral("No suggested object here. Use Select area."));
}

TEST_F(SimplifyReviewView, buttonsAndOptionsReachTheResult)
{
    open();
    button(QStringLiteral("Simplify all"))->click();
    EXPECT_EQ(applied.last().size(), detected().size());
    button(QStringLiteral("Text only"))->click();
    EXPECT_EQ(applied.last().size(), 6);
    named<QComboBox>(QStringLiteral("palette"))->setCurrentIndex(2);
    EXPECT_EQ(view->model().palette(), QStringLiteral("Purple"));
    EXPECT_EQ(applied.last()[0].color, QStringLiteral("8172DC"));
    auto* keep = view->findChild<QCheckBox*>();
    ASSERT_TRUE(keep->isChecked());
    keep->click();
    EXPECT_EQ(applied.last()[0].style->simplifyKind, QStringLiteral("background"));
    button(QStringLiteral("Reset"))->click();
    EXPECT_TRUE(applied.last().isEmpty());
    EXPECT_TRUE(keep->isChecked());
    button(QStringLiteral("Done"))->click();
    EXPECT_EQ(cancelled, 1);
}

TEST_F(SimplifyReviewView, reopenedOnItsOwnBlocksChangesNothing)
{
    open();
    button(QStringLiteral("Simplify all"))->click();
    const QList<Markup> carried = applied.last();
    applied.clear();
    open(carried);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0], carried);
}

class SimplifyReviewPicture : public SimplifyReviewView, public testing::WithParamInterface<bool> {};

// Light: some blocks chosen and one region under the pointer. Dark: "Select area" with an
// area being dragged and the "Dark" palette.
TEST_P(SimplifyReviewPicture, MatchesThePictureCheckedByEye)
{
    const bool dark = GetParam();
    QApplication::setPalette(GoldenImage::palette(dark));
    open();
    if (!dark) {
        click(email.center());
        click(leftIcon.center());
        click(rightCard.center() + QPointF(0, 0.1));
        hover(title.center());
    } else {
        named<QComboBox>(QStringLiteral("palette"))->setCurrentIndex(3);
        button(QStringLiteral("Text only"))->click();
        button(QStringLiteral("Select area"))->click();
        view->model().drag({0.62, 0.33}, {0.97, 0.74});
    }
    const QImage picture = view->grab().toImage();
    QApplication::setPalette(QPalette());
    GoldenImage::expectMatches(picture, dark ? QStringLiteral("recognition/simplify_review_dark")
                                             : QStringLiteral("recognition/simplify_review_light"));
}

INSTANTIATE_TEST_SUITE_P(Schemes, SimplifyReviewPicture, testing::Bool());

} // namespace
