#pragma once

#include "widgets/value_binding.h"
#include "model/markup_style.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class ColorWellView;
class PopoverPanel;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QSlider;

// The drop shadow of the style being drawn or of the selected annotation: a "Drop shadow"
// checkbox and a button that opens a panel with the shadow's colour, opacity, blur and
// offsets. Absent values show the renderer's defaults and stay absent until edited. The view
// keeps no copy of the style; refresh shows the binding's value in place.
class ShadowToolbarControls final : public QWidget {
    Q_OBJECT
public:
    // Slider positions per unit of the values they stand for.
    static constexpr int sliderScale = 100000;

    explicit ShadowToolbarControls(ValueBinding<MarkupStyle> style, QWidget* parent = nullptr);
    ~ShadowToolbarControls() override;

    void refresh();

    bool showingSettings() const { return showingSettings_; }
    void setShowingSettings(bool showing);
    QAbstractButton* settingsButton() const { return settingsButton_; }
    // The settings panel, once it has been opened.
    PopoverPanel* settingsPanel() const;

private:
    void buildPanel();
    void refreshPanel();
    void write(const std::function<void(MarkupStyle&)>& change);
    void resetShadow();

    ValueBinding<MarkupStyle> style_;
    bool showingSettings_ = false;
    QCheckBox* shadow_;
    QAbstractButton* settingsButton_;
    // A window of its own, so not deleted with this view; the window may go first.
    QPointer<PopoverPanel> panel_;
    QCheckBox* enabled_ = nullptr;
    ColorWellView* color_ = nullptr;
    QLabel* opacityText_ = nullptr;
    QSlider* opacity_ = nullptr;
    QSlider* blur_ = nullptr;
    QSlider* offsetX_ = nullptr;
    QSlider* offsetY_ = nullptr;
};
