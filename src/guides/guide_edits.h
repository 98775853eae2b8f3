#pragma once

#include "guides/step_guide.h"

#include <QPointF>
#include <QString>
#include <QUuid>

// The edits the guide editor's controls make to the open guide. Each works on a copy the
// caller then hands back to the recorder, and returns whether anything changed. Steps are
// found by id; an id that is not in the guide changes nothing.
namespace GuideEdits {

// Text limits, in characters as the user sees them.
inline constexpr qsizetype instructionLimit = 500;
inline constexpr qsizetype introductionLimit = 500;
inline constexpr qsizetype nameLimit = 100; // brand and author

// The step's instruction; empty when the step has gone.
QString instruction(const StepGuide& guide, const QUuid& step);
// Keeps the first instructionLimit characters; a drafted step stays marked as drafted.
bool setInstruction(StepGuide& guide, const QUuid& step, const QString& text);

// A pointer target brought into the picture: below 0 or not a number gives 0, above 1 gives 1.
QPointF clampedClick(const QPointF& point);
bool moveClick(StepGuide& guide, const QUuid& step, const QPointF& point);

// The first change of any marker control gives the guide an explicit style whose other
// fields hold the defaults.
bool setMarkerDesign(StepGuide& guide, const QString& design);
bool setMarkerScale(StepGuide& guide, double scale);
bool setMarkerColor(StepGuide& guide, const QString& hex);

enum class Detail { brandName, author, introduction };
qsizetype detailLimit(Detail detail);
// The field's text; empty when absent.
QString detail(const StepGuide& guide, Detail detail);
// Stores the text cut to the field's limit; an empty text is stored, not removed.
bool setDetail(StepGuide& guide, Detail detail, const QString& text);

// Stores the choice so it is present afterwards, true included.
bool setShowDate(StepGuide& guide, bool show);
bool removeLogo(StepGuide& guide);

} // namespace GuideEdits
