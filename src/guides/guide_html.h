#pragma once

#include <QLocale>
#include <QString>

struct StepGuide;

// The guide as one self-contained HTML page: every image embedded as PNG data, no scripts,
// fonts or other files. Throws KelvError when a step image cannot be drawn or encoded.
QString renderGuideHTML(const StepGuide& guide, const QLocale& locale = QLocale::system());

// Text made safe for the page: &, <, > and double quotes become entities.
QString htmlEscaped(const QString& text);
