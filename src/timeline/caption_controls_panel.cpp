#include "timeline/caption_controls_panel.h"

#include "model/caption_timeline.h"
#include "model/kelv_error.h"
#include "model/timeline.h"
#include "platform/atomic_file.h"
#include "video/caption_transcriber.h"
#include "widgets/sheet_text.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The slider works in hundredths of the size factor.
constexpr int sliderScale = 100;

const char* const rowIDProperty = "captionID";

std::optional<QString> askForSubRipFile(QWidget* parent, const QString& fileName)
{
    QFileDialog dialog(parent, QStringLiteral("Export subtitles"), fileName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("SubRip (*.srt)"));
    dialog.setDefaultSuffix(QStringLiteral("srt"));
    dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

QLabel* captionLabel(const QString& text, bool secondary)
{
    return SheetText::label(text, SheetText::Style::caption, secondary);
}

QComboBox* picker(const QString& title, QVBoxLayout* into)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(title);
    auto* box = new QComboBox;
    box->setAccessibleName(title);
    label->setBuddy(box);
    row->addWidget(label);
    row->addWidget(box, 1);
    into->addLayout(row);
    return box;
}

QString timeLabel(const VideoCaption& caption)
{
    return Timeline::label(caption.start) + QStringLiteral(" to ") + Timeline::label(caption.end);
}

void selectData(QComboBox* box, const QString& value)
{
    box->setCurrentIndex(box->findData(value));
}

} // namespace

CaptionControls::CaptionControls(ValueBinding<CaptureProject> project, QString folder, CaptionTranscriber& transcriber,
                                 std::function<void()> changed, std::function<void(double)> seek, QWidget* parent)
    : QWidget(parent), project_(std::move(project)), folder_(std::move(folder)), transcriber_(transcriber),
      changed_(std::move(changed)), seek_(std::move(seek)), localeID_(currentLocaleID())
{
    askSaveLocation_ = [this](const QString& fileName) { return askForSubRipFile(this, fileName); };
    availability_ = transcriber_.availabilityProblem();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* header = SheetText::label(QStringLiteral("Captions"), SheetText::Style::headline, false);
    column->addWidget(header);

    // Rows 1 to 6: making captions from a speech track.
    speech_ = new QWidget;
    auto* speech = new QVBoxLayout(speech_);
    speech->setContentsMargins(0, 0, 0, 0);
    speech->setSpacing(8);
    sourcePicker_ = picker(QStringLiteral("Speech source"), speech);
    availabilityText_ = captionLabel(QString(), true);
    speech->addWidget(availabilityText_);
    transcribing_ = new QWidget;
    auto* transcribing = new QVBoxLayout(transcribing_);
    transcribing->setContentsMargins(0, 0, 0, 0);
    transcribing->setSpacing(8);
    languagePicker_ = picker(QStringLiteral("Language"), transcribing);
    transcribing->addWidget(captionLabel(
        QStringLiteral("Transcribes on this computer. Review the words before sharing. Captions are independent of "
                       "Local AI."),
        true));
    progress_ = new QWidget;
    auto* progress = new QVBoxLayout(progress_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(6);
    auto* busyRow = new QHBoxLayout;
    auto* bar = new QProgressBar;
    bar->setRange(0, 0); // busy: the length of a transcription is not known beforehand
    bar->setTextVisible(false);
    bar->setFixedWidth(48);
    bar->setAccessibleName(QStringLiteral("Transcribing"));
    busyRow->addWidget(bar, 0, Qt::AlignTop);
    auto* busyText = new QLabel(QStringLiteral("Preparing speech models or transcribing…"));
    busyText->setWordWrap(true);
    busyRow->addWidget(busyText, 1);
    progress->addLayout(busyRow);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* cancelRow = new QHBoxLayout;
    cancelRow->addWidget(cancel);
    cancelRow->addStretch();
    progress->addLayout(cancelRow);
    transcribing->addWidget(progress_);
    generateButton_ = new QPushButton;
    auto* generateRow = new QHBoxLayout;
    generateRow->addWidget(generateButton_);
    generateRow->addStretch();
    transcribing->addLayout(generateRow);
    speech->addWidget(transcribing_);
    column->addWidget(speech_);

    // Row 7, in their place when there is no speech track.
    noSpeech_ = captionLabel(
        QStringLiteral("Captions need recorded speech. A camera picture alone has no words to transcribe."), false);
    column->addWidget(noSpeech_);

    // Rows 8 to 15: the captions there are.
    captionsPart_ = new QWidget;
    auto* part = new QVBoxLayout(captionsPart_);
    part->setContentsMargins(0, 0, 0, 0);
    part->setSpacing(8);
    showCaptions_ = new QCheckBox(QStringLiteral("Show captions in preview and MP4"));
    part->addWidget(showCaptions_);
    positionPicker_ = picker(QStringLiteral("Caption position"), part);
    positionPicker_->addItem(QStringLiteral("Bottom"), QStringLiteral("bottom"));
    positionPicker_->addItem(QStringLiteral("Middle"), QStringLiteral("middle"));
    positionPicker_->addItem(QStringLiteral("Top"), QStringLiteral("top"));
    colorPicker_ = picker(QStringLiteral("Text color"), part);
    colorPicker_->addItem(QStringLiteral("White"), QStringLiteral("white"));
    colorPicker_->addItem(QStringLiteral("Yellow"), QStringLiteral("yellow"));
    background_ = new QCheckBox(QStringLiteral("Caption background"));
    part->addWidget(background_);
    part->addWidget(captionLabel(QStringLiteral("Caption size"), false));
    sizeSlider_ = new QSlider(Qt::Horizontal);
    sizeSlider_->setRange(int(0.7 * sliderScale), int(2.0 * sliderScale));
    sizeSlider_->setAccessibleName(QStringLiteral("Caption size"));
    part->addWidget(sizeSlider_);
    part->addWidget(captionLabel(QStringLiteral("Editing text keeps its timing. Keep captions short for readability. "
                                                "Trim and cuts apply to captions and SRT export."),
                                 false));
    rows_ = new QVBoxLayout;
    rows_->setSpacing(12);
    part->addLayout(rows_);
    auto* exportButton = new QPushButton(QStringLiteral("Export subtitles (.srt)…"));
    auto* exportRow = new QHBoxLayout;
    exportRow->addWidget(exportButton);
    exportRow->addStretch();
    part->addLayout(exportRow);
    column->addWidget(captionsPart_);

    // Row 16.
    problemText_ = captionLabel(QString(), true);
    column->addWidget(problemText_);
    column->addStretch();

    connect(sourcePicker_, &QComboBox::activated, this,
            [this](int index) { source_ = sourcePicker_->itemData(index).toString(); });
    connect(languagePicker_, &QComboBox::activated, this,
            [this](int index) { localeID_ = languagePicker_->itemData(index).toString(); });
    connect(cancel, &QPushButton::clicked, this, &CaptionControls::cancelGeneration);
    connect(generateButton_, &QPushButton::clicked, this, &CaptionControls::requestCaptions);
    connect(showCaptions_, &QCheckBox::toggled, this,
            [this](bool on) { editProject([on](CaptureProject& p) { p.edits.captionsEnabled = on; }, true); });
    connect(positionPicker_, &QComboBox::activated, this, [this](int index) {
        const QString position = positionPicker_->itemData(index).toString();
        editStyle([position](CaptionStyle& s) { s.position = position; }, true);
    });
    connect(colorPicker_, &QComboBox::activated, this, [this](int index) {
        const QString color = colorPicker_->itemData(index).toString();
        editStyle([color](CaptionStyle& s) { s.color = color; }, true);
    });
    connect(background_, &QCheckBox::toggled, this,
            [this](bool on) { editStyle([on](CaptionStyle& s) { s.background = on; }, true); });
    // A drag writes every step and ends as one edit at the release; a key or a click beside
    // the handle is an edit of its own.
    connect(sizeSlider_, &QSlider::valueChanged, this, [this](int value) {
        const double scale = double(value) / sliderScale;
        editStyle([scale](CaptionStyle& s) { s.scale = scale; }, !sizeSlider_->isSliderDown());
    });
    connect(sizeSlider_, &QSlider::sliderReleased, this, &CaptionControls::commit);
    connect(exportButton, &QPushButton::clicked, this, &CaptionControls::exportSubtitles);

    loadLanguages();
}

CaptionControls::~CaptionControls()
{
    if (job_)
        job_->cancel();
}

QString CaptionControls::currentLocaleID()
{
    const QLocale locale;
    // Qt's C locale (a desktop without a language set) behaves as American English.
    return locale.language() == QLocale::C ? QStringLiteral("en_US") : locale.name();
}

QString CaptionControls::languageTitle(const QString& identifier)
{
    const QLocale locale(identifier);
    if (identifier.isEmpty() || locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return identifier;
    const QString language = QLocale::languageToString(locale.language());
    if (!identifier.contains(u'_') && !identifier.contains(u'-'))
        return language;
    return language + QStringLiteral(" (") + QLocale::territoryToString(locale.territory()) + u')';
}

void CaptionControls::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        loadLanguages();
}

void CaptionControls::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        cancelGeneration();
}

void CaptionControls::loadLanguages()
{
    source_ = project_.get().microphone ? QStringLiteral("microphone") : QStringLiteral("system");
    availability_ = transcriber_.availabilityProblem();
    if (!availability_) {
        QStringList supported = transcriber_.supportedLocales();
        std::sort(supported.begin(), supported.end());
        locales_ = supported;
    }
    refresh();
}

QStringList CaptionControls::languageOptions() const
{
    QStringList options;
    if (!locales_.contains(localeID_))
        options.append(localeID_);
    options += locales_;
    return options;
}

void CaptionControls::refresh()
{
    const CaptureProject project = project_.get();
    const bool hasSpeech = project.microphone || project.systemAudio;
    speech_->setVisible(hasSpeech);
    noSpeech_->setVisible(!hasSpeech);

    {
        const QSignalBlocker block(sourcePicker_);
        sourcePicker_->clear();
        if (project.microphone)
            sourcePicker_->addItem(QStringLiteral("Microphone"), QStringLiteral("microphone"));
        if (project.systemAudio)
            sourcePicker_->addItem(QStringLiteral("Computer audio"), QStringLiteral("system"));
        selectData(sourcePicker_, source_);
        sourcePicker_->setEnabled(!generating_);
    }
    availabilityText_->setText(availability_.value_or(QString()));
    availabilityText_->setVisible(availability_.has_value());
    transcribing_->setVisible(!availability_);
    {
        const QSignalBlocker block(languagePicker_);
        languagePicker_->clear();
        for (const QString& identifier : languageOptions())
            languagePicker_->addItem(languageTitle(identifier), identifier);
        selectData(languagePicker_, localeID_);
        languagePicker_->setEnabled(!generating_);
    }
    progress_->setVisible(generating_);
    generateButton_->setVisible(!generating_);
    const QList<VideoCaption> captions = project.edits.captions.value_or(QList<VideoCaption>());
    generateButton_->setText(captions.isEmpty() ? QStringLiteral("Generate captions")
                                                : QStringLiteral("Regenerate captions…"));

    captionsPart_->setVisible(!captions.isEmpty());
    const CaptionStyle style = project.edits.captionStyle.value_or(CaptionStyle());
    {
        const QSignalBlocker blockShow(showCaptions_);
        const QSignalBlocker blockBackground(background_);
        const QSignalBlocker blockSlider(sizeSlider_);
        showCaptions_->setChecked(project.edits.captionsEnabled.value_or(false));
        selectData(positionPicker_, style.position);
        selectData(colorPicker_, style.color);
        background_->setChecked(style.background);
        if (std::isfinite(style.scale) && !sizeSlider_->isSliderDown())
            sizeSlider_->setValue(int(std::lround(std::clamp(style.scale, 0.7, 2.0) * sliderScale)));
    }
    QList<QUuid> ids;
    for (const VideoCaption& caption : captions)
        ids.append(caption.id);
    if (ids != shownRows_)
        rebuildCaptionRows();
    else
        refreshCaptionTexts();

    problemText_->setText(problem_.value_or(QString()));
    problemText_->setVisible(problem_.has_value());
}

void CaptionControls::commit()
{
    if (changed_)
        changed_();
}

void CaptionControls::editProject(const std::function<void(CaptureProject&)>& change, bool commitNow)
{
    CaptureProject project = project_.get();
    change(project);
    project_.set(project);
    refresh();
    if (commitNow)
        commit();
}

void CaptionControls::editStyle(const std::function<void(CaptionStyle&)>& change, bool commitNow)
{
    editProject(
        [&change](CaptureProject& p) {
            CaptionStyle style = p.edits.captionStyle.value_or(CaptionStyle());
            change(style);
            p.edits.captionStyle = style;
        },
        commitNow);
}

std::optional<VideoCaption> CaptionControls::captionWithID(const QUuid& id) const
{
    for (const VideoCaption& caption : project_.get().edits.captions.value_or(QList<VideoCaption>()))
        if (caption.id == id)
            return caption;
    return std::nullopt;
}

void CaptionControls::writeCaptionText(const QUuid& id, const QString& text)
{
    CaptureProject project = project_.get();
    if (!project.edits.captions)
        return;
    for (VideoCaption& caption : *project.edits.captions) {
        if (caption.id == id) {
            caption.text = text;
            project_.set(project);
            return;
        }
    }
}

void CaptionControls::rebuildCaptionRows()
{
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* row = item->widget())
            row->deleteLater();
        delete item;
    }
    shownRows_.clear();
    for (const VideoCaption& caption : project_.get().edits.captions.value_or(QList<VideoCaption>())) {
        rows_->addWidget(captionRow(caption));
        shownRows_.append(caption.id);
    }
}

QWidget* CaptionControls::captionRow(const VideoCaption& caption)
{
    auto* row = new QWidget;
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    const QUuid id = caption.id;

    auto* time = new QPushButton(timeLabel(caption));
    time->setProperty(rowIDProperty, id);
    time->setFlat(true);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    SheetText::setStyle(time, SheetText::Style::caption);
    digits.setPointSizeF(time->font().pointSizeF());
    time->setFont(digits);
    time->setCursor(Qt::PointingHandCursor);
    time->setAccessibleName(QStringLiteral("Go to caption"));
    connect(time, &QPushButton::clicked, this, [this, id] {
        if (const auto current = captionWithID(id); current && seek_)
            seek_(current->start);
    });
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(time);
    timeRow->addStretch();
    stack->addLayout(timeRow);

    auto* text = new QPlainTextEdit;
    text->setPlaceholderText(QStringLiteral("Caption"));
    text->setAccessibleName(QStringLiteral("Caption"));
    text->setTabChangesFocus(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setPlainText(caption.text);
    text->setProperty(rowIDProperty, id);
    text->installEventFilter(this);
    connect(text, &QPlainTextEdit::textChanged, this, [this, id, text] {
        writeCaptionText(id, text->toPlainText());
        fitToText(text);
    });
    stack->addWidget(text);
    fitToText(text);

    auto* apply = new QPushButton(QStringLiteral("Apply text changes"));
    QFont small = apply->font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.88));
    apply->setFont(small);
    connect(apply, &QPushButton::clicked, this, &CaptionControls::commit);
    auto* applyRow = new QHBoxLayout;
    applyRow->addWidget(apply);
    applyRow->addStretch();
    stack->addLayout(applyRow);
    return row;
}

// The field grows downwards with its text instead of scrolling.
void CaptionControls::fitToText(QPlainTextEdit* edit)
{
    const int lines = std::max(1, int(std::ceil(edit->document()->documentLayout()->documentSize().height())));
    const QMargins margins = edit->contentsMargins();
    const int height = lines * edit->fontMetrics().lineSpacing() + int(2 * edit->document()->documentMargin()) +
                       margins.top() + margins.bottom() + 2;
    edit->setFixedHeight(height);
}

void CaptionControls::refreshCaptionTexts()
{
    // The host may have moved a caption; its row keeps its place.
    for (QPushButton* button : captionsPart_->findChildren<QPushButton*>()) {
        const QVariant id = button->property(rowIDProperty);
        if (!id.isValid())
            continue;
        if (const auto caption = captionWithID(id.toUuid()))
            button->setText(timeLabel(*caption));
    }
    for (QPlainTextEdit* edit : captionsPart_->findChildren<QPlainTextEdit*>()) {
        const auto caption = captionWithID(edit->property(rowIDProperty).toUuid());
        const QString text = caption ? caption->text : QString();
        if (edit->toPlainText() != text) {
            const QSignalBlocker block(edit);
            edit->setPlainText(text);
            fitToText(edit);
        }
    }
}

bool CaptionControls::eventFilter(QObject* watched, QEvent* event)
{
    // A new width wraps the words anew.
    if (event->type() == QEvent::Resize) {
        if (auto* edit = qobject_cast<QPlainTextEdit*>(watched))
            QMetaObject::invokeMethod(edit, [this, edit] { fitToText(edit); }, Qt::QueuedConnection);
    }
    // Return finishes a run of typing; Shift+Return breaks the line.
    if (event->type() == QEvent::KeyPress && qobject_cast<QPlainTextEdit*>(watched)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            commit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CaptionControls::requestCaptions()
{
    if (project_.get().edits.captions.value_or(QList<VideoCaption>()).isEmpty()) {
        generate();
        return;
    }
    if (confirmation_)
        return;
    confirmation_ = new QMessageBox(this);
    confirmation_->setAttribute(Qt::WA_DeleteOnClose);
    confirmation_->setIcon(QMessageBox::Question);
    confirmation_->setText(
        QStringLiteral("Replace the current captions? Your edited words will be replaced. Undo can restore them."));
    auto* replace = confirmation_->addButton(QStringLiteral("Replace captions"), QMessageBox::AcceptRole);
    confirmation_->addButton(QMessageBox::Cancel);
    confirmation_->setDefaultButton(QMessageBox::Cancel);
    connect(confirmation_, &QMessageBox::finished, this, [this, replace] {
        const bool confirmed = confirmation_ && confirmation_->clickedButton() == replace;
        confirmation_ = nullptr;
        if (confirmed)
            generate();
    });
    confirmation_->open();
}

void CaptionControls::generate()
{
    if (generating_)
        return;
    const CaptureProject project = project_.get();
    const std::optional<MediaFile> track = source_ == QLatin1String("microphone") ? project.microphone : project.systemAudio;
    if (!track)
        return;
    generating_ = true;
    problem_.reset();
    refresh();
    const QString audio = QDir(folder_).filePath(track->name);
    job_ = runGeneration(audio, localeID_, track->offset);
}

Task<void> CaptionControls::runGeneration(QString audio, QString locale, double offset)
{
    const QPointer<CaptionControls> self(this);
    Caught<QList<VideoCaption>> outcome;
    bool cancelled = false;
    try {
        outcome = co_await caught(transcriber_.transcribe(audio, locale, offset));
    } catch (const TaskCancelled&) {
        cancelled = true;
    }
    // A result that arrives after the panel is gone goes nowhere.
    if (!self)
        co_return;
    if (!cancelled) {
        if (outcome) {
            QList<VideoCaption> captions = outcome.take();
            if (captions.isEmpty()) {
                problem_ = QStringLiteral("No speech was found. Existing captions were kept.");
            } else {
                CaptureProject project = project_.get();
                project.edits.captions = std::move(captions);
                project.edits.captionsEnabled = true;
                project_.set(project);
                refresh();
                commit();
            }
        } else {
            QString reason;
            try {
                std::rethrow_exception(outcome.failure);
            } catch (const KelvError& error) {
                reason = error.message();
            } catch (const std::exception& error) {
                reason = QString::fromUtf8(error.what());
            }
            problem_ = QStringLiteral("Captions could not be generated. ") + reason;
        }
    }
    if (!self)
        co_return;
    generating_ = false;
    job_.reset();
    refresh();
}

void CaptionControls::cancelGeneration()
{
    if (job_)
        job_->cancel();
}

void CaptionControls::exportSubtitles()
{
    commit();
    const CaptureProject project = project_.get();
    const QList<KeptSegment> kept = Timeline::keptSegments(project.edits.removedRanges.value_or(QList<RemovedRange>()),
                                                           project.edits.start, project.edits.end, project.duration);
    const QString text = CaptionTimeline::srtDocument(
        CaptionTimeline::remap(project.edits.captions.value_or(QList<VideoCaption>()), kept));
    if (text.isEmpty()) {
        problem_ = QStringLiteral("There are no captions in the retained video.");
        refresh();
        return;
    }
    const std::optional<QString> path = askSaveLocation_ ? askSaveLocation_(project.exportFileName(QStringLiteral("srt")))
                                                         : std::nullopt;
    if (!path || path->isEmpty())
        return;
    try {
        AtomicFile::write(*path, text.toUtf8());
    } catch (const KelvError& error) {
        problem_ = QStringLiteral("Could not save subtitles. ") + error.message();
        refresh();
    }
}
