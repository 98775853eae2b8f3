#pragma once

#include <QString>
#include <QStringList>

// The request a command line carries: its first argument that is not an option, with a
// relative path made absolute (a running instance has another working folder). Empty
// when there is none: then the main window is shown.
QString launchRequest(const QStringList& arguments);
