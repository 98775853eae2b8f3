// Reading the capture folder back into the library's lists.
#include "library/library.h"

#include "library/bookmark.h"
#include "library/capture_names.h"
#include "library/project_file.h"
#include "model/json_codec.h"
#include "model/kelv_error.h"
#include "platform/defaults.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

#include <algorithm>

struct Library::ScanResult {
    QList<CaptureProject> found;
    QList<CaptureProject> interrupted;
    int failures = 0;
    // Files already listed through a record, symbolic links resolved.
    QSet<QString> savedFiles;
};

namespace {

constexpr QDir::Filters everyEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

QString idString(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool isVideo(const CaptureProject& project)
{
    return project.kind == QLatin1String("video");
}

bool present(const QFileInfo& info)
{
    return info.exists() || info.isSymLink();
}

// A project folder is named after its id, or is a recording package.
bool acceptedFolderName(const QString& name, const CaptureProject& project)
{
    return name == idString(project.id)
        || (isVideo(project) && name.endsWith(QLatin1Char('.') + CaptureNames::packageExtension));
}

QStringList listing(const QString& folder)
{
    const QFileInfo info(folder);
    if (!present(info))
        return {};
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        throw KelvError(QStringLiteral("The folder “%1” could not be read.").arg(folder));
    const QDir dir(folder);
    QStringList paths;
    for (const QString& name : dir.entryList(everyEntry, QDir::NoSort))
        paths.append(dir.filePath(name));
    return paths;
}

void sortNewestFirst(QList<CaptureProject>& projects)
{
    std::stable_sort(projects.begin(), projects.end(),
                     [](const CaptureProject& a, const CaptureProject& b) { return a.date > b.date; });
}

} // namespace

void Library::reload()
{
    locations_.clear();
    QStringList entries;
    const QDir root(root_);
    for (const QString& folder : {root_, root.filePath(QStringLiteral("Screenshots")), root.filePath(QStringLiteral("Recordings"))})
        entries += listing(folder);

    ScanResult scan;
    scanFolders(entries, scan);
    readRecords(scan);
    addLooseImages(scan);

    sortNewestFirst(scan.found);
    setProjects(std::move(scan.found));
    persistScreenshotRecords();
    sortNewestFirst(scan.interrupted);
    setInterrupted(std::move(scan.interrupted));
    if (scan.failures > 0)
        setProblem(QString::number(scan.failures)
                   + QStringLiteral(" project(s) could not be opened. Their original files are still in the library."));
}

void Library::scanFolders(const QStringList& entries, ScanResult& scan)
{
    for (const QString& path : entries) {
        const QFileInfo info(path);
        const QString name = info.fileName();
        if (!present(info)) {
            // A name that is not valid UTF-8 does not survive decoding, so the entry
            // cannot be reached under the name we were given.
            if (name.contains(QChar::ReplacementCharacter))
                ++scan.failures;
            continue;
        }
        if (info.isSymLink() || !info.isDir() || name.startsWith(QLatin1Char('.')))
            continue;

        const QDir folder(path);
        const QFileInfo finished(folder.filePath(ProjectFile::finished));
        const QFileInfo checkpoint(folder.filePath(ProjectFile::checkpoint));
        if (present(finished)) {
            try {
                const CaptureProject project = ProjectFile::read(finished.filePath());
                if (!acceptedFolderName(name, project) || locations_.contains(project.id)) {
                    ++scan.failures;
                    continue;
                }
                locations_.insert(project.id, relocate(project, path));
                scan.found.append(project);
            } catch (const KelvError&) {
                ++scan.failures;
            }
        } else if (present(checkpoint)) {
            if (checkpoint.isSymLink())
                continue;
            if (!checkpoint.isFile() || !checkpoint.isReadable()) {
                ++scan.failures;
                continue;
            }
            std::optional<CaptureProject> project;
            try {
                project = ProjectFile::read(checkpoint.filePath());
            } catch (const KelvError&) {
                continue; // a checkpoint cut off mid-write is no failure of the library
            }
            if (!isVideo(*project) || !acceptedFolderName(name, *project))
                continue;
            try {
                locations_.insert(project->id, relocate(*project, path));
                scan.interrupted.append(*project);
            } catch (const KelvError&) {
                ++scan.failures;
            }
        }
    }
}

void Library::readRecords(ScanResult& scan)
{
    unreadableRecords_ = QJsonArray();
    const QJsonValue stored = defaults_.json(recordsKey(root_));
    if (!stored.isArray())
        return;
    for (const QJsonValue& value : stored.toArray()) {
        CaptureProject record;
        try {
            record = Json::fromValue<CaptureProject>(value);
        } catch (const KelvError&) {
            // Kept as it is, so one record this version cannot read does not take the
            // others with it when the records are written back.
            unreadableRecords_.append(value);
            continue;
        }
        // Only screenshot records may name an image file anywhere on disk.
        if (record.kind != QLatin1String("image"))
            continue;
        if (record.savedImageBookmark) {
            try {
                const Bookmark::Resolved resolved = Bookmark::resolve(*record.savedImageBookmark);
                if (!resolved.stale)
                    record.savedImagePath = resolved.path;
            } catch (const KelvError&) {
                // The stored path still stands.
            }
        }
        if (!record.savedImagePath || !QFileInfo::exists(*record.savedImagePath))
            continue;
        scan.savedFiles.insert(QFileInfo(*record.savedImagePath).canonicalFilePath());
        scan.found.append(record);
    }
}

void Library::addLooseImages(ScanResult& scan)
{
    const QDir screenshots(QDir(root_).filePath(QStringLiteral("Screenshots")));
    const QFileInfo folderInfo(screenshots.path());
    if (!folderInfo.isDir() || !folderInfo.isReadable())
        return;
    for (const QFileInfo& info : screenshots.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        const QString suffix = info.suffix().toLower();
        if (suffix != QLatin1String("png") && suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg"))
            continue;
        // Links are not followed; a name that does not decode was counted by the folder walk.
        if (info.isSymLink() || !info.exists())
            continue;
        const QString canonical = info.canonicalFilePath();
        if (scan.savedFiles.contains(canonical))
            continue;
        if (!info.isReadable()) {
            ++scan.failures;
            continue;
        }
        QImageReader reader(info.filePath());
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        CaptureProject project(info.completeBaseName(), QStringLiteral("image"), image.width(), image.height());
        project.savedImagePath = info.filePath();
        project.image = info.fileName();
        scan.savedFiles.insert(canonical);
        scan.found.append(project);
    }
}

QString Library::relocate(const CaptureProject& project, const QString& from)
{
    if (!locationChosen_)
        return from;
    const QFileInfo info(from);
    if (!isVideo(project) || info.fileName() != idString(project.id))
        return from;
    const QString to = uniquePackageURL(project, info.absolutePath());
    if (!QDir().rename(from, to))
        throw KelvError(QStringLiteral("The recording “%1” could not be renamed.").arg(from));
    return to;
}

void Library::persistScreenshotRecords()
{
    QJsonArray records;
    for (const CaptureProject& project : projects_) {
        if (project.savedImagePath)
            records.append(Json::toValue(project));
    }
    for (const QJsonValue& kept : unreadableRecords_)
        records.append(kept);
    defaults_.setJson(recordsKey(root_), records);
}
