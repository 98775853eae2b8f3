#pragma once

#include "library/folded_text.h"
#include "model/capture_project.h"
#include "platform/task.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class JsonReader;
class Library;
class QJsonObject;
class TextRecognizer;

// The captures of the library made searchable by the text visible in them. Keeps, per
// screenshot, what text recognition read from it as exported (markups, crop and watermark
// drawn), with a signature of what recognition saw; an entry counts only while that
// signature still holds. Recordings are found by their name and caption text. Lives on the
// main thread; the reading runs on the recognizer's threads. The file holds recognised
// text, so only its owner may read it.
class CaptureTextIndex : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    struct Entry {
        QString signature; // 64 lower-case hexadecimal digits
        QString text;      // as recognised; may be empty

        bool operator==(const Entry&) const = default;
        QJsonObject toJson() const;
        static Entry fromJson(const JsonReader& reader);
    };
    using Entries = QMap<QString, Entry>; // by capture id, upper-case with hyphens

    // ~/.local/share/Kelvoran/Search/text-index.json
    static QString defaultStorage();

    // Loads the file at `storage` (the default one when absent) on a worker thread; a
    // missing, broken or oversized file gives an empty index, replaced at the next save (an
    // oversized one is first renamed, never deleted). Until the file is read, prunes and
    // runs wait for it. `recognizer` must outlive the index.
    explicit CaptureTextIndex(TextRecognizer& recognizer, const std::optional<QString>& storage = std::nullopt,
                              QObject* parent = nullptr);
    ~CaptureTextIndex() override;

    const Entries& entries() const { return entries_; }
    bool busy() const { return busy_; }
    const QString& status() const { return status_; }
    const QString& storage() const { return storage_; }
    // While the index file is being read.
    bool loading() const { return loadWatcher_ != nullptr; }
    // The running indexing run, if any.
    const std::optional<Task<>>& task() const { return task_; }

    // Whether the capture's name, its current indexed text (screenshots) or one of its
    // captions (recordings) contains `query`, ignoring case.
    bool matches(const CaptureProject& project, const Library& library, const QString& query) const;
    // The positions in `projects` of the captures that `query` matches, in order: matches() for
    // each, with the texts and files read on the pieces pool while the caller waits.
    QList<qsizetype> matching(const QList<CaptureProject>& projects, const Library& library,
                              const QString& query) const;
    // Starts reading every screenshot whose text is missing or outdated, unless a run is busy.
    void update(Library& library);
    // Drops the entries of captures that are gone or changed; writes the file when any went.
    void prune(const std::optional<QList<CaptureProject>>& keeping, const Library& library);
    // Asks the running run to stop; the text of the screenshots being read is dropped.
    void cancel();
    // Empties the index and deletes its file, unless a run is busy.
    void clear();
    // A digest of what recognition sees of the capture: its image file (path, modification
    // time, size) and the markups, crop and watermark drawn on it. Names, favourites and
    // other fields leave it alone, so they never cost a capture its text.
    static QString signature(const CaptureProject& project, const Library& library);

signals:
    // The index file has been read and its entries taken.
    void loaded();
    void entriesChanged();
    void busyChanged();
    void statusChanged();

private:
    void takeLoaded(Entries entries);
    Task<> run(QPointer<Library> library);
    void finish(const Library* library, int indexed, int unreadable);
    void setEntries(Entries entries);
    void store(const QString& key, Entry entry);
    void setBusy(bool busy);
    void setStatus(const QString& status);
    // Writes the whole index atomically, owner-only; false when any step fails.
    bool save(bool createFolder) const;

    Entries entries_;
    // The entries' texts ready for searching, by capture id.
    QHash<QUuid, FoldedText> searchable_;
    bool busy_ = false;
    QString status_;
    std::optional<Task<>> task_;
    QString storage_;
    TextRecognizer& recognizer_;
    // The read of the index file, until its entries are taken.
    QObject* loadWatcher_ = nullptr;
    // What was asked while the file was read: the last prune, and a run.
    std::function<void()> pruneAfterLoad_;
    QPointer<Library> updateAfterLoad_;
    bool cancelAfterLoad_ = false;
    // Tells a run that outlives the index not to touch it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Whether a capture's entry still holds for the capture as it is.
    bool current(const CaptureProject& project, const Library& library) const;
    // The same, for the image file's state as fileState gives it.
    bool current(const CaptureProject& project, QByteArray file) const;
    // The folded search text, remade when the query changes.
    const FoldedText& needle(const QString& query) const;
    // What was last found of a capture's entry, with what it was found for: the drawing and
    // the file's state. A search signs a capture again only when either changed.
    struct Checked {
        QList<Markup> annotations;
        std::optional<QRectF> crop;
        std::optional<CaptureBranding> branding;
        QByteArray file;
        bool current = false;
    };
    mutable QHash<QUuid, Checked> checked_;
    // The last search text, folded: one search asks once per capture.
    mutable QString lastQuery_;
    mutable FoldedText lastNeedle_;
};
