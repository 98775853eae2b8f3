#include "guides/guide_dates.h"

#include "guides/step_guide.h"

#include <QRegularExpression>

namespace GuideDates {

QString abbreviated(const QDate& date, const QLocale& locale)
{
    // The locale's long form without its weekday, the month name shortened.
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression leadingWeekday(QStringLiteral("^d{4}[\\s,،.]*"));
    static const QRegularExpression trailingWeekday(QStringLiteral("[\\s,،]*d{4}$"));
    static const QRegularExpression weekday(QStringLiteral("d{4}"));
    format.remove(leadingWeekday);
    format.remove(trailingWeekday);
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, format.trimmed());
}

QString createdText(const StepGuide& guide, const QLocale& locale)
{
    if (!guide.createdAt || !guide.showsDate())
        return {};
    return abbreviated(guide.createdAt->toDateTime().toLocalTime().date(), locale);
}

} // namespace GuideDates
