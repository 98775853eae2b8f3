#include "capture/pinned_screenshot_panel.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

PinnedScreenshotPanel::PinnedScreenshotPanel(const QImage& image, const QSize& contentSize)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      image_(image)
{
    setObjectName(QStringLiteral("pinnedScreenshot"));
    setWindowTitle(QStringLiteral("Pinned screenshot"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(contentSize);
}

void PinnedScreenshotPanel::showCentred()
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
}

void PinnedScreenshotPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (image_.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF fitted = image_.deviceIndependentSize();
    fitted.scale(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, image_);
}

void PinnedScreenshotPanel::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closing();
}
