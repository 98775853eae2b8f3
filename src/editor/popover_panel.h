#pragma once

#include <QFrame>
#include <QPointer>

// A panel that floats under the control that opened it and goes away on a click elsewhere or
// on Escape, telling its owner through `closed`. It grows and shrinks with its content.
class PopoverPanel final : public QFrame {
    Q_OBJECT
public:
    // Takes `content` as its only child.
    PopoverPanel(QWidget* content, QWidget* parent);

    // Shows the panel under `anchor`, kept on the anchor's screen. A press on the anchor while
    // the panel is open only closes it, so the anchor's own toggle does not reopen it.
    void showBelow(QWidget* anchor);

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fit();

    QWidget* content_;
    QPointer<QWidget> anchor_;
};
