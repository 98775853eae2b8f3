// The text index of the real program across restarts: what was read from the screenshots is
// still there, and still found, after quitting and starting again; a screenshot removed while
// the program was not running takes its entry with it, and only its own.
#include "library/library.h"
#include "model/capture_project.h"
#include "platform/settings_defaults.h"
#include "platform/x11/x11_screen_capture.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

struct Shot {
    QString word;
    QRgb colour;
    QString id;   // upper-case, as the index keys it
    QString file; // its PNG
};

QByteArray wordPicture(const QString& word, QRgb colour)
{
    QImage image(900, 300, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(90);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, word);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

class TextIndexRestart : public ::testing::Test {
protected:
    PrivateDisplay server{QSize(1280, 800)};
    Sandbox sandbox{server.name(), {}};
    QList<Shot> shots{{"MARMALADE", qRgb(245, 140, 225), {}, {}},
                      {"TELESCOPE", qRgb(120, 220, 240), {}, {}},
                      {"PINEAPPLE", qRgb(240, 210, 30), {}, {}}};

    QString indexFile() const { return sandbox.root.filePath("data/Kelvoran/Search/text-index.json"); }

    QJsonObject index() const
    {
        QFile file(indexFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // A returning user's library: three screenshots, each with its word on a colour of its own.
    void keepScreenshots()
    {
        SettingsDefaults defaults(sandbox.settingsFile());
        Library library(sandbox.captures(), defaults);
        for (int i = 0; i < shots.size(); ++i) {
            Shot& shot = shots[i];
            const QString name = QStringLiteral("Capture %1").arg(i + 1);
            const CaptureProject project = library.addScreenshot(wordPicture(shot.word, shot.colour),
                                                                 library.newScreenshotURL(name),
                                                                 CaptureProject(name, QStringLiteral("image"), 900, 300));
            shot.id = project.id.toString(QUuid::WithoutBraces).toUpper();
            shot.file = project.savedImagePath.value_or(QString());
        }
        defaults.sync();
    }

    // Which of the screenshots' colours fill some of the screen, as their cards do.
    QList<bool> shownCards()
    {
        X11ScreenCapture screen(server.name());
        const QImage grab = screen.grabScreenArea(QRect(0, 0, 1280, 800), false);
        QList<bool> shown;
        for (const Shot& shot : shots) {
            int count = 0;
            for (int y = 0; y < grab.height(); y += 2) {
                const auto* line = reinterpret_cast<const QRgb*>(grab.constScanLine(y));
                for (int x = 0; x < grab.width(); x += 2) {
                    const QRgb p = line[x];
                    count += qAbs(qRed(p) - qRed(shot.colour)) < 24 && qAbs(qGreen(p) - qGreen(shot.colour)) < 24
                             && qAbs(qBlue(p) - qBlue(shot.colour)) < 24;
                }
            }
            shown.append(count > 300);
        }
        return shown;
    }

    bool waitForCards(const QList<bool>& expected, int timeoutMs = 30000)
    {
        return waitUntil([&] { return shownCards() == expected; }, timeoutMs);
    }

    QRect mainWindow()
    {
        const QStringList window = sandbox.mainWindow();
        return window.isEmpty() ? QRect() : sandbox.windowGeometry(window.first());
    }

    void click(QPoint at) { sandbox.click(at); }

    // The library page, by its entry in the sidebar.
    bool openLibrary()
    {
        const QRect window = mainWindow();
        if (window.isEmpty())
            return false;
        click(window.topLeft() + QPoint(60, 158));
        return true;
    }

    // Types into the library's search field, replacing what it held.
    void search(const QString& text)
    {
        const QRect window = mainWindow();
        click(window.topLeft() + QPoint(window.width() - 140, 62));
        sandbox.xdotool({"key", "ctrl+a", "BackSpace"});
        sandbox.xdotool({"type", "--delay", "20", text});
    }

    bool quit()
    {
        ::kill(static_cast<pid_t>(sandbox.app.processId()), SIGTERM);
        return sandbox.app.waitForFinished(20000) && sandbox.app.exitCode() == 0;
    }
};

TEST_F(TextIndexRestart, TheIndexOutlivesARestartAndLosesOnlyRemovedCaptures)
{
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    keepScreenshots();
    ASSERT_TRUE(sandbox.start());
    ASSERT_TRUE(openLibrary());
    ASSERT_TRUE(waitForCards({true, true, true})) << "the library page did not show the three screenshots";

    // "Index screenshot text", first in the row below the page's title.
    click(mainWindow().topLeft() + QPoint(300, 124));
    ASSERT_TRUE(waitUntil([&] { return index().size() == 3; }, 180000)) << "the screenshots were not indexed";
    for (const Shot& shot : shots) {
        const QString text = index().value(shot.id).toObject().value("text").toString();
        EXPECT_TRUE(text.contains(shot.word, Qt::CaseInsensitive)) << shot.word.toStdString() << " read as "
                                                                   << text.toStdString();
    }
    ASSERT_TRUE(quit());
    QFile saved(indexFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray indexed = saved.readAll();
    saved.close();

    // Started again: once the library is on screen, its index is as it was, and each word
    // finds its own screenshot without a new reading.
    ASSERT_TRUE(sandbox.start());
    ASSERT_TRUE(openLibrary());
    ASSERT_TRUE(waitForCards({true, true, true})) << "the library did not come back";
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), QString::fromUtf8(indexed)) << "the index was rewritten at the start";
    saved.close();
    for (int i = 0; i < shots.size(); ++i) {
        search(shots[i].word.toLower());
        QList<bool> only{false, false, false};
        only[i] = true;
        EXPECT_TRUE(waitForCards(only)) << shots[i].word.toStdString() << " did not find its screenshot alone";
    }
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), QString::fromUtf8(indexed)) << "searching changed the index";
    saved.close();
    ASSERT_TRUE(quit());

    // A screenshot deleted while Kelvoran was not running: at the next start its entry goes,
    // the others stay as they were.
    ASSERT_TRUE(QFile::remove(shots[2].file));
    ASSERT_TRUE(sandbox.start());
    ASSERT_TRUE(openLibrary());
    ASSERT_TRUE(waitForCards({true, true, false}));
    ASSERT_TRUE(waitUntil([&] { return index().size() != 3; }, 20000)) << "the removed capture's entry stayed";
    const QJsonObject pruned = index();
    const QJsonObject before = QJsonDocument::fromJson(indexed).object();
    QStringList kept{shots[0].id, shots[1].id};
    kept.sort();
    EXPECT_EQ(pruned.keys(), kept);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(pruned.value(shots[i].id), before.value(shots[i].id)) << shots[i].word.toStdString();
}

} // namespace
