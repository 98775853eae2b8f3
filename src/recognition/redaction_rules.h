#pragma once

#include <QString>
#include <QStringList>

// Which kinds of private text a string holds: e-mail addresses, phone numbers, payment card
// numbers and account identifiers. Safe to call from any thread.
namespace RedactionRules {

// The labels of the kinds found anywhere in `text`, always in the order "Email address",
// "Phone number", "Payment identifier", "Account identifier"; empty when none.
QStringList kinds(const QString& text);

} // namespace RedactionRules
