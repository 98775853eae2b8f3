#include "platform/worker_pool.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace {

struct NamedPool : QThreadPool {
    NamedPool(const QString& name, int threads)
    {
        setObjectName(name);
        setMaxThreadCount(threads);
    }
};

} // namespace

QThreadPool& workerPool()
{
    // Two at least: one long job, such as a salvage, must not hold up a capture.
    static NamedPool pool(QStringLiteral("Kelvoran workers"), std::max(2, QThread::idealThreadCount()));
    return pool;
}

QThreadPool& piecesPool()
{
    static NamedPool pool(QStringLiteral("Kelvoran pieces"), std::max(1, QThread::idealThreadCount()));
    return pool;
}
