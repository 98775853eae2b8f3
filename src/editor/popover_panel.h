#pragma once

#include <QFrame>
#include <QPointer>

class QVBoxLayout;

// A small floating panel attached below the button that opened it. It closes on Escape, on
// a press anywhere outside it (windows it opened itself, such as a colour chooser, count as
// inside) and when its button leaves the screen; it then reports `dismissed`.
class PopoverPanel final : public QFrame {
    Q_OBJECT
public:
    // `anchor` is the button the panel hangs from; the panel is a window of the anchor's window.
    explicit PopoverPanel(QWidget* anchor);
    ~PopoverPanel() override;

    // Shows the panel under its anchor, or keeps it where it is when already shown.
    void popUp();

    // The layout of a panel's content: a headline, then one item under another, 14 points
    // apart and 20 from the edges.
    static QVBoxLayout* titledColumn(QWidget* content, const QString& title);

signals:
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool owns(const QWidget* widget) const;
    void place();

    QPointer<QWidget> anchor_;
};
