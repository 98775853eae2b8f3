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
    // Two at least: a guide export, which holds input while it runs, takes one, and a
    // recording's stop or a thumbnail still finds another.
    static NamedPool pool(QStringLiteral("Kelvoran workers"), std::max(2, QThread::idealThreadCount()));
    return pool;
}

QThreadPool& longWorkPool()
{
    // An export and a salvage run side by side even on one CPU; more exports than CPUs wait.
    static NamedPool pool(QStringLiteral("Kelvoran long work"), std::max(2, QThread::idealThreadCount()));
    return pool;
}

QThreadPool& piecesPool()
{
    static NamedPool pool(QStringLiteral("Kelvoran pieces"), std::max(1, QThread::idealThreadCount()));
    return pool;
}
