#pragma once

#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <optional>

// Pictures of captures at the size they are shown, read on worker threads only when asked
// for, and kept within a memory bound (least recently used go first). The newest requests
// are read first, so what is on screen now comes before what scrolled past. A file changed
// since it was read (an edited screenshot) is read again.
class ThumbnailCache final : public QObject {
    Q_OBJECT
public:
    struct Options {
        qint64 memoryBytes = 64 * 1024 * 1024;
        int workers = 0; // 0: half the cores, at least two
        int waiting = 96; // requests beyond this are forgotten, oldest first
    };

    explicit ThumbnailCache(QObject* parent = nullptr);
    ThumbnailCache(Options options, QObject* parent = nullptr);
    ~ThumbnailCache() override;

    enum class State { ready, loading, missing };
    // The picture of `id` read from `file` to fit `box` (device pixels; one read for a box
    // within a tenth of it serves too, and may need scaling to fit). Without one ready,
    // the reading starts (once) and loaded() follows; a file that cannot be read is missing.
    State picture(const QUuid& id, const std::optional<QString>& file, QSize box, QImage* image);
    qint64 usedBytes() const { return qint64(images_.totalCost()) * 1024; }
    int waiting() const { return int(queue_.size()); }
    // Pictures asked for and not read yet.
    bool busy() const { return !queue_.isEmpty() || !reading_.isEmpty(); }

    // Waits for the readings under way (tests, shutting down).
    void waitForWorkers();

signals:
    void loaded(const QUuid& id);

private:
    struct Request {
        QUuid id;
        QString file;
        QSize box;
        QDateTime modified;
    };
    struct Picture {
        QImage image;
        QSize box;
        QDateTime modified;
    };

    void startNext();
    void finished(const Request& request, const QImage& image);

    Options options_;
    QCache<QUuid, Picture> images_;
    QList<Request> queue_;
    QSet<QUuid> reading_;
    QThreadPool pool_;
    QHash<QUuid, QDateTime> missingSince_;
};
