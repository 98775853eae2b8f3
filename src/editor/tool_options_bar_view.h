#pragma once

#include "model/markup.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class ColorWellView;
class MagnifierControls;
class MarkupStyleControls;
class PopoverPanel;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class ScreenshotEditor;
class ShadowToolbarControls;

// The row of look controls for the tool in use or the selected annotation: colour, weight,
// shadow, outline and fill, marker shape and number, magnifier zoom and appearance, and the
// simplify colour. Every control is made once and shown or hidden as the tool changes, so a
// refresh in the middle of a slider drag leaves the drag alone; refreshes only show values
// and never write them back.
class ToolOptionsBar final : public QWidget {
    Q_OBJECT
public:
    // Slider positions per unit of the values they stand for.
    static constexpr int weightScale = 10000;
    static constexpr int zoomScale = 100;

    explicit ToolOptionsBar(ScreenshotEditor& editor, QWidget* parent = nullptr);
    ~ToolOptionsBar() override;

    // The marker shapes in menu order: title and stored value.
    static QList<std::pair<QString, QString>> markerShapes();

    ShadowToolbarControls& shadowControls() const { return *shadow_; }
    MarkupStyleControls& styleControls() const { return *style_; }
    // The magnifier appearance panel, once it has been opened.
    PopoverPanel* magnifierPanel() const;

private:
    QWidget* group(QWidget* parent);
    void refresh();
    void showMagnifierPanel(bool show);

    ScreenshotEditor& editor_;
    ColorWellView* color_;
    QWidget* weightGroup_;
    QSlider* weight_;
    ShadowToolbarControls* shadow_;
    QWidget* styleGroup_;
    MarkupStyleControls* style_;
    QWidget* numberGroup_;
    QComboBox* marker_;
    QLineEdit* number_;
    QWidget* zoomGroup_;
    QSlider* zoom_;
    QLabel* zoomValue_;
    QAbstractButton* appearance_;
    QWidget* simplifyGroup_;
    QAbstractButton* simplify_;
    ColorWellView* background_;
    // A window of its own, so not deleted with the bar; the window may go first.
    QPointer<PopoverPanel> magnifierPanel_;
    MagnifierControls* magnifier_ = nullptr;
    // The magnifier last shown in the panel, which it keeps once nothing is selected.
    std::optional<Markup> shownMagnifier_;
};
