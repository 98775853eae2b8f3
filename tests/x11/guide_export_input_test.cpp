// Keys typed while a guide export runs wait until it is done, as they would behind a busy
// main thread, and are then delivered whole: nothing can change the guide mid-export, and
// nothing the user typed is lost.
#include "guides/guide_file_asker.h"
#include "guides/step_guide.h"
#include "guides/step_guide_recorder.h"
#include "support/child_display.h"
#include "support/event_wait.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

constexpr char childVariable[] = "KELVORAN_GUIDE_EXPORT_INPUT_CHILD";

class FileAnswer : public GuideFileAsker {
public:
    explicit FileAnswer(QString path) : path_(std::move(path)) {}
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    std::optional<QString> chooseFileToSave(const QString&, const QString&) override { return path_; }
    std::optional<QString> chooseGuideLocation(const GuideLocation&) override { return std::nullopt; }
    std::optional<QString> chooseFileToOpen(const QString&, Readable) override { return std::nullopt; }
    bool confirm(const QString&, const QString&, const QString&) override { return false; }

private:
    QString path_;
};

// Full-screen steps: an export of forty of them takes a good while.
StepGuide largeGuide()
{
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(QColor(0xF3, 0xF4, 0xF7));
    QPainter painter(&picture);
    for (int y = 60; y < 1060; y += 26)
        painter.drawText(300, y, QStringLiteral("A row of text to encode, at %1.").arg(y));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    StepGuide guide;
    guide.title = QStringLiteral("Held");
    for (int i = 0; i < 40; ++i)
        guide.steps.append(GuideStep(QStringLiteral("Step %1").arg(i + 1), png, {0.4, 0.5}));
    return guide;
}

TEST(GuideExportInput, KeysTypedDuringAnExportWaitAndArriveWhole)
{
    if (!inChildProcess(childVariable)) {
        runInChildDisplay(childVariable, {.screen = "1280x800x24"});
        return;
    }
    QLineEdit field;
    field.setWindowTitle(QStringLiteral("Typing target"));
    field.resize(300, 40);
    field.show();
    ASSERT_TRUE(waitUntil([&] { return field.isVisible() && field.windowHandle()->isExposed(); }, 10000));
    field.activateWindow();
    ASSERT_EQ(QProcess::execute("xdotool", {"search", "--sync", "--name", "Typing target", "windowfocus", "--sync"}), 0);
    ASSERT_TRUE(waitUntil([&] { return field.hasFocus(); }, 10000));

    QTemporaryDir dir;
    FileAnswer answer(dir.filePath(QStringLiteral("held.html")));
    StepGuideRecorder recorder(&answer);
    recorder.setGuide(largeGuide());

    bool typed = false;
    int turnsAfterTyping = 0;
    QString seenMeanwhile;
    QTimer turn;
    turn.callOnTimeout([&] {
        if (!typed) {
            typed = true;
            // The keys are with the X server when xdotool returns.
            QProcess::execute("xdotool", {"type", "--delay", "0", "abc"});
            return;
        }
        ++turnsAfterTyping;
        seenMeanwhile += field.text();
    });
    turn.start(0);
    recorder.exportHTML();
    turn.stop();

    ASSERT_TRUE(recorder.problem().isEmpty()) << recorder.problem().toStdString();
    ASSERT_TRUE(typed) << "the event loop stood still during the export";
    ASSERT_GT(turnsAfterTyping, 0) << "the export ended before the keys could arrive";
    EXPECT_TRUE(seenMeanwhile.isEmpty()) << "keys reached the field mid-export: " << seenMeanwhile.toStdString();
    EXPECT_TRUE(waitUntil([&] { return field.text() == "abc"; }, 10000))
        << "held keys were lost: " << field.text().toStdString();
}

} // namespace
