#pragma once

#include "platform/task.h"

#include <QCoreApplication>
#include <QElapsedTimer>

// Runs the event loop until the task is done and returns its result (or throws its error).
template <typename T>
T runTask(const Task<T>& task, int limitMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!task.isDone() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return task.result();
}
