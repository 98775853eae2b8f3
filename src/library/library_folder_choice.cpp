// Choosing the capture folder and carrying the library over to it.
#include "library/library.h"

#include "library/bookmark.h"
#include "library/capture_folder_asker.h"
#include "library/folder_copy.h"
#include "model/json_codec.h"
#include "model/kelv_error.h"
#include "platform/defaults.h"

#include <QDir>
#include <QScopedValueRollback>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>

namespace {

QString upperUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The absolute path with links resolved, also for a folder that does not exist yet: the
// deepest existing ancestor is resolved and the rest appended.
QString resolvedPath(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        rest.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).absolutePath();
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        resolved = existing;
    for (const QString& part : rest)
        resolved = QDir(resolved).filePath(part);
    return QDir::cleanPath(resolved);
}

bool inside(const QString& path, const QString& folder)
{
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

void makeFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        throw KelvError(QStringLiteral("The folder “%1” could not be created.").arg(path));
}

// Copies one file beside `destination`, checks the copy's digest and only then gives it
// the final name.
void copyFileVerified(const QString& source, const QString& destination)
{
    if (QFileInfo(source).isSymLink())
        throw KelvError(QStringLiteral("A project contains a symbolic link. Copy was stopped to preserve your files."));
    // Reading a pipe or device would wait forever.
    if (!QFileInfo(source).isFile())
        throw KelvError(QStringLiteral("“%1” is not a regular file and cannot be copied.").arg(source));
    const QString temporary = QFileInfo(destination).absolutePath() + QStringLiteral("/.copy-") + upperUuid();
    try {
        QFile file(source);
        if (!file.copy(temporary))
            throw KelvError(QStringLiteral("The file “%1” could not be copied (%2).").arg(source, file.errorString()));
        if (FolderCopy::fileDigest(source) != FolderCopy::fileDigest(temporary))
            throw KelvError(QStringLiteral("A project copy could not be verified. The original library is unchanged."));
        if (!QFile::rename(temporary, destination))
            throw KelvError(QStringLiteral("The file “%1” could not be moved into place.").arg(destination));
    } catch (...) {
        FolderCopy::removeTemporary(temporary);
        throw;
    }
}

// Copies a project folder into a temporary folder beside `destination`, verifies it file
// by file and only then gives it the final name.
void copyFolderVerified(const QString& source, const QString& destination)
{
    const QString temporary = QFileInfo(destination).absolutePath() + QStringLiteral("/.copy-") + upperUuid();
    try {
        FolderCopy::copyFolder(source, temporary);
        FolderCopy::verifyCopy(source, temporary);
        if (!QDir().rename(temporary, destination))
            throw KelvError(QStringLiteral("The folder “%1” could not be moved into place.").arg(destination));
    } catch (...) {
        FolderCopy::removeTemporary(temporary);
        throw;
    }
    FolderCopy::removeTemporary(temporary);
}

// The desktop's documents folder (it may have another name, such as ~/Dokumente), or the home
// folder where that does not exist: a proposal the user cannot take at once helps nobody.
QString firstProposal()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

} // namespace

bool Library::ensureCaptureFolder()
{
    if (!locationChosen_)
        return promptForCaptureFolder();
    try {
        checkWritable(root_);
        return true;
    } catch (const KelvError& error) {
        setProblem(error.message());
        return false;
    }
}

bool Library::promptForCaptureFolder()
{
    // The questions run modal loops: a request that arrives meanwhile (a link, a hot key)
    // must not stack a second copy of the same question on the first.
    if (!asker_ || asking_)
        return false;
    bool choose = false;
    {
        const QScopedValueRollback<bool> asking(asking_, true);
        choose = asker_->askToChooseNow();
    }
    return choose && chooseCaptureFolder();
}

bool Library::chooseCaptureFolder()
{
    if (!asker_ || asking_)
        return false;
    const QScopedValueRollback<bool> asking(asking_, true);
    const QString startFolder = locationChosen_ ? root_ : firstProposal();
    const std::optional<QString> selected = asker_->chooseFolder(startFolder);
    if (!selected || selected->isEmpty())
        return false;
    try {
        choose(*selected);
    } catch (const KelvError& error) {
        setProblem(error.message());
        return false;
    }
    return true;
}

void Library::choose(const QString& selected)
{
    settle();
    const QString chosen = QDir::cleanPath(QFileInfo(selected).absoluteFilePath());
    const QString target = QFileInfo(chosen).fileName() == QLatin1String("Kelvoran")
                               ? chosen
                               : QDir(chosen).filePath(QStringLiteral("Kelvoran"));

    const QString resolvedTarget = resolvedPath(target);
    const QString resolvedFallback = resolvedPath(legacyRoot_);
    if (resolvedTarget == resolvedFallback || inside(resolvedTarget, resolvedFallback)
        || resolvedTarget.contains(QStringLiteral("/Library/Containers/")))
        throw KelvError(QStringLiteral("Choose a visible folder outside the app container, such as Documents."));

    makeFolder(target);
    checkWritable(target);
    moveLibrary(target);

    const QByteArray bookmark = Bookmark::create(target);
    QString resolved;
    try {
        const Bookmark::Resolved again = Bookmark::resolve(bookmark);
        if (again.stale)
            throw KelvError(QString());
        resolved = again.path;
    } catch (const KelvError&) {
        throw KelvError(QStringLiteral("Access to the selected folder could not be retained. Please choose it again."));
    }

    defaults_.setString(bookmarkKey, QString::fromUtf8(bookmark));
    setRoot(resolved);
    setLocationChosen(true);
    setProblem(std::nullopt);
    // The folder is switched now; a failing scan is reported like any other failure.
    reload();
}

namespace {

// Removes the entries of `folder` named by this program for its own short-lived use: one of
// the prefixes followed by a whole UUID, nothing else.
void removeOwnTemporaries(const QString& folder, const QStringList& prefixes)
{
    QStringList patterns;
    for (const QString& prefix : prefixes)
        patterns.append(prefix + QLatin1Char('*'));
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(patterns, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        for (const QString& prefix : prefixes) {
            const QString id = name.mid(prefix.size());
            if (name.startsWith(prefix) && id.size() == 36 && !QUuid::fromString(id).isNull()) {
                FolderCopy::removeTemporary(dir.filePath(name));
                break;
            }
        }
    }
}

} // namespace

void Library::removeLeftovers(const QString& root)
{
    // A write check cut short leaves its empty probe file in the folder it checked.
    removeOwnTemporaries(root, {QStringLiteral(".kelvoran-write-check-")});
    for (const char* sub : {"Screenshots", "Recordings"})
        removeOwnTemporaries(QDir(root).filePath(QLatin1String(sub)),
                             {QStringLiteral(".copy-"), QStringLiteral(".import-")});
}

void Library::removeAbandonedMove()
{
    if (!defaults_.contains(moveTargetKey))
        return;
    // No move outlives the process that ran it: the copies it left can never be finished.
    removeLeftovers(defaults_.string(moveTargetKey));
    defaults_.remove(moveTargetKey);
    defaults_.sync();
}

void Library::moveLibrary(const QString& target)
{
    settle();
    const QString from = resolvedPath(root_);
    const QString to = resolvedPath(target);
    removeLeftovers(root_);
    removeLeftovers(target);
    if (from == to) {
        // The same folder under another path: its records are kept per path, so they
        // follow it, or its screenshots would come back as new captures.
        if (recordsKey(target) != recordsKey(root_)) {
            QHash<QUuid, QString> sameFiles;
            for (const CaptureProject& project : projects_) {
                if (project.savedImagePath)
                    sameFiles.insert(project.id, *project.savedImagePath);
            }
            carryRecords(target, sameFiles);
        }
        return;
    }
    if (inside(to, from) || inside(from, to))
        throw KelvError(QStringLiteral("Choose a separate capture folder, outside the current library."));

    // Remembered until the move ends, however it ends, so that a move killed midway has its
    // partial copies removed at the next start.
    defaults_.setString(moveTargetKey, target);
    defaults_.sync();
    const auto moveEnds = qScopeGuard([this] {
        defaults_.remove(moveTargetKey);
        defaults_.sync();
    });

    const QDir targetDir(target);
    const QString screenshots = targetDir.filePath(QStringLiteral("Screenshots"));
    const QString recordings = targetDir.filePath(QStringLiteral("Recordings"));
    QHash<QUuid, QString> copiedImages;

    for (const CaptureProject& project : projects_ + interrupted_) {
        if (project.savedImagePath) {
            const QString source = *project.savedImagePath;
            const QString destination = QDir(screenshots).filePath(QFileInfo(source).fileName());
            makeFolder(screenshots);
            if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
                if (QFileInfo(destination).isSymLink() || !FolderCopy::sameContents(source, destination))
                    throw KelvError(QStringLiteral("An image with this name already exists. Choose a different folder."));
            } else {
                copyFileVerified(source, destination);
            }
            copiedImages.insert(project.id, destination);
            continue;
        }
        const QString source = folder(project);
        const bool video = project.isVideo();
        const QString name = video ? QFileInfo(source).fileName() : project.id.toString(QUuid::WithoutBraces).toUpper();
        const QString destination =
            QDir(project.kind == QLatin1String("image") ? screenshots : recordings).filePath(name);
        if (QDir::cleanPath(source) == QDir::cleanPath(destination))
            continue;
        makeFolder(QFileInfo(destination).absolutePath());
        if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
            verifyCopy(source, destination);
        else
            copyFolderVerified(source, destination);
    }
    makeFolder(screenshots);
    makeFolder(recordings);
    carryRecords(target, copiedImages);
}

// The screenshot records are kept per capture folder; the new folder gets the same records
// pointing at the copied files, so ids, dates, names and favourites survive the move.
void Library::carryRecords(const QString& target, const QHash<QUuid, QString>& copiedImages)
{
    if (copiedImages.isEmpty())
        return;
    const QString key = recordsKey(target);
    QJsonArray carried;
    for (const CaptureProject& project : projects_) {
        const auto it = copiedImages.constFind(project.id);
        if (it == copiedImages.constEnd())
            continue;
        CaptureProject record = project;
        record.savedImagePath = *it;
        record.savedImageBookmark = Bookmark::create(*it);
        carried.append(Json::toValue(record));
    }
    // Records the new folder already has stay, unless a carried record replaces them.
    QSet<QString> carriedIds;
    for (const QJsonValue& value : carried)
        carriedIds.insert(value.toObject().value(QStringLiteral("id")).toString().toUpper());
    const QJsonValue existing = defaults_.json(key);
    if (existing.isArray()) {
        for (const QJsonValue& value : existing.toArray()) {
            if (!carriedIds.contains(value.toObject().value(QStringLiteral("id")).toString().toUpper()))
                carried.append(value);
        }
    }
    defaults_.setJson(key, carried);
}
