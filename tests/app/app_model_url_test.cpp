// kelvoran:// actions and opened recording packages.
#include "app_model_fixture.h"

#include "app/recording_actions.h"
#include "model/capture_project.h"

#include <QJsonDocument>
#include <QUrl>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

using UrlActions = AppModelFixture;

struct RecordingSpy : RecordingActions {
    void startRecording() override { calls.append("start"); }
    void stopRecording() override { calls.append("stop"); }
    void togglePause() override { calls.append("pause"); }
    void switchLayout(CameraLayout layout) override { calls.append("layout " + layout.rawValue()); }
    void cancelRecordingSetup() override {}
    void restartIdlePreview(bool) override {}
    void startVideoGuide() override {}
    QStringList calls;
};

TEST_F(UrlActions, UnknownActionsAreReportedAndForeignTextIsIgnored)
{
    for (const char* text : {"kelvoran://", "kelvoran:capture", "kelvoran://open", "kelvoran://Capture",
                             "kelvoran://CAPTURE?destination=clipboard"}) {
        model->setError({});
        model->handleURL(QString::fromUtf8(text));
        EXPECT_EQ(model->error(), "Unknown Kelvoran action.") << text;
    }
    for (const char* text :
         {"KELVORAN://capture", "https://example.com", "capture", "/tmp/picture.png", "file:///tmp/picture.png", ""}) {
        model->setError({});
        model->handleURL(QString::fromUtf8(text));
        EXPECT_TRUE(model->error().isNull()) << text;
    }
    spin(300);
    EXPECT_EQ(regions.selections, 0);
    EXPECT_EQ(grabs(), 0);
}

TEST_F(UrlActions, CaptureReadsItsDestinationAndRepeatExactly)
{
    model->handleURL("kelvoran://capture?destination=clipboard&destination=library");
    settle();
    EXPECT_EQ(model->notice(), "Screenshot copied to clipboard");
    EXPECT_EQ(regions.selections, 1);

    for (const char* text :
         {"kelvoran://capture?repeat=TRUE&destination=editor", "kelvoran://capture?repeat=1&destination=editor"}) {
        model->handleURL(QString::fromUtf8(text));
        settle();
    }
    EXPECT_EQ(regions.selections, 3) << "only the exact value true repeats";
    model->handleURL("kelvoran://capture?repeat=true&destination=editor");
    settle();
    EXPECT_EQ(regions.selections, 3);
    EXPECT_EQ(model->notice(), "Screenshot ready to edit. Save when you are ready.");
}

// Links that ask for screenshots faster than they are taken lose none of them: each one
// waits for the screenshot before it.
TEST_F(UrlActions, CapturesAskedForDuringACaptureFollowIt)
{
    for (int i = 0; i < 6; ++i)
        model->handleURL("kelvoran://capture?destination=library");
    EXPECT_TRUE(model->busy());
    ASSERT_TRUE(waitUntil([this] { return model->library().projects().size() == 6 && !model->busy(); }, 20000))
        << model->library().projects().size() << " screenshots";
    EXPECT_EQ(regions.selections, 6);
    EXPECT_TRUE(model->error().isNull()) << model->error().toStdString();
}

TEST_F(UrlActions, AnUnknownDestinationStoresWithoutTheFolderPrompt)
{
    makeModel(std::nullopt);
    model->handleURL("kelvoran://capture?destination=Library");
    settle();
    EXPECT_EQ(asker.asked, 0);
    EXPECT_EQ(regions.selections, 1);

    model->handleURL("kelvoran://capture?destination=library");
    EXPECT_EQ(asker.asked, 1);
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(regions.selections, 1);
}

TEST_F(UrlActions, ScrollStartsAddsAndFinishScrollRoutesBySetting)
{
    const QImage tall = page(160, 500);
    showFrames({tall.copy(0, 0, 160, 300), tall.copy(0, 100, 160, 300), tall.copy(0, 200, 160, 300)});
    defaults.setString("destination", "clipboard");

    for (int i = 0; i < 3; ++i) {
        model->handleURL("kelvoran://scroll");
        settle();
    }
    EXPECT_EQ(model->scrollCount(), 3);
    model->handleURL("kelvoran://finish-scroll");
    EXPECT_EQ(model->scrollCount(), 0);
    EXPECT_EQ(model->notice(), "Scrolling screenshot copied");
    EXPECT_EQ(QImage::fromData(QGuiApplication::clipboard()->mimeData()->data("image/png"), "PNG").size(), tall.size());
}

TEST_F(UrlActions, LayoutNeedsARecordingAndAnExactMode)
{
    RecordingSpy recording;
    AppModel::Services services;
    services.recording = &recording;
    makeModel(captureFolder, services);

    model->handleURL("kelvoran://layout?mode=split");
    EXPECT_TRUE(recording.calls.isEmpty()) << "no recording runs";
    model->setRecording(true);
    for (const char* text : {"kelvoran://layout?mode=Split", "kelvoran://layout", "kelvoran://layout?mode",
                             "kelvoran://layout?mode=corner"})
        model->handleURL(QString::fromUtf8(text));
    EXPECT_TRUE(recording.calls.isEmpty());
    model->handleURL("kelvoran://layout?mode=split");
    model->handleURL("kelvoran://record");
    model->handleURL("kelvoran://pause");
    model->handleURL("kelvoran://stop");
    EXPECT_EQ(recording.calls, QStringList({"layout split", "start", "pause", "stop"}));
    EXPECT_TRUE(model->error().isNull());
}

TEST_F(UrlActions, LibraryShowsTheMainWindow)
{
    model->handleURL("kelvoran://library");
    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(model->error().isNull());
}

TEST_F(UrlActions, RecordingPackagesWaitForIdleAndReportLibraryErrors)
{
    const QString package = temp.filePath("Outside/Demo.kelvoranrecording");
    ASSERT_TRUE(QDir().mkpath(package));

    const std::pair<const char*, std::function<void(AppModel&)>> blocking[] = {
        {"busy", [](AppModel& m) { m.setBusy(true); }},
        {"recording", [](AppModel& m) { m.setRecording(true); }},
        {"exporting", [](AppModel& m) { m.setExporting(true); }},
    };
    for (const auto& [name, enter] : blocking) {
        makeModel(captureFolder);
        enter(*model);
        model->handleURL(package);
        EXPECT_EQ(model->error(), "Finish your capture or export before opening a recording.") << name;
    }

    // Not a recording project: the library's sentence.
    makeModel(captureFolder);
    model->handleURL(QUrl::fromLocalFile(package).toString());
    EXPECT_FALSE(model->error().isEmpty());
    EXPECT_TRUE(model->selection().isNull());
    EXPECT_EQ(presented, 0);

    // No capture folder and the user declines to choose one: nothing more is said.
    makeModel(std::nullopt);
    model->handleURL(package);
    EXPECT_EQ(asker.asked, 1);
    EXPECT_TRUE(model->error().isNull());
}

// A finished recording package outside the library.
QUuid writePackage(const QString& folder, const CaptureProject& project = CaptureProject("Demo", "video", 1280, 720))
{
    EXPECT_TRUE(QDir().mkpath(folder));
    QFile file(QDir(folder).filePath("project.json"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(project.toJson()).toJson());
    return project.id;
}

int packagesIn(const QString& folder)
{
    return QDir(folder).entryList({"*.kelvoranrecording"}, QDir::Dirs).size();
}

TEST_F(UrlActions, OpenedRecordingPackageIsImportedOnceAndSelected)
{
    const QString package = temp.filePath("Downloads/Demo.kelvoranrecording");
    const QUuid id = writePackage(package);
    const QString recordings = QDir(captureFolder).filePath("Recordings");

    model->setEditingClipboardPreview(true);
    model->handleURL(QUrl::fromLocalFile(package).toString());
    EXPECT_TRUE(model->error().isNull()) << model->error().toStdString();
    EXPECT_EQ(model->selection(), id);
    EXPECT_FALSE(model->editingClipboardPreview());
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(packagesIn(recordings), 1);

    // Already in the library: selected and shown again, not copied again.
    model->setSelection({});
    model->handleURL(package);
    EXPECT_EQ(model->selection(), id);
    EXPECT_EQ(presented, 2);
    EXPECT_EQ(packagesIn(recordings), 1);
}

// A package whose numbers no recording has is refused as it is opened, with the sentence that
// names them: nothing is copied, selected or shown.
TEST_F(UrlActions, RecordingPackagesWithImpossibleSizesOrLengthsAreRefusedWithASentence)
{
    struct Case {
        double width, height, duration;
        QString sentence;
    };
    const Case cases[] = {
        {40000, 40000, 4, "This recording is too large to open (40000 × 40000 pixels)."},
        {1e6, 1e6, 4, "This recording is too large to open (1000000 × 1000000 pixels)."},
        {1280, 720, 1e300, "This recording is too long to open (1e+300 seconds)."},
    };
    const QString recordings = QDir(captureFolder).filePath("Recordings");
    int n = 0;
    for (const Case& c : cases) {
        CaptureProject project("Hostile", "video", c.width, c.height);
        project.duration = c.duration;
        const QString package = temp.filePath(QString("Downloads/%1.kelvoranrecording").arg(++n));
        writePackage(package, project);
        model->setError({});
        model->handleURL(QUrl::fromLocalFile(package).toString());
        EXPECT_EQ(model->error(), c.sentence);
        EXPECT_TRUE(model->selection().isNull());
        EXPECT_EQ(presented, 0);
        EXPECT_EQ(packagesIn(recordings), 0);
    }
}

} // namespace
