#include "editor/markup_style_controls_view.h"

#include "widgets/color_well_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

MarkupStyleControls::MarkupStyleControls(MarkupTool tool, ValueBinding<MarkupStyle> style, QWidget* parent)
    : QWidget(parent), tool_(tool), style_(std::move(style))
{
    setObjectName(QStringLiteral("styleControls"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    outline_ = new QCheckBox(QStringLiteral("Outline"), this);
    outline_->setObjectName(QStringLiteral("outline"));
    connect(outline_, &QCheckBox::clicked, this, [this](bool on) {
        const bool text = forText();
        write([&](MarkupStyle& s) { (text ? s.textOutline : s.outline) = on; });
    });
    row->addWidget(outline_);
    outlineColor_ = new ColorWellView(QStringLiteral("Text outline color"), false, this);
    outlineColor_->setObjectName(QStringLiteral("outlineColor"));
    connect(outlineColor_, &ColorWellView::picked, this,
            [this](const QString& hex) { write([&](MarkupStyle& s) { s.outlineColor = hex; }); });
    row->addWidget(outlineColor_);

    fill_ = new QCheckBox(this);
    fill_->setObjectName(QStringLiteral("fill"));
    connect(fill_, &QCheckBox::clicked, this, [this](bool on) {
        write([on](MarkupStyle& s) { s.fill = on; });
        // Hosts that refresh on every change have done this already; others have not.
        refresh();
    });
    row->addWidget(fill_);
    fillColor_ = new ColorWellView(QStringLiteral("Fill color"), false, this);
    fillColor_->setObjectName(QStringLiteral("fillColor"));
    connect(fillColor_, &ColorWellView::picked, this,
            [this](const QString& hex) { write([&](MarkupStyle& s) { s.fillColor = hex; }); });
    row->addWidget(fillColor_);
    row->addStretch(1);
    refresh();
}

bool MarkupStyleControls::forText() const
{
    return tool_ == MarkupTool::text;
}

void MarkupStyleControls::setTool(MarkupTool tool)
{
    tool_ = tool;
    refresh();
}

void MarkupStyleControls::write(const std::function<void(MarkupStyle&)>& change)
{
    MarkupStyle style = style_.get();
    change(style);
    style_.set(style);
}

void MarkupStyleControls::refresh()
{
    const MarkupStyle style = style_.get();
    const bool text = forText();
    {
        const QSignalBlocker quietOutline(outline_);
        outline_->setChecked(text ? style.textOutline : style.outline);
        const QSignalBlocker quietFill(fill_);
        fill_->setChecked(style.fill);
    }
    outline_->setEnabled(text || style.fill);
    outline_->setToolTip(
        text ? QString() : QStringLiteral("Enable Fill before turning off the outline, so the shape stays visible."));
    outlineColor_->setVisible(text);
    outlineColor_->setHex(style.outlineColor);
    fill_->setText(text ? QStringLiteral("Background") : QStringLiteral("Fill"));
    fillColor_->setHex(style.fillColor);
    fillColor_->swatch()->setToolTip(text ? QStringLiteral("Background color") : QStringLiteral("Fill color"));

    const bool fillWentOff = shownFill_.value_or(false) && !style.fill;
    shownFill_ = style.fill;
    // Only a shape with nothing left to show is written: rewriting an outline that is on
    // already would record an undo step for merely selecting a shape.
    if (fillWentOff && !text && !style.outline) {
        write([](MarkupStyle& s) { s.outline = true; });
        refresh();
    }
}
