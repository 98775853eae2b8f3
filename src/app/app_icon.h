#pragma once

#include <QIcon>

// The application icon, drawn at start so it needs no image file.
QIcon kelvoranIcon();
