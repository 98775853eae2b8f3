// The main window with a small real library, drawn offscreen in a light and a dark palette
// and compared with pictures checked by eye. KELVORAN_SNAPSHOTS names a folder to keep them in.
#include "app/content_state.h"
#include "app/library_page_binding.h"
#include "app/main_window_binding.h"
#include "ui/main_window_tint.h"

#include "app_model_fixture.h"
#include "library/capture_grid_model.h"
#include "library/library_page_view.h"
#include "library/screenshot_png.h"
#include "library/thumbnail_cache.h"
#include "model/json_codec.h"
#include "support/fake_file_manager.h"
#include "support/golden_image.h"
#include "support/secondary_contrast.h"
#include "ui/main_window.h"
#include "ui/sidebar_view.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>

namespace {

QImage screenshotPicture(QSize size, QColor top, const QString& text)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    painter.fillRect(QRect(0, 0, size.width(), size.height() / 5), top);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(size.height() / 10);
    painter.setFont(font);
    painter.drawText(image.rect().adjusted(20, size.height() / 4, -20, 0), Qt::AlignLeft | Qt::TextWordWrap, text);
    return image;
}

using MainWindowLook = AppModelFixture;

TEST_F(MainWindowLook, LibraryPageWithASmallRealLibrary)
{
    GoldenImage::pinFonts();
    defaults.setBool("permissionChecklistReviewedV2", true);
    const struct {
        const char* name;
        QSize size;
        QColor top;
        const char* text;
    } shots[] = {
        {"Checkout form", {1280, 800}, QColor(40, 120, 220), "Card number\nExpiry date\nPay now"},
        {"Build log with a rather long name that does not fit", {900, 1400}, QColor(30, 30, 30), "error: missing file"},
        {"Settings dialog", {800, 600}, QColor(220, 90, 40), "Dark mode\nNotifications"},
        {"Chart", {1600, 600}, QColor(40, 160, 90), "Revenue by quarter"},
    };
    for (const auto& shot : shots) {
        const QImage picture = screenshotPicture(shot.size, shot.top, QString::fromUtf8(shot.text));
        library->addScreenshot(ScreenshotPng::encode(picture), library->newScreenshotURL(QString::fromUtf8(shot.name)),
                               CaptureProject(QString::fromUtf8(shot.name), "image", shot.size.width(),
                                              shot.size.height()));
    }
    // A recording package with its thumbnail, marked as a favourite.
    CaptureProject recording("Team demo", "video", 1920, 1080);
    recording.duration = 754;
    recording.favorite = true;
    const QString package = captureFolder + "/Recordings/Team demo.kelvoranrecording";
    ASSERT_TRUE(QDir().mkpath(package));
    QFile project(package + "/project.json");
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    project.write(Json::encode(recording, Json::Pretty));
    project.close();
    ASSERT_TRUE(screenshotPicture({1920, 1080}, QColor(120, 60, 200), "Welcome, team").save(package + "/thumbnail.png"));
    library->reload();
    ASSERT_EQ(library->projects().size(), 5);

    const QByteArray keep = qgetenv("KELVORAN_SNAPSHOTS");
    for (const bool dark : {false, true}) {
        const QPalette before = QApplication::palette();
        QApplication::setPalette(GoldenImage::palette(dark));
        {
            FakeFileManager files;
            MainWindow window;
            applyTint(window);
            ContentState& state = bindMainWindow(*model, window);
            bindLibraryPage(*model, window, state, nullptr, files);
            window.sidebar().pageButton("library")->click();
            model->setNotice("Screenshot saved");
            window.resize(1190, 780);
            window.show();
            auto* grid = window.findChild<QListView*>("captureGrid");
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(grid->model()->rowCount(), 5);
            EXPECT_EQ(window.sidebar().findChild<QLabel*>("libraryCount")->text(), "5");
            state.setSearch("chart");
            EXPECT_EQ(grid->model()->rowCount(), 1);
            EXPECT_EQ(window.sidebar().findChild<QLabel*>("libraryCount")->text(), "5") << "the count ignores the search";
            state.setSearch("");
            grid->doItemsLayout(); // otherwise laid out on a timer
            // The cards' pictures are read on workers when drawn: draw until none is missing.
            auto* thumbnails = window.findChild<ThumbnailCache*>();
            ASSERT_NE(thumbnails, nullptr);
            QImage shot = window.grab().toImage();
            for (int i = 0; i < 10 && thumbnails->busy(); ++i) {
                ASSERT_TRUE(waitUntil([&] { return !thumbnails->busy(); }, 5000))
                    << "dark " << dark << " waiting " << thumbnails->waiting();
                shot = window.grab().toImage();
            }
            // Three columns of cards at this width.
            EXPECT_EQ(grid->visualRect(grid->model()->index(2, 0)).top(),
                      grid->visualRect(grid->model()->index(0, 0)).top());
            // The first card's picture area shows the recording's thumbnail, not only its background.
            const QRect first = grid->visualRect(grid->model()->index(0, 0));
            bool purple = false;
            for (int y = 0; y < 60 && !purple; ++y) {
                const QPoint at = grid->viewport()->mapTo(&window, first.topLeft() + QPoint(first.width() / 2, y));
                const QColor seen = shot.pixelColor(at * shot.devicePixelRatio());
                purple = seen.blue() > seen.green() + 80 && seen.red() > seen.green() + 30;
            }
            EXPECT_TRUE(purple) << "the recording's thumbnail is drawn; dark: " << dark;
            if (!keep.isEmpty())
                shot.save(QString::fromUtf8(keep) + (dark ? "/main-window-dark.png" : "/main-window-light.png"));
            GoldenImage::expectMatches(shot, dark ? "app/main-window-dark" : "app/main-window-light");
        }
        QApplication::setPalette(before);
    }
}

// The sidebar's and the library's quiet texts (card kinds, status, version) in a desktop's
// dark scheme.
TEST_F(MainWindowLook, QuietTextsReadClearlyInADesktopsDarkScheme)
{
    defaults.setBool("permissionChecklistReviewedV2", true);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(SecondaryText::applied(desktopDarkScheme()));
    {
        FakeFileManager files;
        MainWindow window;
        applyTint(window);
        ContentState& state = bindMainWindow(*model, window);
        bindLibraryPage(*model, window, state, nullptr, files);
        window.sidebar().pageButton("library")->click();
        window.resize(1190, 780);
        window.show();
        QCoreApplication::processEvents();
        EXPECT_GE(expectReadableSecondaryText(window), 3);
    }
    QApplication::setPalette(before);
}

} // namespace
