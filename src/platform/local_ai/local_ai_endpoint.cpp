#include "platform/local_ai/local_ai_endpoint.h"

#include "platform/language_model.h"

#include <QCoreApplication>

namespace LocalAIEndpoint {

QString notLoopbackMessage()
{
    return *availabilityMessage(LanguageModelAvailability::notLoopback);
}

std::optional<QUrl> parse(const QString& address)
{
    QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    url.setQuery(QString());
    url.setFragment(QString());
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    return url;
}

std::optional<QString> problem(const QString& address)
{
    const auto url = parse(address);
    if (!url)
        return QCoreApplication::translate("LocalAIEndpoint",
                                           "Enter the model server address as a web address, such as %1.")
            .arg(defaultAddress);
    QHostAddress literal;
    if (literal.setAddress(url->host()) && !allLoopback({literal}))
        return notLoopbackMessage();
    return std::nullopt;
}

bool allLoopback(const QList<QHostAddress>& addresses)
{
    if (addresses.isEmpty())
        return false;
    for (const QHostAddress& a : addresses) {
        bool v4 = false;
        const quint32 ip4 = a.toIPv4Address(&v4);
        const bool loopback = v4 ? (ip4 >> 24) == 127 : a == QHostAddress(QHostAddress::LocalHostIPv6);
        if (!loopback)
            return false;
    }
    return true;
}

QHostAddress preferred(const QList<QHostAddress>& addresses)
{
    for (const QHostAddress& a : addresses)
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    return addresses.isEmpty() ? QHostAddress() : addresses.first();
}

} // namespace LocalAIEndpoint
