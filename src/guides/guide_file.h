#pragma once

#include "library/regular_file.h"

#include <QByteArray>
#include <QString>

#include <functional>

struct StepGuide;

// A .kelvguide file: one StepGuide as compact JSON. Opening and saving apply the same
// limits, so Kelvoran never writes a guide it would refuse to open.
namespace GuideFile {

inline const QString extension = QStringLiteral("kelvguide");

// Reads, decodes and checks the guide at `path`. A guide without a creation date gets the
// file's, when the file system recorded one. Throws KelvError with the reason. Never blocks
// on a pipe or device.
StepGuide read(const QString& path, RegularFile::Links links);

// The bytes to store for `guide`. Throws KelvError when an open would refuse them.
QByteArray encode(const StepGuide& guide);

// Writes those bytes to `path` atomically, a piece at a time; nothing is written when an
// open would refuse them. Throws KelvError.
void write(const QString& path, const StepGuide& guide);
// The same, with each step picture's Base64 from `base64`, so a writer can keep the
// encodings of pictures that did not change.
void write(const QString& path, const StepGuide& guide, const std::function<QByteArray(const QByteArray&)>& base64);

} // namespace GuideFile
