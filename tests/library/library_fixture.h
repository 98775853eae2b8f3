#pragma once

#include "library/library.h"
#include "model/capture_project.h"
#include "model/json_codec.h"
#include "model/kelv_error.h"
#include "platform/memory_defaults.h"

#include <QBuffer>
#include <QDateTime>
#include <QTimeZone>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace LibraryFixture {

// Points the freedesktop Trash (and the rest of the data folder) at `folder` while it lives,
// so tests never fill the user's Trash.
class OwnDataHome {
public:
    explicit OwnDataHome(const QString& folder) { qputenv("XDG_DATA_HOME", QFile::encodeName(folder)); }
    ~OwnDataHome()
    {
        if (previous_.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previous_);
    }
    OwnDataHome(const OwnDataHome&) = delete;
    OwnDataHome& operator=(const OwnDataHome&) = delete;

private:
    QByteArray previous_ = qgetenv("XDG_DATA_HOME");
};

inline QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const KelvError& e) {
        return e.message();
    }
    return {};
}

inline QString idString(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

inline CaptureProject makeProject(const QString& name, const QString& kind, const QDateTime& date)
{
    CaptureProject project(name, kind, 640, 480);
    project.date = Timestamp::fromDateTime(date);
    return project;
}

inline QDateTime day(int n)
{
    return QDateTime(QDate(2026, 1, n), QTime(12, 0), Qt::UTC);
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below a folder with its bytes, to prove an operation left it alone.
inline QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path.mid(folder.size()), readFile(path));
    }
    return files;
}

inline QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

inline QByteArray pngBytes(int w, int h, QRgb color = qRgb(10, 120, 200))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return pngBytes(image);
}

// Writes a project file into `folder` (created when missing).
inline void writeProject(const QString& folder, const CaptureProject& project,
                         const QString& fileName = QStringLiteral("project.json"))
{
    writeFile(QDir(folder).filePath(fileName),
              Json::encode(project, fileName == QLatin1String("project.json") ? Json::Pretty : Json::Compact));
}

// A temporary home for one test: the capture folder, the fallback folder and the defaults.
class LibraryTest : public testing::Test {
protected:
    QTemporaryDir tmp;
    QString chosenRoot = tmp.filePath("Captures/Kelvoran");
    QString fallback = tmp.filePath("share/Kelvoran/Library");
    MemoryDefaults defaults;

    std::unique_ptr<Library> open(const std::optional<QString>& root)
    {
        return std::make_unique<Library>(root, defaults, fallback);
    }
    std::unique_ptr<Library> openChosen() { return open(chosenRoot); }

    QString recordings() const { return chosenRoot + "/Recordings"; }
    QString screenshots() const { return chosenRoot + "/Screenshots"; }

    static QStringList names(const QList<CaptureProject>& projects)
    {
        QStringList out;
        for (const CaptureProject& p : projects)
            out.append(p.name);
        return out;
    }

    QJsonArray storedRecords(const QString& root) { return defaults.json(Library::recordsKey(root)).toArray(); }
};

} // namespace LibraryFixture
