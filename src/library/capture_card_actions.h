#pragma once

#include "model/capture_project.h"

#include <QString>

#include <optional>

class Library;

// What a card of the library page does with its capture.
namespace CaptureCardActions {

// Saves the capture with its favourite mark flipped; a failed save is the library's problem.
void toggleFavorite(Library& library, const CaptureProject& project);
// The item the file manager selects: the saved image, else the capture's folder (for a
// recording, its package).
QString revealedItem(const Library& library, const CaptureProject& project);
// Moves the capture to the Trash at once; the error's sentence when that failed.
std::optional<QString> moveToTrash(Library& library, const CaptureProject& project);

} // namespace CaptureCardActions
