// Latency of one short translation: the persistent Apertium pipeline beside starting one
// `apertium` process per request.
#include "platform/apertium/apertium_translator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

const QString sentence = QStringLiteral("The cat is on the table and the dog is in the garden.");

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "translation_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

QString wait(const Task<QString>& task)
{
    while (!task.isDone())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return task.result();
}

void PersistentPipeline(benchmark::State& state)
{
    app();
    ApertiumTranslator translator;
    wait(translator.translate("eng-spa", sentence)); // starts the pipeline once
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(translator.translate("eng-spa", sentence)));
}
BENCHMARK(PersistentPipeline)->Unit(benchmark::kMillisecond)->UseRealTime();

void ProcessPerRequest(benchmark::State& state)
{
    app();
    for (auto _ : state) {
        QProcess apertium;
        apertium.start("apertium", {"eng-spa"});
        apertium.write(sentence.toUtf8());
        apertium.closeWriteChannel();
        apertium.waitForFinished(30000);
        benchmark::DoNotOptimize(apertium.readAllStandardOutput());
    }
}
BENCHMARK(ProcessPerRequest)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
