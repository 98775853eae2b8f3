#include "guides/guide_file_writer.h"

#include "guides/guide_file.h"
#include "model/kelv_error.h"

GuideFileWriter::GuideFileWriter(QObject* parent) : QObject(parent)
{
    worker_ = std::thread([this] { run(); });
}

GuideFileWriter::~GuideFileWriter()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

quint64 GuideFileWriter::enqueue(const QString& path, const StepGuide& guide, bool waited)
{
    const std::lock_guard lock(mutex_);
    const quint64 ticket = nextTicket_++;
    Job job{ticket, guide, !waited, {}};
    if (waited)
        job.waiters.append(ticket);
    auto found = waiting_.find(path);
    if (found == waiting_.end()) {
        order_.push_back(path);
        waiting_.insert(path, std::move(job));
    } else {
        // The replaced write never happens; whoever waits for it gets the newer one's result.
        job.waiters += found->waiters;
        *found = std::move(job);
    }
    wake_.notify_all();
    return ticket;
}

quint64 GuideFileWriter::submit(const QString& path, const StepGuide& guide)
{
    return enqueue(path, guide, false);
}

std::optional<QString> GuideFileWriter::write(const QString& path, const StepGuide& guide)
{
    const quint64 ticket = enqueue(path, guide, true);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return results_.contains(ticket); });
    const QString result = std::move(results_[ticket]);
    results_.erase(ticket);
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

void GuideFileWriter::flush(const QString& path)
{
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return busy_ != path && !waiting_.contains(path); });
}

void GuideFileWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !order_.empty(); });
        if (order_.empty())
            return; // stopping, and everything is written
        const QString path = order_.front();
        order_.pop_front();
        const Job job = waiting_.take(path);
        busy_ = path;
        lock.unlock();
        const QString error = writeFile(path, job.guide);
        lock.lock();
        busy_.clear();
        for (const quint64 waiter : job.waiters)
            results_[waiter] = error;
        if (job.reports)
            QMetaObject::invokeMethod(
                this, [this, path, ticket = job.ticket, error] { emit finished(path, ticket, error); },
                Qt::QueuedConnection);
        done_.notify_all();
    }
}

QString GuideFileWriter::writeFile(const QString& path, const StepGuide& guide)
{
    QHash<const char*, Encoded> used;
    const auto base64 = [&](const QByteArray& png) {
        const char* key = png.constData();
        auto cached = encoded_.constFind(key);
        if (cached != encoded_.cend() && cached->png.size() == png.size()) {
            used.insert(key, *cached);
            return cached->base64;
        }
        Encoded entry{png, png.toBase64()};
        used.insert(key, entry);
        return entry.base64;
    };
    QString error;
    try {
        GuideFile::write(path, guide, base64);
    } catch (const KelvError& e) {
        error = e.message();
        if (error.isEmpty())
            error = QStringLiteral("The file could not be written.");
    } catch (const std::exception&) {
        error = QStringLiteral("The file could not be written.");
    }
    // Only the pictures of the latest write stay encoded; the others would only hold memory.
    encoded_ = std::move(used);
    return error;
}
