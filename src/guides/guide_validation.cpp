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

bool isValid(const GuideStep& step)
{
    return isUnitCoordinate(step.click.x()) && isUnitCoordinate(step.click.y())
        && TextCharacters::count(step.instruction) <= maximumInstructionCharacters;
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

QString stoppedMessage()
{
    return QStringLiteral("The guide was not opened, because Kelvoran is quitting.");
}

void check(const StepGuide& guide, Purpose purpose, const std::function<bool()>& stopped)
{
    const KelvError invalid = invalidSteps();
    checkStepCount(guide.steps.size());
    if (TextCharacters::count(guide.title) > maximumTitleCharacters)
        throw invalid;
    for (const GuideStep& step : guide.steps)
        if (!isValid(step))
            throw invalid;
    if (purpose == Purpose::saving)
        return; // every picture Kelvoran holds was decoded on its way in
    // The pictures last, the costly part: a guide with a plainly wrong step answers at once.
    for (const GuideStep& step : guide.steps) {
        switch (StepImage::checkForOpening(step.imagePNG, stopped)) {
        case StepImage::OpenCheck::opens: break;
        case StepImage::OpenCheck::refused: throw invalid;
        case StepImage::OpenCheck::stopped: throw KelvError(stoppedMessage());
        }
    }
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
