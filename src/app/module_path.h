#pragma once

#include <QString>

// Where one of Kelvoran's program modules is: beside the executable in a build, in
// lib/kelvoran/ of an installed tree.
QString modulePath(const QString& fileName);
