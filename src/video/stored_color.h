#pragma once

#include <QColor>
#include <QString>

// The colour a stored hexadecimal string stands for; the warm fallback when it is unreadable.
QColor storedColor(const QString& hex);
