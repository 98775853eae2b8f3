#pragma once

#include <QString>
#include <QWidget>

class QColorDialog;
class QLabel;
class QToolButton;

// A colour well: a swatch with an optional caption. Pressing the swatch opens a colour
// chooser (no opacity) whose every change is offered at once as six hexadecimal digits, so
// the owner can show it live; Cancel offers the colour the well showed when it opened.
// The well never stores anything itself: the owner writes `picked` and shows its value back
// through setHex.
class ColorWellView final : public QWidget {
    Q_OBJECT
public:
    // `title` names the well to the chooser and to assistive technology; it is shown beside
    // the swatch unless `showTitle` is false.
    explicit ColorWellView(const QString& title, bool showTitle = true, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Shows a stored colour; text that is no colour shows the fallback orange. Emits nothing.
    void setHex(const QString& hex);
    const QString& hex() const { return hex_; }

    // Offers a chosen colour; a colour with no RGB form offers nothing.
    void pick(const QColor& color);
    QToolButton* swatch() const { return swatch_; }
    // The chooser while it is open.
    QColorDialog* chooser() const;

signals:
    void picked(const QString& hex);

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void openChooser();
    void paintSwatch();

    QLabel* label_;
    QToolButton* swatch_;
    QColorDialog* chooser_ = nullptr;
    QString hex_;
    // What Cancel puts back, and whether the chooser changed anything since it opened.
    QString openedWith_;
    bool pickedSinceOpen_ = false;
};
