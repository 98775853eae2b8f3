// Reading the capture folder back into the library's lists.
#include "library/library.h"

#include "library/bookmark.h"
#include "library/capture_names.h"
#include "library/project_file.h"
#include "library/regular_file.h"
#include "model/json_codec.h"
#include "model/kelv_error.h"
#include "platform/defaults.h"
#include "platform/foreign_picture.h"
#include "platform/parallel_map.h"
#include "platform/worker_pool.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QFutureWatcher>
#include <QSet>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include <algorithm>

struct Library::ScanResult {
    QList<CaptureProject> found;
    QList<CaptureProject> interrupted;
    int failures = 0;
    // The screenshot records differ from the stored ones: a file went, moved or came.
    bool recordsChanged = false;
    // Files already listed through a record, as given and, once asked for, with symbolic
    // links resolved: resolving costs a readlink per path component, and is rarely needed.
    QSet<QString> savedFiles;
    std::optional<QSet<QString>> resolvedSavedFiles;

    // Without resolving links: the common case, and free.
    bool listsPath(const QFileInfo& file) const { return savedFiles.contains(file.absoluteFilePath()); }

    bool listsFile(const QFileInfo& file)
    {
        if (listsPath(file))
            return true;
        if (!resolvedSavedFiles) {
            resolvedSavedFiles.emplace();
            for (const QString& path : std::as_const(savedFiles))
                resolvedSavedFiles->insert(QFileInfo(path).canonicalFilePath());
        }
        return resolvedSavedFiles->contains(file.canonicalFilePath());
    }

    void addSavedFile(const QString& path) { addCleanSavedFile(QDir::cleanPath(QFileInfo(path).absoluteFilePath())); }
    void addCleanSavedFile(const QString& path)
    {
        savedFiles.insert(path);
        if (resolvedSavedFiles)
            resolvedSavedFiles->insert(QFileInfo(path).canonicalFilePath());
    }
};

namespace {

constexpr QDir::Filters everyEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

QString idString(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool present(const QFileInfo& info)
{
    return info.exists() || info.isSymLink();
}

// What a project folder may be called, before its file is read.
bool projectFolderName(const QString& name)
{
    return name.endsWith(QLatin1Char('.') + CaptureNames::packageExtension)
           || (name.size() == 36 && !QUuid::fromString(name).isNull());
}

bool isImageName(QByteArrayView name)
{
    for (const char* suffix : {".png", ".jpg", ".jpeg"}) {
        const QByteArrayView s(suffix);
        if (name.size() > s.size() && name.last(s.size()).compare(s, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Whether an entry whose name cannot be shown is a capture: a folder holding a project
// file, or, among the screenshots, an image file. Other files are no concern of ours.
bool undecodableCapture(const QByteArray& path, bool screenshots)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return false;
    if (S_ISDIR(info.st_mode))
        return ::lstat((path + '/' + QFile::encodeName(ProjectFile::finished)).constData(), &info) == 0
               || errno == EACCES;
    return screenshots && S_ISREG(info.st_mode) && isImageName(path);
}

// A project folder is named after its id, or is a recording package.
bool acceptedFolderName(const QString& name, const CaptureProject& project)
{
    return name == idString(project.id)
           || (project.isVideo() && name.endsWith(QLatin1Char('.') + CaptureNames::packageExtension));
}

struct Listing {
    QStringList folders; // entries that are, or may be, folders
    int undecodable = 0;
};

// The entries of a folder, read with readdir: Qt's own listing leaves out names that are
// not valid UTF-8, and those must be counted, not silently lost. The entry types readdir
// reports spare a stat of every screenshot file.
void list(const QString& folder, Listing& listing, bool screenshots)
{
    const QFileInfo info(folder);
    if (!present(info))
        return;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        throw KelvError(QStringLiteral("The folder “%1” could not be read (%2).").arg(folder, qt_error_string(errno)));
    const QDir base(folder);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView raw(entry->d_name);
        if (raw == "." || raw == "..")
            continue;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString name = decoder(raw);
        if (decoder.hasError()) {
            if (undecodableCapture(QFile::encodeName(folder) + '/' + raw.toByteArray(), screenshots))
                ++listing.undecodable;
        } else if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN)
            listing.folders.append(base.filePath(name));
    }
    ::closedir(dir);
}

// What one folder of the capture folder holds, as far as its files tell.
struct FolderRead {
    enum Outcome { Skipped, Failed, Finished, Interrupted } outcome = Skipped;
    std::optional<CaptureProject> project;
};

// What an interrupted package's checkpoint would say when it says nothing usable: a
// recording of the screen alone, starting at 0, named and dated after the package.
CaptureProject checkpointByDefault(const QFileInfo& folder, const QFileInfo& checkpoint)
{
    QDateTime date = folder.birthTime();
    if (!date.isValid())
        date = checkpoint.lastModified();
    const QString name = folder.fileName();
    const QString suffix = QLatin1Char('.') + CaptureNames::packageExtension;
    const QString package = name.endsWith(suffix) ? name : CaptureNames::packageName(QString(), date);
    CaptureProject project(package.chopped(suffix.size()), QStringLiteral("video"), 0, 0);
    // The same id at every scan: a package named by its id keeps that one, any other gets
    // one made from where it lies.
    const QUuid named = QUuid::fromString(name);
    project.id = named.isNull() ? QUuid::createUuidV5(QUuid(), folder.absoluteFilePath()) : named;
    project.date = Timestamp::fromDateTime(date);
    project.screen = MediaFile{QStringLiteral("screen.mov"), 0};
    return project;
}

FolderRead readFolder(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.startsWith(QLatin1Char('.')) || info.isSymLink() || !info.isDir())
        return {};

    const QDir folder(path);
    // A folder that may not be searched hides whether it holds a project: one named like a
    // project counts as a project that could not be read.
    const QString finished = folder.filePath(ProjectFile::finished);
    struct stat probe {};
    const bool hasFinished = ::lstat(QFile::encodeName(finished).constData(), &probe) == 0;
    if (!hasFinished && errno == EACCES)
        return {projectFolderName(name) ? FolderRead::Failed : FolderRead::Skipped, std::nullopt};
    if (hasFinished) {
        try {
            CaptureProject project = ProjectFile::read(QFileInfo(finished));
            if (!acceptedFolderName(name, project))
                return {FolderRead::Failed, std::nullopt};
            return {FolderRead::Finished, std::move(project)};
        } catch (const KelvError&) {
            return {FolderRead::Failed, std::nullopt};
        }
    }
    const QFileInfo checkpoint(folder.filePath(ProjectFile::checkpoint));
    if (!present(checkpoint) || checkpoint.isSymLink())
        return {};
    if (!checkpoint.isFile() || !checkpoint.isReadable())
        return {FolderRead::Failed, std::nullopt};
    try {
        CaptureProject project = ProjectFile::readCheckpoint(checkpoint);
        if (!project.isVideo() || !acceptedFolderName(name, project))
            return {};
        return {FolderRead::Interrupted, std::move(project)};
    } catch (const KelvError&) {
        // Cut off mid-write, or not a record at all: the track files beside it may still
        // hold the recording, so the package is listed for salvage all the same.
        if (!projectFolderName(name))
            return {};
        return {FolderRead::Interrupted, checkpointByDefault(info, checkpoint)};
    }
}

// One stored screenshot record, decoded, with whether its file is still there.
struct RecordRead {
    std::optional<CaptureProject> record;
    QByteArray encoded; // the record as stored, while it still holds
    QString file;       // the image file, absolute and clean
    bool moved = false;
    bool present = false;
};

RecordRead readRecord(const QJsonValue& value)
{
    RecordRead read;
    try {
        read.record = Json::fromValue<CaptureProject>(value);
    } catch (const KelvError&) {
        return read;
    }
    CaptureProject& record = *read.record;
    // Only screenshot records may name an image file anywhere on disk.
    if (record.kind != QLatin1String("image"))
        return read;
    if (record.savedImageBookmark) {
        try {
            const Bookmark::Resolved resolved = Bookmark::resolve(*record.savedImageBookmark);
            if (!resolved.stale && record.savedImagePath != resolved.path) {
                record.savedImagePath = resolved.path;
                read.moved = true;
            }
        } catch (const KelvError&) {
            // The stored path still stands.
        }
    }
    if (record.savedImagePath) {
        const QFileInfo info(*record.savedImagePath);
        read.present = info.exists();
        read.file = QDir::cleanPath(info.absoluteFilePath());
    }
    if (read.present && !read.moved) {
        read.encoded = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
        read.encoded.squeeze(); // kept for the library's life, one per record
    }
    return read;
}

void sortNewestFirst(QList<CaptureProject>& projects)
{
    std::stable_sort(projects.begin(), projects.end(),
                     [](const CaptureProject& a, const CaptureProject& b) { return a.date > b.date; });
}

} // namespace

// Everything a scan reads from disk, made without touching the library, so it can be made
// on a worker thread; what the library makes of it is decided on its own thread.
struct Library::StoredRead {
    QStringList entries;
    QList<FolderRead> folders;
    int undecodable = 0;
    QList<QJsonValue> values;
    QList<RecordRead> records;
    ScanResult loose;
    std::optional<QString> failure; // why the folder could not be read
};

Library::StoredRead Library::readStored(const QString& root, const QString& recordsText)
{
    StoredRead stored;
    Listing listing;
    const QDir dir(root);
    list(root, listing, false);
    list(dir.filePath(QStringLiteral("Screenshots")), listing, true);
    list(dir.filePath(QStringLiteral("Recordings")), listing, false);
    stored.undecodable = listing.undecodable;
    stored.entries = listing.folders;
    // Reading and decoding touch no library state, so they run on several threads.
    stored.folders = mapInParallel(stored.entries, readFolder);

    const QJsonDocument records = QJsonDocument::fromJson(recordsText.toUtf8());
    if (records.isArray()) {
        const QJsonArray array = records.array();
        stored.values = QList<QJsonValue>(array.begin(), array.end());
        // Decoding and looking for the files run in parallel: a large library has thousands.
        stored.records = mapInParallel(stored.values, readRecord);
    }
    for (const RecordRead& read : std::as_const(stored.records)) {
        if (read.record && read.present)
            stored.loose.addCleanSavedFile(read.file);
    }
    addLooseImages(root, stored.loose);
    return stored;
}

Library::Library(const std::optional<QString>& root, Defaults& defaults, const std::optional<QString>& legacyRoot,
                 QObject* parent, Loading loading)
    : QObject(parent), defaults_(defaults), legacyRoot_(QDir::cleanPath(legacyRoot.value_or(defaultLegacyRoot())))
{
    root_ = root ? QDir::cleanPath(QFileInfo(*root).absoluteFilePath()) : legacyRoot_;
    try {
        start(root, loading);
    } catch (const KelvError& error) {
        problem_ = error.message();
    }
}

struct Library::PendingLoad {
    QFuture<StoredRead> future;
    QFutureWatcher<StoredRead>* watcher; // a child of the library; may be emitting when this goes

    ~PendingLoad()
    {
        watcher->disconnect();
        watcher->deleteLater();
    }
};

Library::~Library() = default;

void Library::loadInBackground()
{
    // The records' text is read here, where the defaults live; parsing it is the slow part.
    QFuture<StoredRead> future =
        QtConcurrent::run(&workerPool(), [root = root_, text = defaults_.string(recordsKey(root_))] {
            try {
                return readStored(root, text);
            } catch (const KelvError& error) {
                StoredRead failed;
                failed.failure = error.message();
                return failed;
            }
        });
    auto* watcher = new QFutureWatcher<StoredRead>(this);
    pending_.reset(new PendingLoad{future, watcher});
    connect(watcher, &QFutureWatcherBase::finished, this, &Library::settle);
    watcher->setFuture(future);
}

void Library::settle()
{
    if (!pending_)
        return;
    const std::unique_ptr<PendingLoad> pending = std::move(pending_);
    locations_.clear();
    try {
        apply(pending->future.takeResult()); // waits while the read runs
    } catch (const KelvError& error) {
        setProblem(error.message());
    }
    emit loaded();
}

void Library::reload()
{
    pending_.reset(); // a read begun earlier is out of date
    locations_.clear();
    apply(readStored(root_, defaults_.string(recordsKey(root_))));
}

void Library::apply(StoredRead stored)
{
    if (stored.failure)
        throw KelvError(*stored.failure);
    locations_.clear();
    ScanResult scan = std::move(stored.loose);
    scan.failures += stored.undecodable;
    QList<CaptureProject> loose = std::move(scan.found);
    scan.found.clear();
    // Sized up front: growing by appending leaves up to half of a large list unused.
    scan.found.reserve(stored.entries.size() + stored.records.size() + loose.size());
    scanFolders(stored, scan);
    takeRecords(stored, scan);
    scan.found.append(loose);

    sortNewestFirst(scan.found);
    setProjects(std::move(scan.found));
    // Rewriting unchanged records would cost a large library most of its launch.
    if (scan.recordsChanged)
        persistScreenshotRecords();
    sortNewestFirst(scan.interrupted);
    setInterrupted(std::move(scan.interrupted));
    if (scan.failures > 0)
        setProblem(QString::number(scan.failures)
                   + QStringLiteral(" project(s) could not be opened. Their original files are still in the library."));
}

void Library::scanFolders(const StoredRead& stored, ScanResult& scan)
{
    const QStringList& entries = stored.entries;
    const QList<FolderRead>& reads = stored.folders;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const FolderRead& read = reads[i];
        const QString& path = entries[i];
        switch (read.outcome) {
        case FolderRead::Skipped:
            break;
        case FolderRead::Failed:
            ++scan.failures;
            break;
        case FolderRead::Finished:
            if (locations_.contains(read.project->id)) {
                ++scan.failures;
                break;
            }
            try {
                locations_.insert(read.project->id, relocate(*read.project, path));
                scan.found.append(*read.project);
            } catch (const KelvError&) {
                ++scan.failures;
            }
            break;
        case FolderRead::Interrupted:
            try {
                locations_.insert(read.project->id, relocate(*read.project, path));
                scan.interrupted.append(*read.project);
            } catch (const KelvError&) {
                ++scan.failures;
            }
            break;
        }
    }
}

void Library::takeRecords(StoredRead& stored, ScanResult& scan)
{
    const QList<QJsonValue>& values = stored.values;
    QList<RecordRead>& reads = stored.records;
    unreadableRecords_ = QJsonArray();
    encodedRecords_.clear();
    for (qsizetype i = 0; i < values.size(); ++i) {
        RecordRead& read = reads[i];
        if (!read.record) {
            // Kept as it is, so one record this version cannot read does not take the
            // others with it when the records are written back.
            unreadableRecords_.append(values[i]);
            continue;
        }
        if (!read.present) {
            scan.recordsChanged = true;
            continue;
        }
        scan.recordsChanged = scan.recordsChanged || read.moved;
        if (!read.encoded.isEmpty())
            encodedRecords_.insert(read.record->id, read.encoded);
        scan.found.append(std::move(*read.record));
    }
}

void Library::addLooseImages(const QString& root, ScanResult& scan)
{
    const QDir screenshots(QDir(root).filePath(QStringLiteral("Screenshots")));
    const QFileInfo folderInfo(screenshots.path());
    if (!folderInfo.isDir() || !folderInfo.isReadable())
        return;
    for (const QFileInfo& info : screenshots.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        const QString suffix = info.suffix().toLower();
        if (suffix != QLatin1String("png") && suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg"))
            continue;
        if (scan.listsPath(info))
            continue;
        // Pipes and devices are never opened, and an empty file is plainly no image.
        if (info.isSymLink() || !info.isFile() || info.size() == 0)
            continue;
        if (scan.listsFile(info))
            continue;
        const std::unique_ptr<QFile> file = RegularFile::open(info.filePath(), RegularFile::RefuseLinks);
        if (!file) {
            ++scan.failures;
            continue;
        }
        // The size stands in the header; decoding every picture would cost seconds.
        QImageReader reader;
        if (!ForeignPicture::open(reader, file.get(), {QByteArrayLiteral("png"), QByteArrayLiteral("jpeg")}))
            continue;
        const QSize size = reader.size();
        if (!size.isValid() || size.isEmpty())
            continue;
        CaptureProject project(info.completeBaseName(), QStringLiteral("image"), size.width(), size.height());
        project.savedImagePath = info.filePath();
        project.image = info.fileName();
        scan.addSavedFile(info.filePath());
        scan.found.append(project);
        scan.recordsChanged = true;
    }
}

QString Library::relocate(const CaptureProject& project, const QString& from)
{
    if (!locationChosen_)
        return from;
    const QFileInfo info(from);
    if (!project.isVideo() || info.fileName() != idString(project.id))
        return from;
    const QString to = uniquePackageURL(project, info.absolutePath());
    if (!QDir().rename(from, to))
        throw KelvError(QStringLiteral("The recording “%1” could not be renamed.").arg(from));
    return to;
}

void Library::persistScreenshotRecords()
{
    settle();
    storeScreenshotRecords(screenshotRecords(projects_));
}

QByteArray Library::screenshotRecords(const QList<CaptureProject>& projects)
{
    // Each record keeps its encoding until its project changes, so a save in a library of
    // thousands encodes one record, not all of them. An id listed twice is always encoded
    // afresh, as its two records may differ.
    QList<const CaptureProject*> saved;
    QHash<QUuid, int> counts;
    for (const CaptureProject& project : projects) {
        if (project.savedImagePath) {
            saved.append(&project);
            ++counts[project.id];
        }
    }
    QList<qsizetype> missing;
    for (qsizetype i = 0; i < saved.size(); ++i) {
        if (counts.value(saved[i]->id) > 1 || !encodedRecords_.contains(saved[i]->id))
            missing.append(i);
    }
    const QList<std::optional<QByteArray>> encoded =
        mapInParallel(missing, [&saved](qsizetype i) -> std::optional<QByteArray> {
            try {
                QByteArray record = Json::encode(*saved[i], Json::Compact);
                record.squeeze(); // kept in the cache
                return record;
            } catch (const KelvError&) {
                return std::nullopt;
            }
        });
    QHash<qsizetype, QByteArray> fresh;
    for (qsizetype k = 0; k < missing.size(); ++k) {
        const CaptureProject& project = *saved[missing[k]];
        if (!encoded[k])
            Json::encode(project, Json::Compact); // throws the encoder's own sentence; nothing is stored
        fresh.insert(missing[k], *encoded[k]);
        if (counts.value(project.id) == 1)
            encodedRecords_.insert(project.id, *encoded[k]);
        else
            encodedRecords_.remove(project.id);
    }

    QByteArray text("[");
    for (qsizetype i = 0; i < saved.size(); ++i) {
        text += fresh.contains(i) ? fresh.value(i) : encodedRecords_.value(saved[i]->id);
        text += ',';
    }
    for (const QJsonValue& kept : unreadableRecords_) {
        QByteArray value = QJsonDocument(QJsonArray{kept}).toJson(QJsonDocument::Compact);
        text += QByteArrayView(value).sliced(1, value.size() - 2);
        text += ',';
    }
    if (text.endsWith(','))
        text.chop(1);
    text += ']';
    return text;
}

void Library::storeScreenshotRecords(const QByteArray& records)
{
    defaults_.setJsonText(recordsKey(root_), records);
    // A save reports success only once its record would survive a kill.
    if (!defaults_.sync())
        throw KelvError(QStringLiteral("The screenshot records could not be written to the settings file."));
}
