#pragma once

// How much processor time a process has used, for tests that wait until a program is busy.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// In clock ticks, from the process's stat line; -1 when it cannot be read.
inline qint64 processorTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold spaces; user and system time are the 12th and 13th
    // fields after it.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}
