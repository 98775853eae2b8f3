#include "video-editor/video_export_view.h"

#include "model/capture_format.h"
#include "video/composition.h"
#include "video/gif_exporter.h"
#include "video/video_composer.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_exports.h"
#include "widgets/editor_action_style.h"
#include "widgets/sheet_text.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

struct Choice {
    qint64 value;
    const char* title;
};

const Choice resolutions[] = {
    {0, "Canvas size"},
    {1280, "1280 px long edge (720p landscape)"},
    {1920, "1920 px long edge (1080p landscape)"},
    {2560, "2560 px long edge (1440p landscape)"},
    {3840, "3840 px long edge (4K landscape)"},
};
const qint64 frameRates[] = {24, 25, 30, 60};

// A file kind: one of two exclusive chips, the chosen one drawn selected.
QToolButton* kindButton(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* selected = new EditorActionStyle(true);
    selected->setParent(button);
    selected->setObjectName(QStringLiteral("selected"));
    auto* idle = new EditorActionStyle(false);
    idle->setParent(button);
    idle->setObjectName(QStringLiteral("idle"));
    button->setStyle(idle);
    return button;
}

void showSelected(QToolButton* button, bool selected)
{
    auto* look = button->findChild<QStyle*>(selected ? QStringLiteral("selected") : QStringLiteral("idle"),
                                            Qt::FindDirectChildrenOnly);
    if (look && button->style() != look)
        button->setStyle(look);
    button->setChecked(selected);
}

QColor orange(const QPalette& palette)
{
    // Darker on a light window, so the warning stays readable.
    return palette.color(QPalette::Window).lightnessF() > 0.5 ? QColor(190, 90, 0) : QColor(255, 159, 10);
}

std::optional<QString> askForExportFile(QWidget* parent, const QString& suggestedName, bool gif)
{
    QFileDialog dialog(parent, gif ? QStringLiteral("Export GIF") : QStringLiteral("Export MP4"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(gif ? QStringLiteral("GIF image (*.gif)") : QStringLiteral("MP4 video (*.mp4)"));
    dialog.setDefaultSuffix(gif ? QStringLiteral("gif") : QStringLiteral("mp4"));
    dialog.setDirectory(QDir::homePath());
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

VideoExportView::VideoExportView(ValueBinding<VideoExportOptions> options, QSizeF canvas, double duration,
                                 std::function<void()> close, std::function<void(bool)> exportKind, QWidget* parent)
    : QDialog(parent), options_(std::move(options)), canvas_(canvas), duration_(duration), close_(std::move(close)),
      export_(std::move(exportKind))
{
    setObjectName(QStringLiteral("exportSheet"));
    setWindowTitle(QStringLiteral("Export recording"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);

    auto* title = new QLabel(QStringLiteral("Export recording"), this);
    title->setTextFormat(Qt::PlainText);
    SheetText::setStyle(title, SheetText::Style::title2);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);

    auto* kinds = new QWidget(this);
    auto* kindRow = new QHBoxLayout(kinds);
    kindRow->setContentsMargins(0, 0, 0, 0);
    auto* fileLabel = new QLabel(QStringLiteral("File"), kinds);
    kindRow->addWidget(fileLabel);
    mp4_ = kindButton(QStringLiteral("mp4Kind"), QStringLiteral("MP4 video"), kinds);
    gifKind_ = kindButton(QStringLiteral("gifKind"), QStringLiteral("Animated GIF"), kinds);
    kindRow->addWidget(mp4_);
    kindRow->addWidget(gifKind_);
    kindRow->addStretch(1);
    connect(mp4_, &QAbstractButton::clicked, this, [this] { setGif(false); });
    connect(gifKind_, &QAbstractButton::clicked, this, [this] { setGif(true); });
    column->addWidget(kinds);

    gifPart_ = new QWidget(this);
    auto* gifColumn = new QVBoxLayout(gifPart_);
    gifColumn->setContentsMargins(0, 0, 0, 0);
    gifColumn->setSpacing(18);
    gifNote_ = SheetText::label(QStringLiteral("Silent looping GIF. 10 fps, up to 960 pixels on the long edge. Maximum "
                                               "30 seconds; trim first for a smaller file."),
                                SheetText::Style::body, false, gifPart_);
    gifNote_->setObjectName(QStringLiteral("gifNote"));
    gifColumn->addWidget(gifNote_);
    tooLong_ = SheetText::label(QStringLiteral("This recording is too long for GIF export."), SheetText::Style::body,
                                false, gifPart_);
    tooLong_->setObjectName(QStringLiteral("gifTooLong"));
    gifColumn->addWidget(tooLong_);
    column->addWidget(gifPart_);

    mp4Part_ = new QWidget(this);
    auto* mp4Column = new QVBoxLayout(mp4Part_);
    mp4Column->setContentsMargins(0, 0, 0, 0);
    mp4Column->setSpacing(18);
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    resolution_ = new QComboBox(mp4Part_);
    resolution_->setObjectName(QStringLiteral("resolution"));
    for (const Choice& choice : resolutions)
        resolution_->addItem(QString::fromUtf8(choice.title), choice.value);
    form->addRow(QStringLiteral("Resolution"), resolution_);
    frameRate_ = new QComboBox(mp4Part_);
    frameRate_->setObjectName(QStringLiteral("frameRate"));
    for (qint64 rate : frameRates)
        frameRate_->addItem(QString::number(rate) + QStringLiteral(" fps"), rate);
    form->addRow(QStringLiteral("Frame rate"), frameRate_);
    mp4Column->addLayout(form);
    output_ = new QLabel(mp4Part_);
    output_->setObjectName(QStringLiteral("outputLine"));
    output_->setTextFormat(Qt::PlainText);
    output_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    mp4Column->addWidget(output_);
    auto* note = SheetText::label(QStringLiteral("Kelvoran captures at 30 fps. Higher export frame rates repeat "
                                                 "frames; larger resolutions upscale existing pixels. Neither adds "
                                                 "source detail."),
                                  SheetText::Style::caption, true, mp4Part_);
    note->setObjectName(QStringLiteral("frameRateNote"));
    mp4Column->addWidget(note);
    column->addWidget(mp4Part_);

    connect(resolution_, &QComboBox::activated, this, [this](int index) {
        VideoExportOptions options = options_.get();
        options.longEdge = resolution_->itemData(index).toLongLong();
        options_.set(options);
        refresh();
    });
    connect(frameRate_, &QComboBox::activated, this, [this](int index) {
        VideoExportOptions options = options_.get();
        options.frameRate = frameRate_->itemData(index).toLongLong();
        options_.set(options);
        refresh();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    choose_ = new QPushButton(QStringLiteral("Choose file…"), this);
    choose_->setObjectName(QStringLiteral("chooseFile"));
    choose_->setDefault(true);
    buttons->addWidget(choose_);
    EditorActionStyle::attach(cancel_, false);
    EditorActionStyle::attach(choose_, true);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (close_)
            close_();
    });
    connect(choose_, &QPushButton::clicked, this, [this] {
        if (export_ && choose_->isEnabled())
            export_(gif_);
    });
    refresh();
}

bool VideoExportView::tooLongForGIF(double duration)
{
    return VideoComposer::ticks(duration) > GIFExporter::longestDuration;
}

QAbstractButton* VideoExportView::mp4Button() const
{
    return mp4_;
}

QAbstractButton* VideoExportView::gifButton() const
{
    return gifKind_;
}

void VideoExportView::setGif(bool gif)
{
    gif_ = gif;
    refresh();
}

void VideoExportView::refresh()
{
    showSelected(mp4_, !gif_);
    showSelected(gifKind_, gif_);
    const bool tooLong = gif_ && tooLongForGIF(duration_);
    gifPart_->setVisible(gif_);
    tooLong_->setVisible(tooLong);
    QPalette warning = tooLong_->palette();
    warning.setColor(QPalette::WindowText, orange(palette()));
    tooLong_->setPalette(warning);
    mp4Part_->setVisible(!gif_);

    const VideoExportOptions options = options_.get();
    resolution_->setCurrentIndex(resolution_->findData(QVariant::fromValue(options.longEdge)));
    frameRate_->setCurrentIndex(frameRate_->findData(QVariant::fromValue(options.frameRate)));
    const QSizeF size = options.outputSize(canvas_);
    output_->setText(QStringLiteral("Output: %1 × %2, %3 fps")
                         .arg(qint64(std::llround(size.width())))
                         .arg(qint64(std::llround(size.height())))
                         .arg(VideoExportOptions::sanitizedFrameRate(options.frameRate)));
    choose_->setEnabled(!tooLong);

    // 490 wide; as tall as what the kind shows.
    layout()->activate();
    setFixedHeight(layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(sheetWidth)
                                                 : layout()->totalSizeHint().height());
}

void VideoExportView::attach(VideoEditorState& editor, VideoExports* exports, QWidget* page)
{
    if (exports)
        exports->attach(editor);
    auto sheet = std::make_shared<QPointer<VideoExportView>>();
    QObject::connect(&editor, &VideoEditorState::changed, page, [&editor, exports, page, sheet] {
        if (!editor.showingExport()) {
            if (*sheet) {
                (*sheet)->hide();
                (*sheet)->deleteLater();
            }
            sheet->clear();
            return;
        }
        if (*sheet)
            return;
        VideoEditorState* state = &editor;
        const CaptureProject& project = editor.project();
        ValueBinding<VideoExportOptions> options{
            [state] { return state->project().edits.exportOptions.value_or(VideoExportOptions()); },
            [state](const VideoExportOptions& value) {
                CaptureProject changed = state->project();
                changed.edits.exportOptions = value;
                state->setProject(changed);
            }};
        const QSizeF canvas = project.edits.format.canvasSize(project.size());
        const double duration = double(exportedTicks(project)) / compositionTimeScale;
        auto* view = new VideoExportView(
            options, canvas, duration, [state] { state->setShowingExport(false); },
            [state, exports, page](bool gif) {
                state->setShowingExport(false);
                if (!exports)
                    return;
                QPointer<QWidget> owner(page);
                chooseExportDestination(*state, *exports, gif, [owner](const QString& name, bool g) {
                    return askForExportFile(owner, name, g);
                });
            },
            page);
        view->setAttribute(Qt::WA_DeleteOnClose);
        // Closing the window as a user would is the sheet's Cancel.
        QObject::connect(view, &QDialog::rejected, state, [state] { state->setShowingExport(false); });
        *sheet = view;
        view->open();
    });
}
