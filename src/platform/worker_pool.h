#pragma once

class QThreadPool;

// Threads for Kelvoran's own work off the main thread that someone waits for: a grab, a
// stop, a thumbnail, a save. Qt's global pool is left to Qt: its painter and its image
// conversions split their work across that pool and wait for the pieces, so a long job of
// ours there would hold up drawing, and on a machine with one CPU a job of ours waiting for
// more work queued to that pool would wait for ever.
QThreadPool& workerPool();

// Threads for jobs that run as long as their media: exports, salvage copies, transcriptions.
// Kept apart from the worker pool so a screenshot never queues behind two exports. What runs
// here never waits for other work of this pool.
QThreadPool& longWorkPool();

// Threads for work split into pieces that a caller waits for. What runs here never waits
// for other work itself, so any thread may wait on this pool.
QThreadPool& piecesPool();
