#include "platform/local_ai/local_ai_model.h"

#include "model/kelv_error.h"
#include "platform/completion.h"
#include "platform/defaults.h"
#include "platform/local_ai/http_answer_reader.h"
#include "platform/local_ai/local_ai_endpoint.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

QString notAnsweringMessage()
{
    return *availabilityMessage(LanguageModelAvailability::notAnswering);
}

// Waits for the host's addresses without blocking the main thread.
Task<QList<QHostAddress>> lookUp(QString host)
{
    QHostAddress literal;
    if (literal.setAddress(host))
        co_return QList<QHostAddress>{literal};
    Completion<QList<QHostAddress>> done;
    const int id = QHostInfo::lookupHost(host, QCoreApplication::instance(),
                                         [done](const QHostInfo& info) { done.resolve(info.addresses()); });
    done.setOnCancel([id, done] {
        QHostInfo::abortHostLookup(id);
        done.resolve({});
    });
    co_return co_await done;
}

} // namespace

LocalAIModel::LocalAIModel(Defaults& defaults, QObject* parent) : LanguageModel(parent), defaults_(defaults) {}

// Requests still running end with their sockets, so their tasks finish instead of waiting
// forever.
LocalAIModel::~LocalAIModel() = default;

bool LocalAIModel::isProtectedField(const QString& prompt)
{
    static const QString heading = QStringLiteral("Source text:\n");
    const QString text = prompt.startsWith(heading) ? prompt.mid(heading.size()) : prompt;
    return text.trimmed().startsWith(QLatin1String("Protected field"));
}

void LocalAIModel::setAvailability(LanguageModelAvailability value)
{
    if (availability_ == value)
        return;
    availability_ = value;
    emit availabilityChanged();
}

Task<QUrl> LocalAIModel::resolvedBase()
{
    const QString address = defaults_.contains(LocalAIEndpoint::settingKey)
                                ? defaults_.string(LocalAIEndpoint::settingKey)
                                : LocalAIEndpoint::defaultAddress;
    if (auto problem = LocalAIEndpoint::problem(address)) {
        setAvailability(LanguageModelAvailability::notLoopback);
        throw KelvError(*problem);
    }
    QUrl base = *LocalAIEndpoint::parse(address);
    QPointer<LocalAIModel> self(this);
    const QList<QHostAddress> addresses = co_await lookUp(base.host());
    if (!LocalAIEndpoint::allLoopback(addresses)) {
        if (self)
            setAvailability(addresses.isEmpty() ? LanguageModelAvailability::notAnswering
                                                : LanguageModelAvailability::notLoopback);
        throw KelvError(addresses.isEmpty() ? notAnsweringMessage() : LocalAIEndpoint::notLoopbackMessage());
    }
    // Connect to the address that was checked, so a second lookup cannot lead elsewhere.
    base.setHost(LocalAIEndpoint::preferred(addresses).toString());
    co_return base;
}

Task<LocalAIModel::Answer> LocalAIModel::send(QUrl url, const QByteArray* body, int deadlineMs)
{
    // A plain HTTP/1.1 exchange on a socket of our own: its small read buffer holds the
    // server back until the main thread has taken and counted what came, so the size limit
    // bounds memory however the answer is framed or cut up.
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    QAbstractSocket* socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setReadBufferSize(64 * 1024);

    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray request = (body ? "POST " : "GET ") + target + " HTTP/1.1\r\nHost: "
                         + url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toUtf8()
                         + "\r\nAccept: application/json\r\nConnection: close\r\n";
    if (body)
        request +=
            "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body->size()) + "\r\n\r\n" + *body;
    else
        request += "\r\n";

    auto reader = std::make_shared<HttpAnswerReader>(limits_.answerBytes);
    Completion<Answer> done;
    // Every way the exchange ends comes here once; the socket goes with it.
    const auto finish = [socket = QPointer<QAbstractSocket>(socket), reader, done](Answer::Limit limit) {
        if (done.isDone())
            return;
        Answer answer;
        answer.exceeded = limit;
        if (limit == Answer::Limit::none && reader->state() == HttpAnswerReader::State::tooLarge)
            answer.exceeded = Answer::Limit::size;
        answer.status = answer.exceeded == Answer::Limit::none ? reader->status() : 0;
        answer.failed = answer.exceeded != Answer::Limit::none || answer.status == 0;
        if (reader->state() == HttpAnswerReader::State::complete)
            answer.body = reader->takeBody();
        if (socket) {
            socket->disconnect();
            socket->abort();
            socket->deleteLater();
        }
        done.resolve(std::move(answer));
    };
    done.setOnCancel([finish] { finish(Answer::Limit::none); });

    const auto take = [socket, reader, finish] {
        while (!reader->ended() && socket->bytesAvailable() > 0)
            reader->feed(socket->read(64 * 1024));
        if (reader->ended())
            finish(Answer::Limit::none);
    };
    QObject::connect(socket, &QIODevice::readyRead, socket, take);
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, [socket, reader, take, finish] {
        take();
        reader->close();
        finish(Answer::Limit::none);
    });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket,
                     [socket, reader, take, finish](QAbstractSocket::SocketError error) {
                         // The server closing after its answer is the end of an answer framed so.
                         if (error == QAbstractSocket::RemoteHostClosedError)
                             take();
                         reader->close();
                         finish(Answer::Limit::none);
                     });
    QObject::connect(socket, &QObject::destroyed, socket, [finish] { finish(Answer::Limit::none); });
    const auto write = [socket, request] { socket->write(request); };
    // For the whole request, however slowly the answer trickles in.
    QTimer::singleShot(deadlineMs, socket, [finish] { finish(Answer::Limit::time); });

    const QString host = url.host();
    const quint16 port = quint16(url.port(secure ? 443 : 80));
    if (secure) {
        auto* tls = static_cast<QSslSocket*>(socket);
        QObject::connect(tls, &QSslSocket::encrypted, tls, write);
        tls->connectToHostEncrypted(host, port);
    } else {
        QObject::connect(socket, &QAbstractSocket::connected, socket, write);
        socket->connectToHost(host, port);
    }
    co_return co_await done;
}

Task<LanguageModelAvailability> LocalAIModel::checkAvailability()
{
    QPointer<LocalAIModel> self(this);
    QUrl base;
    try {
        base = co_await resolvedBase();
    } catch (const KelvError&) {
        co_return self ? self->availability_ : LanguageModelAvailability::unknown;
    }
    QUrl models = base;
    models.setPath(base.path() + QStringLiteral("/models"));
    const Answer answer = co_await send(models, nullptr, limits_.probeMs);
    if (!self)
        co_return LanguageModelAvailability::unknown;

    LanguageModelAvailability state = LanguageModelAvailability::unavailable;
    if (answer.failed) {
        state = LanguageModelAvailability::notAnswering;
    } else if (answer.status == 503) {
        state = LanguageModelAvailability::notReady; // the server is still loading its model
    } else if (answer.status == 200) {
        const QJsonArray list = QJsonDocument::fromJson(answer.body).object().value("data").toArray();
        const QString first = list.isEmpty() ? QString() : list.first().toObject().value("id").toString();
        if (!first.isEmpty()) {
            modelName_ = first;
            state = LanguageModelAvailability::available;
        } else {
            state = LanguageModelAvailability::notReady; // a server without a model yet
        }
    }
    setAvailability(state);
    co_return state;
}

Task<QString> LocalAIModel::respond(QString instructions, QString prompt)
{
    if (isProtectedField(prompt) || isProtectedField(instructions))
        throw KelvError(tr("Protected fields are never sent to Local AI."));

    QPointer<LocalAIModel> self(this);
    const LanguageModelAvailability state = co_await checkAvailability();
    if (!self)
        throw TaskCancelled();
    if (state != LanguageModelAvailability::available)
        throw KelvError(availabilityMessage(state).value_or(notAnsweringMessage()));

    const QUrl base = co_await resolvedBase();
    QUrl chat = base;
    chat.setPath(base.path() + QStringLiteral("/chat/completions"));
    const QJsonObject payload{
        {"model", modelName_},
        {"stream", false},
        {"messages", QJsonArray{QJsonObject{{"role", "system"}, {"content", instructions}},
                                QJsonObject{{"role", "user"}, {"content", prompt}}}},
    };
    const QByteArray body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    const Answer answer = co_await send(chat, &body, limits_.answerMs);

    if (answer.exceeded == Answer::Limit::size)
        throw KelvError(tr("Local AI sent an answer larger than %1 MB, so Kelvoran stopped reading it.")
                            .arg(double(limits_.answerBytes) / (1024 * 1024), 0, 'g', 3));
    if (answer.exceeded == Answer::Limit::time)
        throw KelvError(tr("Local AI did not finish its answer within %1 seconds, so Kelvoran stopped waiting.")
                            .arg(double(limits_.answerMs) / 1000, 0, 'g', 3));
    if (answer.failed) {
        if (self)
            self->setAvailability(LanguageModelAvailability::notAnswering);
        throw KelvError(notAnsweringMessage());
    }
    if (answer.status >= 300 && answer.status < 400)
        throw KelvError(
            tr("Local AI answered with a redirect. Kelvoran only talks to the server at the address you set."));
    if (answer.status != 200)
        throw KelvError(tr("Local AI could not answer (error %1).").arg(answer.status));

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(answer.body, &parseError);
    const QJsonValue content =
        document.object().value("choices").toArray().at(0).toObject().value("message").toObject().value("content");
    if (parseError.error != QJsonParseError::NoError || !content.isString())
        throw KelvError(tr("Local AI sent an answer Kelvoran could not read."));
    co_return content.toString();
}
