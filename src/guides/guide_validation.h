#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

struct StepGuide;

// The limits a guide file must keep, the same when it is opened and when it is saved, so
// Kelvoran never writes a guide it would refuse to open. Characters are counted as the user
// sees them.
namespace GuideValidation {

inline constexpr qsizetype maximumSteps = 100;
inline constexpr qsizetype maximumTitleCharacters = 100;
inline constexpr qsizetype maximumInstructionCharacters = 500;
// A guide file of this many bytes or more is refused.
inline constexpr qint64 fileSizeLimit = 256'000'000;

enum class Purpose {
    opening, // the step images come from the file and must decode
    saving,  // every image Kelvoran holds was decoded on its way in
};

// Throws KelvError "This guide contains invalid steps." when the guide breaks a limit:
// more than 100 steps, a title over 100 characters, an instruction over 500, a click
// outside 0...1, or (when opening) step bytes the open does not take as a picture.
// Opening asks `stopped` between pictures and within each: once it answers true the check
// ends, throwing KelvError stoppedMessage().
void check(const StepGuide& guide, Purpose purpose, const std::function<bool()>& stopped = {});
QString stoppedMessage();
// The same refusal for a guide of `steps` steps, when they are more than it may hold.
void checkStepCount(qsizetype steps);

// Throws KelvError when a guide file of `bytes` is too large to open or to save.
void checkFileSize(qint64 bytes, Purpose purpose);

} // namespace GuideValidation
