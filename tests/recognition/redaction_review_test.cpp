#include "recognition/redaction_review_sheet.h"

#include "support/golden_image.h"
#include "support/review_screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace ReviewScreenshot;

QList<RedactionSuggestion> threeSuggestions()
{
    return {RedactionSuggestion(QStringLiteral("Email address"), email),
            RedactionSuggestion(QStringLiteral("Phone number"), phone),
            RedactionSuggestion(QStringLiteral("Email address, Phone number"), footer)};
}

TEST(RedactionReviewModel, chosenSuggestionsKeepTheListOrder)
{
    const QList<RedactionSuggestion> all = threeSuggestions();
    RedactionReviewModel model(all);
    EXPECT_FALSE(model.canApply());
    model.setSelected(all[2].id, true);
    model.setSelected(all[0].id, true);
    ASSERT_EQ(model.chosen().size(), 2);
    EXPECT_EQ(model.chosen()[0].id, all[0].id);
    EXPECT_EQ(model.chosen()[1].id, all[2].id);
    model.setSelected(all[0].id, false);
    model.setSelected(all[2].id, false);
    EXPECT_FALSE(model.canApply());
    EXPECT_TRUE(model.chosen().isEmpty());
}

class RedactionReviewSheet : public testing::Test {
protected:
    QList<QList<RedactionSuggestion>> applied;
    int cancelled = 0;
    std::function<void(RedactionReview&)> onApply = [](RedactionReview&) {};
    std::function<void(RedactionReview&)> onCancel = [](RedactionReview&) {};
    std::unique_ptr<RedactionReview> sheet;

    void SetUp() override { GoldenImage::pinFonts(); }

    RedactionReview& open(QList<RedactionSuggestion> suggestions, QImage image = picture())
    {
        sheet = std::make_unique<RedactionReview>(
            std::move(image), std::move(suggestions),
            [this](const QList<RedactionSuggestion>& s) {
                applied.append(s);
                onApply(*sheet);
            },
            [this] {
                ++cancelled;
                onCancel(*sheet);
            });
        sheet->show();
        QApplication::processEvents();
        return *sheet;
    }

    QList<QCheckBox*> rows() const { return sheet->findChildren<QCheckBox*>(); }
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : sheet->findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    QPushButton* applyButton() const { return button(QStringLiteral("Apply selected redactions")); }
    bool showsText(const QString& text) const
    {
        const QList<QLabel*> labels = sheet->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->isVisible() && l->text() == text; });
    }
    // The screenshot with its areas, as the sheet draws it.
    QImage areas() const
    {
        QWidget* widget = nullptr;
        for (QWidget* child : sheet->findChildren<QWidget*>()) {
            if (child->objectName() == QStringLiteral("areas"))
                widget = child;
        }
        return widget ? widget->grab().toImage() : QImage();
    }
};

TEST_F(RedactionReviewSheet, rowsAreNumberedLikeTheAreasAndNothingIsChosen)
{
    open(threeSuggestions());
    EXPECT_EQ(sheet->width(), 720);
    EXPECT_TRUE(sheet->isModal() || sheet->windowModality() == Qt::WindowModal);
    QStringList labels;
    for (QCheckBox* row : rows()) {
        labels.append(row->text());
        EXPECT_FALSE(row->isChecked());
    }
    EXPECT_EQ(labels,
              (QStringList{"Area 1: Email address", "Area 2: Phone number", "Area 3: Email address, Phone number"}));
    EXPECT_FALSE(applyButton()->isEnabled());
    EXPECT_FALSE(showsText(QStringLiteral("No suggestions found. This does not mean the screenshot is safe to share.")));

    rows()[1]->setChecked(true);
    rows()[1]->setChecked(false);
    EXPECT_FALSE(applyButton()->isEnabled());
}

// Rows 3 and 1 switched on, in that order: the editor gets 1 and 3, and their areas turn black.
TEST_F(RedactionReviewSheet, applyHandsOverTheChosenInListOrder)
{
    const QList<RedactionSuggestion> all = threeSuggestions();
    open(all);
    const QImage before = areas();
    rows()[2]->setChecked(true);
    rows()[0]->setChecked(true);
    ASSERT_TRUE(applyButton()->isEnabled());
    const QImage after = areas();
    auto at = [](const QImage& image, const QRectF& r) {
        return image.pixelColor(int(r.center().x() * image.width()), int((r.y() + r.height() * 0.7) * image.height()));
    };
    EXPECT_EQ(at(after, email), QColor(Qt::black));
    EXPECT_EQ(at(after, footer), QColor(Qt::black));
    EXPECT_NE(at(after, phone), QColor(Qt::black));
    EXPECT_EQ(at(after, phone), at(before, phone));
    EXPECT_GT(at(before, email).red(), 200); // translucent orange over a light picture
    EXPECT_LT(at(before, email).blue(), 200);

    applyButton()->click();
    ASSERT_EQ(applied.size(), 1);
    ASSERT_EQ(applied[0].size(), 2);
    EXPECT_EQ(applied[0][0].id, all[0].id);
    EXPECT_EQ(applied[0][1].id, all[2].id);
    EXPECT_EQ(cancelled, 0);
    EXPECT_TRUE(sheet->isVisible()); // closing is the editor's call
}

// An area across the whole width spans the whole shown picture, for wide and tall pictures.
TEST_F(RedactionReviewSheet, fullWidthAreaSpansTheShownPicture)
{
    for (const QSize size : {QSize(1600, 300), QSize(300, 900)}) {
        QImage plain(size, QImage::Format_ARGB32);
        plain.fill(Qt::white);
        open({RedactionSuggestion(QStringLiteral("Email address"), QRectF(0, 0.4, 1, 0.2))}, plain);
        const QImage shown = areas();
        ASSERT_FALSE(shown.isNull());
        EXPECT_TRUE(shown.width() == 672 || shown.height() == 340) << shown.width() << "x" << shown.height();
        const int y = shown.height() / 2;
        for (int x : {0, shown.width() / 2, shown.width() - 1}) {
            const QColor c = shown.pixelColor(x, y);
            EXPECT_GT(c.red(), 240) << x;
            EXPECT_LT(c.blue(), 200) << x; // orange, not the white picture
        }
    }
}

TEST_F(RedactionReviewSheet, noSuggestionsShowsTheNoticeAndOnlyCancelWorks)
{
    open({});
    EXPECT_TRUE(showsText(QStringLiteral("No suggestions found. This does not mean the screenshot is safe to share.")));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(applyButton()->isEnabled());
    button(QStringLiteral("Cancel"))->click();
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(applied.isEmpty());
}

// Escape and the window's close button ask the caller like "Cancel" does; the sheet closes
// only when the caller closes it, by whatever call.
TEST_F(RedactionReviewSheet, closingIsTheCallersDecision)
{
    open(threeSuggestions());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(sheet.get(), &escape);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->close()); // as the window's close button does
    QApplication::processEvents();
    EXPECT_EQ(cancelled, 2);
    EXPECT_TRUE(sheet->isVisible());

    onCancel = [](RedactionReview& s) { s.close(); };
    sheet->close();
    QApplication::processEvents();
    EXPECT_EQ(cancelled, 3);
    EXPECT_FALSE(sheet->isVisible());

    // Closing from the apply action is no cancel.
    open(threeSuggestions());
    onApply = [](RedactionReview& s) { s.close(); };
    rows()[0]->setChecked(true);
    applyButton()->click();
    EXPECT_EQ(applied.size(), 1);
    EXPECT_EQ(cancelled, 3);
    EXPECT_FALSE(sheet->isVisible());
}

class RedactionReviewPicture : public RedactionReviewSheet, public testing::WithParamInterface<bool> {};

TEST_P(RedactionReviewPicture, MatchesThePictureCheckedByEye)
{
    const bool dark = GetParam();
    QApplication::setPalette(GoldenImage::palette(dark));
    open(threeSuggestions());
    rows()[1]->setChecked(true);
    const QImage picture = sheet->grab().toImage();
    QApplication::setPalette(QPalette());
    GoldenImage::expectMatches(picture, dark ? QStringLiteral("recognition/redaction_review_dark")
                                             : QStringLiteral("recognition/redaction_review_light"));
}

INSTANTIATE_TEST_SUITE_P(Schemes, RedactionReviewPicture, testing::Bool());

TEST_F(RedactionReviewSheet, emptyPictureMatchesThePictureCheckedByEye)
{
    QApplication::setPalette(GoldenImage::palette(false));
    open({});
    const QImage picture = sheet->grab().toImage();
    QApplication::setPalette(QPalette());
    GoldenImage::expectMatches(picture, QStringLiteral("recognition/redaction_review_empty"));
}

} // namespace
