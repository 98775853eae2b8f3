#include "app/kelvoran_url.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString kScheme = QStringLiteral("kelvoran");

bool isSchemeChar(QChar c, bool first)
{
    if (c.unicode() > 127)
        return false;
    if (c.isLetter())
        return true;
    return !first && (c.isDigit() || c == u'+' || c == u'-' || c == u'.');
}

QString decoded(QStringView part)
{
    return QUrl::fromPercentEncoding(part.toUtf8());
}

// The authority's host: without user information and port.
QString hostOf(QStringView authority)
{
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    if (!authority.startsWith(u'[')) {
        if (const qsizetype colon = authority.indexOf(u':'); colon >= 0)
            authority = authority.first(colon);
    }
    return decoded(authority);
}

} // namespace

std::optional<QString> KelvoranUrl::queryValue(const QString& key) const
{
    for (const auto& [name, value] : queryItems) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

std::optional<QString> KelvoranUrl::scheme(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    for (qsizetype i = 0; i < colon; ++i) {
        if (!isSchemeChar(text[i], i == 0))
            return std::nullopt;
    }
    return text.first(colon);
}

std::optional<KelvoranUrl> KelvoranUrl::parse(const QString& text)
{
    if (scheme(text) != kScheme)
        return std::nullopt;
    QStringView rest = QStringView(text).mid(kScheme.size() + 1);
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0)
        rest = rest.first(hash);
    QStringView query;
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        query = rest.mid(question + 1);
        rest = rest.first(question);
    }

    KelvoranUrl url;
    if (rest.startsWith(u"//")) {
        QStringView authority = rest.mid(2);
        if (const qsizetype slash = authority.indexOf(u'/'); slash >= 0)
            authority = authority.first(slash);
        if (QString host = hostOf(authority); !host.isEmpty())
            url.host = host;
    }
    if (!query.isEmpty()) {
        for (QStringView item : query.split(u'&')) {
            const qsizetype equals = item.indexOf(u'=');
            if (equals < 0)
                url.queryItems.append({decoded(item), std::nullopt});
            else
                url.queryItems.append({decoded(item.first(equals)), decoded(item.mid(equals + 1))});
        }
    }
    return url;
}

std::optional<QString> recordingPackagePath(const QString& text)
{
    QString path;
    if (KelvoranUrl::scheme(text) == QStringLiteral("file")) {
        const QUrl url(text);
        if (!url.isValid() || !url.isLocalFile())
            return std::nullopt;
        if (!url.host().isEmpty() && url.host() != QStringLiteral("localhost"))
            return std::nullopt; // a file on another machine
        path = url.toLocalFile();
    } else if (text.startsWith(u'/')) {
        path = text;
    } else {
        return std::nullopt;
    }
    path = QDir::cleanPath(path);
    if (QFileInfo(path).suffix() != QStringLiteral("kelvoranrecording"))
        return std::nullopt;
    return path;
}
