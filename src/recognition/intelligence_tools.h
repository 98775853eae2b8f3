#pragma once

#include "platform/task.h"

#include <QString>

#include <exception>
#include <optional>

class Defaults;
class LanguageModel;

// The language-model text jobs: clean-up and summary of recognized text, notes drafts and
// step instructions. No state: every call checks consent, availability and the source, then
// asks the model once with the job's instructions.
namespace IntelligenceTools {

inline constexpr qsizetype sourceLimit = 6000;

extern const QString cleanUpInstructions;
extern const QString summaryInstructions;
extern const QString titleInstructions;
extern const QString guideInstructions;
extern const QString summaryDraftInstructions;
extern const QString notesSuffix;
extern const QString stepInstructionText;

// User-perceived characters (grapheme clusters), as the size limit counts them.
qsizetype characterCount(const QString& text);

// Absent when the model can be used as far as is known; never waits for the model.
std::optional<QString> availabilityMessage(const LanguageModel& model);

// The instructions of the notes kind: "title", "guide", anything else a summary.
QString draftInstructions(const QString& kind);

// How a sheet shows a job that ended with `error`: its sentence, or absent when the job was
// cancelled (a stop the user asked for says nothing).
std::optional<QString> failureSentence(std::exception_ptr error);

// The core operation. Fails with KelvError: consent, availability, empty source, size, in
// that order; the model's own errors pass through; TaskCancelled when cancelled.
Task<QString> generate(const Defaults& defaults, LanguageModel& model, QString instructions, QString source);

Task<QString> processRecognizedText(const Defaults& defaults, LanguageModel& model, QString text, bool summarize);
Task<QString> draft(const Defaults& defaults, LanguageModel& model, QString kind, QString source);
Task<QString> stepInstruction(const Defaults& defaults, LanguageModel& model, QString action);

} // namespace IntelligenceTools
