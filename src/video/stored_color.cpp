#include "video/stored_color.h"

#include "editor/hex_color.h"

QColor storedColor(const QString& hex)
{
    return colorFromHex(hex);
}
