#include "recognition/ocr_result_sheet.h"

#include "widgets/editor_action_style.h"
#include "recognition/intelligence_notes_view.h"
#include "recognition/ocr_result.h"
#include "recognition/screenshot_translation_view.h"
#include "widgets/sheet_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using SheetText::Style;

namespace {

QWidget* plainRow(QWidget* parent, QHBoxLayout*& row)
{
    auto* widget = new QWidget(parent);
    row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    return widget;
}

// Lines in the secondary colour at a quarter strength, in light and dark alike.
QPalette quietLinePalette(QPalette palette)
{
    QColor line = palette.color(QPalette::PlaceholderText);
    line.setAlphaF(0.25);
    palette.setColor(QPalette::WindowText, line);
    return palette;
}

} // namespace

OCRResultView::OCRResultView(TextToolServices services, TextBinding text, std::function<void()> close,
                             std::function<void(const QString&)> applyTitle, QWidget* parent)
    : QDialog(parent), result_(new OCRResult(services, std::move(text), std::move(close), std::move(applyTitle), this))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Text & Local AI"));
    setFixedSize(640, 680);
    // Closing the window by any means goes through the caller's close action.
    connect(this, &QDialog::rejected, result_, &OCRResult::close);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    // 1. Header.
    QHBoxLayout* header = nullptr;
    column->addWidget(plainRow(content, header));
    header->addWidget(SheetText::label(QStringLiteral("✦ ") + tr("Text & Local AI"), Style::title, false, content));
    header->addStretch();
    auto* done = new QPushButton(tr("Done"), content);
    connect(done, &QPushButton::clicked, result_, &OCRResult::close);
    header->addWidget(done);

    // 2–3. The recognized text.
    column->addWidget(SheetText::label(tr("Recognized on your computer. Check the text before using it."), Style::body,
                                       true, content));
    text_ = new QPlainTextEdit(content);
    text_->setMinimumHeight(260);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setObjectName(QStringLiteral("recognizedText"));
    text_->setPlainText(result_->text());
    connect(text_, &QPlainTextEdit::textChanged, this, [this] { result_->setText(text_->toPlainText()); });
    auto* textFrame = new QFrame(content);
    textFrame->setFrameShape(QFrame::Box);
    textFrame->setLineWidth(1);
    textFrame->setPalette(quietLinePalette(textFrame->palette()));
    auto* frameLayout = new QVBoxLayout(textFrame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    frameLayout->addWidget(text_);
    column->addWidget(textFrame);

    // 4–5. Local AI clean-up and summary.
    intelligence_ = new QCheckBox(tr("Use Local AI text tools"), content);
    connect(intelligence_, &QCheckBox::toggled, result_, &OCRResult::setIntelligence);
    column->addWidget(intelligence_);
    tools_ = new QWidget(content);
    auto* toolsColumn = new QVBoxLayout(tools_);
    toolsColumn->setContentsMargins(0, 0, 0, 0);
    toolsColumn->setSpacing(16);
    availability_ = SheetText::label(QString(), Style::caption, true, tools_);
    toolsColumn->addWidget(availability_);
    toolButtons_ = new QWidget(tools_);
    auto* buttonsColumn = new QVBoxLayout(toolButtons_);
    buttonsColumn->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* buttons = nullptr;
    buttonsColumn->addWidget(plainRow(toolButtons_, buttons));
    cleanUp_ = new QPushButton(tr("Clean up text"), toolButtons_);
    connect(cleanUp_, &QPushButton::clicked, this, [this] { result_->process(false); });
    buttons->addWidget(cleanUp_);
    summarize_ = new QPushButton(tr("Summarize"), toolButtons_);
    connect(summarize_, &QPushButton::clicked, this, [this] { result_->process(true); });
    buttons->addWidget(summarize_);
    progress_ = new QProgressBar(toolButtons_);
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumSize(80, 12);
    buttons->addWidget(progress_);
    cancel_ = new QPushButton(tr("Cancel"), toolButtons_);
    connect(cancel_, &QPushButton::clicked, result_, &OCRResult::cancelProcessing);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    buttonsColumn->addWidget(SheetText::label(
        tr("Runs on this computer only when requested. Original OCR text stays above. Check AI results for mistakes."),
        Style::caption, true, toolButtons_));
    toolsColumn->addWidget(toolButtons_);
    generatedBlock_ = new QWidget(tools_);
    auto* generatedColumn = new QVBoxLayout(generatedBlock_);
    generatedColumn->setContentsMargins(0, 0, 0, 0);
    generatedColumn->addWidget(SheetText::label(tr("Local AI result"), Style::headline, false, generatedBlock_));
    generated_ = new QPlainTextEdit(generatedBlock_);
    generated_->setFixedHeight(120);
    connect(generated_, &QPlainTextEdit::textChanged, this, [this] { result_->setGenerated(generated_->toPlainText()); });
    generatedColumn->addWidget(generated_);
    auto* copyGenerated = new QPushButton(tr("Copy AI result"), generatedBlock_);
    connect(copyGenerated, &QPushButton::clicked, result_, &OCRResult::copyGenerated);
    generatedColumn->addWidget(copyGenerated, 0, Qt::AlignLeft);
    toolsColumn->addWidget(generatedBlock_);
    column->addWidget(tools_);

    // 6. Translation.
    translation_ = new ScreenshotTranslationView(services.translator, result_->text(), content);
    column->addWidget(translation_);

    // 7–8. Titles and notes, collapsed at first.
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setPalette(quietLinePalette(divider->palette()));
    column->addWidget(divider);
    disclosure_ = new QToolButton(content);
    disclosure_->setText(tr("Titles and notes"));
    disclosure_->setArrowType(Qt::RightArrow);
    disclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure_->setAutoRaise(true);
    column->addWidget(disclosure_);
    notes_ = new IntelligenceNotesView(services, result_->text(), false, result_->applyTitle(), content);
    notes_->setVisible(false);
    connect(disclosure_, &QToolButton::clicked, this, [this] {
        const bool open = notes_->isHidden();
        disclosure_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        notes_->setVisible(open);
    });
    column->addWidget(notes_);

    // 9. Problem of the last tool run.
    problem_ = SheetText::label(QString(), Style::caption, true, content);
    column->addWidget(problem_);

    // 10. Footer.
    QHBoxLayout* footer = nullptr;
    column->addWidget(plainRow(content, footer));
    noText_ = SheetText::label(tr("No readable text found. Try a larger, clearer capture."), Style::body, true, content);
    footer->addWidget(noText_, 1);
    footer->addStretch();
    copyText_ = new QPushButton(tr("Copy text"), content);
    copyText_->setDefault(true);
    connect(copyText_, &QPushButton::clicked, result_, &OCRResult::copyText);
    footer->addWidget(copyText_);
    column->addStretch();

    EditorActionStyle::attachToRow(content);
    EditorActionStyle::attach(copyText_, true); // the prominent action
    // The disclosure control keeps the platform's look; only actions wear the chip.
    disclosure_->setStyle(QApplication::style());

    connect(result_, &OCRResult::textChanged, this, [this](const QString& text) {
        translation_->setSource(text);
        notes_->setSource(text);
    });
    connect(result_, &OCRResult::changed, this, &OCRResultView::refresh);
    refresh();
}

OCRResultView::~OCRResultView() = default;

void OCRResultView::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        result_->disappeared();
    QDialog::hideEvent(event);
}

void OCRResultView::refresh()
{
    const OCRResult& r = *result_;
    if (text_->toPlainText() != r.text()) {
        const QSignalBlocker quiet(text_);
        text_->setPlainText(r.text());
    }
    {
        const QSignalBlocker quiet(intelligence_);
        intelligence_->setChecked(r.intelligence());
    }
    tools_->setVisible(r.intelligence());
    const auto message = r.availabilityMessage();
    availability_->setVisible(message.has_value());
    availability_->setText(message.value_or(QString()));
    toolButtons_->setVisible(!message);
    cleanUp_->setEnabled(!r.processing());
    summarize_->setEnabled(!r.processing());
    progress_->setVisible(r.processing());
    cancel_->setVisible(r.processing());
    generatedBlock_->setVisible(!r.generated().isEmpty());
    if (generated_->toPlainText() != r.generated()) {
        const QSignalBlocker quiet(generated_);
        generated_->setPlainText(r.generated());
    }
    problem_->setVisible(r.problem().has_value());
    problem_->setText(r.problem().value_or(QString()));
    noText_->setVisible(r.textLooksEmpty());
    copyText_->setEnabled(r.canCopyText());
}
