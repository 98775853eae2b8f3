#pragma once

#include <QColor>

class QWidget;

// The main window's tint: selections, links and the accent of every control inside it.
QColor kelvoranTint();
void applyTint(QWidget& window);
