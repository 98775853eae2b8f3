#pragma once

#include "model/kelv_error.h"
#include "platform/task.h"

#include <QCoreApplication>
#include <QElapsedTimer>

// Runs the event loop until the task is done or the limit passes; true when it is done.
template <typename T>
bool waitUntilDone(const Task<T>& task, int limitMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!task.isDone() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return task.isDone();
}

// Runs the event loop until the task is done and returns its result (or throws its error).
template <typename T>
T runTask(const Task<T>& task, int limitMs = 10000)
{
    waitUntilDone(task, limitMs);
    return task.result();
}

// The sentence a finished task failed with, or "" when it succeeded.
template <typename T>
QString failureOf(const Task<T>& task)
{
    try {
        task.result();
    } catch (const KelvError& error) {
        return error.message();
    }
    return {};
}
