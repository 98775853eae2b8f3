// Putting captures into the library and taking them out.
#include "library/library.h"

#include "library/bookmark.h"
#include "library/capture_names.h"
#include "library/folder_copy.h"
#include "library/project_file.h"
#include "library/screenshot_png.h"
#include "model/kelv_error.h"
#include "platform/atomic_file.h"
#include "platform/defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>

namespace {

QString upperUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

template <class List>
qsizetype indexOf(const List& projects, const QUuid& id)
{
    for (qsizetype i = 0; i < projects.size(); ++i) {
        if (projects[i].id == id)
            return i;
    }
    return -1;
}

} // namespace

QList<CaptureProject> Library::withFront(const CaptureProject& project) const
{
    QList<CaptureProject> projects;
    if (const qsizetype i = indexOf(projects_, project.id); i >= 0) {
        projects = projects_;
        projects[i] = project;
        return projects;
    }
    // Sized to fit: prepending to a shared list would grow it by half again.
    projects.reserve(projects_.size() + 1);
    projects.append(project);
    projects.append(projects_);
    return projects;
}

void Library::keepScreenshot(const CaptureProject& project, const std::function<void()>& write)
{
    settle();
    QList<CaptureProject> projects = withFront(project);
    encodedRecords_.remove(project.id);
    try {
        const QByteArray records = screenshotRecords(projects);
        if (write)
            write();
        storeScreenshotRecords(records);
    } catch (...) {
        // The encoding of a record that was not kept must not stand for the one that was.
        encodedRecords_.remove(project.id);
        throw;
    }
    setProjects(std::move(projects));
}

CaptureProject Library::addScreenshot(const QByteArray& bytes, const QString& file, CaptureProject project)
{
    return addScreenshot(ScreenshotPng::checked(bytes), file, std::move(project));
}

CaptureProject Library::addScreenshot(const ScreenshotPng& png, const QString& file, CaptureProject project)
{
    project = screenshotRecord(file, png.size, std::move(project));
    keepScreenshot(project, [&] { writeScreenshot(png.bytes, file); });
    return project;
}

void Library::writeScreenshot(const QByteArray& bytes, const QString& file)
{
    AtomicFile::write(file, bytes);
}

CaptureProject Library::addWrittenScreenshot(const QString& file, QSize size, CaptureProject project)
{
    // The file is already in place: should the record fail, the next scan still finds it.
    project = screenshotRecord(file, size, std::move(project));
    keepScreenshot(project);
    return project;
}

CaptureProject Library::screenshotRecord(const QString& file, QSize size, CaptureProject project)
{
    const QFileInfo info(file);
    project.savedImagePath = info.absoluteFilePath();
    project.savedImageBookmark = Bookmark::create(info.absoluteFilePath());
    project.image = info.fileName();
    project.name = info.completeBaseName();
    project.width = size.width();
    project.height = size.height();
    project.annotations.clear();
    project.crop.reset();
    project.branding.reset();
    return project;
}

void Library::save(const CaptureProject& project)
{
    settle();
    if (project.savedImagePath) {
        keepScreenshot(project);
        return;
    }
    prepareFolder(project);
    ProjectFile::write(QDir(folder(project)).filePath(ProjectFile::finished), project);
    encodedRecords_.remove(project.id);
    setProjects(withFront(project));
}

void Library::update(const CaptureProject& project)
{
    try {
        save(project);
    } catch (const KelvError& error) {
        setProblem(error.message());
    }
}

QUuid Library::importRecording(const QString& package)
{
    settle();
    // The package may be reached through a link; what lies inside it may not.
    const QString source = QFileInfo(package).canonicalFilePath();
    if (source.isEmpty())
        throw KelvError(QStringLiteral("The recording “%1” could not be found.").arg(package));
    const CaptureProject project = ProjectFile::readAsStored(QFileInfo(QDir(source).filePath(ProjectFile::finished)));
    if (!project.isVideo())
        throw KelvError(QStringLiteral("This is not a recording project."));
    if (!ProjectFile::namesArePlain(project))
        throw KelvError(QStringLiteral("The recording contains an invalid media reference."));
    if (indexOf(projects_, project.id) >= 0)
        return project.id;
    if (!locationChosen_)
        throw KelvError(QStringLiteral("Choose your capture folder before opening a recording."));
    checkWritable(root_);
    const QString recordings = QDir(root_).filePath(QStringLiteral("Recordings"));
    if (!QDir().mkpath(recordings))
        throw KelvError(QStringLiteral("The folder “%1” could not be created.").arg(recordings));

    const QString destination = uniquePackageURL(project, recordings);
    const QString temporary = QDir(recordings).filePath(QStringLiteral(".import-") + upperUuid());
    try {
        FolderCopy::copyFolder(source, temporary);
        verifyCopy(source, temporary);
        if (!QDir().rename(temporary, destination))
            throw KelvError(QStringLiteral("The recording could not be moved into “%1”.").arg(recordings));
        reload();
    } catch (...) {
        removeTemporary(temporary);
        throw;
    }
    removeTemporary(temporary);
    return project.id;
}

void Library::removeTemporary(const QString& path)
{
    FolderCopy::removeTemporary(path);
}

void Library::moveToTrash(const CaptureProject& project)
{
    settle();
    const QString item = project.savedImagePath ? *project.savedImagePath : folder(project);
    // The freedesktop Trash lives in the user's data folder; without that folder Qt cannot
    // set up the Trash and would put the item somewhere else instead.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString inTrash;
    QFile file(item);
    if (!file.moveToTrash())
        throw KelvError(QStringLiteral("“%1” could not be moved to the Trash (%2).")
                            .arg(QFileInfo(item).fileName(), file.errorString()));
    inTrash = file.fileName();
    if (!QDir::isAbsolutePath(inTrash) || inTrash == item) {
        // Not in a Trash the user can find: put it back rather than lose it.
        if (QFileInfo::exists(inTrash) && inTrash != item)
            QDir().rename(inTrash, item);
        throw KelvError(QStringLiteral("“%1” could not be moved to the Trash.").arg(QFileInfo(item).fileName()));
    }
    QList<CaptureProject> projects = projects_;
    projects.removeIf([&](const CaptureProject& p) { return p.id == project.id; });
    QList<CaptureProject> interrupted = interrupted_;
    interrupted.removeIf([&](const CaptureProject& p) { return p.id == project.id; });
    setProjects(std::move(projects));
    setInterrupted(std::move(interrupted));
    persistScreenshotRecords();
}

void Library::forgetInterrupted(const QUuid& id)
{
    settle();
    QList<CaptureProject> interrupted = interrupted_;
    if (interrupted.removeIf([&](const CaptureProject& p) { return p.id == id; }) > 0)
        setInterrupted(std::move(interrupted));
}
