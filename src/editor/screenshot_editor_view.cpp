#include "editor/screenshot_editor_view.h"

#include "editor/annotation_inspector_panel.h"
#include "editor/branding_controls_view.h"
#include "widgets/editor_action_style.h"
#include "editor/editor_host.h"
#include "widgets/popover_panel.h"
#include "editor/markup_canvas.h"
#include "editor/editor_status_view.h"
#include "editor/screenshot_editor.h"
#include "editor/simplify_review_view.h"
#include "editor/tool_palette_view.h"
#include "recognition/ocr_result_sheet.h"
#include "recognition/redaction_review_sheet.h"
#include "recognition/simplify_review_model.h"
#include "widgets/palette_icon.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// Scrolls the canvas, framed at the area's size times the zoom.
class ScreenshotEditorView::ZoomArea : public QScrollArea {
public:
    ZoomArea(MarkupCanvas* display, QWidget* parent) : QScrollArea(parent), display_(display)
    {
        setObjectName(QStringLiteral("canvasArea"));
        setFrameShape(QFrame::NoFrame);
        setBackgroundRole(QPalette::Window);
        setWidgetResizable(false);
        setAlignment(Qt::AlignCenter);
        setWidget(display_);
    }

    void setZoom(double zoom)
    {
        if (zoom_ == zoom)
            return;
        zoom_ = zoom;
        layoutDisplay();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        layoutDisplay();
    }

private:
    void layoutDisplay()
    {
        const QSize area = maximumViewportSize();
        display_->resize(QSize(int(area.width() * zoom_), int(area.height() * zoom_)));
    }

    MarkupCanvas* display_;
    double zoom_ = 1;
};

namespace {

QToolButton* symbolButton(const QString& iconName, const QString& fallback, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    const QIcon icon = PaletteIcon::inked(iconName);
    if (icon.isNull())
        button->setText(fallback);
    else
        button->setIcon(icon);
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

std::optional<QString> askForFile(QWidget* parent, const ScreenshotEditor::SaveQuestion& question)
{
    const QString proposed = question.folder ? QDir(*question.folder).filePath(question.fileName) : question.fileName;
    QFileDialog dialog(parent, question.title, proposed);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(question.jpeg ? QStringLiteral("JPEG image (*.jpg *.jpeg)")
                                       : QStringLiteral("PNG image (*.png)"));
    dialog.setDefaultSuffix(question.jpeg ? QStringLiteral("jpg") : QStringLiteral("png"));
    dialog.selectFile(question.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// What the canvas shows and how it draws, from the editor state.
MarkupCanvas::Inputs canvasInputs(const ScreenshotEditor& state, const QImage& base)
{
    const CaptureProject& project = state.project();
    MarkupCanvas::Inputs in;
    in.image = base;
    in.marks = project.annotations;
    in.crop = project.crop;
    in.branding = project.branding;
    in.tool = state.tool();
    in.color = state.color();
    in.text = state.text();
    in.width = state.width();
    // The editor keeps points; markups keep fractions of the image width.
    const double imageWidth = project.width > 0 ? project.width : base.width();
    in.fontSize = state.fontSize() / std::max(imageWidth, 1.0);
    in.blur = state.blur();
    in.style = state.markupStyle();
    in.cropping = state.cropping();
    in.cropDraft = state.cropDraft();
    in.selecting = state.selecting();
    in.selectedID = state.selectedID();
    return in;
}

// The canvas reports every gesture to the editor state, which records it.
MarkupCanvas::Callbacks canvasCallbacks(ScreenshotEditor& state)
{
    MarkupCanvas::Callbacks on;
    on.onSelect = [&state](const std::optional<QUuid>& id) { state.selectMarkup(id); };
    on.onMark = [&state](const Markup& m) { state.addMarkup(m); };
    on.onChange = [&state](const Markup& m) { state.replaceMarkup(m); };
    on.onDelete = [&state] { state.deleteSelected(); };
    on.onCrop = [&state](const QRectF& r) { state.updateCropDraft(r); };
    on.onApplyCrop = [&state] { state.applyCrop(); };
    on.onCancelCrop = [&state] { state.cancelCrop(); };
    on.onType = [&state](const QString& text) { state.setSelectedText(text); };
    return on;
}

} // namespace

ScreenshotEditorView::ScreenshotEditorView(std::unique_ptr<EditorHost> host, const CaptureProject& project,
                                           const QImage& previewImage, QWidget* parent)
    : QWidget(parent), host_(std::move(host)),
      editor_(std::make_unique<ScreenshotEditor>(*host_, project, previewImage)), state_(*editor_)
{
    setObjectName(QStringLiteral("screenshotEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeToolbar());
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    column->addWidget(divider);
    palette_ = new ToolPaletteView(state_, this);
    column->addWidget(palette_);
    inspector_ = new AnnotationInspectorPanel(state_, this);
    column->addWidget(inspector_);

    main_ = new QStackedWidget(this);
    auto* canvasArea = new QWidget(main_);
    auto* canvasLayout = new QStackedLayout(canvasArea);
    canvasLayout->setStackingMode(QStackedLayout::StackAll);
    // The canvas keeps its own room around the picture.
    canvasLayout->setContentsMargins(0, 0, 0, 0);
    display_ = new MarkupCanvas(canvasArea);
    canvasArea_ = new ZoomArea(display_, canvasArea);
    canvasLayout->addWidget(canvasArea_);
    // A tall picture takes seconds to read: the empty canvas says what it waits for.
    opening_ = new QLabel(QStringLiteral("Opening picture…"), canvasArea);
    opening_->setObjectName(QStringLiteral("openingPicture"));
    opening_->setAlignment(Qt::AlignCenter);
    opening_->setAttribute(Qt::WA_TransparentForMouseEvents);
    canvasLayout->addWidget(opening_);
    canvasLayout->setCurrentWidget(opening_);
    main_->addWidget(canvasArea);

    auto* missing = new QWidget(main_);
    missing->setObjectName(QStringLiteral("missingPicture"));
    auto* missingLayout = new QVBoxLayout(missing);
    missingLayout->addStretch();
    auto* symbol = new QLabel(missing);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    missingLayout->addWidget(symbol);
    missingTitle_ = new QLabel(QStringLiteral("Original image missing"), missing);
    missingTitle_->setTextFormat(Qt::PlainText);
    auto* title = missingTitle_;
    title->setObjectName(QStringLiteral("missingPictureTitle"));
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);
    missingLayout->addWidget(title);
    missingLayout->addStretch();
    main_->addWidget(missing);
    column->addWidget(main_, 1);
    jpegRow_ = makeJpegRow();
    column->addWidget(jpegRow_);
    status_ = new EditorStatusView(state_, this);
    column->addWidget(status_);

    state_.setSaveLocationAsker([this](const ScreenshotEditor::SaveQuestion& q) { return askForFile(this, q); });
    connect(&state_, &ScreenshotEditor::changed, this, &ScreenshotEditorView::refresh);
    // The picture decodes while the page is built and shown.
    state_.startLoadingOriginal();
    refresh();
}

ScreenshotEditorView::~ScreenshotEditorView()
{
    // The popover is a window of the page's window and writes through the editor: it goes
    // with the page, quietly.
    if (brandingPopover_) {
        brandingPopover_->blockSignals(true);
        delete brandingPopover_;
    }
}

OCRResultView* ScreenshotEditorView::textSheet() const
{
    return textSheet_;
}
RedactionReview* ScreenshotEditorView::redactionSheet() const
{
    return redactionSheet_;
}
SimplifyReview* ScreenshotEditorView::simplifyReview() const
{
    return simplifyReview_;
}
ScreenshotBrandingControls* ScreenshotEditorView::brandingControls() const
{
    return brandingPopover_ && brandingPopover_->isVisible() ? brandingControls_ : nullptr;
}

QWidget* ScreenshotEditorView::makeToolbar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("editorToolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);

    auto* back =
        symbolButton(QStringLiteral("chevron.left"), QStringLiteral("‹"), QStringLiteral("Back to captures"), bar);
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QAbstractButton::clicked, &state_, &ScreenshotEditor::back);
    row->addWidget(back);

    name_ = new QLineEdit(bar);
    name_->setObjectName(QStringLiteral("name"));
    name_->setPlaceholderText(QStringLiteral("Name"));
    name_->setFrame(false);
    QFont headline = name_->font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() * 1.15);
    name_->setFont(headline);
    // Plain: the name reads as the page's title until it is clicked.
    QPalette plain = name_->palette();
    plain.setColor(QPalette::Base, Qt::transparent);
    name_->setPalette(plain);
    name_->setMinimumWidth(QFontMetrics(headline).horizontalAdvance(QStringLiteral("Screenshot 0000-00-00 at 00.00.00"))
                           + 24);
    connect(name_, &QLineEdit::textEdited, &state_, &ScreenshotEditor::setName);
    connect(name_, &QLineEdit::returnPressed, &state_, &ScreenshotEditor::submitName);
    row->addWidget(name_);
    row->addStretch(1);

    undo_ = symbolButton(QStringLiteral("arrow.uturn.backward"), QStringLiteral("↶"), QStringLiteral("Undo"), bar);
    undo_->setObjectName(QStringLiteral("undo"));
    connect(undo_, &QAbstractButton::clicked, &state_, &ScreenshotEditor::undo);
    row->addWidget(undo_);
    redo_ = symbolButton(QStringLiteral("arrow.uturn.forward"), QStringLiteral("↷"), QStringLiteral("Redo"), bar);
    redo_->setObjectName(QStringLiteral("redo"));
    connect(redo_, &QAbstractButton::clicked, &state_, &ScreenshotEditor::redo);
    row->addWidget(redo_);

    auto textButton = [&](const QString& title, const char* objectName) {
        auto* button = new QPushButton(title, bar);
        button->setObjectName(QString::fromLatin1(objectName));
        row->addWidget(button);
        return button;
    };
    auto* pin = textButton(QStringLiteral("Pin"), "pin");
    connect(pin, &QAbstractButton::clicked, &state_, &ScreenshotEditor::pinImage);
    brandingButton_ = textButton(QStringLiteral("Branding"), "branding");
    connect(brandingButton_, &QAbstractButton::clicked, &state_, &ScreenshotEditor::toggleBranding);
    auto* copy = textButton(QStringLiteral("Copy"), "copy");
    copy->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_C));
    connect(copy, &QAbstractButton::clicked, &state_, &ScreenshotEditor::copyImage);

    format_ = new QComboBox(bar);
    format_->setObjectName(QStringLiteral("format"));
    format_->setAccessibleName(QStringLiteral("Export format"));
    format_->addItems({QStringLiteral("PNG"), QStringLiteral("JPEG")});
    format_->setFixedWidth(85);
    connect(format_, &QComboBox::activated, &state_, [this](int index) { state_.setJpeg(index == 1); });
    row->addWidget(format_);

    auto* save = textButton(QStringLiteral("Save"), "save");
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAbstractButton::clicked, &state_, [this] { state_.save(false); });
    auto* saveAs = textButton(QStringLiteral("Save as…"), "saveAs");
    saveAs->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S));
    connect(saveAs, &QAbstractButton::clicked, &state_, [this] { state_.save(true); });

    EditorActionStyle::attach(save, true);
    EditorActionStyle::attachToRow(bar);
    addEditingKeys();
    return bar;
}

void ScreenshotEditorView::addEditingKeys()
{
    // The keys every Linux editor answers. A text field with focus keeps its own Ctrl+Z, Ctrl+C
    // and Backspace: it claims them before these shortcuts see them.
    const auto add = [this](const QKeySequence& keys, auto call) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, &state_, call);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { state_.undo(); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { state_.redo(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { state_.redo(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_C), [this] { state_.copyImage(); });
    add(QKeySequence(Qt::Key_Delete), [this] { state_.deleteSelected(); });
    add(QKeySequence(Qt::Key_Backspace), [this] { state_.deleteSelected(); });
}

QWidget* ScreenshotEditorView::makeJpegRow()
{
    auto* rowWidget = new QWidget(this);
    rowWidget->setObjectName(QStringLiteral("jpegQuality"));
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(16, 4, 16, 0);
    row->addWidget(new QLabel(QStringLiteral("JPEG quality"), rowWidget));
    quality_ = new QSlider(Qt::Horizontal, rowWidget);
    quality_->setObjectName(QStringLiteral("quality"));
    quality_->setAccessibleName(QStringLiteral("JPEG quality"));
    // Thousandths, so 0.1 to 1 holds exactly.
    quality_->setRange(100, 1000);
    quality_->setPageStep(100);
    quality_->setFixedWidth(140);
    connect(quality_, &QSlider::valueChanged, &state_, [this](int value) { state_.setQuality(value / 1000.0); });
    row->addWidget(quality_);
    qualityValue_ = new QLabel(rowWidget);
    qualityValue_->setObjectName(QStringLiteral("qualityValue"));
    row->addWidget(qualityValue_);
    row->addStretch(1);
    return rowWidget;
}

void ScreenshotEditorView::showSheets()
{
    if (state_.showingText() && !textSheet_) {
        if (const std::optional<TextToolServices> services = host_->textTools()) {
            ScreenshotEditor* editor = &state_;
            textSheet_ = new OCRResultView(
                *services,
                TextBinding{[editor] { return editor->recognizedText(); },
                            [editor](const QString& text) { editor->setRecognizedText(text); }},
                [editor] { editor->closeText(); }, [editor](const QString& title) { editor->renameCapture(title); },
                this);
            textSheet_->setAttribute(Qt::WA_DeleteOnClose);
            textSheet_->open();
        }
    } else if (!state_.showingText() && textSheet_) {
        textSheet_->close();
    }

    if (state_.showingRedactions() && !redactionSheet_ && state_.redactionImage()) {
        ScreenshotEditor* editor = &state_;
        redactionSheet_ = new RedactionReview(
            *state_.redactionImage(), state_.redactions(),
            [editor](const QList<RedactionSuggestion>& chosen) { editor->applyRedactions(chosen); },
            [editor] { editor->closeRedactions(); }, this);
        redactionSheet_->setAttribute(Qt::WA_DeleteOnClose);
        redactionSheet_->open();
    } else if (!state_.showingRedactions() && redactionSheet_) {
        redactionSheet_->close();
    }
}

void ScreenshotEditorView::showSimplify()
{
    const bool shown = state_.showingSimplify() && state_.simplifyImage();
    if (simplifyReview_ && (!shown || simplifyRevision_ != state_.simplifyRevision())) {
        main_->removeWidget(simplifyReview_);
        simplifyReview_->deleteLater();
        simplifyReview_ = nullptr;
    }
    if (!shown)
        return;
    if (!simplifyReview_) {
        ScreenshotEditor* editor = &state_;
        simplifyReview_ = new SimplifyReview(
            *state_.simplifyImage(), state_.simplifyRegions(), state_.simplifyMarkups(),
            [editor](const QList<Markup>& markups) { editor->applySimplifyMarkups(markups); },
            [editor] { editor->closeSimplify(); }, main_);
        simplifyRevision_ = state_.simplifyRevision();
        main_->addWidget(simplifyReview_);
    } else if (simplifyReview_->model().existing() != state_.simplifyMarkups()) {
        simplifyReview_->model().setExisting(state_.simplifyMarkups());
    }
    main_->setCurrentWidget(simplifyReview_);
}

void ScreenshotEditorView::showBranding()
{
    if (!state_.showingBranding()) {
        if (brandingPopover_ && brandingPopover_->isVisible())
            brandingPopover_->hide();
        return;
    }
    if (!brandingPopover_) {
        ScreenshotEditor* editor = &state_;
        brandingControls_ =
            new ScreenshotBrandingControls(BrandingBinding{[editor] { return editor->branding(); },
                                                           [editor](const CaptureBranding& b) {
                                                               editor->updateBranding(b);
                                                           }},
                                           [editor](const QString& message) { editor->reportBrandingError(message); });
        brandingPopover_ = new PopoverPanel(brandingButton_, brandingControls_);
        brandingPopover_->setObjectName(QStringLiteral("brandingPanel"));
        connect(brandingPopover_, &PopoverPanel::dismissed, editor, [editor] { editor->setShowingBranding(false); });
    }
    brandingControls_->refresh();
    if (isVisible())
        brandingPopover_->popUp();
}

void ScreenshotEditorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    state_.prepareOnAppear();
}

void ScreenshotEditorView::refresh()
{
    undo_->setEnabled(state_.canUndo());
    redo_->setEnabled(state_.canRedo());
    if (name_->text() != state_.project().name) {
        name_->setText(state_.project().name);
        name_->setCursorPosition(0);
    }
    format_->setCurrentIndex(state_.jpeg() ? 1 : 0);
    jpegRow_->setVisible(state_.jpeg());
    {
        const QSignalBlocker quiet(quality_);
        quality_->setValue(int(std::lround(state_.quality() * 1000)));
    }
    // A hair over, so that slider steps such as 0.29 (28.999… in binary) read as they were set.
    qualityValue_->setText(QStringLiteral("%1%").arg(static_cast<long long>(std::trunc(state_.quality() * 100 + 1e-9))));
    inspector_->setVisible(!state_.showingSimplify());
    canvasArea_->setZoom(state_.zoom());
    showSheets();
    showBranding();

    opening_->setVisible(state_.loadingOriginal());
    if (state_.loadingOriginal()) {
        // The canvas stays empty until the picture is in.
        display_->setInputs({}, {});
        main_->setCurrentIndex(0);
        return;
    }
    const std::optional<QImage> base = state_.baseImage();
    if (!base) {
        display_->setInputs({}, {});
        missingTitle_->setText(state_.imageProblem().value_or(QStringLiteral("Original image missing")));
        main_->setCurrentIndex(1);
        return;
    }
    display_->setInputs(canvasInputs(state_, *base), canvasCallbacks(state_));
    main_->setCurrentIndex(0);
    showSimplify();
}
