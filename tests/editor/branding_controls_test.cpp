// The Branding popover's content: each control writes one field of the record through the
// binding, refreshing writes nothing and keeps the widgets, the brand name keeps 120
// characters as the user counts them, logos are imported from real files, and the editor
// page opens and closes the popover.
#include "editor/branding_controls_view.h"
#include "editor/screenshot_editor.h"
#include "editor/screenshot_editor_view.h"
#include "fake_editor_host.h"
#include "model/text_characters.h"
#include "png_bytes.h"
#include "support/event_wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QString unreadableLogo = QStringLiteral("This logo could not be read. Choose a PNG or JPEG image.");

class BrandingControls : public testing::Test {
protected:
    BrandingControls()
        : controls(BrandingBinding{[this] { return record; },
                                   [this](const CaptureBranding& b) {
                                       record = b;
                                       ++writes;
                                   }},
                   [this](const QString& message) { errors.append(message); })
    {
        controls.setLogoChooser([this](QWidget*) { return chosenFile; });
        controls.show();
    }

    template <typename T = QWidget>
    T* find(const char* name)
    {
        auto* found = controls.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QSlider* slider(const char* name) { return find<QSlider>(name); }
    // Picks an entry as the user does: `activated` follows only a user's choice.
    void choose(const char* menuName, int index)
    {
        auto* menu = find<QComboBox>(menuName);
        menu->setCurrentIndex(index);
        emit menu->activated(index);
    }
    QString shown(const char* sliderName)
    {
        return find<QLabel>((QByteArray(sliderName) + "Value").constData())->text();
    }
    QString logoFile(const QImage& picture)
    {
        const QString path = dir.filePath(QStringLiteral("logo.png"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(picture));
        return path;
    }
    void showRecord(const CaptureBranding& b)
    {
        record = b;
        controls.refresh();
    }

    CaptureBranding record;
    int writes = 0;
    QStringList errors;
    std::optional<QString> chosenFile;
    QTemporaryDir dir;
    ScreenshotBrandingControls controls;
};

TEST_F(BrandingControls, EachControlWritesOneFieldOfTheRecord)
{
    CaptureBranding on;
    on.enabled = true;
    showRecord(on);
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<void(CaptureBranding&)> expected;
    };
    const QList<Case> cases{
        {"logo mode", [&] { find<QPushButton>("contentLogo")->click(); }, [](CaptureBranding& b) { b.usesLogo = true; }},
        {"text mode", [&] { find<QPushButton>("contentText")->click(); }, [](CaptureBranding& b) { b.usesLogo = false; }},
        {"coral", [&] { choose("brandColor", 2); }, [](CaptureBranding& b) { b.color = QStringLiteral("FF654F"); }},
        {"black", [&] { choose("brandColor", 1); }, [](CaptureBranding& b) { b.color = QStringLiteral("20242D"); }},
        {"position", [&] { choose("brandPosition", 4); }, [](CaptureBranding& b) { b.position = 4; }},
        {"size", [&] { slider("brandSize")->setValue(4500); }, [](CaptureBranding& b) { b.width = 0.45; }},
        {"opacity", [&] { slider("brandOpacity")->setValue(2900); }, [](CaptureBranding& b) { b.opacity = 0.29; }},
        {"margin", [&] { slider("brandMargin")->setValue(1000); }, [](CaptureBranding& b) { b.margin = 0.1; }},
        {"name",
         [&] {
             auto* name = find<QLineEdit>("brandName");
             name->selectAll();
             QTest::keyClicks(name, QStringLiteral("Kelp"));
         },
         [](CaptureBranding& b) { b.text = QStringLiteral("Kelp"); }},
        {"switched off", [&] { find<QCheckBox>("brandingEnabled")->click(); },
         [](CaptureBranding& b) { b.enabled = false; }},
    };
    for (const Case& c : cases) {
        CaptureBranding expected = record;
        c.expected(expected);
        c.act();
        EXPECT_EQ(record, expected) << c.what;
    }
    EXPECT_EQ(shown("brandOpacity"), "28%") << "0.29 is 28.999… and truncates";
    EXPECT_EQ(shown("brandSize"), "45%");
    EXPECT_EQ(shown("brandMargin"), "10%");
    // Off keeps every value, and the text and its colour stay for the next time.
    EXPECT_EQ(record.text, "Kelp");
    EXPECT_EQ(record.width, 0.45);
}

TEST_F(BrandingControls, RefreshingShowsDamagedValuesWithoutWritingThemBack)
{
    CaptureBranding damaged;
    damaged.enabled = true;
    damaged.width = 0.9;
    damaged.opacity = std::numeric_limits<double>::quiet_NaN();
    damaged.margin = 1e300;
    damaged.position = 12;
    damaged.color = QStringLiteral("123456");
    damaged.text = QString(200, QLatin1Char('x'));
    showRecord(damaged);
    controls.refresh();
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(shown("brandSize"), "90%");
    EXPECT_EQ(shown("brandOpacity"), "–%");
    EXPECT_EQ(shown("brandMargin"), "–%");
    EXPECT_EQ(slider("brandSize")->value(), 8000) << "held at the end of its range";
    EXPECT_EQ(slider("brandOpacity")->value(), 0);
    EXPECT_EQ(find<QComboBox>("brandPosition")->currentIndex(), -1);
    EXPECT_EQ(find<QComboBox>("brandColor")->currentIndex(), -1);
    EXPECT_EQ(find<QLineEdit>("brandName")->text(), damaged.text) << "shown as stored";
    EXPECT_EQ(record.width, 0.9);

    // Stored values show as the record holds them, truncated.
    struct Case {
        double width;
        const char* label;
    };
    for (const Case c : {Case{0.2, "20%"}, Case{0.29, "28%"}, Case{0.05, "5%"}, Case{0.8, "80%"}, Case{-0.019, "-1%"}}) {
        damaged.width = c.width;
        showRecord(damaged);
        EXPECT_EQ(shown("brandSize"), c.label) << c.width;
    }
    EXPECT_EQ(writes, 0);
}

TEST_F(BrandingControls, RefreshingKeepsTheWidgetsSoADragGoesOn)
{
    CaptureBranding on;
    on.enabled = true;
    showRecord(on);
    const QList<QWidget*> before = controls.findChildren<QWidget*>();
    QSlider* size = slider("brandSize");
    size->setSliderDown(true);
    size->setValue(5000);
    EXPECT_EQ(record.width, 0.5);
    // Another change arrives while the thumb is held: the slider stays where the user has it.
    record.opacity = 0.5;
    controls.refresh();
    EXPECT_EQ(size->value(), 5000);
    EXPECT_TRUE(size->isSliderDown());
    size->setValue(5200);
    size->setSliderDown(false);
    EXPECT_EQ(record.width, 0.52);
    EXPECT_EQ(record.opacity, 0.5);
    EXPECT_EQ(controls.findChildren<QWidget*>(), before);
}

TEST_F(BrandingControls, TheBrandNameKeepsAHundredAndTwentyCharacters)
{
    const QString flag = QStringLiteral("\U0001F1F3\U0001F1F4");
    CaptureBranding on;
    on.enabled = true;
    on.text = QString();
    for (int i = 0; i < 118; ++i)
        on.text += flag;
    on.text += QStringLiteral("e\u0301");
    showRecord(on);
    auto* name = find<QLineEdit>("brandName");
    name->end(false);
    name->insert(flag + flag + flag); // pasted: only the first fits
    EXPECT_EQ(TextCharacters::count(record.text), 120);
    EXPECT_TRUE(record.text.endsWith(QStringLiteral("e\u0301") + flag));
    EXPECT_EQ(name->text(), record.text);

    QTest::keyClicks(name, QStringLiteral("z")); // the 121st character
    EXPECT_EQ(TextCharacters::count(record.text), 120);
    EXPECT_FALSE(record.text.contains(QLatin1Char('z')));
    EXPECT_EQ(name->text(), record.text);
}

TEST_F(BrandingControls, SwitchedOffOnlyTheToggleAndResetStayActive)
{
    const QList<const char*> inactive{"contentText",   "contentLogo", "brandName",    "brandColor",
                                      "brandPosition", "brandSize",   "brandOpacity", "brandMargin"};
    for (const bool logo : {false, true}) {
        CaptureBranding off;
        off.usesLogo = logo;
        showRecord(off);
        for (const char* name : inactive) {
            QWidget* w = controls.findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(w, nullptr) << name;
            EXPECT_FALSE(w->isEnabled()) << name;
            EXPECT_EQ(w->isVisible(), logo ? QByteArray(name) != "brandName" && QByteArray(name) != "brandColor" : true)
                << name;
        }
        EXPECT_EQ(find<QPushButton>("chooseLogo")->isVisible(), logo);
        EXPECT_FALSE(find<QPushButton>("chooseLogo")->isEnabled());
        EXPECT_TRUE(find<QCheckBox>("brandingEnabled")->isEnabled());
        EXPECT_TRUE(find<QPushButton>("resetBranding")->isEnabled());
    }
    auto* position = find<QComboBox>("brandPosition");
    ASSERT_EQ(position->count(), 9);
    EXPECT_EQ(position->itemText(0), "Top left");
    EXPECT_EQ(position->itemText(8), "Bottom right");
}

TEST_F(BrandingControls, LogosAreCopiedInAndAFailedImportKeepsTheEarlierOne)
{
    CaptureBranding logoMode;
    logoMode.enabled = true;
    logoMode.usesLogo = true;
    showRecord(logoMode);
    auto* choose = find<QPushButton>("chooseLogo");
    auto* remove = find<QPushButton>("removeLogo");
    auto* note = find<QLabel>("logoNote");
    EXPECT_EQ(choose->text(), "Choose logo…");
    EXPECT_FALSE(remove->isVisible());
    EXPECT_EQ(note->text(), "Choose a PNG or JPEG. Transparent PNG works well.");

    // Cancelled: nothing written.
    choose->click();
    EXPECT_EQ(writes, 0);

    QImage picture(1600, 400, QImage::Format_ARGB32);
    picture.fill(QColor(20, 140, 90));
    chosenFile = logoFile(picture);
    choose->click();
    ASSERT_TRUE(record.logoPNG);
    EXPECT_EQ(QImage::fromData(*record.logoPNG).size(), QSize(1024, 256));
    EXPECT_EQ(choose->text(), "Replace logo…");
    EXPECT_TRUE(remove->isVisible());
    EXPECT_EQ(note->text(), "Logo copied into this project. Original file can be moved safely.");
    EXPECT_TRUE(QFile::remove(*chosenFile)) << "the project keeps its own copy";
    const QByteArray first = *record.logoPNG;

    // Not a picture, too large, and gone: each says why and keeps the logo.
    const QString notes = dir.filePath(QStringLiteral("notes.png"));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("These are notes, not a picture.\n");
    }
    const QString large = dir.filePath(QStringLiteral("large.png"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(picture));
        ASSERT_TRUE(file.resize(10'000'001));
    }
    const int before = writes;
    for (const QString& path : {notes, large, dir.filePath(QStringLiteral("missing.png"))}) {
        chosenFile = path;
        choose->click();
    }
    ASSERT_EQ(errors.size(), 3);
    EXPECT_EQ(errors[0], unreadableLogo);
    EXPECT_EQ(errors[1], "Choose a logo smaller than 10 MB.");
    EXPECT_TRUE(errors[2].startsWith("The logo file could not be opened: ")) << errors[2].toStdString();
    EXPECT_EQ(writes, before);
    EXPECT_EQ(record.logoPNG, first);

    remove->click();
    EXPECT_FALSE(record.logoPNG);
    EXPECT_TRUE(record.usesLogo);
    find<QPushButton>("contentText")->click();
    find<QPushButton>("contentLogo")->click();
    EXPECT_EQ(choose->text(), "Choose logo…");
    EXPECT_FALSE(remove->isVisible());
}

TEST_F(BrandingControls, ResetWritesTheDefaultRecordSoTheWatermarkIsOff)
{
    CaptureBranding custom;
    custom.enabled = true;
    custom.usesLogo = true;
    custom.logoPNG = QByteArray("\x89PNG");
    custom.text = QStringLiteral("Kelp");
    custom.position = 0;
    custom.width = 0.5;
    custom.opacity = 0.3;
    custom.margin = 0.1;
    custom.color = QStringLiteral("20242D");
    showRecord(custom);
    find<QPushButton>("resetBranding")->click();
    EXPECT_EQ(record, CaptureBranding());
    EXPECT_FALSE(record.enabled);
    EXPECT_FALSE(find<QCheckBox>("brandingEnabled")->isChecked());
    EXPECT_EQ(find<QComboBox>("brandPosition")->currentText(), "Bottom right");
    EXPECT_EQ(find<QComboBox>("brandColor")->currentText(), "White");
}

TEST(BrandingPopover, TheBrandingButtonOpensItAndEditsReachTheScreenshot)
{
    auto host = std::make_unique<FakeEditorHost>();
    FakeEditorHost& seen = *host;
    QImage picture(800, 400, QImage::Format_RGB32);
    picture.fill(Qt::black);
    CaptureProject project(QStringLiteral("Shot"), QStringLiteral("image"), 800, 400);
    ScreenshotEditorView page(std::move(host), project, picture);
    page.resize(1200, 800);
    page.show();
    ScreenshotEditor& editor = page.editor();
    auto* button = page.findChild<QPushButton*>(QStringLiteral("branding"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(page.brandingControls(), nullptr);

    button->click();
    EXPECT_TRUE(editor.showingBranding());
    ScreenshotBrandingControls* controls = page.brandingControls();
    ASSERT_NE(controls, nullptr);
    EXPECT_TRUE(controls->isVisible());
    EXPECT_EQ(editor.project().branding, std::nullopt) << "opening writes nothing";

    controls->findChild<QCheckBox*>(QStringLiteral("brandingEnabled"))->click();
    auto* size = controls->findChild<QSlider*>(QStringLiteral("brandSize"));
    for (int step = 2100; step <= 3000; step += 100)
        size->setValue(step);
    ASSERT_TRUE(editor.project().branding);
    EXPECT_TRUE(editor.project().branding->enabled);
    EXPECT_EQ(editor.project().branding->width, 0.3);
    EXPECT_EQ(editor.undoStack().size(), 1) << "quick changes are one step";
    EXPECT_TRUE(editor.dirty());
    // The watermark reaches the flattened picture: white text over black.
    const QImage flat = editor.flattenedImage();
    bool white = false;
    for (int y = 300; y < 400 && !white; ++y)
        for (int x = 500; x < 800 && !white; ++x)
            white = qRed(flat.pixel(x, y)) > 128;
    EXPECT_TRUE(white);

    // Undo shows in the open popover; the popover is the same one.
    editor.undo();
    EXPECT_FALSE(controls->findChild<QCheckBox*>(QStringLiteral("brandingEnabled"))->isChecked());
    EXPECT_EQ(page.brandingControls(), controls);

    QTest::keyClick(controls, Qt::Key_Escape);
    EXPECT_FALSE(editor.showingBranding());
    EXPECT_EQ(page.brandingControls(), nullptr);
    editor.toggleBranding();
    EXPECT_EQ(page.brandingControls(), controls);
    editor.toggleBranding();
    EXPECT_EQ(page.brandingControls(), nullptr);

    // A press on the page closes it; the button toggles it rather than reopening it at once.
    editor.toggleBranding();
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(5, page.height() - 5));
    EXPECT_FALSE(editor.showingBranding());
    EXPECT_EQ(page.brandingControls(), nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(page.brandingControls(), controls);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(editor.showingBranding());
    EXPECT_EQ(page.brandingControls(), nullptr);

    // The file panel is a window of the popover's: presses and Escape there leave the popover
    // open, and the logo or the failure on the error line arrives in it.
    editor.toggleBranding();
    controls->findChild<QCheckBox*>(QStringLiteral("brandingEnabled"))->click();
    controls->findChild<QPushButton*>(QStringLiteral("contentLogo"))->click();
    QTemporaryDir dir;
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    QImage green(40, 20, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(logo));
    for (const QString& file : {logo, QStringLiteral("/nonexistent/logo.png")}) {
        controls->setLogoChooser([&](QWidget* parent) {
            QDialog filePanel(parent);
            filePanel.resize(300, 200);
            filePanel.show();
            QTest::mouseClick(&filePanel, Qt::LeftButton);
            QTest::keyClick(&filePanel, Qt::Key_Escape);
            EXPECT_FALSE(filePanel.isVisible());
            EXPECT_EQ(page.brandingControls(), controls);
            EXPECT_TRUE(editor.showingBranding());
            return std::optional<QString>(file);
        });
        controls->findChild<QPushButton*>(QStringLiteral("chooseLogo"))->click();
        EXPECT_TRUE(editor.showingBranding());
        EXPECT_EQ(page.brandingControls(), controls);
    }
    ASSERT_TRUE(editor.project().branding->logoPNG);
    EXPECT_EQ(QImage::fromData(*editor.project().branding->logoPNG).size(), QSize(40, 20));
    ASSERT_EQ(seen.errors.size(), 1);
    EXPECT_TRUE(seen.errors[0].startsWith("The logo file could not be opened: "));
}

} // namespace
