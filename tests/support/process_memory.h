#pragma once

// What a process holds resident, as /proc tells it, for the tests and benchmarks that measure
// how much memory a piece of work takes.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

namespace ProcessMemory {

// A value of a process's status in bytes, such as "VmRSS" or "VmHWM" (the peak since the
// last reset); -1 when it cannot be read.
inline qint64 statusBytes(const QByteArray& key, const QString& process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// This process's peak resident size, in megabytes.
inline double peakMegabytes()
{
    return double(statusBytes("VmHWM")) / (1024 * 1024);
}

// Starts this process's peak resident size afresh from the present one.
inline bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The most this process held above what it held before, in bytes, while `work` ran; -1
// where the peak cannot be reset.
inline qint64 heldWhile(const std::function<void()>& work)
{
    const qint64 before = statusBytes("VmRSS");
    if (!resetPeak())
        return -1;
    work();
    return statusBytes("VmHWM") - before;
}

} // namespace ProcessMemory
