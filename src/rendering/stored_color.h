#pragma once

#include <QColor>
#include <QStringView>

// A stored colour text ("20242D") as the colour the renderers paint with.
QColor storedColor(QStringView hex);
