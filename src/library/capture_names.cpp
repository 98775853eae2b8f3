#include "library/capture_names.h"

#include <QDateTime>
#include <QTextBoundaryFinder>

namespace CaptureNames {

namespace {

constexpr int maxTitleCharacters = 120;

// Keeps at most `count` user-perceived characters, so a cut never splits an emoji or an
// accented letter.
QString firstCharacters(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int kept = 0;
    qsizetype end = 0;
    while (kept < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
        ++kept;
    }
    return text.left(end);
}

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
    return firstCharacters(title, maxTitleCharacters) + QLatin1Char('.') + packageExtension;
}

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

} // namespace CaptureNames
