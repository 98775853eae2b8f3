#pragma once

#include <QString>

// A stored fraction as a whole percentage, truncated toward zero and not rounded: 0.29 is
// 28.999… in binary and shows "28%". A value no control can have set (not finite, or beyond
// a million per cent) comes only from a damaged file and shows "–%".
QString percentLabel(double fraction);
