#pragma once

#include <QImage>
#include <QWidget>

// A floating panel "Pinned screenshot" that shows one picture fitted into it. Closing it
// tells its owner, which releases it.
class PinnedScreenshotPanel : public QWidget {
    Q_OBJECT
public:
    PinnedScreenshotPanel(const QImage& image, const QSize& contentSize);

    const QImage& image() const { return image_; }
    // Shows the panel in the middle of the screen under the pointer, without taking focus.
    void showCentred();

signals:
    void closing();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QImage image_;
};
