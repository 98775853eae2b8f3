#pragma once

// Set once the program is asked to quit, and never cleared. A signal sets it from its
// handler, so work that holds a thread past the event loop (a guide's check, a picture's
// read, an export's next piece) can read it and stop although the loop has not yet run.
// One flag per copy of platform/, not per process: the executable and kelvoran-app.so link
// their own. The one set and read is kelvoran-app.so's, where the signal handler and every
// reader live; the executable's is never set. The media module has none: its FFmpeg inputs
// stop on an abandon flag of their own.
void requestQuit() noexcept;

// True once requestQuit() was called. Cheap enough to read between rows of a picture.
bool quitRequested() noexcept;

class QString;

// Throw KelvError once requestQuit() was called: long work calls them between its pieces.
// The first says "Kelvoran is quitting.", the second the sentence given.
void stopWhenQuitting();
void stopWhenQuitting(const QString& message);
