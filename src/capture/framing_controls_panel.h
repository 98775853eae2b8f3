#pragma once

#include <QWidget>

#include <functional>

// The floating window that carries the recording controls. It takes the keyboard without
// raising the application; Esc in it runs `cancelSetup`.
class FramingControlsPanel : public QWidget {
    Q_OBJECT
public:
    explicit FramingControlsPanel(QWidget* content = nullptr);

    std::function<void()> cancelSetup;
    QWidget* content() const { return content_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* content_ = nullptr;
    QPoint grab_;
};
