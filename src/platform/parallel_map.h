#pragma once

#include "platform/worker_pool.h"

#include <QList>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <type_traits>

// `map` applied to every item on the threads of the pieces pool, the results in the items'
// order; the caller waits. Called from one of that pool's own threads it maps in place, as
// a thread waiting for work queued behind itself would wait for ever.
template <typename Sequence, typename Map>
auto mapInParallel(const Sequence& items, Map map)
{
    using Result = std::decay_t<std::invoke_result_t<Map&, const typename Sequence::value_type&>>;
    QThreadPool& pool = piecesPool();
    if (items.size() < 2 || pool.contains(QThread::currentThread())) {
        QList<Result> results;
        results.reserve(items.size());
        for (const auto& item : items)
            results.append(map(item));
        return results;
    }
    return QtConcurrent::blockingMapped<QList<Result>>(&pool, items, map);
}
