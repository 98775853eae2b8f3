#pragma once

// Tesseract's OpenMP reads OMP_THREAD_LIMIT once, when the library loads: setting it from
// main() is too late. When it is not in effect, the program starts itself again with it set,
// so the desktop file, the run script and a plain shell all get the same limit.
// Returns only when the limit is in effect, or when re-executing failed.
void ensureProcessEnvironment(char** argv);
