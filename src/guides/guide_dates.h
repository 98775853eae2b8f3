#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

struct StepGuide;

// How exports show a guide's creation date.
namespace GuideDates {

// The locale's date with the month abbreviated and no weekday: "Jan 5, 2026" in en_US.
QString abbreviated(const QDate& date, const QLocale& locale);

// The creation date as exports show it; empty when the guide has none or hides it.
QString createdText(const StepGuide& guide, const QLocale& locale);

} // namespace GuideDates
