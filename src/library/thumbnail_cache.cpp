#include "library/thumbnail_cache.h"

#include "library/png_thumbnail.h"
#include "library/regular_file.h"
#include "platform/foreign_picture.h"
#include "platform/picture_file.h"
#include "platform/quit_request.h"
#include "platform/stoppable_device.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QImageReader>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

// Files up to this size are read whole, then decoded from memory.
constexpr qint64 maximumFastBytes = 64 * 1024 * 1024;

QImage readScaled(const QString& file, QSize box)
{
    std::unique_ptr<QFile> opened = RegularFile::open(file, RegularFile::FollowLinks);
    if (!opened)
        return QImage();
    // Reads fail once the program is asked to quit: Qt's readers then give up at their next
    // read, and a huge picture does not hold the exit while it is decoded.
    const auto input = std::make_unique<StoppableDevice>(std::move(opened), quitRequested);
    // A screenshot's PNG straight to card size; anything else through Qt's readers.
    QByteArray head;
    if (input->size() <= maximumFastBytes) {
        head = input->read(maximumFastBytes);
        if (std::optional<QImage> card = PngThumbnail::decode(head, box))
            return std::move(*card);
    } else if (input->peek(2) == "\xFF\xD8") {
        head = input->read(maximumFastBytes); // a JPEG's frame is read from its start
    }
    if (!input->seek(0))
        return QImage();
    QImageReader reader;
    if (!ForeignPicture::openSized(reader, input.get()))
        return QImage();
    // Qt decodes a PNG whole before scaling it: a tall scrolling screenshot needs the room.
    PictureFile::allowLargestCaptures();
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (!PictureFile::fits(full))
        return QImage();
    // A JPEG in several scans holds every coefficient however small it is read: within the
    // bound a guide's open keeps, or no card.
    if (reader.format() == "jpeg" && !PictureFile::jpegFits(head, full))
        return QImage();
    head = QByteArray();
    if (full.width() > box.width() || full.height() > box.height())
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    // A reader that meets a failed read may still give a picture, its rest filled in.
    if (quitRequested())
        return QImage();
    if (!image.isNull() && (image.width() > box.width() || image.height() > box.height()))
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// A picture read for a slightly different box still serves: cards change size by a few
// pixels as the window or its scroll bar comes and goes.
bool closeEnough(QSize read, QSize wanted)
{
    auto near = [](int a, int b) { return qAbs(a - b) * 10 <= qMax(a, b); };
    return near(read.width(), wanted.width()) && near(read.height(), wanted.height());
}

} // namespace

ThumbnailCache::ThumbnailCache(QObject* parent) : ThumbnailCache(Options{}, parent) {}

ThumbnailCache::ThumbnailCache(Options options, QObject* parent) : QObject(parent), options_(options)
{
    images_.setMaxCost(qMax<qint64>(1, options_.memoryBytes / 1024));
    // After a fast scroll the few stale readings left run beside the fresh screen's (the
    // newest go first), so what the wait is made of is reading: half the cores share it.
    if (options_.workers <= 0)
        options_.workers = qMax(2, QThread::idealThreadCount() / 2);
    pool_.setMaxThreadCount(options_.workers);
}

ThumbnailCache::~ThumbnailCache()
{
    queue_.clear();
    pool_.waitForDone();
}

void ThumbnailCache::waitForWorkers()
{
    pool_.waitForDone();
}

ThumbnailCache::State ThumbnailCache::picture(const QUuid& id, const std::optional<QString>& file, QSize box,
                                              QImage* image)
{
    if (!file)
        return State::missing;
    const QDateTime modified = QFileInfo(*file).lastModified();
    if (const auto missing = missingSince_.constFind(id); missing != missingSince_.cend() && *missing == modified)
        return State::missing;
    if (const Picture* picture = images_.object(id);
        picture && closeEnough(picture->box, box) && picture->modified == modified) {
        *image = picture->image;
        return State::ready;
    }
    if (reading_.contains(id))
        return State::loading;
    auto waiting = std::find_if(queue_.begin(), queue_.end(), [&id](const Request& r) { return r.id == id; });
    if (waiting != queue_.end())
        queue_.erase(waiting);
    queue_.prepend(Request{id, *file, box, modified});
    while (queue_.size() > options_.waiting)
        queue_.removeLast();
    startNext();
    return State::loading;
}

void ThumbnailCache::startNext()
{
    while (!queue_.isEmpty() && reading_.size() < options_.workers) {
        const Request request = queue_.takeFirst();
        reading_.insert(request.id);
        QPointer<ThumbnailCache> self(this);
        pool_.start([self, request] {
            QImage image = readScaled(request.file, request.box);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, request, image = std::move(image)] {
                    if (self)
                        self->finished(request, image);
                },
                Qt::QueuedConnection);
        });
    }
}

void ThumbnailCache::finished(const Request& request, const QImage& image)
{
    reading_.remove(request.id);
    if (image.isNull()) {
        missingSince_.insert(request.id, request.modified);
    } else {
        missingSince_.remove(request.id);
        const qint64 cost = qMax<qint64>(1, image.sizeInBytes() / 1024);
        images_.insert(request.id, new Picture{image, request.box, request.modified}, cost);
    }
    startNext();
    emit loaded(request.id);
}
