#pragma once

#include <QFrame>
#include <QPointer>

class QVBoxLayout;

// A small floating panel attached below the button that opened it, kept on that button's
// screen, growing and shrinking with its content. It closes on Escape, on a press anywhere
// outside it (windows it opened itself, such as a colour chooser or a file panel, count as
// inside; a press on its button is left to the button, which toggles it) and when its button
// leaves the screen; it then reports `dismissed`.
class PopoverPanel final : public QFrame {
    Q_OBJECT
public:
    // `anchor` is the button the panel hangs from; the panel is a window of the anchor's window
    // and takes its palette. A `content` widget, when given, becomes the panel's only child;
    // otherwise the owner lays out the panel itself.
    explicit PopoverPanel(QWidget* anchor, QWidget* content = nullptr);
    ~PopoverPanel() override;

    // Shows the panel under its anchor, or keeps it where it is when already shown.
    void popUp();

    // The layout of a panel's content: a headline, then one item under another, 14 points
    // apart and 20 from the edges.
    static QVBoxLayout* titledColumn(QWidget* content, const QString& title);

signals:
    void dismissed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool owns(const QWidget* widget) const;
    void fit();
    void place();

    QPointer<QWidget> anchor_;
};
