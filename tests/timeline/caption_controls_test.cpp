#include "timeline/caption_controls_panel.h"

#include "model/kelv_error.h"
#include "support/event_wait.h"
#include "support/held_transcriber.h"
#include "support/tiny_disk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString noSpeech = "No speech was found. Existing captions were kept.";
const QString nothingKept = "There are no captions in the retained video.";

// The host: its working copy of the project and what the panel reported.
struct Host {
    CaptureProject project{"Team call: week 3", "video", 1920, 1080};
    int changes = 0;
    QList<double> seeks;
    QStringList events;

    Host()
    {
        project.duration = 20;
        project.edits.start = 0;
        project.edits.end = 20;
        project.microphone = MediaFile{"microphone.m4a", 0.5};
        project.systemAudio = MediaFile{"system.m4a", 0.25};
    }

    void setCaptions(const QList<VideoCaption>& captions) { project.edits.captions = captions; }
    QList<VideoCaption> captions() const { return project.edits.captions.value_or(QList<VideoCaption>()); }
};

class CaptionControlsTest : public ::testing::Test {
protected:
    std::unique_ptr<CaptionControls> makePanel()
    {
        auto panel = std::make_unique<CaptionControls>(
            ValueBinding<CaptureProject>{[this] { return host.project; },
                                         [this](const CaptureProject& p) { host.project = p; }},
            "/recordings/Call.kelvoranrecording", transcriber,
            [this] {
                ++host.changes;
                host.events << "changed";
            },
            [this](double t) { host.seeks << t; });
        panel->setSaveLocationAsker([this](const QString& name) -> std::optional<QString> {
            host.events << "ask " + name;
            return answer;
        });
        panel->resize(360, 900);
        panel->show();
        return panel;
    }

    template <typename W>
    static W* withText(QWidget& panel, const QString& text)
    {
        for (W* widget : panel.findChildren<W*>())
            if (widget->text() == text)
                return widget;
        return nullptr;
    }
    static bool shows(QWidget& panel, const QString& text)
    {
        const QLabel* label = withText<QLabel>(panel, text);
        return label && label->isVisible();
    }
    static QComboBox* picker(QWidget& panel, const QString& name)
    {
        for (QComboBox* box : panel.findChildren<QComboBox*>())
            if (box->accessibleName() == name)
                return box;
        return nullptr;
    }
    static QStringList values(QComboBox* box)
    {
        QStringList found;
        for (int i = 0; i < box->count(); ++i)
            found << box->itemData(i).toString();
        return found;
    }
    static void pick(QComboBox* box, const QString& value)
    {
        const int index = box->findData(value);
        ASSERT_GE(index, 0) << value.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static void click(QWidget& panel, const QString& title)
    {
        QPushButton* button = withText<QPushButton>(panel, title);
        ASSERT_TRUE(button && button->isVisible()) << title.toStdString();
        button->click();
    }
    // Answers the waiting transcription and lets the panel take the answer.
    void answerWith(CaptionControls& panel, const QList<VideoCaption>& captions)
    {
        ASSERT_TRUE(transcriber.pending);
        transcriber.pending->resolve(captions);
        ASSERT_TRUE(waitUntil([&] { return !panel.generating(); }));
    }
    void failWith(CaptionControls& panel, const QString& sentence)
    {
        ASSERT_TRUE(transcriber.pending);
        transcriber.pending->fail(KelvError(sentence));
        ASSERT_TRUE(waitUntil([&] { return !panel.generating(); }));
    }

    Host host;
    HeldTranscriber transcriber;
    std::optional<QString> answer;
};

const QList<VideoCaption> twoCaptions{VideoCaption(1, 3, "Hello there"), VideoCaption(5, 8, "Open the settings")};

TEST_F(CaptionControlsTest, TheSpeechSourceFollowsTheTracksThereAre)
{
    struct Case {
        const char* what;
        bool microphone;
        bool system;
        QStringList options;
        QString source;
        QString audio;
        double offset;
    };
    const Case cases[] = {
        {"both", true, true, {"microphone", "system"}, "microphone", "microphone.m4a", 0.5},
        {"computer audio only", false, true, {"system"}, "system", "system.m4a", 0.25},
        {"microphone only", true, false, {"microphone"}, "microphone", "microphone.m4a", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host = Host();
        transcriber.calls.clear();
        if (!c.microphone)
            host.project.microphone.reset();
        if (!c.system)
            host.project.systemAudio.reset();
        auto panel = makePanel();
        EXPECT_EQ(values(picker(*panel, "Speech source")), c.options);
        EXPECT_EQ(panel->source(), c.source);
        EXPECT_FALSE(shows(*panel, "Captions need recorded speech. A camera picture alone has no words to transcribe."));
        click(*panel, "Generate captions");
        ASSERT_EQ(transcriber.calls.size(), 1);
        EXPECT_EQ(transcriber.calls[0].audio, "/recordings/Call.kelvoranrecording/" + c.audio);
        EXPECT_EQ(transcriber.calls[0].offset, c.offset);
        answerWith(*panel, {});
    }
}

TEST_F(CaptionControlsTest, ShowingTheSectionAgainReturnsToTheMicrophone)
{
    auto panel = makePanel();
    pick(picker(*panel, "Speech source"), "system");
    EXPECT_EQ(panel->source(), "system");
    panel->hide();
    panel->show();
    EXPECT_EQ(panel->source(), "microphone");
    click(*panel, "Generate captions");
    ASSERT_EQ(transcriber.calls.size(), 1);
    EXPECT_TRUE(transcriber.calls[0].audio.endsWith("microphone.m4a"));
    answerWith(*panel, {});
}

TEST_F(CaptionControlsTest, WithoutAudioTheCaptionsThereAreStillWork)
{
    host.project.microphone.reset();
    host.project.systemAudio.reset();
    host.setCaptions(twoCaptions);
    auto panel = makePanel();
    EXPECT_TRUE(shows(*panel, "Captions need recorded speech. A camera picture alone has no words to transcribe."));
    EXPECT_FALSE(picker(*panel, "Speech source")->isVisible());
    EXPECT_FALSE(picker(*panel, "Language")->isVisible());
    EXPECT_EQ(withText<QPushButton>(*panel, "Regenerate captions…")->isVisible(), false);
    QCheckBox* show = withText<QCheckBox>(*panel, "Show captions in preview and MP4");
    ASSERT_TRUE(show && show->isVisible());
    EXPECT_FALSE(show->isChecked());
    show->click();
    EXPECT_EQ(host.project.edits.captionsEnabled, true);
    EXPECT_EQ(host.changes, 1);
    show->click();
    EXPECT_EQ(host.project.edits.captionsEnabled, false) << "present from then on";
    EXPECT_EQ(panel->findChildren<QPlainTextEdit*>().size(), 2);
}

TEST_F(CaptionControlsTest, WithoutCaptionsOnlyTheMakingRowsShow)
{
    auto panel = makePanel();
    EXPECT_FALSE(withText<QCheckBox>(*panel, "Show captions in preview and MP4")->isVisible());
    EXPECT_FALSE(withText<QPushButton>(*panel, "Export subtitles (.srt)…")->isVisible());
    EXPECT_TRUE(shows(*panel, "Transcribes on this computer. Review the words before sharing. Captions are "
                              "independent of Local AI."));
}

TEST_F(CaptionControlsTest, RegeneratingAsksFirstAndDismissingChangesNothing)
{
    host.setCaptions(twoCaptions);
    auto panel = makePanel();
    click(*panel, "Regenerate captions…");
    QMessageBox* ask = panel->replaceConfirmation();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->text(), "Replace the current captions? Your edited words will be replaced. Undo can restore them.");
    ask->reject();
    ASSERT_TRUE(waitUntil([&] { return !panel->replaceConfirmation(); }));
    EXPECT_TRUE(transcriber.calls.isEmpty());
    EXPECT_EQ(host.captions(), twoCaptions);
    EXPECT_EQ(host.changes, 0);

    click(*panel, "Regenerate captions…");
    ask = panel->replaceConfirmation();
    ASSERT_TRUE(ask);
    QPushButton* replace = withText<QPushButton>(*ask, "Replace captions");
    ASSERT_TRUE(replace);
    replace->click();
    ASSERT_TRUE(waitUntil([&] { return !transcriber.calls.isEmpty(); }));
    EXPECT_TRUE(panel->generating());
    answerWith(*panel, {});
}

TEST_F(CaptionControlsTest, WhatATranscriptionEndsWithDecidesWhatChanges)
{
    const QList<VideoCaption> fresh{VideoCaption(0.5, 2, "Welcome")};
    struct Case {
        const char* what;
        bool before;         // captions present before
        bool enabledBefore;  // captionsEnabled before
        int outcome;         // 0 captions, 1 empty, 2 failure, 3 cancel, 4 hidden, 5 answered after a cancel
        bool replaced;
        int changes;
        std::optional<QString> problem;
    };
    const Case cases[] = {
        {"a result replaces all and turns captions on", true, false, 0, true, 1, std::nullopt},
        {"a first result", false, false, 0, true, 1, std::nullopt},
        {"nothing heard keeps the captions", true, true, 1, false, 0, noSpeech},
        {"a failure keeps the captions", true, true, 2, false, 0,
         "Captions could not be generated. This language is not supported by on-device transcription."},
        {"Cancel is silent", true, true, 3, false, 0, std::nullopt},
        {"leaving the section is silent", true, true, 4, false, 0, std::nullopt},
        {"an answer after cancelling is dropped", true, true, 5, false, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host = Host();
        transcriber.calls.clear();
        transcriber.pending.reset();
        if (c.before)
            host.setCaptions(twoCaptions);
        host.project.edits.captionsEnabled = c.enabledBefore;
        auto panel = makePanel();
        panel->generate();
        ASSERT_TRUE(panel->generating());
        QPushButton* button = withText<QPushButton>(*panel, c.before ? "Regenerate captions…" : "Generate captions");
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->isVisible());
        EXPECT_TRUE(withText<QPushButton>(*panel, "Cancel")->isVisible());
        EXPECT_FALSE(picker(*panel, "Language")->isEnabled());
        EXPECT_FALSE(picker(*panel, "Speech source")->isEnabled());
        panel->generate(); // a second request while one runs does nothing
        EXPECT_EQ(transcriber.calls.size(), 1);
        switch (c.outcome) {
        case 0:
            answerWith(*panel, fresh);
            break;
        case 1:
            answerWith(*panel, {});
            break;
        case 2:
            failWith(*panel, "This language is not supported by on-device transcription.");
            break;
        case 3:
            click(*panel, "Cancel");
            ASSERT_TRUE(waitUntil([&] { return !panel->generating(); }));
            EXPECT_TRUE(transcriber.cancelled);
            break;
        case 4:
            panel->hide();
            ASSERT_TRUE(waitUntil([&] { return !panel->generating(); }));
            EXPECT_TRUE(transcriber.cancelled);
            panel->show();
            break;
        case 5:
            transcriber.pending->resolve(fresh);
            panel->cancelGeneration();
            ASSERT_TRUE(waitUntil([&] { return !panel->generating(); }));
            break;
        }
        EXPECT_EQ(host.captions(), c.replaced ? fresh : (c.before ? twoCaptions : QList<VideoCaption>()));
        EXPECT_EQ(host.project.edits.captionsEnabled, c.replaced ? true : c.enabledBefore);
        EXPECT_EQ(host.changes, c.changes);
        EXPECT_EQ(panel->problem(), c.problem);
        if (c.problem) {
            EXPECT_TRUE(shows(*panel, *c.problem));
        }
        QPushButton* again = withText<QPushButton>(*panel, c.replaced || c.before ? "Regenerate captions…"
                                                                                  : "Generate captions");
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->isVisible()) << "the button row comes back";
        transcriber.cancelled = false;
    }
}

TEST_F(CaptionControlsTest, AnAnswerAfterThePanelIsGoneGoesNowhere)
{
    host.setCaptions(twoCaptions);
    auto panel = makePanel();
    panel->generate();
    ASSERT_TRUE(transcriber.pending);
    panel.reset();
    EXPECT_TRUE(transcriber.cancelled);
    transcriber.pending->resolve({VideoCaption(0.5, 2, "Welcome")});
    spin(50);
    EXPECT_EQ(host.captions(), twoCaptions);
    EXPECT_EQ(host.changes, 0);
}

TEST_F(CaptionControlsTest, AProblemStaysUntilTheNextGeneration)
{
    auto panel = makePanel();
    panel->generate();
    answerWith(*panel, {});
    EXPECT_EQ(panel->problem(), noSpeech);
    host.setCaptions(twoCaptions);
    panel->refresh();
    withText<QCheckBox>(*panel, "Caption background")->click();
    EXPECT_EQ(panel->problem(), noSpeech) << "a later edit leaves it";
    panel->generate();
    EXPECT_EQ(panel->problem(), std::nullopt);
    answerWith(*panel, twoCaptions);
}

TEST_F(CaptionControlsTest, TheLanguagePickerAlwaysListsTheChoice)
{
    struct Case {
        const char* what;
        QLocale current;
        QStringList supported;
        QStringList options;
        QString firstTitle;
    };
    const Case cases[] = {
        {"an unlisted locale comes first", QLocale("de_DE"), {"en_US"}, {"de_DE", "en_US"}, "German (Germany)"},
        {"a listed one keeps the list's order", QLocale("en_US"), {"fr_FR", "en_US"}, {"en_US", "fr_FR"},
         "English (United States)"},
        {"no language set reads as American English", QLocale::c(), {"en_US"}, {"en_US"}, "English (United States)"},
    };
    const QLocale before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLocale::setDefault(c.current);
        transcriber.locales = c.supported;
        auto panel = makePanel();
        QComboBox* language = picker(*panel, "Language");
        EXPECT_EQ(values(language), c.options);
        EXPECT_EQ(language->itemText(0), c.firstTitle);
        EXPECT_EQ(language->currentData().toString(), panel->localeID());
        if (c.options.size() > 1) {
            pick(language, c.options.last());
            panel->generate();
            ASSERT_EQ(transcriber.calls.size(), 1);
            EXPECT_EQ(transcriber.calls.last().locale, c.options.last());
            answerWith(*panel, {});
            transcriber.calls.clear();
        }
    }
    QLocale::setDefault(before);
    EXPECT_EQ(CaptionControls::languageTitle("xx_YY"), "xx_YY");
}

TEST_F(CaptionControlsTest, AnUnavailableTranscriberShowsWhyAndNoButton)
{
    transcriber.problem = "Automatic captions require the speech model. Install pocketsphinx-en-us with your package manager.";
    transcriber.locales = {"en_US"};
    auto panel = makePanel();
    EXPECT_TRUE(shows(*panel, *transcriber.problem));
    EXPECT_FALSE(picker(*panel, "Language")->isVisible());
    EXPECT_FALSE(withText<QPushButton>(*panel, "Generate captions")->isVisible());
    EXPECT_TRUE(panel->locales().isEmpty()) << "the languages are not read";
}

TEST_F(CaptionControlsTest, StyleControlsWriteTheWholeStyle)
{
    host.setCaptions(twoCaptions);
    auto panel = makePanel();
    // An absent style shows the defaults.
    EXPECT_EQ(picker(*panel, "Caption position")->currentText(), "Bottom");
    EXPECT_EQ(picker(*panel, "Text color")->currentText(), "White");
    EXPECT_TRUE(withText<QCheckBox>(*panel, "Caption background")->isChecked());
    auto* slider = panel->findChild<QSlider*>();
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->value(), 100);

    pick(picker(*panel, "Text color"), "yellow");
    ASSERT_TRUE(host.project.edits.captionStyle);
    EXPECT_EQ(*host.project.edits.captionStyle, (CaptionStyle{1.0, "bottom", "yellow", true}));
    EXPECT_EQ(host.changes, 1);
    pick(picker(*panel, "Caption position"), "top");
    withText<QCheckBox>(*panel, "Caption background")->click();
    EXPECT_EQ(*host.project.edits.captionStyle, (CaptionStyle{1.0, "top", "yellow", false}));
    EXPECT_EQ(host.changes, 3);

    // A drag writes every step and reports once, at the release.
    slider->setSliderDown(true);
    for (const int value : {110, 130, 150}) {
        slider->setValue(value);
        EXPECT_DOUBLE_EQ(host.project.edits.captionStyle->scale, value / 100.0);
    }
    EXPECT_EQ(host.changes, 3);
    slider->setSliderDown(false);
    EXPECT_EQ(host.changes, 4);
    EXPECT_EQ(*host.project.edits.captionStyle, (CaptionStyle{1.5, "top", "yellow", false}));
    // A key step is an edit of its own.
    slider->triggerAction(QSlider::SliderSingleStepAdd);
    EXPECT_EQ(host.changes, 5);
}

void typeInto(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
    }
}

void pressReturn(QWidget* field)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(field, &press);
}

TEST_F(CaptionControlsTest, TypingWritesAndReturnReports)
{
    host.setCaptions(twoCaptions);
    auto panel = makePanel();
    const QList<QPlainTextEdit*> fields = panel->findChildren<QPlainTextEdit*>();
    ASSERT_EQ(fields.size(), 2);
    QPlainTextEdit* second = fields[1];
    EXPECT_EQ(second->toPlainText(), "Open the settings");
    EXPECT_EQ(second->placeholderText(), "Caption");
    second->moveCursor(QTextCursor::End);
    typeInto(second, " now");
    EXPECT_EQ(host.captions()[1].text, "Open the settings now");
    EXPECT_EQ(host.captions()[1].start, 5);
    EXPECT_EQ(host.captions()[1].end, 8);
    EXPECT_EQ(host.captions()[1].id, twoCaptions[1].id);
    EXPECT_EQ(host.changes, 0) << "typing is not yet a finished edit";
    pressReturn(second);
    EXPECT_EQ(host.changes, 1);
    EXPECT_EQ(host.captions()[1].text, "Open the settings now") << "Return adds no line";
    click(*panel, "Apply text changes");
    EXPECT_EQ(host.changes, 2);

    // The caption is gone from the host's project: the field's writes go nowhere.
    host.setCaptions({twoCaptions[0]});
    typeInto(second, "!");
    EXPECT_EQ(host.captions(), QList<VideoCaption>{twoCaptions[0]});

    // The time button seeks to the caption's start, also once the host has moved it.
    panel->refresh();
    click(*panel, "00:01 to 00:03");
    host.project.edits.captions->first().start = 2;
    panel->refresh();
    click(*panel, "00:02 to 00:03");
    EXPECT_EQ(host.seeks, (QList<double>{1, 2}));
}

class SubtitleExport : public CaptionControlsTest {
protected:
    QString read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("(unreadable)");
    }
    QTemporaryDir dir;
};

TEST_F(SubtitleExport, TheFileFollowsTheEditedVideo)
{
    host.setCaptions({VideoCaption(1, 3, "Grüße 👋"), VideoCaption(4, 8, "straddles the cut"), VideoCaption(12, 14, "trimmed")});
    host.project.edits.removedRanges = QList<RemovedRange>{RemovedRange(5, 6)};
    host.project.edits.end = 10;
    answer = dir.filePath("subtitles.srt");
    auto panel = makePanel();
    click(*panel, "Export subtitles (.srt)…");
    EXPECT_EQ(host.events, (QStringList{"changed", "ask Team call  week 3.srt"}));
    EXPECT_EQ(read(*answer), "1\n00:00:01,000 --> 00:00:03,000\nGrüße 👋\n\n"
                             "2\n00:00:04,000 --> 00:00:05,000\nstraddles the cut\n\n"
                             "3\n00:00:05,000 --> 00:00:07,000\nstraddles the cut\n");
    EXPECT_EQ(panel->problem(), std::nullopt);
}

TEST_F(SubtitleExport, NothingToSaveOrNoFileChosenWritesNothing)
{
    struct Case {
        const char* what;
        QList<VideoCaption> captions;
        std::optional<QString> chosen;
        QStringList events;
        std::optional<QString> problem;
    };
    const Case cases[] = {
        {"every caption cut", {VideoCaption(5.2, 5.8, "cut"), VideoCaption(15, 16, "trimmed")}, "x.srt", {"changed"}, nothingKept},
        {"blank captions", {VideoCaption(1, 2, "  ")}, "x.srt", {"changed"}, nothingKept},
        {"the dialog cancelled", {VideoCaption(1, 2, "kept")}, std::nullopt, {"changed", "ask Team call  week 3.srt"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host = Host();
        host.setCaptions(c.captions);
        host.project.edits.removedRanges = QList<RemovedRange>{RemovedRange(5, 6)};
        host.project.edits.end = 10;
        answer = c.chosen ? std::optional<QString>(dir.filePath(*c.chosen)) : std::nullopt;
        auto panel = makePanel();
        click(*panel, "Export subtitles (.srt)…");
        EXPECT_EQ(host.events, c.events);
        EXPECT_EQ(panel->problem(), c.problem);
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
    }
}

// A folder nobody may write in: read-only by its mode, or for root, a file system mounted
// read-only. Empty when neither can be had here.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QByteArray& existing)
    {
        path_ = dir_.path();
        if (::geteuid() == 0 &&
            ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            return;
        mounted_ = ::geteuid() == 0;
        QFile file(filePath());
        if (!file.open(QIODevice::WriteOnly) || file.write(existing) != existing.size())
            return;
        file.close();
        ready_ = mounted_ ? ::mount("tmpfs", QFile::encodeName(path_).constData(), nullptr,
                                    MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0
                          : ::chmod(QFile::encodeName(path_).constData(), 0555) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
        else
            ::chmod(QFile::encodeName(path_).constData(), 0755);
    }
    bool ready() const { return ready_; }
    QString filePath() const { return path_ + "/subtitles.srt"; }

private:
    QTemporaryDir dir_;
    QString path_;
    bool mounted_ = false;
    bool ready_ = false;
};

TEST_F(SubtitleExport, AFailedWriteSaysWhyAndKeepsTheOldFile)
{
    ReadOnlyFolder folder("1\n00:00:00,000 --> 00:00:01,000\nolder\n");
    if (!folder.ready())
        GTEST_SKIP() << "no read-only folder can be made here";
    host.setCaptions({VideoCaption(1, 2, "new words")});
    answer = folder.filePath();
    auto panel = makePanel();
    click(*panel, "Export subtitles (.srt)…");
    ASSERT_TRUE(panel->problem());
    EXPECT_THAT(panel->problem()->toStdString(), ::testing::StartsWith("Could not save subtitles. "));
    EXPECT_GT(panel->problem()->size(), QString("Could not save subtitles. ").size() + 10);
    EXPECT_TRUE(shows(*panel, *panel->problem()));
    EXPECT_EQ(read(folder.filePath()), "1\n00:00:00,000 --> 00:00:01,000\nolder\n");
    EXPECT_EQ(host.captions().size(), 1);
}

} // namespace
