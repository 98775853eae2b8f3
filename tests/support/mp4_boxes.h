#pragma once

// The top-level boxes of an MPEG-4 or QuickTime file, to cut a file where a crash would.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace Mp4Boxes {

struct Box {
    qint64 offset = 0;
    qint64 size = 0;
    QByteArray type;
};

inline QList<Box> read(const QString& path)
{
    QFile file(path);
    QList<Box> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray bytes = file.readAll();
    qint64 at = 0;
    while (at + 8 <= bytes.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
        const qint64 size = (qint64(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        if (size < 8)
            break;
        out.append({at, size, bytes.mid(at + 4, 4)});
        at += size;
    }
    return out;
}

inline QList<Box> ofType(const QString& path, const QByteArray& type)
{
    QList<Box> out;
    for (const Box& box : read(path))
        if (box.type == type)
            out.append(box);
    return out;
}

} // namespace Mp4Boxes
