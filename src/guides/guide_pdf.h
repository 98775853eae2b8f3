#pragma once

#include <QByteArray>
#include <QLocale>

struct StepGuide;

// The guide as a US Letter PDF: the title block on the first page, up to two steps a page,
// each an instruction above its marked screenshot, and a footer with the metadata and the
// page number on every page. Throws KelvError when the document cannot be made or a step
// image cannot be drawn; nothing half-made is returned.
QByteArray renderGuidePDF(const StepGuide& guide, const QLocale& locale = QLocale::system());
