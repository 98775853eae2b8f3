#include "library/capture_text_index.h"

#include "library/library.h"
#include "library/regular_file.h"
#include "model/json_codec.h"
#include "platform/awaitables.h"
#include "platform/parallel_map.h"
#include "platform/worker_pool.h"
#include "recognition/text_recognition.h"
#include "rendering/branding_renderer.h"
#include "rendering/markup_renderer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <deque>
#include <cstdio>
#include <ctime>

#include <sys/stat.h>

namespace {

// Screenshots whose text is current cost only a signature; after this long without a pause
// the run lets the window breathe before the next batch.
constexpr qint64 sliceMs = 8;

// Far above the text of 100,000 screenshots (a full screen of dense text reads as a few
// kilobytes); a larger file is no index of ours, and reading it would take seconds and
// gigabytes.
constexpr qint64 largestIndexBytes = 256 * 1024 * 1024;

const QFileDevice::Permissions ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions ownerFolder = ownerFile | QFileDevice::ExeOwner;

QString keyOf(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// What recognition reads besides the pixels. Sorted keys (QJsonObject keeps them so), no
// white space; empty when a value has no JSON form.
QByteArray drawnState(const CaptureProject& project)
{
    try {
        JsonWriter w;
        w.put("annotations", project.annotations);
        w.putOptional("crop", project.crop);
        w.putOptional("branding", project.branding);
        return Json::write(w.object(), Json::Compact);
    } catch (const KelvError&) {
        return {};
    }
}

// "path|2026-01-31 09:05:00 +0000|1234", or "path||" when the file cannot be read. One
// stat call and no local-time lookup, since a search and a prune sign many captures.
QByteArray fileState(const QString& path)
{
    QByteArray state = path.toUtf8() + '|';
    struct stat info;
    struct tm utc;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !gmtime_r(&info.st_mtim.tv_sec, &utc))
        return state + '|';
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d +0000|%lld", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<long long>(info.st_size));
    return state + text;
}

QString imageFile(const CaptureProject& project, const Library& library)
{
    return library.fileURL(project.image.value_or(QStringLiteral("thumbnail.png")), project);
}

// The signature of the capture whose image file is in `file` (see fileState).
QString signatureOf(const CaptureProject& project, const QByteArray& file)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(drawnState(project));
    hash.addData(file);
    return QString::fromLatin1(hash.result().toHex());
}

// The screenshot as exported: its image with the markups, the crop and the watermark drawn.
// Runs on a worker thread; throws KelvError when the drawing fails.
std::optional<QImage> flattened(const QString& file, const CaptureProject& project)
{
    const std::optional<QImage> image = Library::readThumbnail(file);
    if (!image)
        return std::nullopt;
    QImage result =
        BrandingRenderer::apply(MarkupRenderer::render(*image, project.annotations, project.crop), project.branding);
    if (result.isNull())
        return std::nullopt;
    return result;
}

// A file too large to be an index keeps its contents under a name of its own beside it,
// so the next save does not replace it.
void setAside(const QString& path)
{
    const QFileInfo info(path);
    const QString stem = info.dir().filePath(info.completeBaseName() + QStringLiteral(".too-large"));
    QString aside = stem + QStringLiteral(".json");
    for (int number = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++number)
        aside = stem + QStringLiteral(" (%1).json").arg(number);
    QFile::rename(path, aside);
}

// The index file's entries; empty when it is missing, no regular file, too large or broken.
// Opened as the scans open files: a pipe or a device there must not hold up the start.
CaptureTextIndex::Entries readIndex(const QString& path)
{
    const std::unique_ptr<QFile> file = RegularFile::open(path, RegularFile::FollowLinks);
    if (!file)
        return {};
    QByteArray bytes;
    if (file->size() <= largestIndexBytes)
        bytes = file->read(largestIndexBytes + 1);
    if (file->size() > largestIndexBytes || bytes.size() > largestIndexBytes) {
        file->close();
        setAside(path);
        return {};
    }
    try {
        return Json::decode<CaptureTextIndex::Entries>(bytes);
    } catch (const KelvError&) {
        // A damaged index is only a cache: start empty and write a sound one next time.
        return {};
    }
}

const CaptureProject* findProject(const QList<CaptureProject>& projects, const QUuid& id)
{
    for (const CaptureProject& project : projects) {
        if (project.id == id)
            return &project;
    }
    return nullptr;
}

} // namespace

QJsonObject CaptureTextIndex::Entry::toJson() const
{
    JsonWriter w;
    w.put("signature", signature);
    w.put("text", text);
    return w.object();
}

CaptureTextIndex::Entry CaptureTextIndex::Entry::fromJson(const JsonReader& reader)
{
    Entry entry;
    entry.signature = reader.required<QString>("signature");
    entry.text = reader.required<QString>("text");
    return entry;
}

QString CaptureTextIndex::defaultStorage()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Kelvoran/Search/text-index.json");
}

CaptureTextIndex::CaptureTextIndex(TextRecognizer& recognizer, const std::optional<QString>& storage, QObject* parent)
    : QObject(parent), storage_(storage.value_or(defaultStorage())), recognizer_(recognizer)
{
    // Read off the main thread: a large index takes a while to decode, and the windows are
    // shown meanwhile.
    auto* watcher = new QFutureWatcher<Entries>(this);
    loadWatcher_ = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        loadWatcher_ = nullptr;
        watcher->deleteLater();
        takeLoaded(watcher->future().takeResult());
    });
    watcher->setFuture(QtConcurrent::run(&workerPool(), readIndex, storage_));
}

void CaptureTextIndex::takeLoaded(Entries entries)
{
    setEntries(std::move(entries));
    // What was asked while the file was read, in the order it would have run.
    if (const std::function<void()> prune = std::exchange(pruneAfterLoad_, nullptr))
        prune();
    if (updateAfterLoad_) {
        const QPointer<Library> library = std::exchange(updateAfterLoad_, nullptr);
        if (std::exchange(cancelAfterLoad_, false) || !library) {
            finish(library.data(), 0, 0);
        } else {
            Task<> started = run(library);
            if (!started.isDone())
                task_ = std::move(started);
        }
    }
    emit loaded();
}

CaptureTextIndex::~CaptureTextIndex()
{
    *alive_ = false;
    if (task_)
        task_->cancel();
}

QString CaptureTextIndex::signature(const CaptureProject& project, const Library& library)
{
    return signatureOf(project, fileState(imageFile(project, library)));
}

namespace {

// What a capture's name, captions and text say of a query before its file is looked at.
enum class Finding : unsigned char { none, found, textFound };

// Name and captions match as typed, ignoring case; a screenshot's indexed text only while it
// is current, which the file's state tells.
Finding find(const CaptureProject& project, const QHash<QUuid, FoldedText>& texts, const QString& query,
             const FoldedText& needle)
{
    if (project.name.contains(query, Qt::CaseInsensitive))
        return Finding::found;
    if (project.isVideo()) {
        if (!project.edits.captions)
            return Finding::none;
        for (const VideoCaption& caption : *project.edits.captions) {
            if (caption.text.contains(query, Qt::CaseInsensitive))
                return Finding::found;
        }
        return Finding::none;
    }
    const auto text = texts.constFind(project.id);
    if (text == texts.constEnd() || !text->contains(needle))
        return Finding::none;
    return Finding::textFound;
}

} // namespace

const FoldedText& CaptureTextIndex::needle(const QString& query) const
{
    if (query != lastQuery_) {
        lastQuery_ = query;
        lastNeedle_ = FoldedText(query);
    }
    return lastNeedle_;
}

bool CaptureTextIndex::matches(const CaptureProject& project, const Library& library, const QString& query) const
{
    if (query.isEmpty())
        return false;
    switch (find(project, searchable_, query, needle(query))) {
    case Finding::none:
        return false;
    case Finding::found:
        return true;
    case Finding::textFound:
        // The text test is the cheap one; only a hit pays for the signature.
        return current(project, library);
    }
    return false;
}

QList<qsizetype> CaptureTextIndex::matching(const QList<CaptureProject>& projects, const Library& library,
                                            const QString& query) const
{
    QList<qsizetype> found;
    if (query.isEmpty())
        return found;
    // A hit on the indexed text costs a look at the file, the larger part of a search that
    // keeps thousands of captures: texts and files are read in pieces side by side, and
    // only what the signature cache holds is touched here, on the index's own thread.
    struct Hit {
        qsizetype position;
        Finding finding;
        QByteArray file;
    };
    constexpr qsizetype pieceSize = 256;
    QList<std::pair<qsizetype, qsizetype>> pieces;
    for (qsizetype start = 0; start < projects.size(); start += pieceSize)
        pieces.append({start, std::min(projects.size(), start + pieceSize)});
    const FoldedText& folded = needle(query);
    const QHash<QUuid, FoldedText>& texts = searchable_;
    const QList<QList<Hit>> hits = mapInParallel(pieces, [&](const std::pair<qsizetype, qsizetype>& piece) {
        QList<Hit> pieceHits;
        for (qsizetype i = piece.first; i < piece.second; ++i) {
            const CaptureProject& project = projects.at(i);
            const Finding finding = find(project, texts, query, folded);
            if (finding == Finding::found)
                pieceHits.append({i, finding, {}});
            else if (finding == Finding::textFound)
                pieceHits.append({i, finding, fileState(imageFile(project, library))});
        }
        return pieceHits;
    });
    for (const QList<Hit>& pieceHits : hits) {
        for (const Hit& hit : pieceHits) {
            if (hit.finding == Finding::found || current(projects.at(hit.position), hit.file))
                found.append(hit.position);
        }
    }
    return found;
}

bool CaptureTextIndex::current(const CaptureProject& project, const Library& library) const
{
    return current(project, fileState(imageFile(project, library)));
}

bool CaptureTextIndex::current(const CaptureProject& project, QByteArray file) const
{
    // Signing a capture writes out its markups and hashes them: a search that keeps
    // thousands of captures would spend most of its time there.
    if (const auto known = checked_.constFind(project.id);
        known != checked_.constEnd() && known->file == file && known->annotations == project.annotations
        && known->crop == project.crop && known->branding == project.branding)
        return known->current;
    const auto entry = entries_.constFind(keyOf(project.id));
    const bool current = entry != entries_.constEnd() && entry->signature == signatureOf(project, file);
    checked_.insert(project.id, Checked{project.annotations, project.crop, project.branding, std::move(file), current});
    return current;
}

void CaptureTextIndex::update(Library& library)
{
    if (busy_)
        return;
    setBusy(true);
    if (loading()) {
        // Runs on what the file holds, once it is read; busy meanwhile.
        updateAfterLoad_ = &library;
        return;
    }
    Task<> started = run(QPointer<Library>(&library));
    if (!started.isDone())
        task_ = std::move(started);
}

namespace {

// One screenshot's text as exported, or nothing when its picture cannot be read. Keeps its
// own copies: a reading may outlive the run that started it.
Task<std::optional<QString>> readShot(TextRecognizer& recognizer, QString path, CaptureProject project)
{
    // By reference: both live in this frame until the work is done, and GCC 12 destroys
    // the captured copies of a lambda made inside a co_await expression once too often.
    std::optional<QImage> image = co_await onWorker([&path, &project] { return flattened(path, project); });
    if (!image)
        co_return std::nullopt;
    co_return co_await TextRecognition::recognizeText(recognizer, std::move(*image));
}

} // namespace

Task<> CaptureTextIndex::run(QPointer<Library> library)
{
    const std::shared_ptr<bool> alive = alive_;
    const QList<CaptureProject> projects = library->projects();
    // As many screenshots are read at once as the reader has threads; each holds its
    // decoded picture only until the reader has it.
    struct Reading {
        QUuid id;
        QString key;
        QString signature;
        Task<std::optional<QString>> text;
    };
    std::deque<Reading> reading;
    const size_t atOnce = size_t(std::max(1, recognizer_.readingsAtOnce()));
    int indexed = 0;
    int unreadable = 0;
    QElapsedTimer slice;
    slice.start();
    try {
        for (qsizetype next = 0;;) {
            while (reading.size() < atOnce && next < projects.size() && library) {
                const CaptureProject& project = projects[next++];
                if (project.isVideo())
                    continue;
                if (slice.elapsed() >= sliceMs) {
                    co_await sleepFor(std::chrono::milliseconds(0));
                    slice.restart();
                }
                if (!library)
                    break;
                setStatus(QStringLiteral("Indexing screenshot %1…").arg(indexed + unreadable + int(reading.size()) + 1));
                const QString signed_ = signature(project, *library);
                const QString key = keyOf(project.id);
                if (const auto it = entries_.constFind(key); it != entries_.constEnd() && it->signature == signed_) {
                    ++indexed;
                    continue;
                }
                const std::optional<QString> file = library->thumbnailFile(project);
                if (!file) {
                    ++unreadable;
                    continue;
                }
                reading.push_back({project.id, key, signed_, readShot(recognizer_, *file, project)});
            }
            if (reading.empty() || !library)
                break;
            std::optional<QString> text;
            try {
                text = co_await reading.front().text;
            } catch (const TaskCancelled&) {
                throw;
            } catch (const std::exception&) {
            }
            const Reading done = std::move(reading.front());
            reading.pop_front();
            if (!text) {
                ++unreadable;
                continue;
            }
            if (!library)
                break;
            // Gone or changed while it was read: the text would describe something else.
            const CaptureProject* current = findProject(library->projects(), done.id);
            if (!current || signature(*current, *library) != done.signature)
                continue;
            store(done.key, Entry{done.signature, *text});
            ++indexed;
        }
    } catch (const TaskCancelled&) {
        // Cancelled: the finish below saves what the run has so far.
    }
    // What is still being read is dropped; a dropped reading does not call the reader again.
    for (const Reading& left : reading)
        left.text.cancel();
    if (!*alive)
        co_return;
    finish(library.data(), indexed, unreadable);
}

void CaptureTextIndex::finish(const Library* library, int indexed, int unreadable)
{
    if (library) {
        Entries kept;
        for (const CaptureProject& project : library->projects()) {
            const QString key = keyOf(project.id);
            if (const auto it = entries_.constFind(key); it != entries_.constEnd())
                kept.insert(key, *it);
        }
        if (kept.size() != entries_.size())
            setEntries(std::move(kept));
    }
    if (save(true))
        setStatus(QStringLiteral("%1 screenshots indexed locally. %2 could not be read.").arg(indexed).arg(unreadable));
    else
        setStatus(QStringLiteral("Search works for this session, but the index could not be saved."));
    task_.reset();
    setBusy(false);
}

void CaptureTextIndex::prune(const std::optional<QList<CaptureProject>>& keeping, const Library& library)
{
    if (loading()) {
        // Pruning what is not read yet would write an empty index over the file; the last
        // prune asked is done once the entries are in.
        pruneAfterLoad_ = [this, keeping, from = QPointer<const Library>(&library)] {
            if (from)
                prune(keeping, *from);
        };
        return;
    }
    const QList<CaptureProject>& projects = keeping ? *keeping : library.projects();
    // Only captures with an entry can keep one, so only they are signed. With a repeated
    // id the last capture of the list decides.
    QHash<QString, const CaptureProject*> byKey;
    for (const CaptureProject& project : projects)
        byKey.insert(keyOf(project.id), &project);
    Entries kept;
    for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it) {
        const CaptureProject* project = byKey.value(it.key());
        if (project && it->signature == signature(*project, library))
            kept.insert(it.key(), *it);
    }
    if (kept.size() == entries_.size())
        return;
    setEntries(std::move(kept));
    if (!save(false))
        setStatus(QStringLiteral("The outdated text index could not be updated on disk. Clear the index and try again."));
}

void CaptureTextIndex::cancel()
{
    if (updateAfterLoad_)
        cancelAfterLoad_ = true;
    if (task_)
        task_->cancel();
}

void CaptureTextIndex::clear()
{
    if (busy_)
        return;
    // What the file held is cleared along with it, so its late read is not taken.
    delete loadWatcher_;
    loadWatcher_ = nullptr;
    pruneAfterLoad_ = nullptr;
    setEntries({});
    QFile file(storage_);
    if (file.exists() && !file.remove()) {
        setStatus(QStringLiteral("The index could not be removed from disk."));
        return;
    }
    setStatus(QStringLiteral("Local text index cleared."));
}

bool CaptureTextIndex::save(bool createFolder) const
{
    const QString folder = QFileInfo(storage_).absolutePath();
    if (createFolder) {
        if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, ownerFolder))
            return false;
    }
    QByteArray bytes;
    try {
        bytes = Json::encode(entries_, Json::Compact);
    } catch (const KelvError&) {
        return false;
    }
    QSaveFile file(storage_);
    return file.open(QIODevice::WriteOnly) && file.setPermissions(ownerFile) && file.write(bytes) == bytes.size()
           && file.commit();
}

void CaptureTextIndex::setEntries(Entries entries)
{
    entries_ = std::move(entries);
    searchable_.clear();
    checked_.clear();
    for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it) {
        // A key that is no id names no capture and is never searched.
        if (const QUuid id = QUuid::fromString(it.key()); !id.isNull())
            searchable_.insert(id, FoldedText(it->text));
    }
    emit entriesChanged();
}

void CaptureTextIndex::store(const QString& key, Entry entry)
{
    searchable_.insert(QUuid::fromString(key), FoldedText(entry.text));
    checked_.remove(QUuid::fromString(key));
    entries_.insert(key, std::move(entry));
    emit entriesChanged();
}

void CaptureTextIndex::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged();
}

void CaptureTextIndex::setStatus(const QString& status)
{
    if (status_ == status)
        return;
    status_ = status;
    emit statusChanged();
}
