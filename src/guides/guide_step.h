#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QPointF>
#include <QString>
#include <QUuid>

#include <optional>

class JsonReader;

// One step of a guide: a screenshot without its pointer, the point the pointer aims at
// (normalized, top-left origin) and the instruction shown with it.
struct GuideStep {
    QUuid id;
    QString instruction;
    QByteArray imagePNG;
    QPointF click;
    std::optional<QString> actionEvidence;     // what drafting tells the language model
    std::optional<bool> generatedInstruction;   // true once drafting wrote the instruction

    GuideStep() = default;
    // A new step with a fresh id.
    GuideStep(QString instruction, QByteArray imagePNG, QPointF click);

    // The editor marks the step as a draft to review; false counts as absent.
    bool isDraft() const { return generatedInstruction.value_or(false); }

    QJsonObject toJson() const;
    static GuideStep fromJson(const JsonReader& reader);

    bool operator==(const GuideStep&) const = default;
};
