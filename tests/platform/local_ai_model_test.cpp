#include "chat_server.h"

#include "model/kelv_error.h"
#include "platform/local_ai/local_ai_endpoint.h"
#include "platform/local_ai/local_ai_model.h"
#include "platform/memory_defaults.h"
#include "support/event_wait.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class LocalAIModelTest : public ::testing::Test {
protected:
    void useEndpoint(const QString& address) { defaults.setString(LocalAIEndpoint::settingKey, address); }

    ChatServer server;
    MemoryDefaults defaults;
    LocalAIModel model{defaults};
};

TEST_F(LocalAIModelTest, SendsInstructionsAndPromptAndReturnsTheAnswerUnchanged)
{
    server.serveModel(ChatServer::chatAnswer("  A tidy text.\\n"));
    useEndpoint(server.base());
    int changes = 0;
    QObject scope; // the model outlives this test: its connection ends with the counter
    QObject::connect(&model, &LanguageModel::availabilityChanged, &scope, [&] { ++changes; });

    Task<QString> task = model.respond("Return only the title.", "Source text:\nHello");
    ASSERT_TRUE(waitUntilDone(task));
    EXPECT_EQ(task.result(), "  A tidy text.\n");
    EXPECT_EQ(model.availability(), LanguageModelAvailability::available);
    EXPECT_EQ(changes, 1);

    const auto chats = server.requestsTo("/v1/chat/completions");
    ASSERT_EQ(chats.size(), 1);
    EXPECT_EQ(chats[0].method, "POST");
    const QJsonObject body = QJsonDocument::fromJson(chats[0].body).object();
    EXPECT_EQ(body.value("model").toString(), "tiny-model"); // the first model the server lists
    const QJsonArray messages = body.value("messages").toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject().value("role").toString(), "system");
    EXPECT_EQ(messages[0].toObject().value("content").toString(), "Return only the title.");
    EXPECT_EQ(messages[1].toObject().value("role").toString(), "user");
    EXPECT_EQ(messages[1].toObject().value("content").toString(), "Source text:\nHello");
}

TEST_F(LocalAIModelTest, ServerFailuresBecomeSentences)
{
    struct Case {
        const char* name;
        ChatServer::Reply chat;
        QString message;
    };
    const QList<Case> cases = {
        {"malformed JSON", {200, "{\"choices\": [", {}, 0}, "Local AI sent an answer Kelvoran could not read."},
        {"no content",
         {200, R"({"choices":[{"message":{"role":"assistant"}}]})", {}, 0},
         "Local AI sent an answer Kelvoran could not read."},
        {"server error", {500, "{}", {}, 0}, "Local AI could not answer (error 500)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.serveModel({});
        server.replies.insert("/v1/chat/completions", c.chat);
        useEndpoint(server.base());
        Task<QString> task = model.respond("Summarize.", "Source text:\nx");
        ASSERT_TRUE(waitUntilDone(task));
        EXPECT_EQ(failureOf(task), c.message);
    }
}

TEST_F(LocalAIModelTest, RedirectIsRefusedAndNotFollowed)
{
    ChatServer elsewhere;
    elsewhere.serveModel(ChatServer::chatAnswer("followed"));
    server.serveModel({});
    server.replies.insert("/v1/chat/completions",
                          {307, "{}", "Location: " + elsewhere.base().toUtf8() + "/chat/completions\r\n", 0});
    useEndpoint(server.base());

    Task<QString> task = model.respond("Summarize.", "Source text:\nsecret");
    ASSERT_TRUE(waitUntilDone(task));
    EXPECT_EQ(failureOf(task),
              "Local AI answered with a redirect. Kelvoran only talks to the server at the address you set.");
    QCoreApplication::processEvents();
    EXPECT_EQ(elsewhere.connections, 0);
}

TEST_F(LocalAIModelTest, SlowAnswerArrivesWhileTheEventLoopKeepsRunning)
{
    server.serveModel(ChatServer::chatAnswer("late but fine"));
    server.replies["/v1/chat/completions"].delayMs = 400;
    useEndpoint(server.base());
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);

    Task<QString> task = model.respond("Summarize.", "Source text:\nx");
    EXPECT_FALSE(task.isDone());
    ASSERT_TRUE(waitUntilDone(task));
    EXPECT_EQ(task.result(), "late but fine");
    EXPECT_GE(ticks, 5); // the main thread was never blocked while waiting
}

TEST_F(LocalAIModelTest, CancellingAbortsTheRequestAndDropsTheAnswer)
{
    server.serveModel(ChatServer::chatAnswer("too late"));
    server.replies["/v1/chat/completions"].delayMs = 2000;
    useEndpoint(server.base());

    Task<QString> task = model.respond("Summarize.", "Source text:\nx");
    QElapsedTimer clock;
    clock.start();
    while (server.requestsTo("/v1/chat/completions").isEmpty() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    task.cancel();
    ASSERT_TRUE(waitUntilDone(task, 1500));
    EXPECT_THROW(task.result(), TaskCancelled);
    while (server.dropped == 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(server.dropped, 1); // the connection was closed before the answer was written
}

// Hostile or broken servers: answers without end, framed every way, one that trickles in,
// one that never comes. Each ends at its limit with a sentence that names it, and the answer
// is dropped.
TEST_F(LocalAIModelTest, AnswersAreBoundInSizeAndTime)
{
    struct Case {
        const char* name;
        ChatServer::Reply chat;
        int answerMs; // the endless cases get time enough that only their size can stop them
        QString message;
    };
    const QByteArray small(64 * 1024, 'x');
    const QByteArray large(1024 * 1024, 'x');
    const QString tooLarge = "Local AI sent an answer larger than 4 MB, so Kelvoran stopped reading it.";
    const QString tooSlow = "Local AI did not finish its answer within 1.5 seconds, so Kelvoran stopped waiting.";
    using Delivery = ChatServer::Reply::Delivery;
    const QList<Case> cases = {
        {"one long answer", {200, QByteArray(5 * 1024 * 1024, 'x'), {}, 0}, 120000, tooLarge},
        {"endless small chunks", {200, small, {}, 0, Delivery::endless}, 120000, tooLarge},
        {"endless large chunks", {200, large, {}, 0, Delivery::endless}, 120000, tooLarge},
        {"one chunk without end", {200, small, {}, 0, Delivery::hugeChunk}, 120000, tooLarge},
        {"trickling", {200, ChatServer::chatAnswer("slowly"), {}, 0, Delivery::trickle}, 1500, tooSlow},
        {"silent", {200, {}, {}, 0, Delivery::silent}, 1500, tooSlow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalAIModel::Limits limits;
        limits.answerMs = c.answerMs;
        model.setLimits(limits);
        server.sent = 0;
        server.dropped = 0;
        server.serveModel({});
        server.replies.insert("/v1/chat/completions", c.chat);
        useEndpoint(server.base());
        Task<QString> task = model.respond("Summarize.", "Source text:\nx");
        ASSERT_TRUE(waitUntilDone(task, 150000));
        EXPECT_EQ(failureOf(task), c.message);
        EXPECT_EQ(model.availability(), LanguageModelAvailability::available);
        if (c.chat.delivery == Delivery::endless || c.chat.delivery == Delivery::hugeChunk) {
            // The client hung up near the limit, long before the server's own end (64 MB):
            // past the limit it holds only what the loopback's socket buffers hold.
            EXPECT_TRUE(waitUntil([&] { return server.dropped > 0; }, 30000)) << "the answer was not abandoned";
            EXPECT_LT(server.sent.load(), 32 * 1024 * 1024) << "the answer was read far past the limit";
        }
    }
}

// The probe's deadline holds for the whole request, not for each read.
TEST_F(LocalAIModelTest, ATricklingProbeCountsAsNotAnswering)
{
    server.replies.insert("/v1/models", {200,
                                         R"({"object":"list","data":[{"id":"tiny-model","object":"model"}]})",
                                         {},
                                         0,
                                         ChatServer::Reply::Delivery::trickle});
    useEndpoint(server.base());
    LocalAIModel::Limits limits;
    limits.probeMs = 1000;
    model.setLimits(limits);
    Task<LanguageModelAvailability> task = model.checkAvailability();
    ASSERT_TRUE(waitUntilDone(task, 30000));
    EXPECT_EQ(task.result(), LanguageModelAvailability::notAnswering);
}

TEST_F(LocalAIModelTest, AvailabilityFollowsWhatTheServerSays)
{
    struct Case {
        const char* name;
        ChatServer::Reply models;
        LanguageModelAvailability expected;
    };
    const QList<Case> cases = {
        {"loading", {503, R"({"error":"Loading model"})", {}, 0}, LanguageModelAvailability::notReady},
        {"no models yet", {200, R"({"data":[]})", {}, 0}, LanguageModelAvailability::notReady},
        {"not a chat server", {404, "{}", {}, 0}, LanguageModelAvailability::unavailable},
        {"ready", {200, R"({"data":[{"id":"m"}]})", {}, 0}, LanguageModelAvailability::available},
    };
    useEndpoint(server.base());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.replies.insert("/v1/models", c.models);
        Task<LanguageModelAvailability> check = model.checkAvailability();
        ASSERT_TRUE(waitUntilDone(check));
        EXPECT_EQ(check.result(), c.expected);
        EXPECT_EQ(model.availability(), c.expected);
    }

    quint16 closedPort = 0;
    {
        ChatServer gone;
        closedPort = gone.port();
    }
    useEndpoint(QStringLiteral("http://127.0.0.1:%1/v1").arg(closedPort));
    Task<LanguageModelAvailability> check = model.checkAvailability();
    ASSERT_TRUE(waitUntilDone(check));
    EXPECT_EQ(check.result(), LanguageModelAvailability::notAnswering);
    Task<QString> task = model.respond("Summarize.", "Source text:\nx");
    ASSERT_TRUE(waitUntilDone(task));
    EXPECT_EQ(failureOf(task), "Local AI text tools require a local AI model server. Text recognition still works.");
}

TEST_F(LocalAIModelTest, AddressesOffThisComputerAreRefusedWithoutAConnection)
{
    server.serveModel(ChatServer::chatAnswer("should never be asked"));
    // 0.0.0.0 reaches local servers on Linux, so a server listening here would see it.
    for (const QString& address : {QStringLiteral("http://0.0.0.0:%1/v1").arg(server.port()),
                                   QStringLiteral("http://10.20.30.40:%1/v1").arg(server.port()),
                                   QStringLiteral("http://[2001:db8::1]:%1/v1").arg(server.port())}) {
        SCOPED_TRACE(address.toStdString());
        useEndpoint(address);
        Task<QString> task = model.respond("Summarize.", "Source text:\nsecret");
        ASSERT_TRUE(waitUntilDone(task));
        EXPECT_EQ(failureOf(task), LocalAIEndpoint::notLoopbackMessage());
        EXPECT_EQ(model.availability(), LanguageModelAvailability::notLoopback);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(server.connections, 0);
}

TEST_F(LocalAIModelTest, HostNamesAreResolvedAndReachedByTheLoopbackAddress)
{
    server.serveModel(ChatServer::chatAnswer("via localhost"));
    useEndpoint(QStringLiteral("http://localhost:%1/v1/").arg(server.port()));
    Task<QString> task = model.respond("Summarize.", "Source text:\nx");
    ASSERT_TRUE(waitUntilDone(task));
    EXPECT_EQ(task.result(), "via localhost");
}

TEST_F(LocalAIModelTest, IgnoresTheSystemProxy)
{
    // A proxy that does not exist: a request sent through it would fail.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 9));
    server.serveModel(ChatServer::chatAnswer("direct"));
    useEndpoint(server.base());
    Task<QString> task = model.respond("Summarize.", "Source text:\nx");
    const bool done = waitUntilDone(task);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ASSERT_TRUE(done);
    EXPECT_EQ(task.result(), "direct");
}

TEST_F(LocalAIModelTest, ProtectedFieldsAreNeverSent)
{
    server.serveModel(ChatServer::chatAnswer("x"));
    useEndpoint(server.base());
    for (const QString& prompt : {QStringLiteral("Source text:\nProtected field. Do not describe or infer its contents."),
                                  QStringLiteral("Protected field. Do not describe or infer its contents.")}) {
        Task<QString> task = model.respond("Write one instruction.", prompt);
        ASSERT_TRUE(waitUntilDone(task));
        EXPECT_EQ(failureOf(task), "Protected fields are never sent to Local AI.");
    }
    EXPECT_EQ(server.connections, 0);
    EXPECT_FALSE(LocalAIModel::isProtectedField("Source text:\nAction: click\nControl label: Protected field"));
}

TEST(LocalAIEndpoint, ChecksTheStoredAddress)
{
    struct Case {
        QString address;
        bool accepted;
    };
    const QList<Case> cases = {
        {"http://127.0.0.1:8080/v1", true},
        {"http://127.8.9.10:11434/v1/", true},
        {"http://[::1]:8080/v1", true},
        {"http://localhost:11434/v1", true}, // judged once resolved
        {"http://192.168.1.5:8080/v1", false},
        {"http://0.0.0.0:8080/v1", false},
        {"http://[::ffff:10.0.0.1]:80/v1", false},
        {"ftp://127.0.0.1/v1", false},
        {"127.0.0.1:8080", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(!LocalAIEndpoint::problem(c.address).has_value(), c.accepted);
    }
    EXPECT_EQ(LocalAIEndpoint::problem("http://192.168.1.5:8080/v1"), LocalAIEndpoint::notLoopbackMessage());
    EXPECT_TRUE(LocalAIEndpoint::allLoopback({QHostAddress("127.0.0.1"), QHostAddress("::1")}));
    EXPECT_FALSE(LocalAIEndpoint::allLoopback({QHostAddress("127.0.0.1"), QHostAddress("93.184.216.34")}));
    EXPECT_FALSE(LocalAIEndpoint::allLoopback({}));
}

} // namespace
