#pragma once

#include "ui/shortcut.h"

#include <QWidget>

#include <functional>

// The control that records a shortcut: a click starts listening, the next accepted key press
// becomes the new shortcut, Escape cancels. It never stores the shortcut itself.
class ShortcutView : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutView(QWidget* parent = nullptr);
    ~ShortcutView() override;

    Shortcut shortcut;
    std::function<void(const Shortcut&)> onChange;
    std::function<void(bool)> onListeningChange;

    bool listening() const { return listening_; }
    std::optional<QString> hint() const { return hint_; }
    // The text drawn in the control.
    QString displayText() const;

    void startListening();
    void stopListening();
    void handleKey(QKeyEvent* event);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool listening_ = false;
    std::optional<QString> hint_;
};
