#pragma once

#include <QList>

class QThreadPool;

// Has every thread of `pools` free a block large enough that glibc looks at the top of the
// thread's own allocation pool and gives back what lies free there beyond its trim
// threshold. malloc_trim() never reaches those tops, and a thread that ended left its pool
// to the next thread made. Returns at once; the threads do it side by side, each once.
void shrinkPoolArenas(const QList<QThreadPool*>& pools);
