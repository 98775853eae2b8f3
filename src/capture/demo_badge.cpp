#include "capture/demo_badge.h"

#include <QLabel>
#include <QPainter>
#include <QScreen>

DemoBadge::DemoBadge(QScreen* screen)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                           | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setScreen(screen);
    setGeometry(frameFor(screen->availableGeometry()));

    auto* label = new QLabel(QStringLiteral("● Demo"), this);
    label->setGeometry(0, 4, badgeWidth, 16);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setAccessibleName(QStringLiteral("Kelvoran demo mode is enabled"));
}

QRect DemoBadge::frameFor(const QRect& visibleArea)
{
    const int right = visibleArea.x() + visibleArea.width();
    return QRect(right - 80, visibleArea.y() + 32 - badgeHeight, badgeWidth, badgeHeight);
}

void DemoBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor indigo(88, 86, 214);
    indigo.setAlphaF(0.85f);
    painter.setBrush(indigo);
    painter.drawRoundedRect(rect(), 12, 12);
}
