// The video editor's inspector driven with the real pointer and keys on a generated recording
// with a camera, a microphone and recorded clicks: every tab is chosen from the tab bar, the
// microphone volume is dragged, click effects are turned on, a click note is begun, zoom
// focus is asked for and the project folder is revealed. KELVORAN_SNAPSHOTS names a folder
// for a grab of the screen on each tab, in a light and a dark palette, to look at.
#include "display_pointer.h"
#include "library_grid_road.h"
#include "app/app_model_fixture.h"
#include "app/content_state.h"
#include "app/library_page_binding.h"
#include "app/main_window_binding.h"
#include "app/model_editor_host.h"
#include "platform/memory_defaults.h"
#include "recognition/intelligence_consent.h"
#include "support/child_display.h"
#include "support/fake_file_manager.h"
#include "support/fake_language_model.h"
#include "support/fake_translator.h"
#include "support/golden_image.h"
#include "support/held_transcriber.h"
#include "ui/main_window.h"
#include "ui/sidebar_view.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_editor_view.h"
#include "video-editor/video_inspector_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QWindow>

namespace {

constexpr char childVariable[] = "KELVORAN_VIDEO_INSPECTOR_ROAD_CHILD";

using namespace DisplayPointer;
using DisplayPointer::xdotool; // not the one of the child display's helpers

class VideoInspectorRoad : public AppModelFixture {
protected:
    // Makes a track of `seconds` from an FFmpeg lavfi source.
    static bool generate(const QStringList& args)
    {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y"} + args);
        return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
    }
    void snapshot(const QString& name)
    {
        const QByteArray folder = qgetenv("KELVORAN_SNAPSHOTS");
        if (folder.isEmpty())
            return;
        // Lets the last change paint before the grab.
        waitUntil([] { return false; }, 300);
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "x11grab", "-i", qEnvironmentVariable("DISPLAY"),
                                "-frames:v", "1", QString::fromUtf8(folder) + "/inspector-" + name + ".png"});
        ffmpeg.waitForFinished(20000);
    }
};

TEST_F(VideoInspectorRoad, EveryTabWithThePointer)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "X11 tests need the display scripts/test starts";
    // A display of its own: the pointer it moves and the windows it raises are nobody else's.
    if (!inChildProcess(childVariable)) {
        runInChildDisplay(childVariable, {.screen = "1920x1080x24"});
        return;
    }
    CaptureProject recording("Inspector walk", "video", 640, 360);
    recording.duration = 10;
    recording.edits.end = 10;
    recording.screen = MediaFile{QStringLiteral("screen.mov"), 0};
    recording.camera = MediaFile{QStringLiteral("camera.mov"), 0};
    recording.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0};
    recording.clicks = QList<RecordedClick>{{1.5, 0.3, 0.4, 1}, {4.25, 0.6, 0.5, 1}, {10, 0.5, 0.5, 1}};
    recording.edits.captions =
        QList<VideoCaption>{{0, 2, QStringLiteral("Open the settings")}, {2, 4, QStringLiteral("and choose Export.")}};
    library->prepareFolder(recording);
    const QString package = library->folder(recording);
    ASSERT_TRUE(generate({"-f", "lavfi", "-i", "testsrc=size=640x360:rate=30", "-t", "10", "-c:v", "libx264",
                          "-pix_fmt", "yuv420p", package + "/screen.mov"}));
    ASSERT_TRUE(generate({"-f", "lavfi", "-i", "smptebars=size=320x240:rate=30", "-t", "10", "-c:v", "libx264",
                          "-pix_fmt", "yuv420p", package + "/camera.mov"}));
    ASSERT_TRUE(
        generate({"-f", "lavfi", "-i", "sine=frequency=440:duration=10", "-c:a", "aac", package + "/microphone.m4a"}));
    library->update(recording);
    ASSERT_EQ(library->projects().size(), 1);

    MemoryDefaults toolDefaults;
    IntelligenceConsent consent(toolDefaults);
    FakeLanguageModel languageModel;
    FakeTranslator translator;
    HeldTranscriber transcriber;
    FakeFileManager files;
    EditorServices services;
    services.fileManager = &files;
    services.textTools.emplace(TextToolServices{consent, languageModel, translator});
    services.transcriber = &transcriber;
    MainWindow window;
    ContentState& state = bindMainWindow(*model, window, services);
    bindLibraryPage(*model, window, state, nullptr, files);
    window.sidebar().pageButton("library")->click();
    // Within the screen, so that no window manager moves it after it is shown.
    window.resize(1200, 900);
    ASSERT_TRUE(LibraryGridRoad::showFocused(window));
    VideoEditorView* page = LibraryGridRoad::openFirstRecording(window);
    ASSERT_NE(page, nullptr) << "the card did not open the editor";
    VideoEditorState& editor = page->editor();
    auto* inspector = page->findChild<VideoInspectorView*>();
    ASSERT_NE(inspector, nullptr);
    auto* title = inspector->findChild<QLabel*>("inspectorTitle");
    ASSERT_TRUE(waitUntil([&] { return title->isVisible(); }, 10000));
    EXPECT_EQ(title->text(), "Canvas & layout");

    const QPalette before = QApplication::palette();
    const QList<std::pair<QString, QString>> tabs{{"walkthrough", "Walkthrough"}, {"zoom", "Zoom"},
                                                  {"clicks", "Clicks"},           {"audio", "Audio"},
                                                  {"captions", "Captions"},       {"notes", "Notes"},
                                                  {"video", "Canvas & layout"}};
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(GoldenImage::palette(dark));
        for (const auto& [key, text] : tabs) {
            SCOPED_TRACE(key.toStdString());
            ASSERT_TRUE(click(page->button("tab-" + key)));
            ASSERT_TRUE(waitUntil([&] { return editor.inspector() == key && title->text() == text; }, 10000));
            EXPECT_EQ(inspector->pages().currentWidget(), inspector->page(key));
            snapshot((dark ? "dark-" : "light-") + key);
        }
    }
    QApplication::setPalette(before);

    // The microphone's volume follows a drag and becomes one undo step at the release.
    ASSERT_TRUE(click(page->button("tab-audio")));
    auto* mic = inspector->page("audio")->findChild<QSlider*>("microphoneVolume");
    ASSERT_TRUE(waitUntil([&] { return mic->isVisible(); }, 10000));
    const QPoint right = mic->mapToGlobal(QPoint(mic->width() - 3, mic->height() / 2));
    const QPoint middle = mic->mapToGlobal(QPoint(mic->width() / 2, mic->height() / 2));
    ASSERT_TRUE(moveTo(right) && xdotool({"mousedown", "1"}));
    ASSERT_TRUE(moveTo(middle));
    ASSERT_TRUE(waitUntil([&] { return editor.project().edits.microphoneVolume < 0.8f; }, 10000));
    EXPECT_FALSE(editor.canUndo()) << "nothing is committed while the slider is held";
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(waitUntil([&] { return editor.undoEdits().size() == 1; }, 10000)) << "the release did not commit";

    // Click effects on, then a note for the second recorded click.
    ASSERT_TRUE(click(page->button("tab-clicks")));
    QWidget* clicks = inspector->page("clicks");
    QCheckBox* show = nullptr;
    for (QCheckBox* box : clicks->findChildren<QCheckBox*>())
        if (box->text() == "Show mouse clicks")
            show = box;
    ASSERT_TRUE(waitUntil([&] { return show && show->isVisible(); }, 10000));
    // On its box: the check box reaches past its text, where a press does nothing.
    ASSERT_TRUE(moveTo(show->mapToGlobal(QPoint(8, show->height() / 2))) && xdotool({"click", "1"}));
    ASSERT_TRUE(waitUntil([&] { return editor.project().edits.clickEffects.has_value(); }, 10000));
    EXPECT_TRUE(editor.project().edits.clickEffects->enabled);
    EXPECT_FALSE(clicks->findChild<QAbstractButton*>("addNote-2")->isEnabled()) << "the click at the trim end";
    // The effects' details push the rows down, and the wrapped texts may move them again
    // once a scroll bar takes its room: the layouts settle before the button is aimed at.
    auto* size = clicks->findChild<QSlider*>("clickEffectSize");
    auto* addNote = clicks->findChild<QAbstractButton*>("addNote-1");
    ASSERT_TRUE(waitUntil([&] { return size->isVisible(); }, 10000));
    for (int pass = 0; pass < 8; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    ASSERT_GT(addNote->mapTo(clicks, QPoint()).y(), size->mapTo(clicks, QPoint()).y());
    ASSERT_TRUE(click(addNote));
    ASSERT_TRUE(waitUntil([&] { return editor.showingNote(); }, 10000));
    EXPECT_EQ(editor.pendingNote(), (RecordedClick{4.25, 0.6, 0.5, 1}));
    EXPECT_DOUBLE_EQ(editor.time(), 4.25);
    editor.setShowingNote(false);

    // Zoom focus is asked for in the preview.
    ASSERT_TRUE(click(page->button("tab-zoom")));
    auto* choose = inspector->page("zoom")->findChild<QAbstractButton*>("chooseZoomFocus");
    ASSERT_TRUE(waitUntil([&] { return choose->isVisible(); }, 10000));
    ASSERT_TRUE(click(choose));
    ASSERT_TRUE(waitUntil([&] { return editor.placingZoom(); }, 10000));

    // The project's folder is shown in the file manager.
    auto* reveal = inspector->page("zoom")->findChild<QAbstractButton*>("revealProject");
    ASSERT_TRUE(click(reveal));
    ASSERT_TRUE(waitUntil([&] { return !files.shown.isEmpty(); }, 10000));
    EXPECT_EQ(files.shown.last(), package);
}

} // namespace
