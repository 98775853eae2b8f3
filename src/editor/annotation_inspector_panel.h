#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class ScreenshotEditor;
class ToolOptionsBar;

// The tool options under the palette: the text row (wording, font, bold, size, angle) or the
// blur row of the tool in use or of the selected annotation, the bar of look controls and a
// one-line hint. Every
// control writes through the editor, which merges quick successive edits into one undo step.
class AnnotationInspectorPanel final : public QWidget {
    Q_OBJECT
public:
    // Sliders move in whole steps; these scales keep the fractional values they stand for.
    static constexpr int sizeScale = 100;
    static constexpr int blurScale = 100;

    explicit AnnotationInspectorPanel(ScreenshotEditor& editor, QWidget* parent = nullptr);
    ~AnnotationInspectorPanel() override;

    // The font choices, in the order they are offered.
    static QStringList fontNames();

    ToolOptionsBar& optionsBar() const { return *options_; }

private:
    QWidget* makeTextRow();
    QWidget* makeBlurRow();
    void refresh();
    void reserveHeight();
    void enterRotation();

    ScreenshotEditor& editor_;
    QWidget* textRow_;
    QLineEdit* text_;
    QComboBox* font_;
    QCheckBox* bold_;
    QSlider* size_;
    QLabel* sizeValue_;
    QWidget* angle_;
    QLineEdit* angleField_;
    QWidget* blurRow_;
    QSlider* blur_;
    QLabel* blurValue_;
    ToolOptionsBar* options_;
    QLabel* hint_;
    int reserved_ = 0;
};
