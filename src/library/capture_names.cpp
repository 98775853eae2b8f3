#include "library/capture_names.h"

#include "model/text_characters.h"

#include <QDateTime>

namespace CaptureNames {

namespace {

constexpr int maxTitleCharacters = 120;

} // namespace

QString screenshotName(const QDateTime& date)
{
    // QDateTime::toString with a format uses the C locale, so digits and names never follow
    // the user's language.
    return QStringLiteral("Screenshot ") + date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
}

QString screenshotBaseName(const std::optional<QString>& givenName, const QDateTime& now)
{
    QString base = givenName ? *givenName : screenshotName(now);
    base.replace(QLatin1Char('/'), QLatin1Char('-'));
    return base;
}

QString packageName(const QString& projectName, const QDateTime& projectDate)
{
    QString defaultTitle = screenshotName(projectDate);
    defaultTitle.replace(QStringLiteral("Screenshot"), QStringLiteral("Recording"));

    QString title = projectName.startsWith(QStringLiteral("Recording \u00B7")) ? defaultTitle : projectName;
    for (const QChar c : {QChar('/'), QChar(':'), QChar('\n'), QChar('\r')})
        title.replace(c, QLatin1Char(' '));
    title = title.trimmed();
    if (title.isEmpty() || title.startsWith(QLatin1Char('.')))
        title = defaultTitle;
    return TextCharacters::leading(title, maxTitleCharacters) + QLatin1Char('.') + packageExtension;
}

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

} // namespace CaptureNames
