#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

class QScreen;
class RegionView;

// The borderless window that covers one screen during a selection. It stays above every
// other window, passes by the window manager and takes the keyboard, so Escape reaches it
// without the window manager ever focusing it.
class CaptureOverlay : public QWidget {
    Q_OBJECT
public:
    CaptureOverlay(QScreen* screen, std::optional<double> ratio, QImage backdrop);

    RegionView* view() const { return view_; }
    // Whether the X server gave this window the keyboard.
    bool hasKeyboard() const { return hasKeyboard_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void grabKeyboardWhenMapped(int attemptsLeft);

    RegionView* view_ = nullptr;
    bool hasKeyboard_ = false;
};
