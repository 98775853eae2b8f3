#pragma once

#include <QString>

// A tool tip that shows `text` exactly as written. Qt reads a tip that looks like HTML as
// HTML and would load the pictures it names, so such a text is escaped inside a paragraph;
// any other text is already shown as it is and stays unchanged.
QString plainToolTip(const QString& text);
