#pragma once

class QClipboard;
class QImage;

// Puts an image on the clipboard as one item carrying PNG and TIFF, then reads both back so
// a copy is never reported that did not land. Failures throw KelvError with a sentence that
// says what became of the clipboard.
namespace ScreenshotClipboard {

void copy(const QImage& image, QClipboard* clipboard);
void copy(const QImage& image); // the application's clipboard

} // namespace ScreenshotClipboard
