#pragma once

#include "model/capture_branding.h"
#include "model/markup.h"

#include <QList>
#include <QRectF>

#include <optional>

// One step of the screenshot editor's history: the editable parts of a screenshot. Copies
// are cheap: the lists and the logo bytes are shared until one side changes them.
struct EditorUndoEntry {
    QList<Markup> annotations;
    std::optional<QRectF> crop;
    std::optional<CaptureBranding> branding;

    bool operator==(const EditorUndoEntry&) const = default;
};
