#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What an installed Apertium mode says to run: a pipeline of programs, one argument list
// each. Mode files are shell pipelines; only plain commands with quoted arguments, joined
// by "|", are accepted, and nothing in them is handed to a shell.
namespace ApertiumMode {

// The folder of the system's installed modes.
QString defaultFolder();

// The pipeline of `commandLine`, with "$1" as `generatorOption` and "$2" left out; absent
// when the line holds anything but commands, quoted words and pipes.
std::optional<QList<QStringList>> parse(const QString& commandLine, const QString& generatorOption);

// The source and target of a mode's file name ("eng-spa", "spa-eng_US"); absent for the
// helper modes a pair also installs ("eng-spa-tagger").
std::optional<std::pair<QString, QString>> directions(const QString& modeName);

// Text as the Apertium stream carries it: its markup characters escaped, NULs removed.
QByteArray escape(const QString& text);
QString unescape(const QByteArray& stream);

} // namespace ApertiumMode
