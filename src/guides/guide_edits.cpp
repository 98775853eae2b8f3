#include "guides/guide_edits.h"

#include "model/text_characters.h"

#include <cmath>

namespace {

GuideStep* find(StepGuide& guide, const QUuid& id)
{
    for (GuideStep& step : guide.steps)
        if (step.id == id)
            return &step;
    return nullptr;
}

double unit(double value)
{
    if (std::isnan(value) || value < 0)
        return 0;
    return value > 1 ? 1 : value;
}

std::optional<QString>& field(StepGuide& guide, GuideEdits::Detail detail)
{
    switch (detail) {
    case GuideEdits::Detail::brandName:
        return guide.brandName;
    case GuideEdits::Detail::author:
        return guide.author;
    case GuideEdits::Detail::introduction:
        break;
    }
    return guide.introduction;
}

template <typename Change>
bool changeMarker(StepGuide& guide, Change change)
{
    GuideMarkerStyle style = guide.markerStyle();
    change(style);
    if (guide.marker == style)
        return false;
    guide.marker = style;
    return true;
}

} // namespace

namespace GuideEdits {

QString instruction(const StepGuide& guide, const QUuid& step)
{
    for (const GuideStep& each : guide.steps)
        if (each.id == step)
            return each.instruction;
    return {};
}

bool setInstruction(StepGuide& guide, const QUuid& step, const QString& text)
{
    GuideStep* found = find(guide, step);
    if (!found)
        return false;
    QString kept = TextCharacters::leading(text, instructionLimit);
    if (kept == found->instruction)
        return false;
    found->instruction = std::move(kept);
    return true;
}

QPointF clampedClick(const QPointF& point)
{
    return {unit(point.x()), unit(point.y())};
}

bool moveClick(StepGuide& guide, const QUuid& step, const QPointF& point)
{
    GuideStep* found = find(guide, step);
    if (!found)
        return false;
    const QPointF click = clampedClick(point);
    // Exact comparison: a move of any size is the user's.
    if (click.x() == found->click.x() && click.y() == found->click.y())
        return false;
    found->click = click;
    return true;
}

bool setMarkerDesign(StepGuide& guide, const QString& design)
{
    return changeMarker(guide, [&](GuideMarkerStyle& style) { style.design = design; });
}

bool setMarkerScale(StepGuide& guide, double scale)
{
    return changeMarker(guide, [&](GuideMarkerStyle& style) { style.scale = scale; });
}

bool setMarkerColor(StepGuide& guide, const QString& hex)
{
    return changeMarker(guide, [&](GuideMarkerStyle& style) { style.color = hex; });
}

qsizetype detailLimit(Detail detail)
{
    return detail == Detail::introduction ? introductionLimit : nameLimit;
}

QString detail(const StepGuide& guide, Detail detail)
{
    switch (detail) {
    case Detail::brandName:
        return guide.brandName.value_or(QString());
    case Detail::author:
        return guide.author.value_or(QString());
    case Detail::introduction:
        break;
    }
    return guide.introduction.value_or(QString());
}

bool setDetail(StepGuide& guide, Detail detail, const QString& text)
{
    std::optional<QString>& stored = field(guide, detail);
    QString kept = TextCharacters::leading(text, detailLimit(detail));
    if (stored == kept)
        return false;
    stored = std::move(kept);
    return true;
}

bool setShowDate(StepGuide& guide, bool show)
{
    if (guide.showDate == show)
        return false;
    guide.showDate = show;
    return true;
}

bool removeLogo(StepGuide& guide)
{
    if (!guide.logoPNG)
        return false;
    guide.logoPNG.reset();
    return true;
}

} // namespace GuideEdits
