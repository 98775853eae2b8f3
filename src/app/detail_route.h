#pragma once

#include "model/capture_project.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// What the main window's detail column shows: the unsaved screenshot's editor, the editor
// of the selected capture, or the chosen sidebar page.
struct DetailRoute {
    enum class Kind { clipboardEditor, screenshotEditor, videoEditor, page };
    Kind kind = Kind::page;
    // The selected capture, for the two editors of saved captures.
    std::optional<CaptureProject> project;
    // The page widget shown for Kind::page: "capture", "guides" or "library".
    QString page;
};

// `page` is the sidebar's key; every key but "capture" and "guides" shows the library page,
// which itself tells "favorites" apart. A selection naming no capture shows the page.
DetailRoute detailRoute(bool editingClipboardPreview, bool hasClipboardPreview, const QUuid& selection,
                        const QList<CaptureProject>& projects, const QString& page);

// The widget key of a sidebar page.
QString pageWidget(const QString& page);
