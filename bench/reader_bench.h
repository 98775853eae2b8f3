#pragma once

// What the benchmarks of the text reader share: scoring the text read against the words
// drawn, processor time, and a main that runs them as the program runs its reader.

#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

// The share of `known` words that appear in `text`, each occurrence counted once.
inline double wordAccuracy(const QStringList& known, const QString& text)
{
    QHash<QString, int> found;
    static const QRegularExpression separators(QStringLiteral("[^A-Za-z0-9]+"));
    for (const QString& token : text.split(separators, Qt::SkipEmptyParts))
        ++found[token];
    int matched = 0;
    for (const QString& word : known) {
        if (found.value(word) > 0) {
            --found[word];
            ++matched;
        }
    }
    return known.isEmpty() ? 1.0 : double(matched) / known.size();
}

// CPU seconds spent so far by this process, or by its finished children.
inline double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the benchmarks that `registerAll` registers, offscreen, with Tesseract's OpenMP
// threads off as in the program.
inline int runReaderBenchmarks(int argc, char** argv, void (*registerAll)())
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tesseract's OpenMP reads its thread limit when the library loads, so the limit the
    // program runs with is set by starting again.
    if (qgetenv("OMP_THREAD_LIMIT") != "1") {
        setenv("OMP_THREAD_LIMIT", "1", 1);
        execv("/proc/self/exe", argv);
    }
    QGuiApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
