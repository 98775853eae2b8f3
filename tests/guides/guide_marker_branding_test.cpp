#include "fake_guide_file_asker.h"
#include "guide_fixtures.h"
#include "guides/guide_branding_panel.h"
#include "guides/guide_marker_style_row.h"
#include "guides/step_guide_recorder.h"
#include "model/text_characters.h"
#include "widgets/color_well_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class GuideMarkerAndBranding : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder.setGuide(GuideFixtures::guideWithSteps(2));
        row.show();
        panel.show();
    }
    void edit(const std::function<void(StepGuide&)>& change)
    {
        StepGuide guide = recorder.guide();
        change(guide);
        recorder.setGuide(guide);
    }
    // The colour the well's swatch shows, from its middle.
    QColor shownColor() const
    {
        const QToolButton* swatch = row.colorWell()->swatch();
        const QImage image = swatch->icon().pixmap(swatch->iconSize()).toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    static GuideMarkerStyle style(const char* color, const char* design, double scale)
    {
        return {QString::fromLatin1(color), QString::fromLatin1(design), scale};
    }

    FakeGuideFileAsker asker;
    StepGuideRecorder recorder{&asker};
    GuideMarkerStyleRow row{recorder};
    GuideBrandingPanel panel{recorder};
};

TEST_F(GuideMarkerAndBranding, AGuideWithoutAStyleShowsTheDefaultAndTheFirstChangeStoresAWholeOne)
{
    const struct {
        const char* name;
        std::function<void(GuideMarkerStyleRow&)> act;
        GuideMarkerStyle stored;
    } cases[] = {
        {"slider to the end", [](GuideMarkerStyleRow& r) { QTest::keyClick(r.sizeSlider(), Qt::Key_End); },
         style("6048D9", "circle", 1.6)},
        {"slider to the start", [](GuideMarkerStyleRow& r) { QTest::keyClick(r.sizeSlider(), Qt::Key_Home); },
         style("6048D9", "circle", 0.7)},
        {"arrow only",
         [](GuideMarkerStyleRow& r) {
             r.designPicker()->setFocus();
             QTest::keyClick(r.designPicker(), Qt::Key_End);
         },
         style("6048D9", "arrow", 1.0)},
        {"white", [](GuideMarkerStyleRow& r) { r.colorWell()->pick(Qt::white); }, style("FFFFFF", "circle", 1.0)},
        {"half green",
         [](GuideMarkerStyleRow& r) { r.colorWell()->pick(QColor::fromRgbF(1.0, 0.5, 0.0)); },
         style("FF7F00", "circle", 1.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit([](StepGuide& g) { g.marker.reset(); });
        EXPECT_EQ(row.designPicker()->currentText(), QStringLiteral("Number + arrow"));
        EXPECT_EQ(row.colorWell()->hex(), QStringLiteral("6048D9"));
        EXPECT_EQ(shownColor(), QColor(0x60, 0x48, 0xD9));
        EXPECT_EQ(row.sizeSlider()->value(), 1000);
        c.act(row);
        ASSERT_TRUE(recorder.guide().marker);
        EXPECT_EQ(recorder.guide().marker->color, c.stored.color);
        EXPECT_EQ(recorder.guide().marker->design, c.stored.design);
        EXPECT_NEAR(recorder.guide().marker->scale, c.stored.scale, 1e-9);
    }
}

TEST_F(GuideMarkerAndBranding, AColourThatIsNoHexShowsOrangeUntilOneIsPicked)
{
    edit([](StepGuide& g) { g.marker = style("not hex", "square", 1.3); });
    EXPECT_EQ(shownColor(), QColor(0xFF, 0x65, 0x4F));
    EXPECT_EQ(row.designPicker()->currentText(), QStringLiteral("Square + arrow"));
    EXPECT_EQ(recorder.guide().marker->color, QStringLiteral("not hex"));
    row.colorWell()->pick(QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(recorder.guide().marker->color, QStringLiteral("123456"));
    EXPECT_EQ(recorder.guide().marker->design, QStringLiteral("square"));
    EXPECT_EQ(shownColor(), QColor(0x12, 0x34, 0x56));
}

TEST_F(GuideMarkerAndBranding, DetailsAreCutToTheirLimitsAndClearedOnesStayPresent)
{
    const struct {
        const char* name;
        QLineEdit* field;
        std::function<std::optional<QString>(const StepGuide&)> stored;
        int limit;
    } cases[] = {
        {"author", panel.authorField(), [](const StepGuide& g) { return g.author; }, 100},
        {"brand", panel.brandField(), [](const StepGuide& g) { return g.brandName; }, 100},
        {"introduction", panel.introductionField(), [](const StepGuide& g) { return g.introduction; }, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.stored(recorder.guide()));
        // Typed one key at a time: the one past the limit is dropped.
        const QString typed = QString(c.limit, QLatin1Char('a')) + QLatin1Char('b');
        QTest::keyClicks(c.field, typed);
        EXPECT_EQ(c.stored(recorder.guide()), QString(c.limit, QLatin1Char('a')));
        EXPECT_EQ(c.field->text(), QString(c.limit, QLatin1Char('a')));
        // Pasted over everything, with characters of several units each.
        QString flags;
        for (int i = 0; i < c.limit + 40; ++i)
            flags += QStringLiteral("\U0001F1F3\U0001F1F4");
        c.field->selectAll();
        QApplication::clipboard()->setText(flags);
        QTest::keyClick(c.field, Qt::Key_V, Qt::ControlModifier);
        const std::optional<QString> pasted = c.stored(recorder.guide());
        ASSERT_TRUE(pasted);
        EXPECT_EQ(TextCharacters::count(*pasted), c.limit);
        EXPECT_TRUE(flags.startsWith(*pasted));

        c.field->selectAll();
        QTest::keyClick(c.field, Qt::Key_Backspace);
        EXPECT_EQ(c.stored(recorder.guide()), QString());
    }
}

TEST_F(GuideMarkerAndBranding, TheDateToggleIsOnUnlessTheGuideSaysOff)
{
    QCheckBox* toggle = panel.showDateToggle();
    EXPECT_FALSE(recorder.guide().showDate);
    EXPECT_TRUE(toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(recorder.guide().showDate, std::optional<bool>(false));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(recorder.guide().showDate, std::optional<bool>(true));

    // The creation date shows, toggle on or off, whenever the guide has one.
    EXPECT_FALSE(panel.createdLabel()->isVisibleTo(&panel));
    edit([](StepGuide& g) {
        g.createdAt = Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 4), QTime(12, 0)));
        g.showDate = false;
    });
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(panel.createdLabel()->isVisibleTo(&panel));
    EXPECT_TRUE(panel.createdLabel()->text().contains(QStringLiteral("2026")));
}

TEST_F(GuideMarkerAndBranding, OnlyALogoUnderTheSizeLimitIsTaken)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A real picture padded past the limit: it would load if its size were not checked.
    const QByteArray small = GuideFixtures::pngOf(120, 60);
    const QString big = folder.filePath(QStringLiteral("big.png"));
    const QString fine = folder.filePath(QStringLiteral("logo.png"));
    for (const auto& [path, bytes] : {std::pair{big, small + QByteArray(6 * 1000 * 1000, '\0')}, std::pair{fine, small}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    asker.readable = big;
    QTest::mouseClick(panel.chooseLogoButton(), Qt::LeftButton);
    EXPECT_FALSE(recorder.guide().logoPNG);
    EXPECT_TRUE(recorder.problem().isEmpty());
    EXPECT_TRUE(recorder.status().isEmpty());
    EXPECT_FALSE(panel.removeLogoButton()->isVisibleTo(&panel));

    asker.readable = fine;
    QTest::mouseClick(panel.chooseLogoButton(), Qt::LeftButton);
    ASSERT_TRUE(recorder.guide().logoPNG);
    EXPECT_EQ(QImage::fromData(*recorder.guide().logoPNG).size(), QSize(120, 60));
    EXPECT_TRUE(panel.removeLogoButton()->isVisibleTo(&panel));
    QTest::mouseClick(panel.removeLogoButton(), Qt::LeftButton);
    EXPECT_FALSE(recorder.guide().logoPNG);
    EXPECT_FALSE(panel.removeLogoButton()->isVisibleTo(&panel));
}

} // namespace
