#include "editor/tool_options_bar_view.h"

#include "editor/magnifier_controls_view.h"
#include "editor/markup_style_controls_view.h"
#include "editor/screenshot_editor.h"
#include "editor/shadow_toolbar_controls_view.h"
#include "rendering/markup_renderer.h"
#include "widgets/color_well_view.h"
#include "widgets/editor_action_style.h"
#include "widgets/popover_panel.h"
#include "widgets/scaled_slider_view.h"
#include "widgets/slider_value.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <array>
#include <cstdio>

namespace {

bool hasOutlineAndFill(MarkupTool tool)
{
    return tool == MarkupTool::text || tool == MarkupTool::rectangle || tool == MarkupTool::ellipse;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

} // namespace

QList<std::pair<QString, QString>> ToolOptionsBar::markerShapes()
{
    return {{QStringLiteral("Circle"), QStringLiteral("circle")},
            {QStringLiteral("Square"), QStringLiteral("square")},
            {QStringLiteral("Diamond"), QStringLiteral("diamond")},
            {QStringLiteral("Bubble"), QStringLiteral("bubble")}};
}

QWidget* ToolOptionsBar::group(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return widget;
}

ToolOptionsBar::ToolOptionsBar(ScreenshotEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor)
{
    setObjectName(QStringLiteral("toolOptions"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    const ValueBinding<MarkupStyle> styleBinding{[this] { return editor_.boundStyle(); },
                                                 [this](const MarkupStyle& s) { editor_.setBoundStyle(s); }};

    color_ = new ColorWellView(QStringLiteral("Color"), true, this);
    color_->setObjectName(QStringLiteral("color"));
    connect(color_, &ColorWellView::picked, &editor_, &ScreenshotEditor::editColor);
    row->addWidget(color_, 0, Qt::AlignVCenter);

    weightGroup_ = group(this);
    weightGroup_->layout()->addWidget(caption(QStringLiteral("Weight"), weightGroup_));
    weight_ = scaledSlider(QStringLiteral("weight"), QStringLiteral("Weight"), 0.002, 0.015, weightScale, weightGroup_);
    weight_->setFixedWidth(100);
    connect(weight_, &QSlider::valueChanged, &editor_,
            [this](int position) { editor_.editWidth(SliderValue::value(position, weightScale)); });
    weightGroup_->layout()->addWidget(weight_);
    row->addWidget(weightGroup_, 0, Qt::AlignVCenter);

    shadow_ = new ShadowToolbarControls(styleBinding, this);
    row->addWidget(shadow_, 0, Qt::AlignVCenter);

    styleGroup_ = group(this);
    auto* divider = new QFrame(styleGroup_);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    divider->setFixedHeight(18);
    styleGroup_->layout()->addWidget(divider);
    style_ = new MarkupStyleControls(editor_.effectiveTool(), styleBinding, styleGroup_);
    styleGroup_->layout()->addWidget(style_);
    static_cast<QHBoxLayout*>(styleGroup_->layout())->setSpacing(14);
    row->addWidget(styleGroup_, 0, Qt::AlignVCenter);

    numberGroup_ = group(this);
    numberGroup_->layout()->addWidget(caption(QStringLiteral("Marker"), numberGroup_));
    marker_ = new QComboBox(numberGroup_);
    marker_->setObjectName(QStringLiteral("marker"));
    marker_->setAccessibleName(QStringLiteral("Marker"));
    for (const auto& [title, value] : markerShapes())
        marker_->addItem(title, value);
    marker_->setFixedWidth(100);
    connect(marker_, &QComboBox::activated, &editor_,
            [this](int index) { editor_.editMarkerShape(marker_->itemData(index).toString()); });
    numberGroup_->layout()->addWidget(marker_);
    number_ = new QLineEdit(numberGroup_);
    number_->setObjectName(QStringLiteral("number"));
    number_->setPlaceholderText(QStringLiteral("Number"));
    number_->setAccessibleName(QStringLiteral("Number"));
    number_->setFixedWidth(40);
    connect(number_, &QLineEdit::textEdited, &editor_, &ScreenshotEditor::setSelectedNumberLabel);
    numberGroup_->layout()->addWidget(number_);
    row->addWidget(numberGroup_, 0, Qt::AlignVCenter);

    zoomGroup_ = group(this);
    zoomGroup_->layout()->addWidget(caption(QStringLiteral("Zoom"), zoomGroup_));
    zoom_ = scaledSlider(QStringLiteral("zoom"), QStringLiteral("Zoom"), 1.25, 6, zoomScale, zoomGroup_);
    zoom_->setFixedWidth(100);
    connect(zoom_, &QSlider::valueChanged, &editor_,
            [this](int position) { editor_.editMagnification(SliderValue::value(position, zoomScale)); });
    zoomGroup_->layout()->addWidget(zoom_);
    zoomValue_ = caption(QString(), zoomGroup_);
    zoomValue_->setObjectName(QStringLiteral("zoomValue"));
    zoomValue_->setMinimumWidth(zoomValue_->fontMetrics().horizontalAdvance(QStringLiteral("6.0×")));
    zoomGroup_->layout()->addWidget(zoomValue_);
    auto* appearance = new QPushButton(QStringLiteral("Appearance…"), zoomGroup_);
    appearance->setObjectName(QStringLiteral("magnifierAppearance"));
    connect(appearance, &QPushButton::clicked, &editor_, [this] { editor_.setShowingMagnifierSettings(true); });
    appearance_ = appearance;
    zoomGroup_->layout()->addWidget(appearance);
    row->addWidget(zoomGroup_, 0, Qt::AlignVCenter);

    simplifyGroup_ = group(this);
    static_cast<QHBoxLayout*>(simplifyGroup_->layout())->setSpacing(14);
    auto* simplify = new QPushButton(QStringLiteral("Simplify screenshot…"), simplifyGroup_);
    simplify->setObjectName(QStringLiteral("simplifyScreenshot"));
    connect(simplify, &QPushButton::clicked, &editor_, &ScreenshotEditor::startSimplify);
    simplify_ = simplify;
    simplifyGroup_->layout()->addWidget(simplify);
    background_ = new ColorWellView(QStringLiteral("Background"), true, simplifyGroup_);
    background_->setObjectName(QStringLiteral("background"));
    connect(background_, &ColorWellView::picked, &editor_, &ScreenshotEditor::editBackground);
    simplifyGroup_->layout()->addWidget(background_);
    row->addWidget(simplifyGroup_, 0, Qt::AlignVCenter);
    row->addStretch(1);

    // Colour wells keep their own look: the chip would tint the swatch in its label colour.
    EditorActionStyle::attach(appearance, false);
    EditorActionStyle::attach(simplify, false);
    connect(&editor_, &ScreenshotEditor::changed, this, &ToolOptionsBar::refresh);
    refresh();
}

ToolOptionsBar::~ToolOptionsBar()
{
    // The panel's controls write through the bar: it goes with it, quietly.
    if (magnifierPanel_) {
        magnifierPanel_->blockSignals(true);
        delete magnifierPanel_;
    }
}

PopoverPanel* ToolOptionsBar::magnifierPanel() const
{
    return magnifierPanel_;
}

void ToolOptionsBar::refresh()
{
    const MarkupTool tool = editor_.effectiveTool();
    const std::optional<Markup> selected = editor_.selectedMarkup();

    const bool outlineColour = tool == MarkupTool::rectangle || tool == MarkupTool::ellipse;
    color_->setTitle(outlineColour ? QStringLiteral("Outline color") : QStringLiteral("Color"));
    color_->setHex(editor_.shownColor());

    weightGroup_->setVisible(tool != MarkupTool::text);
    {
        const QSignalBlocker quiet(weight_);
        weight_->setValue(SliderValue::position(editor_.shownWidth(), weightScale));
    }

    shadow_->setVisible(MarkupRenderer::castsShadow(tool));
    shadow_->refresh();

    styleGroup_->setVisible(hasOutlineAndFill(tool));
    if (style_->tool() != tool)
        style_->setTool(tool); // refreshes
    else
        style_->refresh();

    numberGroup_->setVisible(tool == MarkupTool::number);
    {
        const QSignalBlocker quiet(marker_);
        marker_->setCurrentIndex(std::max(0, marker_->findData(editor_.shownMarkerShape())));
    }
    number_->setVisible(selected.has_value());
    if (selected && number_->text() != selected->text) {
        const QSignalBlocker quiet(number_);
        number_->setText(selected->text);
    }

    zoomGroup_->setVisible(tool == MarkupTool::magnify);
    const double magnification = editor_.shownMagnification();
    {
        const QSignalBlocker quiet(zoom_);
        zoom_->setValue(SliderValue::position(magnification, zoomScale));
    }
    // The C library's rounding (1.25 shows 1.2), which Qt's own formatting does not share.
    std::array<char, 64> digits{};
    std::snprintf(digits.data(), digits.size(), "%.1f", magnification);
    zoomValue_->setText(QString::fromLatin1(digits.data()) + QStringLiteral("×"));
    appearance_->setEnabled(editor_.canEditMagnifierAppearance());

    simplifyGroup_->setVisible(tool == MarkupTool::simplify);
    simplify_->setEnabled(!editor_.recognizingText());
    background_->setHex(editor_.boundStyle().fillColor);

    // Last: closing the panel reports back to the editor, which refreshes again.
    showMagnifierPanel(editor_.showingMagnifierSettings() && tool == MarkupTool::magnify);
}

void ToolOptionsBar::showMagnifierPanel(bool show)
{
    if (!show) {
        if (magnifierPanel_ && magnifierPanel_->isVisible())
            magnifierPanel_->hide();
        return;
    }
    if (!magnifierPanel_) {
        magnifier_ = new MagnifierControls({[this] {
                                                if (const std::optional<Markup> selected = editor_.selectedMarkup())
                                                    shownMagnifier_ = selected;
                                                return shownMagnifier_.value_or(Markup());
                                            },
                                            [this](const Markup& edited) { editor_.editSelectedMarkup(edited); }});
        magnifierPanel_ = new PopoverPanel(appearance_, magnifier_);
        magnifierPanel_->setObjectName(QStringLiteral("magnifierPanel"));
        connect(magnifierPanel_, &PopoverPanel::dismissed, &editor_,
                [this] { editor_.setShowingMagnifierSettings(false); });
    }
    // The panel is empty without a selection.
    const bool selected = editor_.selectedMarkup().has_value();
    magnifier_->setVisible(selected);
    if (selected)
        magnifier_->refresh();
    magnifierPanel_->popUp();
}
