#include "recovery_fixture.h"

#include "library/recording_recovery.h"
#include "library/recovery_view.h"
#include "platform/ffmpeg/ffmpeg_track_salvager.h"
#include "platform/quit_request.h"
#include "support/fake_file_manager.h"
#include "support/gated_track_salvager.h"
#include "support/pipe_trap.h"
#include "support/shown_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace RecoveryFixture;

class RecoveryViewTest : public LibraryTest {
protected:
    FfmpegTrackSalvager real;
    GatedTrackSalvager gated{real};
    FakeFileManager files;
    QList<QUuid> selected;
    OwnDataHome dataHome{tmp.filePath("data")};

    void SetUp() override { Tracks::get(); }
    void TearDown() override
    {
        gated.open(); // a salvage still held would outlive the test
    }

    QString packageOf(const QString& name) const { return recordings() + "/" + name + ".kelvoranrecording"; }

    CaptureProject addInterrupted(const QString& name, int dayOfMonth, bool withScreen = true)
    {
        CaptureProject project = interruptedRecording(name);
        project.date = Timestamp::fromDateTime(day(dayOfMonth));
        writePackage(packageOf(name), project);
        if (!withScreen) {
            QFile::remove(packageOf(name) + "/screen.mov");
            QFile::remove(packageOf(name) + "/camera.mov");
        }
        return project;
    }

    std::unique_ptr<RecoveryView> makeView(Library& library)
    {
        auto view =
            std::make_unique<RecoveryView>(library, gated, files, [this](const QUuid& id) { selected.append(id); });
        view->show();
        return view;
    }

    static QWidget* row(RecoveryView& view, const CaptureProject& project)
    {
        return view.findChild<QWidget*>(idString(project.id));
    }
    static QPushButton* button(QWidget* row, const QString& text)
    {
        for (QPushButton* b : row->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    static QToolButton* trash(QWidget* row) { return row->findChild<QToolButton*>("trash"); }

    static void waitFor(const std::function<bool()>& condition, int limitMs = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    static QString messageText(RecoveryView& view)
    {
        auto* label = view.findChild<QLabel*>("message");
        return label && label->isVisible() ? label->text() : QString();
    }
};

TEST_F(RecoveryViewTest, WithoutInterruptedRecordingsSaysSo)
{
    auto library = openChosen();
    auto view = makeView(*library);
    EXPECT_EQ(view->size(), QSize(660, 400));
    EXPECT_EQ(view->windowModality(), Qt::WindowModal);
    QStringList texts;
    for (QLabel* label : view->findChildren<QLabel*>())
        if (label->isVisible())
            texts.append(label->text());
    EXPECT_EQ(texts, (QStringList{"Interrupted recordings",
                                  "Kelvoran can recover playable fragments after an interruption. The last few "
                                  "seconds or unfinished audio may be unavailable. Your original files are kept.",
                                  "No interrupted recordings found."}));
    EXPECT_EQ(view->findChild<QListWidget*>()->count(), 0);
    EXPECT_TRUE(view->findChild<QPushButton*>()->isEnabled());
}

TEST_F(RecoveryViewTest, WhileSalvagingOnlyShowFilesWorks)
{
    const CaptureProject older = addInterrupted("Older", 2);
    const CaptureProject newer = addInterrupted("Newer", 5);
    auto library = openChosen();
    auto view = makeView(*library);
    auto* list = view->findChild<QListWidget*>();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemWidget(list->item(0))->objectName(), idString(newer.id)) << "newest first";

    button(row(*view, older), "Recover")->click();
    ASSERT_EQ(view->working(), older.id);
    waitFor([&] { return gated.started() > 0; });

    // The salvage is held on its worker; the sheet still answers.
    QWidget* salvaging = row(*view, older);
    QWidget* other = row(*view, newer);
    EXPECT_FALSE(button(salvaging, "Recover")->isVisible());
    EXPECT_TRUE(salvaging->findChild<QProgressBar*>()->isVisible());
    EXPECT_FALSE(other->findChild<QProgressBar*>()->isVisible());
    EXPECT_FALSE(button(other, "Recover")->isEnabled());
    EXPECT_FALSE(trash(other)->isEnabled());
    EXPECT_FALSE(trash(salvaging)->isEnabled());
    EXPECT_FALSE(button(view.get(), "Done")->isEnabled());
    ASSERT_TRUE(button(other, "Show files")->isEnabled());
    button(other, "Show files")->click();
    button(salvaging, "Show files")->click();
    EXPECT_EQ(files.shown, (QStringList{packageOf("Newer"), packageOf("Older")}));
    view->reject();
    EXPECT_TRUE(view->isVisible()) << "no closing while a salvage runs";

    gated.open();
    waitFor([&] { return !view->working(); });
    EXPECT_EQ(messageText(*view), "Recovered playable tracks. Review the recording before exporting.");
    EXPECT_EQ(selected, QList<QUuid>{older.id});
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(row(*view, older), nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(button(view.get(), "Done")->isEnabled());
    EXPECT_TRUE(button(row(*view, newer), "Recover")->isEnabled());
}

// A quit closes every window first, and one that stays open cancels it: a signal that asks
// Kelvoran to quit during a salvage must not be held by the sheet. The quit flag is never
// cleared, so this runs in a child process of its own.
TEST_F(RecoveryViewTest, AQuitClosesTheSheetDuringASalvage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto salvageThenQuit = [this] {
        const CaptureProject older = addInterrupted("Older", 2);
        auto library = openChosen();
        auto view = makeView(*library);
        button(row(*view, older), "Recover")->click();
        waitFor([&] { return gated.started() > 0; });
        if (gated.started() == 0 || !view->working())
            std::_Exit(2);
        view->close();
        const bool heldBeforeTheQuit = view->isVisible();
        requestQuit();
        QApplication::closeAllWindows();
        const bool closedForTheQuit = !view->isVisible();
        std::fprintf(stderr, "before the quit %s, for the quit %s\n", heldBeforeTheQuit ? "held" : "closed",
                     closedForTheQuit ? "closed" : "held");
        std::_Exit(heldBeforeTheQuit && closedForTheQuit ? 0 : 1);
    };
    EXPECT_EXIT(salvageThenQuit(), testing::ExitedWithCode(0), "");
}

TEST_F(RecoveryViewTest, EachResultReplacesTheLastMessage)
{
    const CaptureProject silent = addInterrupted("Audio only", 2, false);
    const CaptureProject whole = addInterrupted("Whole", 3);
    auto library = openChosen();
    auto view = makeView(*library);
    gated.open();

    button(row(*view, silent), "Recover")->click();
    waitFor([&] { return !view->working(); });
    EXPECT_EQ(messageText(*view), RecordingRecovery::noScreenMessage);
    EXPECT_NE(row(*view, silent), nullptr) << "a failed salvage keeps its row";
    EXPECT_TRUE(selected.isEmpty());
    auto* label = view->findChild<QLabel*>("message");
    EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));

    button(row(*view, whole), "Recover")->click();
    waitFor([&] { return !view->working(); });
    EXPECT_EQ(messageText(*view), "Recovered playable tracks. Review the recording before exporting.");
    EXPECT_EQ(row(*view, whole), nullptr);
    EXPECT_NE(row(*view, silent), nullptr);
}

// A checkpoint whose screen names no file of the package is listed as it says, with its
// other tracks under their own names: the salvage fails for want of a screen and leaves
// those tracks salvaged beside their originals, and the recording can still go.
TEST_F(RecoveryViewTest, ACheckpointWithoutAScreenFileIsListedAndCanGo)
{
    CaptureProject project = interruptedRecording("Dot");
    project.screen = MediaFile{".", 0};
    project.camera->name = "camera-2.mov";
    project.microphone->name = "voice.m4a";
    project.systemAudio->name = "desk.m4a";
    project.image = "../../outside.png";
    writePackage(packageOf("Dot"), project);
    // A screen file the checkpoint does not name is not taken for the screen.
    putTrack(packageOf("Dot"), "screen.mov", "screen.mov");
    auto library = openChosen();
    ASSERT_EQ(library->interrupted().size(), 1);
    const CaptureProject listed = library->interrupted().first();
    EXPECT_EQ(listed.id, project.id) << "listed as its checkpoint says";
    EXPECT_EQ(listed.name, "Dot");
    ASSERT_TRUE(listed.microphone);
    EXPECT_EQ(listed.microphone->name, "voice.m4a");
    EXPECT_FALSE(listed.image);
    EXPECT_EQ(library->problem(), std::nullopt);

    auto view = makeView(*library);
    ASSERT_NE(row(*view, project), nullptr);
    gated.open();
    button(row(*view, project), "Recover")->click();
    waitFor([&] { return !view->working(); });
    EXPECT_EQ(messageText(*view), RecordingRecovery::noScreenMessage);
    ASSERT_NE(row(*view, project), nullptr) << "a failed salvage keeps its row";
    EXPECT_EQ(library->interrupted().size(), 1);
    const QStringList made = recoveredFiles(packageOf("Dot"));
    EXPECT_EQ(made.size(), 3) << made.join(", ").toStdString();
    for (const char* key : {"camera", "microphone", "system"})
        EXPECT_EQ(made.filter(QString("recovered-") + key).size(), 1) << key;

    trash(row(*view, project))->click();
    auto* box = view->findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons())
        if (b->text() == "Move to Trash")
            b->click();
    waitFor([&] { return library->interrupted().isEmpty(); }, 5000);
    EXPECT_TRUE(library->interrupted().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(packageOf("Dot")));
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath("data/Trash/files/Dot.kelvoranrecording/voice.m4a")));
}

TEST_F(RecoveryViewTest, TrashAsksFirst)
{
    const CaptureProject project = addInterrupted("Unwanted", 2);
    auto library = openChosen();
    auto view = makeView(*library);
    const QMap<QString, QByteArray> before = snapshot(packageOf("Unwanted"));
    EXPECT_EQ(trash(row(*view, project))->toolTip(), "Move interrupted recording to Trash");

    auto confirmation = [&] {
        trash(row(*view, project))->click();
        auto* box = view->findChild<QMessageBox*>();
        EXPECT_EQ(view->trashCandidate().value_or(CaptureProject()).id, project.id);
        return box;
    };

    QMessageBox* box = confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Move this interrupted recording and its original files to Trash?");
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    box->button(QMessageBox::Cancel)->click();
    waitFor([&] { return !view->findChild<QMessageBox*>(); }, 2000);
    EXPECT_FALSE(view->trashCandidate());
    EXPECT_NE(row(*view, project), nullptr);
    EXPECT_EQ(library->interrupted().size(), 1);
    EXPECT_EQ(snapshot(packageOf("Unwanted")), before);

    box = confirmation();
    ASSERT_NE(box, nullptr);
    QAbstractButton* move = nullptr;
    for (QAbstractButton* b : box->buttons())
        if (b->text() == "Move to Trash")
            move = b;
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(box->buttonRole(move), QMessageBox::DestructiveRole);
    move->click();
    waitFor([&] { return !view->findChild<QMessageBox*>(); }, 2000);
    EXPECT_FALSE(view->trashCandidate());
    EXPECT_EQ(row(*view, project), nullptr);
    EXPECT_TRUE(library->interrupted().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(packageOf("Unwanted")));
    EXPECT_EQ(snapshot(tmp.filePath("data/Trash/files/Unwanted.kelvoranrecording")), before);
    EXPECT_EQ(messageText(*view), "");
}

// A package's name and its folder's name are the sender's: the sheet shows both as written,
// the folder's when it quotes it in a message, and never reads a file they name.
TEST_F(RecoveryViewTest, NamesFromThePackageShowAsWritten)
{
    PipeTrap trap(tmp.filePath("trap"));
    ASSERT_TRUE(trap.made());
    // A folder's name holds no slash; from the working folder it still names the trap.
    struct Back {
        QString to;
        ~Back() { QDir::setCurrent(to); }
    } back{QDir::currentPath()};
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    struct Case {
        QString folder;
        QString name;
    };
    const Case cases[] = {
        {"<img src=\"trap\">", "<img src=\"" + tmp.filePath("trap") + "\">"},
        {"<b>x", "<b>x</b>"},
        {"Tom & \"Jerry\"", "Tom & \"Jerry\""},
    };
    QList<CaptureProject> projects;
    for (const Case& c : cases) {
        CaptureProject project = interruptedRecording(c.name);
        project.date = Timestamp::fromDateTime(day(2 + int(projects.size())));
        writePackage(packageOf(c.folder), project);
        projects.append(project);
    }
    // With a file where the Trash would be, no package can go there: the sheet says which.
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("data")));
    QFile blocker(tmp.filePath("data/Trash"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto library = openChosen();
    auto view = makeView(*library);
    for (qsizetype i = 0; i < projects.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.folder.toStdString());
        QWidget* shown = row(*view, projects[i]);
        ASSERT_NE(shown, nullptr);
        QStringList texts;
        for (QLabel* label : shown->findChildren<QLabel*>())
            texts.append(shownText(label));
        EXPECT_TRUE(texts.contains(c.name)) << texts.join(" | ").toStdString();

        trash(shown)->click();
        auto* box = view->findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "Move to Trash")
                b->click();
        waitFor([&] { return !view->findChild<QMessageBox*>(); }, 5000);
        const QString message = shownText(view->findChild<QLabel*>("message"));
        EXPECT_TRUE(message.startsWith("“" + c.folder + ".kelvoranrecording” could not be moved to the Trash"))
            << message.toStdString();
    }
    EXPECT_EQ(library->interrupted().size(), projects.size());
    EXPECT_FALSE(trap.opened());
}

} // namespace
