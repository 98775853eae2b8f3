#pragma once

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

// The pointer and keys of the tests' display, driven with xdotool as a user would; each
// call says whether it succeeded.
namespace DisplayPointer {

inline bool xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(20000) && p.exitCode() == 0;
}

inline bool moveTo(QPoint global)
{
    return xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
}

inline bool clickAt(QPoint global)
{
    return moveTo(global) && xdotool({"click", "1"});
}

inline bool click(QWidget* widget)
{
    return widget && clickAt(widget->mapToGlobal(widget->rect().center()));
}

// Other tests share the display: the window goes on top and takes the keys first.
inline bool front(QWidget* widget)
{
    const QString id = QString::number(widget->window()->winId());
    return xdotool({"windowraise", id}) && xdotool({"windowfocus", "--sync", id});
}

} // namespace DisplayPointer
