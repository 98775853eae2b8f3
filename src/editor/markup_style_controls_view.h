#pragma once

#include "widgets/value_binding.h"
#include "model/markup_style.h"
#include "model/markup_tool.h"

#include <QWidget>

#include <optional>

class ColorWellView;
class QCheckBox;

// Outline and fill of a rectangle, ellipse or text: checkboxes with their colour wells. A
// shape always keeps something visible: its outline cannot be switched off while the fill
// is off, and the outline comes back on when the fill goes off. For text the outline is the
// letters' own and the fill is the background behind them, independent of each other.
class MarkupStyleControls final : public QWidget {
    Q_OBJECT
public:
    MarkupStyleControls(MarkupTool tool, ValueBinding<MarkupStyle> style, QWidget* parent = nullptr);

    // The host shows another tool's style in the same controls.
    void setTool(MarkupTool tool);
    MarkupTool tool() const { return tool_; }
    // Shows the binding's value in place; also keeps a shape visible when the fill it shows
    // has just gone off.
    void refresh();

private:
    bool forText() const;
    void write(const std::function<void(MarkupStyle&)>& change);

    MarkupTool tool_;
    ValueBinding<MarkupStyle> style_;
    QCheckBox* outline_;
    ColorWellView* outlineColor_;
    QCheckBox* fill_;
    ColorWellView* fillColor_;
    // The fill last shown, to notice it going off.
    std::optional<bool> shownFill_;
};
