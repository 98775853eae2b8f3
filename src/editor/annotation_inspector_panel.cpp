#include "editor/annotation_inspector_panel.h"

#include "widgets/editor_action_style.h"
#include "editor/screenshot_editor.h"
#include "editor/tool_options_bar_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMargins>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QFont captionFont(const QWidget* widget)
{
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    return font;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(captionFont(parent));
    return label;
}

// Digits of equal width, so a changing value does not make the row jitter.
QLabel* valueCaption(const QString& objectName, QWidget* parent)
{
    auto* label = caption(QString(), parent);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    label->setFont(font);
    label->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("240 px")));
    return label;
}

constexpr QMargins stripMargins(16, 0, 16, 8);
constexpr int stripSpacing = 8;

} // namespace

QStringList AnnotationInspectorPanel::fontNames()
{
    return {QStringLiteral("System"), QStringLiteral("Helvetica"), QStringLiteral("Georgia"),
            QStringLiteral("Menlo"),  QStringLiteral("Avenir"),    QStringLiteral("Times New Roman")};
}

AnnotationInspectorPanel::AnnotationInspectorPanel(ScreenshotEditor& editor, QWidget* parent)
    : QWidget(parent), editor_(editor)
{
    setObjectName(QStringLiteral("annotationInspector"));
    setFont(captionFont(this));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(stripMargins);
    column->setSpacing(stripSpacing);
    textRow_ = makeTextRow();
    column->addWidget(textRow_);
    blurRow_ = makeBlurRow();
    column->addWidget(blurRow_);
    options_ = new ToolOptionsBar(editor_, this);
    column->addWidget(options_);
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("toolHint"));
    hint_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(hint_);
    column->addStretch(1);

    connect(&editor_, &ScreenshotEditor::changed, this, &AnnotationInspectorPanel::refresh);
    refresh();
}

AnnotationInspectorPanel::~AnnotationInspectorPanel()
{
    // Hidden while still whole: hiding closes an open settings panel, whose dismissal
    // changes the editor, which refreshes this panel.
    hide();
}

QWidget* AnnotationInspectorPanel::makeTextRow()
{
    auto* rowWidget = new QWidget(this);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    text_ = new QLineEdit(rowWidget);
    text_->setObjectName(QStringLiteral("text"));
    text_->setPlaceholderText(QStringLiteral("Text"));
    text_->setAccessibleName(QStringLiteral("Text"));
    text_->setMinimumWidth(100);
    text_->setMaximumWidth(180);
    connect(text_, &QLineEdit::textEdited, &editor_, &ScreenshotEditor::editText);
    row->addWidget(text_);

    font_ = new QComboBox(rowWidget);
    font_->setObjectName(QStringLiteral("font"));
    font_->setAccessibleName(QStringLiteral("Font"));
    font_->addItems(fontNames());
    font_->setFixedWidth(125);
    connect(font_, &QComboBox::activated, &editor_, [this](int index) {
        MarkupStyle style = editor_.boundStyle();
        style.fontName = fontNames().value(index);
        editor_.setBoundStyle(style);
    });
    row->addWidget(font_);

    bold_ = new QCheckBox(QStringLiteral("Bold"), rowWidget);
    bold_->setObjectName(QStringLiteral("bold"));
    connect(bold_, &QCheckBox::clicked, &editor_, [this](bool on) {
        MarkupStyle style = editor_.boundStyle();
        style.bold = on;
        editor_.setBoundStyle(style);
    });
    row->addWidget(bold_);

    row->addWidget(caption(QStringLiteral("Size"), rowWidget));
    size_ = new QSlider(Qt::Horizontal, rowWidget);
    size_->setObjectName(QStringLiteral("size"));
    size_->setAccessibleName(QStringLiteral("Size"));
    size_->setRange(8 * sizeScale, 240 * sizeScale);
    size_->setSingleStep(sizeScale);
    size_->setPageStep(10 * sizeScale);
    size_->setFixedWidth(100);
    connect(size_, &QSlider::valueChanged, &editor_,
            [this](int value) { editor_.editFontSize(double(value) / sizeScale); });
    row->addWidget(size_);
    sizeValue_ = valueCaption(QStringLiteral("sizeValue"), rowWidget);
    row->addWidget(sizeValue_);

    angle_ = new QWidget(rowWidget);
    auto* angleRow = new QHBoxLayout(angle_);
    angleRow->setContentsMargins(0, 0, 0, 0);
    angleRow->setSpacing(8);
    angleRow->addWidget(caption(QStringLiteral("Angle"), angle_));
    angleField_ = new QLineEdit(angle_);
    angleField_->setObjectName(QStringLiteral("angle"));
    angleField_->setAccessibleName(QStringLiteral("Angle"));
    angleField_->setFixedWidth(48);
    connect(angleField_, &QLineEdit::editingFinished, this, &AnnotationInspectorPanel::enterRotation);
    angleRow->addWidget(angleField_);
    auto* reset = new QPushButton(QStringLiteral("0°"), angle_);
    reset->setObjectName(QStringLiteral("resetRotation"));
    reset->setToolTip(QStringLiteral("Reset rotation"));
    reset->setFlat(true);
    connect(reset, &QAbstractButton::clicked, &editor_, &ScreenshotEditor::resetSelectedRotation);
    angleRow->addWidget(reset);
    row->addWidget(angle_);
    row->addStretch(1);
    return rowWidget;
}

QWidget* AnnotationInspectorPanel::makeBlurRow()
{
    auto* rowWidget = new QWidget(this);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(caption(QStringLiteral("Blur strength"), rowWidget));
    blur_ = new QSlider(Qt::Horizontal, rowWidget);
    blur_->setObjectName(QStringLiteral("blurStrength"));
    blur_->setAccessibleName(QStringLiteral("Blur strength"));
    blur_->setRange(0, 100 * blurScale);
    blur_->setSingleStep(blurScale);
    blur_->setPageStep(10 * blurScale);
    blur_->setFixedWidth(200);
    connect(blur_, &QSlider::valueChanged, &editor_,
            [this](int value) { editor_.editBlurStrength(double(value) / blurScale); });
    row->addWidget(blur_);
    blurValue_ = valueCaption(QStringLiteral("blurValue"), rowWidget);
    row->addWidget(blurValue_);
    row->addStretch(1);
    return rowWidget;
}

void AnnotationInspectorPanel::enterRotation()
{
    bool ok = false;
    const double degrees = QLocale().toDouble(angleField_->text(), &ok);
    if (ok)
        editor_.setSelectedRotation(degrees);
    // Shows what was stored: the clamped angle, or the old one after unreadable input.
    if (const std::optional<Markup> selected = editor_.selectedMarkup())
        angleField_->setText(QLocale().toString(selected->rotation.value_or(0), 'g', 6));
}

void AnnotationInspectorPanel::refresh()
{
    const MarkupTool tool = editor_.effectiveTool();
    const std::optional<Markup> selected = editor_.selectedMarkup();

    textRow_->setVisible(tool == MarkupTool::text);
    if (text_->text() != editor_.selectedText()) {
        const QSignalBlocker quiet(text_);
        text_->setText(editor_.selectedText());
    }
    const MarkupStyle style = editor_.boundStyle();
    {
        const QSignalBlocker quietFont(font_);
        const qsizetype index = fontNames().indexOf(style.fontName);
        font_->setCurrentIndex(index < 0 ? 0 : int(index));
        const QSignalBlocker quietBold(bold_);
        bold_->setChecked(style.bold);
        const QSignalBlocker quietSize(size_);
        size_->setValue(int(std::lround(editor_.shownFontSize() * sizeScale)));
    }
    sizeValue_->setText(QStringLiteral("%1 px").arg(static_cast<long long>(std::trunc(editor_.shownFontSize()))));
    angle_->setVisible(selected.has_value());
    if (selected && !angleField_->hasFocus())
        angleField_->setText(QLocale().toString(selected->rotation.value_or(0), 'g', 6));

    blurRow_->setVisible(tool == MarkupTool::blur);
    options_->setVisible(tool != MarkupTool::redact && tool != MarkupTool::blur);
    const double strength = editor_.shownBlurStrength();
    {
        const QSignalBlocker quiet(blur_);
        blur_->setValue(int(std::lround(strength * blurScale)));
    }
    // Halves away from zero, as the caption promises whole percents.
    blurValue_->setText(QStringLiteral("%1%").arg(static_cast<long long>(std::round(strength))));

    hint_->setText(editor_.toolHint());
    reserveHeight();
}

void AnnotationInspectorPanel::reserveHeight()
{
    // The strip keeps the height of its tallest arrangement (text row, options and hint), so
    // choosing another tool never moves the picture under the pointer.
    // Also called while the strip is being destroyed (a closing popover reports a change), when
    // its layout may be gone: only the children are read.
    const QMargins margins = stripMargins;
    const int spacing = stripSpacing;
    // The options sit in one row: its tallest control, shown or not, sets the row's height.
    int options = options_->sizeHint().height();
    for (const QWidget* control : options_->findChildren<QWidget*>())
        if (control->window() == options_->window())
            options = std::max(options, control->sizeHint().height());
    const int rows = std::max({textRow_->sizeHint().height() + options + 2 * spacing,
                               blurRow_->sizeHint().height() + spacing, options + spacing});
    const int needed = margins.top() + rows + hint_->sizeHint().height() + margins.bottom();
    if (needed > reserved_) {
        reserved_ = needed;
        setFixedHeight(reserved_);
    }
}
