#include "library/project_file.h"

#include "library/capture_names.h"
#include "library/regular_file.h"
#include "model/capture_project.h"
#include "model/json_codec.h"
#include "model/kelv_error.h"
#include "model/recording_bounds.h"
#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>

namespace ProjectFile {

bool namesArePlain(const CaptureProject& project)
{
    for (const auto* media : {&project.screen, &project.camera, &project.microphone, &project.systemAudio}) {
        if (*media && !CaptureNames::isPlainFileName((*media)->name))
            return false;
    }
    return !project.image || CaptureNames::isPlainFileName(*project.image);
}

CaptureProject readAsStored(const QFileInfo& info)
{
    const QString path = info.filePath();
    // Opened only as a regular file: a pipe or device under that name would block the scan
    // forever. Why it was refused is looked up only then.
    const std::unique_ptr<QFile> file = RegularFile::open(path, RegularFile::RefuseLinks);
    if (!file) {
        const QFileInfo now(path);
        if (now.isSymLink())
            throw KelvError(
                QStringLiteral("A project contains a symbolic link. Copy was stopped to preserve your files."));
        if (now.exists() && !now.isFile())
            throw KelvError(QStringLiteral("The project file “%1” is not a regular file.").arg(path));
        throw KelvError(QStringLiteral("The project file “%1” could not be read.").arg(path));
    }
    if (file->size() > maximumSize)
        throw KelvError(QStringLiteral("The project file “%1” is too large to be a Kelvoran project.").arg(path));
    const QByteArray text = file->readAll();
    if (text.size() > maximumSize)
        throw KelvError(QStringLiteral("The project file “%1” is too large to be a Kelvoran project.").arg(path));
    if (file->error() != QFileDevice::NoError)
        throw KelvError(QStringLiteral("The project file “%1” could not be read (%2).").arg(path, file->errorString()));
    CaptureProject project = Json::decode<CaptureProject>(text);
    // A size or a length no recording has would have the editor allocate and scale by it.
    if (project.isVideo())
        if (const std::optional<QString> problem = RecordingBounds::problem(project))
            throw KelvError(*problem);
    return project;
}

namespace {

// These belong to screenshot records only; in a folder they would point the library at
// files it does not own.
CaptureProject withoutOutsideFiles(CaptureProject project)
{
    project.savedImagePath.reset();
    project.savedImageBookmark.reset();
    return project;
}

} // namespace

CaptureProject read(const QFileInfo& file)
{
    const QString path = file.filePath();
    CaptureProject project = readAsStored(file);
    if (!namesArePlain(project))
        throw KelvError(QStringLiteral("The project file “%1” names a file outside its folder.").arg(path));
    return withoutOutsideFiles(std::move(project));
}

CaptureProject readCheckpoint(const QFileInfo& file)
{
    CaptureProject project = withoutOutsideFiles(readAsStored(file));
    // A picture is no track: the salvage keeps it, so it must name a file of the folder.
    if (project.image && !CaptureNames::isPlainFileName(*project.image))
        project.image.reset();
    return project;
}

void write(const QString& path, const CaptureProject& project)
{
    const QByteArray text = Json::encode(project, Json::Pretty);
    AtomicFile::write(path, text);
}

} // namespace ProjectFile
