#include "platform/local_ai/local_ai_model.h"

#include "model/kelv_error.h"
#include "platform/completion.h"
#include "platform/defaults.h"
#include "platform/local_ai/local_ai_endpoint.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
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

LocalAIModel::LocalAIModel(Defaults& defaults, QObject* parent)
    : LanguageModel(parent), defaults_(defaults), network_(new QNetworkAccessManager(this))
{
    // Loopback only: a system proxy would carry the text off this computer.
    network_->setProxy(QNetworkProxy::NoProxy);
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

LocalAIModel::~LocalAIModel()
{
    // Requests still running end now, so their tasks finish instead of waiting forever.
    for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>())
        reply->abort();
}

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

Task<LocalAIModel::Answer> LocalAIModel::send(QNetworkRequest request, const QByteArray* body, int deadlineMs)
{
    QNetworkReply* reply = body ? network_->post(request, *body) : network_->get(request);
    // A full buffer holds the socket back while the main thread is busy; what arrives is
    // taken as it comes and counted, so the size limit holds however the answer is cut up.
    reply->setReadBufferSize(limits_.answerBytes + 64 * 1024);
    Completion<Answer> done([reply = QPointer<QNetworkReply>(reply)] {
        if (reply)
            reply->abort();
    });
    auto exceeded = std::make_shared<Answer::Limit>(Answer::Limit::none);
    auto kept = std::make_shared<QByteArray>();
    const auto stop = [reply, exceeded](Answer::Limit limit) {
        if (*exceeded == Answer::Limit::none)
            *exceeded = limit;
        reply->abort();
    };
    const auto take = [reply, kept, stop, most = limits_.answerBytes] {
        if (reply->isOpen())
            kept->append(reply->readAll());
        if (kept->size() > most) {
            kept->clear();
            stop(Answer::Limit::size);
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [stop, most = limits_.answerBytes](qint64, qint64 total) {
                         if (total > most)
                             stop(Answer::Limit::size);
                     });
    // For the whole request: a transfer timeout starts again with every byte that trickles in.
    QTimer::singleShot(deadlineMs, reply, [stop] { stop(Answer::Limit::time); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done, exceeded, kept, take] {
        if (*exceeded == Answer::Limit::none)
            take();
        Answer answer;
        answer.exceeded = *exceeded;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.failed =
            answer.exceeded != Answer::Limit::none || (reply->error() != QNetworkReply::NoError && answer.status == 0);
        if (answer.exceeded == Answer::Limit::none)
            answer.body = std::move(*kept);
        reply->deleteLater();
        done.resolve(std::move(answer));
    });
    QObject::connect(reply, &QObject::destroyed, reply, [done] { done.resolve(Answer{0, true, {}}); });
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
    QNetworkRequest request(models);
    const Answer answer = co_await send(request, nullptr, limits_.probeMs);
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
    QNetworkRequest request(chat);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QJsonObject payload{
        {"model", modelName_},
        {"stream", false},
        {"messages", QJsonArray{QJsonObject{{"role", "system"}, {"content", instructions}},
                                QJsonObject{{"role", "user"}, {"content", prompt}}}},
    };
    const QByteArray body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    const Answer answer = co_await send(request, &body, limits_.answerMs);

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
