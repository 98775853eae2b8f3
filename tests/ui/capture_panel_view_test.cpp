// The capture page as the user sees it: its regions following the settings and the model,
// and pictures of both modes in a light and a dark palette, checked by eye.
#include "timeline/click_effects_panel.h"
#include "capture/recording_presets.h"
#include "ui/camera_effects_help_view.h"
#include "ui/capture_area_view.h"
#include "ui/capture_panel_view.h"
#include "ui/capture_preview_view.h"
#include "ui/main_window.h"
#include "ui/recording_settings_panel.h"
#include "ui/screenshot_options_panel.h"
#include "widgets/segmented_picker_view.h"

#include "app/main_window_binding.h"
#include "app/recording_flow.h"
#include "app/recording_spy.h"
#include "app/screenshot_flow.h"
#include "capture/recording_layout_preview_view.h"
#include "support/fake_device_capture.h"
#include "session_fixture.h"
#include "support/golden_image.h"
#include "support/secondary_contrast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

namespace {

class CapturePanelViewTest : public SessionFixture {
protected:
    void SetUp() override
    {
        AppModelFixture::SetUp();
        model->setRecordingActions(&spy);
        media.cameras = {{"/dev/video0", "Integrated Camera"}};
        media.microphones = {{"alsa_input.pci", "Built-in Audio"}};
        devices.list = [this](MediaType type) { return capture.devices(type); };
        devices.systemDefault = [this](MediaType type) -> std::optional<CaptureDevice> {
            return type == MediaType::video ? std::optional(media.cameras.value(0)) : std::nullopt;
        };
    }

    std::unique_ptr<CapturePanelView> makeView(std::optional<QString> intelligenceNote = std::nullopt)
    {
        auto view = std::make_unique<CapturePanelView>(defaults, session(), devices, presets,
                                                       [intelligenceNote] { return intelligenceNote; });
        view->resize(950, 740);
        view->show();
        return view;
    }

    template <typename T = QWidget>
    static T* child(QWidget& view, const char* name)
    {
        T* found = view.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static QStringList items(QComboBox* picker)
    {
        QStringList texts;
        for (int i = 0; i < picker->count(); ++i)
            texts << picker->itemText(i);
        return texts;
    }

    RecordingSpy spy;
    RecordingPresets presets{defaults};
    CapturePanel::Devices devices;
};

// Layouts settle on posted events: a picture taken before them shows the old arrangement.
QImage picture(QWidget& view)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return view.grab().toImage();
}

QImage cameraFrame()
{
    QImage frame(640, 360, QImage::Format_RGB32);
    QPainter painter(&frame);
    QLinearGradient ground(0, 0, 0, 360);
    ground.setColorAt(0, QColor(70, 90, 120));
    ground.setColorAt(1, QColor(30, 40, 60));
    painter.fillRect(frame.rect(), ground);
    painter.setBrush(QColor(230, 190, 160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(320, 150), 60, 75);
    painter.setBrush(QColor(50, 110, 180));
    painter.drawEllipse(QPointF(320, 380), 150, 120);
    return frame;
}

TEST_F(CapturePanelViewTest, BothModesInALightAndADarkPalette)
{
    GoldenImage::pinFonts();
    const QByteArray keep = qgetenv("KELVORAN_SNAPSHOTS");
    for (const bool dark : {false, true}) {
        const QPalette before = QApplication::palette();
        QApplication::setPalette(GoldenImage::palette(dark));
        {
            defaults.setString("destination", "library");
            auto view = makeView();
            EXPECT_TRUE(child<QPushButton>(*view, "startCapture")->isEnabled());
            EXPECT_EQ(child<QPushButton>(*view, "startCapture")->text(), "Capture screenshot");
            EXPECT_EQ(child<QLabel>(*view, "privacyNote")->text(), "Private by default. Saved on your computer.");
            const QImage screenshot = picture(*view);

            view->panel().setMode("video");
            view->panel().setRecordingTab("camera");
            view->panel().setCamera(true);
            model->setCameraPreview(cameraFrame());
            const QImage video = picture(*view);
            const char* names[] = {"screenshot", "video"};
            const QImage* shots[] = {&screenshot, &video};
            for (int i = 0; i < 2; ++i) {
                const QString name =
                    QStringLiteral("capture-panel-%1-%2").arg(QString::fromLatin1(names[i]), dark ? "dark" : "light");
                if (!keep.isEmpty())
                    shots[i]->save(QString::fromUtf8(keep) + "/" + name + ".png");
                GoldenImage::expectMatches(*shots[i], "app/" + name);
            }
            view->panel().setCamera(false);
            defaults.remove("cameraEnabled");
            model->setCameraPreview({});
        }
        QApplication::setPalette(before);
    }
}

// Subtitles, descriptions, hints and notes read clearly in a desktop's dark scheme and in
// Qt's own light one, in both modes.
TEST_F(CapturePanelViewTest, QuietTextsReadClearlyInADesktopsSchemes)
{
    const QPalette before = QApplication::palette();
    for (const QPalette& scheme : {desktopDarkScheme(), QPalette(QColor(0xef, 0xef, 0xef))}) {
        QApplication::setPalette(SecondaryText::applied(scheme));
        auto view = makeView();
        picture(*view);
        EXPECT_GE(expectReadableSecondaryText(*view), 3);
        view->panel().setMode("video");
        picture(*view);
        EXPECT_GE(expectReadableSecondaryText(*view), 3);
    }
    QApplication::setPalette(before);
}

TEST_F(CapturePanelViewTest, AStoredDeviceThatIsNotConnectedStaysUnmatchedAndIsNotRewritten)
{
    defaults.setString("cameraDevice", "/dev/video9");
    defaults.setString("microphoneDevice", "bluetooth.headset");
    defaults.setBool("cameraEnabled", true);
    auto view = makeView();
    view->panel().setMode("video");
    auto* microphones = child<QComboBox>(*view, "microphonePicker");
    EXPECT_EQ(items(microphones), (QStringList{"System default · Unavailable", "Built-in Audio"}));
    EXPECT_EQ(microphones->currentIndex(), -1);
    view->panel().setRecordingTab("camera");
    auto* cameras = child<QComboBox>(*view, "cameraPicker");
    EXPECT_EQ(items(cameras), (QStringList{"System default", "Integrated Camera"}));
    EXPECT_EQ(cameras->currentIndex(), -1);
    child<QPushButton>(*view, "refreshDevices")->click();
    EXPECT_EQ(cameras->currentIndex(), -1);
    EXPECT_EQ(defaults.string("cameraDevice"), "/dev/video9");
    EXPECT_EQ(defaults.string("microphoneDevice"), "bluetooth.headset");

    cameras->activated(1); // the user picks the listed camera
    EXPECT_EQ(defaults.string("cameraDevice"), "/dev/video0");
    EXPECT_EQ(cameras->currentIndex(), 1);
}

TEST_F(CapturePanelViewTest, TheOverlaySizeRowFollowsTheLayoutAndTheFormat)
{
    defaults.setBool("cameraEnabled", true);
    auto view = makeView();
    view->panel().setMode("video");
    view->panel().setRecordingTab("camera");
    QWidget* overlay = child(*view, "overlaySize");
    auto* figure = child<QLabel>(*view, "overlayFigure");
    auto* slider = child<QSlider>(*view, "overlaySlider");
    for (const CameraLayout layout : CameraLayout::allCases()) {
        view->panel().setRecordingLayout(layout.rawValue());
        const bool shown = layout == CameraLayout::pip || layout == CameraLayout::screenPip;
        EXPECT_EQ(overlay->isVisibleTo(view.get()), shown) << layout.rawValue().toStdString();
    }
    view->panel().setRecordingLayout("pip");
    for (const char* format : {"portrait", "social"}) {
        view->panel().setFormat(format);
        EXPECT_EQ(figure->text(), "60%") << format;
        EXPECT_EQ(slider->value(), 600);
    }
    view->panel().setFormat("landscape");
    EXPECT_EQ(figure->text(), "35%");
    EXPECT_EQ(slider->value(), 350);
    slider->setValue(512);
    EXPECT_DOUBLE_EQ(defaults.real("recordingCameraSize"), 0.512);
    EXPECT_EQ(figure->text(), "51%");
    child<QPushButton>(*view, "useFormatSize")->click();
    EXPECT_EQ(defaults.real("recordingCameraSize"), 0.0);
    EXPECT_EQ(figure->text(), "35%");
    EXPECT_EQ(ClickEffectsControls::percentage(std::nan("")), "");
}

TEST_F(CapturePanelViewTest, TheCardShowsOnlyWhatTheTargetNeeds)
{
    auto view = makeView();
    auto* area = child<SegmentedPickerView>(*view, "areaPicker");
    QWidget* window = child(*view, "windowPicker");
    QWidget* shape = child(*view, "shapePicker");
    const struct {
        const char* target;
        const char* mode;
        bool window;
        bool shape;
    } cases[] = {
        {"region", "screenshot", false, true}, {"display", "screenshot", false, false},
        {"window", "screenshot", true, false}, {"window", "video", true, true},
        {"display", "video", false, false},
    };
    for (const auto& c : cases) {
        area->segment(c.target)->click();
        view->panel().setMode(c.mode);
        EXPECT_EQ(defaults.string("captureTarget"), c.target);
        EXPECT_EQ(window->isVisibleTo(view.get()), c.window) << c.target << " " << c.mode;
        EXPECT_EQ(shape->isVisibleTo(view.get()), c.shape) << c.target << " " << c.mode;
    }
    EXPECT_EQ(static_cast<QComboBox*>(window)->currentText(), "Choose a window");

    // Another writer changed the target while the page was away: shown again, it follows.
    view->hide();
    defaults.setString("captureTarget", "region");
    view->show();
    EXPECT_EQ(area->value(), "region");
    EXPECT_TRUE(shape->isVisibleTo(view.get()));
}

TEST_F(CapturePanelViewTest, DestinationRowsMarkTheStoredChoice)
{
    defaults.setString("destination", "somewhere");
    auto view = makeView();
    auto* options = view->findChild<ScreenshotOptionsPanel*>();
    ASSERT_NE(options, nullptr);
    for (const char* value : {"editor", "clipboard", "library"})
        EXPECT_FALSE(options->destinationRow(value)->isChecked()) << value;
    options->destinationRow("library")->click();
    EXPECT_EQ(defaults.string("destination"), "library");
    EXPECT_TRUE(options->destinationRow("library")->isChecked());
    options->destinationRow("library")->click();
    EXPECT_TRUE(options->destinationRow("library")->isChecked()) << "choosing it again keeps it";
    EXPECT_FALSE(options->destinationRow("editor")->isChecked());
}

TEST_F(CapturePanelViewTest, FooterAndStartButtonFollowTheModel)
{
    auto view = makeView();
    auto* start = child<QPushButton>(*view, "startCapture");
    auto* stepGuide = child<QPushButton>(*view, "stepGuide");
    auto* scrolling = child<QPushButton>(*view, "scrollingScreenshot");
    auto* footer = child(*view, "captureFooter");
    auto footerTexts = [&] {
        QStringList texts;
        for (QLabel* label : footer->findChildren<QLabel*>())
            if (label->isVisibleTo(view.get()) && !label->text().isEmpty())
                texts << label->text();
        for (QPushButton* button : footer->findChildren<QPushButton*>())
            if (button->isVisibleTo(view.get()))
                texts << button->text();
        return texts;
    };
    EXPECT_EQ(footerTexts(), QStringList{"Private by default. Saved on your computer."});

    model->setBusy(true);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(stepGuide->isEnabled());
    EXPECT_FALSE(scrolling->isEnabled());
    view->panel().setMode("video");
    EXPECT_FALSE(child(*view, "recordingPresets")->isEnabled());
    EXPECT_EQ(start->text(), "Start recording");
    model->setBusy(false);
    EXPECT_TRUE(start->isEnabled());
    EXPECT_TRUE(child(*view, "recordingPresets")->isEnabled());

    model->setRecording(true);
    EXPECT_FALSE(start->isVisibleTo(view.get()));
    EXPECT_EQ(footerTexts(), (QStringList{"Recording in progress", "Pause", "Stop recording"}));
    model->setPaused(true);
    EXPECT_EQ(footerTexts(), (QStringList{"Recording paused", "Resume", "Stop recording"}));
    footer->findChildren<QPushButton*>().value(2)->click();
    EXPECT_EQ(spy.calls.filter("pause"), QStringList{"pause"});

    model->setScrollCount(3); // scrolling comes first, whatever the mode
    EXPECT_EQ(footerTexts(), (QStringList{"3 frames stitched", "Add scroll frame", "Finish screenshot"}));
    model->setRecording(false);
    model->setPaused(false);
    EXPECT_FALSE(start->isVisibleTo(view.get()));
    model->setScrollCount(0);
    EXPECT_TRUE(start->isVisibleTo(view.get()));
}

// A machine without a camera: ticking Camera starts the idle preview, which cannot open one.
// The preview then shows one state, told in one sentence.
TEST_F(CapturePanelViewTest, CameraWithNoCameraIsOneStateToldOnce)
{
    FakeDeviceCapture none;
    RecordingFlow::Services services;
    services.capture = &capture;
    services.devices = &none;
    RecordingFlow flow(*model, services);
    model->setRecordingActions(&flow);
    defaults.setBool("microphoneEnabled", false);
    auto view = makeView();
    view->panel().setMode("video");
    view->panel().setRecordingTab("camera");
    view->panel().setCamera(true);
    const QString sentence = "The selected camera is unavailable.";
    ASSERT_TRUE(waitUntil([&] { return model->previewProblem() == sentence; }))
        << model->previewProblem().toStdString();
    QCoreApplication::processEvents();

    QStringList told;
    for (QLabel* label : view->findChildren<QLabel*>())
        if (label->isVisibleTo(view.get()) && label->text() == sentence)
            told << label->objectName();
    EXPECT_EQ(told.size(), 1) << told.join(", ").toStdString();
    auto* layout = view->findChild<RecordingLayoutPreviewView*>();
    ASSERT_TRUE(layout->isVisibleTo(view.get()));
    EXPECT_TRUE(layout->preview().cameraUnavailable) << "no \"Camera starting…\" beside it";

    view.reset();
    model->setRecordingActions(&spy);
}

TEST_F(CapturePanelViewTest, RecordingSettingsNotesAndEffectsButtons)
{
    model->setPreviewProblem("The selected camera is unavailable.");
    auto view = makeView();
    view->panel().setMode("video");
    auto* typing = child<QLabel>(*view, "typingNote");
    EXPECT_FALSE(typing->isVisibleTo(view.get()));
    child<QCheckBox>(*view, "createStepGuide")->click();
    EXPECT_TRUE(model->videoGuideEnabled());
    EXPECT_TRUE(typing->isVisibleTo(view.get()));
    auto* problem = child<QLabel>(*view, "previewProblem");
    EXPECT_EQ(problem->text(), "The selected camera is unavailable.");
    EXPECT_TRUE(problem->isVisibleTo(view.get()));
    // With both devices off no preview runs, so its problem is not told.
    view->panel().setMicrophone(false);
    EXPECT_FALSE(problem->isVisibleTo(view.get()));
    view->panel().setMicrophone(true);
    EXPECT_TRUE(problem->isVisibleTo(view.get()));
    model->setBusy(true);
    EXPECT_FALSE(problem->isVisibleTo(view.get()));
    model->setBusy(false);
    model->setPreviewProblem({});
    EXPECT_FALSE(problem->isVisibleTo(view.get()));

    view->panel().setRecordingTab("camera");
    view->panel().setCamera(true);
    auto* effects = child<QPushButton>(*view, "cameraEffects");
    auto* help = child<QPushButton>(*view, "cameraEffectsHelp");
    EXPECT_FALSE(effects->isEnabled());
    EXPECT_FALSE(help->isEnabled());
    model->setCameraPreview(cameraFrame());
    EXPECT_TRUE(effects->isEnabled());
    EXPECT_TRUE(help->isEnabled());
    help->click();
    auto* popup = view->findChild<RecordingSettingsPanel*>()->effectsPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->findChild<QLabel*>("effectsCamera")->text(), "Integrated Camera");
    popup->hide();

    view->panel().setRecordingTab("nonsense");
    for (const char* tab : {"microphonePicker", "cameraPicker"})
        EXPECT_FALSE(child(*view, tab)->isVisibleTo(view.get())) << tab;
    EXPECT_TRUE(child(*view, "refreshDevices")->isVisibleTo(view.get()));
}

TEST_F(CapturePanelViewTest, EffectsHelpSaysCameraUnavailableWithoutAStatus)
{
    CapturePanel panel(defaults, session(), devices);
    panel.setCameraDevice("/dev/video7");
    CameraEffectsHelpView help(panel);
    help.show();
    EXPECT_EQ(help.findChild<QLabel*>("effectsCamera")->text(), "Camera unavailable");
    EXPECT_FALSE(help.findChild<QLabel*>("effectsStatus")->isVisible());
    panel.setCameraDevice("");
    help.refresh();
    EXPECT_EQ(help.findChild<QLabel*>("effectsCamera")->text(), "Integrated Camera");
    EXPECT_TRUE(help.findChild<QLabel*>("effectsStatus")->isVisible());
    EXPECT_TRUE(help.findChild<QLabel*>("effectsStatus")->text().contains("Linux offers no portrait background blur"));
}

TEST_F(CapturePanelViewTest, StepGuidePopupStartsANewGuideAndExplainsLocalAI)
{
    auto view = makeView(QStringLiteral("Local AI text tools require a local AI model server."));
    child<QPushButton>(*view, "stepGuide")->click();
    QFrame* popup = view->guidePopup();
    ASSERT_NE(popup, nullptr);
    auto* draft = popup->findChild<QCheckBox*>();
    EXPECT_EQ(draft->text(), "Draft instructions with Local AI");
    EXPECT_FALSE(draft->isEnabled());
    EXPECT_EQ(draft->toolTip(), "Local AI text tools require a local AI model server.");
    popup->hide();

    auto ready = makeView();
    child<QPushButton>(*ready, "stepGuide")->click();
    draft = ready->guidePopup()->findChild<QCheckBox*>();
    EXPECT_TRUE(draft->isEnabled());
    EXPECT_EQ(draft->toolTip(), "Review every draft before sharing.");
    draft->click();
    EXPECT_TRUE(defaults.boolean("useAppleIntelligence"));
    ready->guidePopup()->hide();
}

TEST_F(CapturePanelViewTest, TheClickControlsWriteTheFourSettingsStraightAway)
{
    auto view = makeView();
    view->panel().setMode("video");
    view->panel().setRecordingTab("clicks");
    auto* controls = view->findChild<ClickEffectsControls*>();
    ASSERT_NE(controls, nullptr);
    auto* toggle = controls->findChild<QCheckBox*>();
    ASSERT_TRUE(toggle->isVisible());
    toggle->click();
    EXPECT_TRUE(defaults.boolean("clickEffectsEnabled"));
    QComboBox* style = nullptr;
    QComboBox* color = nullptr;
    for (auto* box : controls->findChildren<QComboBox*>())
        (box->accessibleName() == "Color" ? color : style) = box;
    ASSERT_TRUE(style && color);
    style->setCurrentIndex(1);
    emit style->activated(1);
    EXPECT_EQ(defaults.string("clickEffectsStyle"), "pulse");
    color->setCurrentIndex(2);
    emit color->activated(2);
    EXPECT_EQ(defaults.string("clickEffectsColor"), "FFCC32");
    auto* size = controls->findChild<QSlider*>();
    size->triggerAction(QAbstractSlider::SliderPageStepAdd); // as Page Up does
    EXPECT_DOUBLE_EQ(defaults.real("clickEffectsSize"), 1.07);
    EXPECT_EQ(view->panel().clickEffects(), (ClickEffects{true, ClickStyle::pulse, "FFCC32", 1.07}));
}

TEST(ClickEffectsControls, ShowsTheDetailsOnlyWhenOnAndTellsOfFinishedEdits)
{
    ClickEffects value;
    value.color = "123456"; // outside the table: kept
    int changed = 0;
    ClickEffectsControls controls({[&] { return value; }, [&](const ClickEffects& e) { value = e; }}, [&] { ++changed; });
    controls.show();
    auto* toggle = controls.findChild<QCheckBox*>();
    const QList<QComboBox*> pickers = controls.findChildren<QComboBox*>();
    ASSERT_EQ(pickers.size(), 2);
    EXPECT_FALSE(pickers[0]->isVisible());
    toggle->click();
    EXPECT_TRUE(value.enabled);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(pickers[0]->isVisible());
    EXPECT_EQ(pickers[1]->currentIndex(), -1);
    EXPECT_EQ(value.color, "123456");
    pickers[1]->activated(1);
    EXPECT_EQ(value.color, "FF654F");
    EXPECT_EQ(changed, 2);
    pickers[1]->activated(1);
    EXPECT_EQ(changed, 2) << "the colour already chosen";
    auto* slider = controls.findChild<QSlider*>();
    slider->setValue(175);
    EXPECT_DOUBLE_EQ(value.size, 1.75);
    EXPECT_EQ(changed, 2) << "a drag ends at the release";
    for (const auto& [size, text] : {std::pair{0.999, "99%"}, {2.0, "200%"}, {0.5, "50%"}, {1.5, "150%"}})
        EXPECT_EQ(ClickEffectsControls::percentage(size), text);
}

} // namespace

namespace {

// A click aimed at the capture area or the start button lands on them whatever the page
// shows: rows of the card, the preview's content and the mode come and go around them.
TEST_F(CapturePanelViewTest, TheCaptureAreaAndTheStartButtonStayPutAcrossStates)
{
    const auto place = [](QWidget* widget, QWidget* in) {
        const QRect box(widget->mapTo(in, QPoint()), widget->size());
        return QStringLiteral("%1,%2 %3×%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height()).toStdString();
    };
    for (const QSize size : {QSize(950, 740), QSize(660, 740)}) { // beside the card, and below it
        SCOPED_TRACE(size.width());
        auto view = makeView();
        view->resize(size);
        QWidget* card = child(*view, "captureAreaCard");
        QWidget* start = child(*view, "startCapture");
        QWidget* preview = view->findChild<CapturePreviewView*>();
        picture(*view);
        const std::string cardAt = place(card, view.get());
        const std::string startAt = place(start, view.get());
        const struct {
            const char* name;
            std::function<void()> apply;
        } states[] = {
            {"screenshot of a display", [&] { view->panel().setTarget("display"); }},
            {"screenshot of a window", [&] { view->panel().setTarget("window"); }},
            {"recording of a window", [&] { view->panel().setMode("video"); }},
            {"recording of a display", [&] { view->panel().setTarget("display"); }},
            {"recording of a region", [&] { view->panel().setTarget("region"); }},
            {"with the camera", [&] {
                 view->panel().setCamera(true);
                 model->setCameraPreview(cameraFrame());
             }},
            {"busy", [&] { model->setBusy(true); }},
            {"done", [&] { model->setBusy(false); }},
            {"without the camera", [&] { view->panel().setCamera(false); }},
            {"screenshot waiting in the editor", [&] {
                 view->panel().setMode("screenshot");
                 model->showClipboardPreview(cameraFrame());
             }},
            {"screenshot of a window again", [&] { view->panel().setTarget("window"); }},
        };
        for (const auto& state : states) {
            SCOPED_TRACE(state.name);
            state.apply();
            picture(*view);
            EXPECT_EQ(place(card, view.get()), cardAt) << "the capture area moved";
            EXPECT_EQ(place(start, view.get()), startAt) << "the start button moved";
            EXPECT_LT(preview->mapTo(view.get(), QPoint(0, preview->height())).y(), card->mapTo(view.get(), QPoint()).y())
                << "the preview stands above the capture area";
        }
        view->panel().setCamera(false);
        model->setCameraPreview({});
        model->setBusy(false);
    }
}

// The Screenshot tab in the window: a screenshot sent to the editor and back shows its preview
// with the editor's notice under the page, and the capture area and the start button stay where
// they were through all of it, in both the light and the dark palette.
TEST_F(CapturePanelViewTest, TheCaptureAreaAndTheStartButtonStayPutAroundTheEditor)
{
    defaults.setBool("permissionChecklistReviewedV2", true);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QPalette before = QApplication::palette();
        QApplication::setPalette(GoldenImage::palette(dark));
        {
            MainWindow window;
            bindMainWindow(*model, window);
            auto* page =
                new CapturePanelView(defaults, session(), devices, presets, [] { return std::optional<QString>(); });
            window.setPage(QStringLiteral("capture"), page);
            window.show();
            ASSERT_EQ(window.shownContent(), page);
            QWidget* card = child(*page, "captureAreaCard");
            QWidget* start = child(*page, "startCapture");
            const auto place = [&window](QWidget* widget) {
                const QRect box(widget->mapTo(&window, QPoint()), widget->size());
                return QStringLiteral("%1,%2 %3×%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height()).toStdString();
            };
            picture(window);
            const std::string cardAt = place(card);
            const std::string startAt = place(start);
            auto* preview = page->findChild<CapturePreviewView*>();
            ASSERT_NE(preview, nullptr);
            EXPECT_EQ(preview->shownContent()->objectName(), "targetCard") << "no preview yet";

            model->screenshots().openInEditor(cameraFrame());
            picture(window);
            ASSERT_NE(window.editorPage(), nullptr);
            EXPECT_FALSE(window.shownNotice().isEmpty());

            const struct {
                const char* name;
                std::function<void()> apply;
            } states[] = {
                {"back from the editor, its notice shown", [&] { model->setEditingClipboardPreview(false); }},
                {"the notice closed", [&] { window.findChild<QToolButton*>("closeNotice")->click(); }},
                {"a notice again", [&] { model->setNotice(QStringLiteral("Screenshot copied to clipboard")); }},
            };
            for (const auto& state : states) {
                SCOPED_TRACE(state.name);
                state.apply();
                picture(window);
                ASSERT_EQ(window.shownContent(), page);
                EXPECT_EQ(preview->shownContent()->objectName(), "latestScreenshot");
                EXPECT_EQ(place(card), cardAt) << "the capture area moved";
                EXPECT_EQ(place(start), startAt) << "the start button moved";
            }
            const QByteArray keep = qgetenv("KELVORAN_SNAPSHOTS");
            if (!keep.isEmpty())
                picture(window).save(QString::fromUtf8(keep)
                                     + (dark ? "/around-editor-dark.png" : "/around-editor-light.png"));
            model->setNotice({});
            model->showClipboardPreview({});
        }
        QApplication::setPalette(before);
    }
}

TEST_F(CapturePanelViewTest, ANarrowPageMovesTheStartButtonBelowTheCard)
{
    auto view = makeView();
    auto* area = view->findChild<CaptureAreaView*>();
    ASSERT_NE(area, nullptr);
    QWidget* card = child(*view, "captureAreaCard");
    QWidget* start = child(*view, "startCapture");
    picture(*view);
    EXPECT_FALSE(area->narrow());
    EXPECT_LT(start->mapTo(view.get(), QPoint()).y(), card->mapTo(view.get(), QPoint()).y() + card->height())
        << "beside the card";

    view->resize(660, 740);
    picture(*view);
    EXPECT_TRUE(area->narrow());
    const QRect cardBox(card->mapTo(view.get(), QPoint()), card->size());
    const QRect startBox(start->mapTo(view.get(), QPoint()), start->size());
    EXPECT_GE(startBox.top(), cardBox.bottom()) << "below the card";
    EXPECT_NEAR(startBox.right(), cardBox.right(), 1) << "at its trailing edge";
    EXPECT_GE(card->width(), CaptureAreaView::cardMinimumWidth);
}

} // namespace
