#pragma once

#include "library_fixture.h"

#include "library/capture_names.h"
#include "support/media_files.h"

#include <QRegularExpression>

namespace RecoveryFixture {

using namespace LibraryFixture;

// Track files cut off the way a crashed writer leaves them, made once for all tests.
// Video: 10 frames per second, one-second fragments, cut inside the fourth: 3.0 s play.
// Audio: half-second fragments, cut inside the fourth: about 1.5 s play.
class Tracks {
public:
    static const Tracks& get()
    {
        static const Tracks tracks;
        return tracks;
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

    static constexpr double videoSeconds = 3.0;

private:
    Tracks()
    {
        cutVideo("screen.mov");
        cutVideo("camera.mov");
        cutAudio("microphone.m4a");
        cutAudio("system.m4a");
        MediaFiles::makeVideo(path("short5.mov"), 5, 100, 100);
        MediaFiles::makeVideo(path("short6.mov"), 6, 100, 100);
    }
    void cutVideo(const QString& name)
    {
        MediaFiles::makeVideo(path(name), 40, 10, 10);
        cutInside(name, 3);
    }
    void cutAudio(const QString& name)
    {
        MediaFiles::makeAudio(path(name), 3.0, 0.5);
        cutInside(name, 3);
    }
    void cutInside(const QString& name, int fragment)
    {
        const QList<MediaFiles::Box> mdats = MediaFiles::boxesOfType(path(name), "mdat");
        ASSERT_GT(mdats.size(), fragment) << name.toStdString();
        MediaFiles::truncate(path(name), mdats[fragment].offset + mdats[fragment].size / 2);
    }

    QTemporaryDir dir_;
};

inline void putTrack(const QString& package, const QString& track, const QString& as)
{
    QDir().mkpath(package);
    ASSERT_TRUE(QFile::copy(Tracks::get().path(track), QDir(package).filePath(as))) << as.toStdString();
}

// An interrupted recording with every track, as the recorder leaves it.
inline CaptureProject interruptedRecording(const QString& name)
{
    CaptureProject project = makeProject(name, "video", day(3));
    project.screen = MediaFile{"screen.mov", 0};
    project.camera = MediaFile{"camera.mov", 0.2};
    project.microphone = MediaFile{"microphone.m4a", 0.1};
    project.systemAudio = MediaFile{"system.m4a", 0};
    project.edits.cues = {LayoutCue(0, CameraLayout::pip), LayoutCue(1, CameraLayout::camera)};
    return project;
}

inline void writePackage(const QString& package, const CaptureProject& project)
{
    writeProject(package, project, "recording-in-progress.json");
    for (const auto& [field, file] :
         {std::pair{&CaptureProject::screen, "screen.mov"}, std::pair{&CaptureProject::camera, "camera.mov"},
          std::pair{&CaptureProject::microphone, "microphone.m4a"},
          std::pair{&CaptureProject::systemAudio, "system.m4a"}}) {
        if (project.*field && CaptureNames::isPlainFileName((project.*field)->name))
            putTrack(package, file, (project.*field)->name);
    }
}

inline bool isRecoveredName(const QString& name, const QString& key, const QString& extension)
{
    static const QRegularExpression uuid(
        QRegularExpression::anchoredPattern("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
    const QString prefix = "recovered-" + key + "-";
    const QString suffix = "." + extension;
    return name.startsWith(prefix) && name.endsWith(suffix)
           && uuid.match(name.mid(prefix.size(), name.size() - prefix.size() - suffix.size())).hasMatch();
}

inline QStringList recoveredFiles(const QString& package)
{
    return QDir(package).entryList({"recovered-*"}, QDir::Files, QDir::Name);
}

} // namespace RecoveryFixture
