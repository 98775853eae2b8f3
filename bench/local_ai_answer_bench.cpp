// How fast an answer past the size limit (4 MB) is refused, and how much the server got to
// send meanwhile: a plain answer that announces its length, and chunked answers without end
// written from a thread of their own, as fast as the connection takes them (as a server in
// another process would). Peak memory of the whole program is reported beside.
#include "model/kelv_error.h"
#include "platform/local_ai/local_ai_endpoint.h"
#include "platform/local_ai/local_ai_model.h"
#include "platform/memory_defaults.h"


#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "chat_server.h"
#include "support/run_task.h"

namespace {

double peakMegabytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

void refuse(benchmark::State& state, const ChatServer::Reply& chat)
{
    ChatServer server;
    server.serveModel({});
    server.replies.insert("/v1/chat/completions", chat);
    MemoryDefaults defaults;
    defaults.setString(LocalAIEndpoint::settingKey, server.base());
    LocalAIModel model(defaults);
    qint64 sent = 0;
    for (auto _ : state) {
        server.sent = 0;
        Task<QString> task = model.respond(QStringLiteral("Summarize."), QStringLiteral("Source text:\nx"));
        if (!waitUntilDone(task, 120000) || !failureOf(task).contains(QLatin1String("larger than"))) {
            state.SkipWithError("the answer was not refused for its size");
            return;
        }
        sent = server.sent;
    }
    state.counters["sentMB"] = double(sent) / (1024 * 1024);
    state.counters["peakMB"] = peakMegabytes();
}

void plainLargeAnswer(benchmark::State& state)
{
    refuse(state, {200, QByteArray(8 * 1024 * 1024, 'x'), {}, 0});
}
BENCHMARK(plainLargeAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void endlessChunkedAnswer(benchmark::State& state)
{
    refuse(state, {200, QByteArray(1024 * 1024, 'x'), {}, 0, ChatServer::Reply::Delivery::endless});
}
BENCHMARK(endlessChunkedAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void oneEndlessChunk(benchmark::State& state)
{
    refuse(state, {200, QByteArray(64 * 1024, 'x'), {}, 0, ChatServer::Reply::Delivery::hugeChunk});
}
BENCHMARK(oneEndlessChunk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
