#include "guides/guide_validation.h"

#include "guides/step_guide.h"
#include "guides/step_image.h"
#include "model/kelv_error.h"
#include "model/text_characters.h"

#include <cmath>

namespace GuideValidation {

namespace {

bool isUnitCoordinate(double value)
{
    return !std::isnan(value) && value >= 0 && value <= 1;
}

bool isValid(const GuideStep& step, Purpose purpose)
{
    if (!isUnitCoordinate(step.click.x()) || !isUnitCoordinate(step.click.y()))
        return false;
    if (TextCharacters::count(step.instruction) > maximumInstructionCharacters)
        return false;
    return purpose == Purpose::saving || StepImage::decodes(step.imagePNG);
}

KelvError invalidSteps()
{
    return KelvError(QStringLiteral("This guide contains invalid steps."));
}

} // namespace

void checkStepCount(qsizetype steps)
{
    if (steps > maximumSteps)
        throw invalidSteps();
}

void check(const StepGuide& guide, Purpose purpose)
{
    const KelvError invalid = invalidSteps();
    checkStepCount(guide.steps.size());
    if (TextCharacters::count(guide.title) > maximumTitleCharacters)
        throw invalid;
    for (const GuideStep& step : guide.steps)
        if (!isValid(step, purpose))
            throw invalid;
}

void checkFileSize(qint64 bytes, Purpose purpose)
{
    if (bytes < fileSizeLimit)
        return;
    throw KelvError(purpose == Purpose::opening
                        ? QStringLiteral("This guide is too large to open.")
                        : QStringLiteral("This guide is too large to save. Remove some steps and try again."));
}

} // namespace GuideValidation
