#include "editor/screenshot_editor_view.h"

#include "editor/editor_action_style.h"
#include "editor/editor_host.h"
#include "editor/markup_canvas.h"
#include "editor/screenshot_editor.h"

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
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Scrolls the canvas both ways; the canvas is the viewport's size times the editor's zoom.
class ScreenshotEditorView::CanvasScroller : public QScrollArea {
public:
    explicit CanvasScroller(QWidget* parent) : QScrollArea(parent), canvas_(new MarkupCanvas)
    {
        setObjectName(QStringLiteral("canvasScroller"));
        setFrameShape(QFrame::NoFrame);
        setBackgroundRole(QPalette::Mid);
        setAlignment(Qt::AlignCenter);
        setWidget(canvas_);
    }

    MarkupCanvas& canvas() const { return *canvas_; }

    void setZoom(double zoom)
    {
        zoom_ = std::max(zoom, 1.0);
        fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        fit();
    }

private:
    void fit() { canvas_->resize((QSizeF(viewport()->size()) * zoom_).toSize()); }

    MarkupCanvas* canvas_;
    double zoom_ = 1;
};

namespace {

QToolButton* symbolButton(const QString& iconName, const QString& fallback, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    const QIcon icon = QIcon::fromTheme(iconName);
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

    main_ = new QStackedWidget(this);
    scroller_ = new CanvasScroller(main_);
    main_->addWidget(scroller_);

    auto* missing = new QWidget(main_);
    missing->setObjectName(QStringLiteral("missingPicture"));
    auto* missingLayout = new QVBoxLayout(missing);
    missingLayout->addStretch();
    auto* symbol = new QLabel(missing);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    missingLayout->addWidget(symbol);
    auto* title = new QLabel(QStringLiteral("Original image missing"), missing);
    title->setObjectName(QStringLiteral("missingPictureTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title->setFont(big);
    missingLayout->addWidget(title);
    missingLayout->addStretch();
    main_->addWidget(missing);
    column->addWidget(main_, 1);

    state_.setSaveLocationAsker([this](const ScreenshotEditor::SaveQuestion& q) { return askForFile(this, q); });
    connect(&state_, &ScreenshotEditor::changed, this, &ScreenshotEditorView::refresh);
    refresh();
}

ScreenshotEditorView::~ScreenshotEditorView() = default;

QWidget* ScreenshotEditorView::makeToolbar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("editorToolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);

    auto* back =
        symbolButton(QStringLiteral("go-previous"), QStringLiteral("‹"), QStringLiteral("Back to captures"), bar);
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

    undo_ = symbolButton(QStringLiteral("edit-undo"), QStringLiteral("↶"), QStringLiteral("Undo"), bar);
    undo_->setObjectName(QStringLiteral("undo"));
    connect(undo_, &QAbstractButton::clicked, &state_, &ScreenshotEditor::undo);
    row->addWidget(undo_);
    redo_ = symbolButton(QStringLiteral("edit-redo"), QStringLiteral("↷"), QStringLiteral("Redo"), bar);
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
    auto* branding = textButton(QStringLiteral("Branding"), "branding");
    connect(branding, &QAbstractButton::clicked, &state_, &ScreenshotEditor::toggleBranding);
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
    return bar;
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

    const std::optional<QImage> base = state_.baseImage();
    if (!base) {
        main_->setCurrentIndex(1);
        return;
    }
    const CaptureProject& project = state_.project();
    MarkupCanvas::Inputs in;
    in.image = *base;
    in.marks = project.annotations;
    in.crop = project.crop;
    in.branding = project.branding;
    in.tool = state_.tool();
    in.color = state_.color();
    in.text = state_.text();
    in.width = state_.width();
    // The editor keeps points; markups keep fractions of the image width.
    const double imageWidth = project.width > 0 ? project.width : base->width();
    in.fontSize = state_.fontSize() / std::max(imageWidth, 1.0);
    in.blur = state_.blur();
    in.style = state_.markupStyle();
    in.cropping = state_.cropping();
    in.cropDraft = state_.cropDraft();
    in.selecting = state_.selecting();
    in.selectedID = state_.selectedID();
    MarkupCanvas::Callbacks on;
    on.onSelect = [this](const std::optional<QUuid>& id) { state_.selectMarkup(id); };
    on.onMark = [this](const Markup& m) { state_.addMarkup(m); };
    on.onChange = [this](const Markup& m) { state_.replaceMarkup(m); };
    on.onDelete = [this] { state_.deleteSelected(); };
    on.onCrop = [this](const QRectF& r) { state_.updateCropDraft(r); };
    on.onApplyCrop = [this] { state_.applyCrop(); };
    scroller_->canvas().setInputs(in, on);
    scroller_->setZoom(state_.zoom());
    main_->setCurrentIndex(0);
}
