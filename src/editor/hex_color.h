#pragma once

#include <QColor>
#include <QStringView>

// Colours are stored as hexadecimal text ("20242D"). Text that is not a hexadecimal number
// gives the warm orange "FF654F", so a damaged record still draws something visible.
QColor colorFromHex(QStringView text);
