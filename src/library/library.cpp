#include "library/library.h"

#include "library/bookmark.h"
#include "model/kelv_error.h"
#include "platform/atomic_file.h"
#include "platform/defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString Library::recordsKey(const QString& root)
{
    return QStringLiteral("screenshotFiles.v1.") + QDir::cleanPath(root);
}

QString Library::defaultLegacyRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kelvoran/Library");
}

void Library::start(const std::optional<QString>& givenRoot, Loading loading)
{
    removeAbandonedMove();
    if (givenRoot) {
        locationChosen_ = true;
        if (!QDir().mkpath(root_))
            throw KelvError(QStringLiteral("The capture folder “%1” could not be created.").arg(root_));
    } else if (defaults_.contains(bookmarkKey)) {
        const Bookmark::Resolved resolved = Bookmark::resolve(defaults_.string(bookmarkKey).toUtf8());
        // A folder on Linux needs no security scope to be opened, so only its presence and
        // the write check below decide whether it is usable.
        root_ = resolved.path;
        checkWritable(root_);
        if (resolved.stale)
            saveBookmark(root_);
        locationChosen_ = true;
    }
    removeLeftovers(root_);
    if (loading == Loading::now)
        reload();
}

void Library::checkWritable(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        throw KelvError(
            QStringLiteral("Your capture folder is unavailable. Reconnect its disk or choose a folder in Settings."));
    const QString probe = QDir(folder).filePath(QStringLiteral(".kelvoran-write-check-")
                                                + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    try {
        AtomicFile::write(probe, QByteArray());
    } catch (const KelvError& error) {
        throw KelvError(QStringLiteral("The capture folder “%1” cannot be written to. %2").arg(folder, error.message()));
    }
    QFile written(probe);
    if (!written.remove())
        throw KelvError(
            QStringLiteral("The capture folder “%1” cannot be written to (%2).").arg(folder, written.errorString()));
}

void Library::saveBookmark(const QString& folder)
{
    defaults_.setString(bookmarkKey, QString::fromUtf8(Bookmark::create(folder)));
}

void Library::setProblem(const std::optional<QString>& problem)
{
    if (problem_ == problem)
        return;
    problem_ = problem;
    emit problemChanged();
}

void Library::setProjects(QList<CaptureProject> projects)
{
    projects_ = std::move(projects);
    emit projectsChanged();
}

void Library::setInterrupted(QList<CaptureProject> interrupted)
{
    interrupted_ = std::move(interrupted);
    emit interruptedChanged();
}

void Library::setRoot(const QString& root)
{
    if (root_ == root)
        return;
    root_ = root;
    emit rootChanged();
}

void Library::setLocationChosen(bool chosen)
{
    if (locationChosen_ == chosen)
        return;
    locationChosen_ = chosen;
    emit locationChosenChanged();
}
