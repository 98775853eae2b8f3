#pragma once

#include <QWidget>

class CapturePanel;
class QBoxLayout;
class QComboBox;
class QLabel;
class QToolButton;
class SegmentedPickerView;

// The capture-area card (target, window and shape) with the start button beside it, or
// below it at its trailing edge where both do not fit side by side.
class CaptureAreaView : public QWidget {
    Q_OBJECT
public:
    // Takes over `startRow`.
    CaptureAreaView(CapturePanel& panel, QWidget* startRow, QWidget* parent = nullptr);

    void refresh();
    bool narrow() const { return narrow_; }
    // The card's minimum alone: narrower than both side by side, the button moves below.
    QSize minimumSizeHint() const override;

    static constexpr int cardMinimumWidth = 300;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    void reserveRows();
    void refreshWindows();

    CapturePanel& panel_;
    QWidget* card_ = nullptr;
    QWidget* startRow_ = nullptr;
    QBoxLayout* layout_ = nullptr;
    bool narrow_ = false;
    SegmentedPickerView* area_ = nullptr;
    QWidget* windowRow_ = nullptr;
    QComboBox* window_ = nullptr;
    QWidget* shapeRow_ = nullptr;
    QComboBox* shape_ = nullptr;
};
