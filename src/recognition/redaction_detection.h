#pragma once

#include "platform/task.h"
#include "platform/text_recognizer.h"
#include "recognition/redaction_suggestion.h"

#include <QImage>
#include <QList>
#include <QSize>

// Finds the lines of a screenshot that hold private text.
namespace RedactionDetection {

// One suggestion per recognized line with at least one kind of private text, in reading
// order, covering the whole line. Fails with the recognizer's error. `recognizer` must
// outlive the task.
Task<QList<RedactionSuggestion>> suggestions(TextRecognizer& recognizer, QImage image);

// The same over lines already read from a picture of `size` pixels.
QList<RedactionSuggestion> suggestions(const QList<RecognizedLine>& lines, QSize size);

} // namespace RedactionDetection
