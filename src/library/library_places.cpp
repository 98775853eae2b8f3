// Names and places of captures in the capture folder.
#include "library/library.h"

#include "library/capture_names.h"
#include "library/regular_file.h"
#include "library/folder_copy.h"
#include "model/kelv_error.h"
#include "platform/picture_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace {

const QString screenshotsFolder = QStringLiteral("Screenshots");
const QString recordingsFolder = QStringLiteral("Recordings");

QString idString(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool occupied(const QString& path)
{
    // A dangling link still takes the name.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString Library::screenshotName(const QDateTime& date)
{
    return CaptureNames::screenshotName(date);
}

QString Library::packageName(const CaptureProject& project)
{
    return CaptureNames::packageName(project.name, project.date.toDateTime());
}

QString Library::folder(const CaptureProject& project) const
{
    if (project.savedImagePath)
        return QFileInfo(*project.savedImagePath).absolutePath();
    if (const auto it = locations_.constFind(project.id); it != locations_.constEnd())
        return *it;
    const QString sub = project.kind == QLatin1String("image") ? screenshotsFolder : recordingsFolder;
    const QString name = project.isVideo() ? packageName(project) : idString(project.id);
    return QDir(root_).filePath(sub + QLatin1Char('/') + name);
}

QString Library::fileURL(const QString& name, const CaptureProject& project) const
{
    if (project.savedImagePath)
        return *project.savedImagePath;
    return QDir(folder(project)).filePath(name);
}

QString Library::newScreenshotURL(const std::optional<QString>& name) const
{
    if (!locationChosen_)
        throw KelvError(QStringLiteral("Choose your capture folder before saving."));
    return newScreenshotURL(root_, name);
}

QString Library::newScreenshotURL(const QString& root, const std::optional<QString>& name)
{
    checkWritable(root);
    const QString screenshots = QDir(root).filePath(screenshotsFolder);
    if (!QDir().mkpath(screenshots))
        throw KelvError(QStringLiteral("The folder “%1” could not be created.").arg(screenshots));
    const QString base = CaptureNames::screenshotBaseName(name, QDateTime::currentDateTime());
    const QDir dir(screenshots);
    QString candidate = dir.filePath(base + QStringLiteral(".png"));
    for (int number = 2; occupied(candidate); ++number)
        candidate = dir.filePath(QStringLiteral("%1 (%2).png").arg(base).arg(number));
    return candidate;
}

QString Library::uniquePackageURL(const CaptureProject& project, const QString& folder)
{
    const QString name = packageName(project);
    const QString stem = name.chopped(CaptureNames::packageExtension.size() + 1);
    const QDir dir(folder);
    QString candidate = dir.filePath(name);
    for (int number = 2; occupied(candidate); ++number)
        candidate = dir.filePath(QStringLiteral("%1 (%2).%3").arg(stem).arg(number).arg(CaptureNames::packageExtension));
    return candidate;
}

void Library::prepareFolder(const CaptureProject& project)
{
    settle();
    if (!locationChosen_)
        throw KelvError(QStringLiteral("Choose your capture folder in Settings before saving."));
    checkWritable(root_);
    if (project.isVideo() && !locations_.contains(project.id))
        locations_.insert(project.id, uniquePackageURL(project, QDir(root_).filePath(recordingsFolder)));
    const QString path = folder(project);
    if (!QDir().mkpath(path))
        throw KelvError(QStringLiteral("The folder “%1” could not be created.").arg(path));
}

void Library::verifyCopy(const QString& source, const QString& copy)
{
    FolderCopy::verifyCopy(source, copy);
}

QStringList Library::regularFiles(const QString& folder)
{
    return FolderCopy::regularFiles(folder);
}

QByteArray Library::fileDigest(const QString& file)
{
    return FolderCopy::fileDigest(file);
}

std::optional<QString> Library::thumbnailFile(const CaptureProject& project) const
{
    if (project.savedImagePath)
        return *project.savedImagePath;
    const QString name = project.image.value_or(QStringLiteral("thumbnail.png"));
    if (!CaptureNames::isPlainFileName(name))
        return std::nullopt;
    return QDir(folder(project)).filePath(name);
}

std::optional<QImage> Library::thumbnail(const CaptureProject& project) const
{
    const std::optional<QString> path = thumbnailFile(project);
    if (!path)
        return std::nullopt;
    return readThumbnail(*path);
}

std::optional<QImage> Library::picture(const CaptureProject& project) const
{
    return openPicture(thumbnailFile(project));
}

std::optional<QImage> Library::openPicture(const std::optional<QString>& path)
{
    if (!path)
        return std::nullopt;
    PictureFile::Read read = readPicture(*path);
    if (!read.problem.isEmpty())
        throw KelvError(read.problem);
    if (read.image.isNull())
        return std::nullopt;
    return std::move(read.image);
}

std::optional<QImage> Library::readThumbnail(const QString& path)
{
    QImage image = readPicture(path).image;
    if (image.isNull())
        return std::nullopt;
    return image;
}

PictureFile::Read Library::readPicture(const QString& path)
{
    const std::unique_ptr<QFile> file = RegularFile::open(path, RegularFile::FollowLinks);
    if (!file)
        return {};
    return PictureFile::read(file.get());
}
