#include "guides/step_guide_recorder.h"

#include "guides/guide_accessibility.h"
#include "guides/guide_file.h"
#include "guides/guide_file_asker.h"
#include "guides/guide_file_writer.h"
#include "guides/guide_validation.h"
#include "guides/step_image.h"
#include "library/bookmark.h"
#include "library/image_helpers.h"
#include "library/regular_file.h"
#include "model/json_codec.h"
#include "model/kelv_error.h"
#include "model/text_characters.h"
#include "platform/defaults.h"
#include "platform/quit_request.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>

namespace {

const QString savedStatus = QStringLiteral("Guide saved. Autosave is on.");
const QString unavailable = QStringLiteral("This guide is unavailable. Use Open guide to locate it again.");
const QString linkedUnavailable =
    QStringLiteral("The linked guide is unavailable. Open it from Step guides to locate it again.");
const QString noAccessibilityBus = QStringLiteral(
    "No accessibility bus (AT-SPI) could be reached; the desktop session's D-Bus starts one when at-spi2-core is "
    "installed, so start Kelvoran in your desktop session or under dbus-run-session.");
const QString turnedOnNote = QStringLiteral("Desktop accessibility is on now. Applications that were already open may "
                                            "need a restart before guides can name their controls.");
constexpr qint64 logoSizeLimit = 4'999'999;

bool isTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString withGuideExtension(const QString& path)
{
    return QFileInfo(path).suffix() == GuideFile::extension ? path : path + QLatin1Char('.') + GuideFile::extension;
}

// A picture file read without ever blocking, or a null image. `sizeLimit` 0: any size.
QImage readPicture(const QString& path, qint64 sizeLimit)
{
    const std::unique_ptr<QFile> file = RegularFile::open(path, RegularFile::FollowLinks);
    if (!file)
        return {};
    if (sizeLimit > 0 && file->size() > sizeLimit)
        return {};
    return StepImage::decode(file->readAll());
}

// Moves the file without ever replacing one that appeared at `to` meanwhile.
bool moveWithoutReplacing(const QString& from, const QString& to)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                       RENAME_NOREPLACE)
        == 0;
}

} // namespace

void StepGuideRecorder::startWriter()
{
    writer_ = std::make_unique<GuideFileWriter>();
    connect(writer_.get(), &GuideFileWriter::finished, this,
            [this](const QString& path, quint64, const QString& error) {
                // A guide opened meanwhile has problems of its own.
                if (path != destination_)
                    return;
                if (!error.isEmpty()) {
                    setProblem(QStringLiteral("Guide could not be saved. ") + error);
                    return;
                }
                remember();
            });
}

bool StepGuideRecorder::save()
{
    if (!destination_)
        return false;
    if (const std::optional<QString> error = writer_->write(*destination_, guide_)) {
        setProblem(QStringLiteral("Guide could not be saved. ") + *error);
        return false;
    }
    remember();
    return true;
}

void StepGuideRecorder::autosave()
{
    if (destination_)
        writer_->submit(*destination_, guide_);
}

void StepGuideRecorder::finishWrites()
{
    if (destination_)
        writer_->flush(*destination_);
}

void StepGuideRecorder::saveNow()
{
    if (!save())
        return;
    setProblem(QString());
    setStatus(savedStatus);
}

void StepGuideRecorder::remember()
{
    if (!destination_ || !QDir::isAbsolutePath(*destination_) || !QFileInfo(*destination_).isFile())
        return;
    GuideFileEntry entry;
    try {
        entry.bookmark = Bookmark::create(*destination_);
    } catch (const KelvError&) {
        return;
    }
    entry.path = *destination_;
    entry.title = guide_.title;
    entry.count = int(guide_.steps.size());
    entry.updated = Timestamp::now();
    QList<GuideFileEntry> entries = recent_;
    entries.removeIf([&](const GuideFileEntry& e) { return e.path == entry.path; });
    entries.prepend(entry);
    if (entries.size() > recentLimit)
        entries.resize(recentLimit);
    setRecent(std::move(entries));
    storeRecent();
}

void StepGuideRecorder::remove(const GuideFileEntry& entry)
{
    forget(entry.path);
}

void StepGuideRecorder::forget(const QString& path)
{
    QList<GuideFileEntry> entries = recent_;
    if (entries.removeIf([&](const GuideFileEntry& e) { return e.path == path; }) == 0)
        return;
    setRecent(std::move(entries));
    storeRecent();
}

void StepGuideRecorder::setRecent(QList<GuideFileEntry> entries)
{
    if (entries == recent_)
        return;
    recent_ = std::move(entries);
    emit recentChanged();
}

void StepGuideRecorder::storeRecent()
{
    if (!defaults_)
        return;
    try {
        defaults_->setJsonText(recentKey, Json::encode(recent_, Json::Compact));
    } catch (const KelvError&) {
        // The stored list stays as it was; the shown one is already up to date.
    }
}

StepGuideRecorder::Access StepGuideRecorder::ensureAccessibility(const QString& offProblem)
{
    const GuideAccessibility::Request request =
        accessibility_ ? accessibility_->requestAccessibility() : GuideAccessibility::Request::off;
    switch (request) {
    case GuideAccessibility::Request::trusted:
        return Access::ready;
    case GuideAccessibility::Request::turnedOn:
        // The desktop's switch takes effect at once: no second start is needed.
        return Access::turnedOn;
    case GuideAccessibility::Request::unreachable:
        setProblem(noAccessibilityBus);
        return Access::refused;
    case GuideAccessibility::Request::off:
        break;
    }
    setProblem(offProblem);
    return Access::refused;
}

bool StepGuideRecorder::startNewGuide()
{
    const Access access = ensureAccessibility(
        QStringLiteral("Turn on desktop accessibility (AT-SPI) for Kelvoran, then start again. Guides use this to "
                       "detect typing actions and control labels only while recording."));
    if (access == Access::refused)
        return false;
    cancelDrafting();
    if (!asker_)
        return false;
    QString message = QStringLiteral(
        "Clicks and completed typing actions are captured only during this guide session. Visible field text may "
        "appear in the guide. Protected password values and raw key sequences are not collected. Review before "
        "sharing.");
    // The next thing the user reads after turning it on.
    if (access == Access::turnedOn)
        message = turnedOnNote + QStringLiteral("\n\n") + message;
    const std::optional<QString> chosen = asker_->chooseGuideLocation(
        {QStringLiteral("Save step guide"), QStringLiteral("Walkthrough.kelvguide"), message, QString(),
         GuideFile::extension});
    if (!chosen || chosen->isEmpty())
        return false;
    const QString path = withGuideExtension(*chosen);
    // The panel confirmed replacing what it showed; a file under the added extension it
    // never showed, so that one is asked about here.
    if (path != *chosen && isTaken(path)
        && !(asker_
             && asker_->confirm(QStringLiteral("Replace guide?"),
                                QStringLiteral("“%1” already exists. Replacing it overwrites the guide in it.")
                                    .arg(QFileInfo(path).fileName()),
                                QStringLiteral("Replace"))))
        return false;

    StepGuide guide;
    guide.title = TextCharacters::leading(QFileInfo(*chosen).completeBaseName(), GuideValidation::maximumTitleCharacters);
    guide.createdAt = Timestamp::now();
    adopt(std::move(guide), path);
    return save();
}

bool StepGuideRecorder::prepareToContinue()
{
    if (recording_ || finishing_ || !destination_)
        return false;
    if (ensureAccessibility(QStringLiteral(
            "Turn on desktop accessibility (AT-SPI) for Kelvoran guide typing, then try again."))
        == Access::refused)
        return false;
    cancelDrafting();
    setProblem(QString());
    return save();
}

void StepGuideRecorder::adopt(StepGuide guide, const QString& path)
{
    const bool guideDiffers = guide != guide_;
    const bool hadRemoved = removedStep_.has_value();
    const bool hadProblem = !problem_.isEmpty();
    const bool wasShowing = showingEditor_;
    guide_ = std::move(guide);
    destination_ = path;
    removedStep_.reset();
    problem_.clear();
    showingEditor_ = true;
    if (guideDiffers)
        emit guideChanged();
    if (hadRemoved)
        emit removedStepChanged();
    if (hadProblem)
        emit problemChanged();
    if (!wasShowing)
        emit showingEditorChanged();
}

void StepGuideRecorder::open(const GuideFileEntry& entry)
{
    Bookmark::Resolved resolved;
    try {
        resolved = Bookmark::resolve(entry.bookmark);
    } catch (const KelvError&) {
        setProblem(unavailable);
        return;
    }
    // Nothing is left where the bookmark points: the guide moved or was deleted.
    if (resolved.stale) {
        setProblem(unavailable);
        return;
    }
    openFile(resolved.path, false);
}

void StepGuideRecorder::openGuide()
{
    if (!asker_)
        return;
    const std::optional<QString> chosen =
        asker_->chooseFileToOpen(QStringLiteral("Open guide"), GuideFileAsker::Readable::anyFile);
    if (chosen && !chosen->isEmpty())
        open(*chosen);
}

void StepGuideRecorder::open(const QString& path)
{
    openFile(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), false);
}

bool StepGuideRecorder::openLinkedGuide(const QByteArray& bookmark)
{
    Bookmark::Resolved resolved;
    try {
        resolved = Bookmark::resolve(bookmark);
    } catch (const KelvError&) {
        setProblem(linkedUnavailable);
        return false;
    }
    // Whatever else the recording names is not a guide file of Kelvoran's.
    const QFileInfo info(resolved.path);
    if (resolved.stale || info.isSymLink() || !info.isFile() || info.suffix() != GuideFile::extension) {
        setProblem(linkedUnavailable);
        return false;
    }
    openFile(resolved.path, true);
    return problem_.isEmpty();
}

void StepGuideRecorder::openFile(const QString& path, bool refuseLinks)
{
    cancelDrafting();
    // A save still on its way to this file would otherwise be missed by the read.
    writer_->flush(path);
    StepGuide guide;
    try {
        guide = GuideFile::read(path, refuseLinks ? RegularFile::RefuseLinks : RegularFile::FollowLinks);
    } catch (const KelvError& error) {
        // An open cut short by the program's quit leaves everything as it was.
        if (!quitRequested())
            setProblem(QStringLiteral("Guide could not be opened. ") + error.message());
        return;
    }
    adopt(std::move(guide), path);
    remember();
}

std::optional<QByteArray> StepGuideRecorder::guideBookmark() const
{
    if (!destination_)
        return std::nullopt;
    try {
        return Bookmark::create(*destination_);
    } catch (const KelvError&) {
        return std::nullopt;
    }
}

void StepGuideRecorder::rename(const QString& text)
{
    const QString title = TextCharacters::leading(text.trimmed(), GuideValidation::maximumTitleCharacters);
    if (title.isEmpty() || !destination_)
        return;
    const QString oldPath = *destination_;
    const QString folder = QFileInfo(oldPath).absolutePath();
    const QString name = StepGuide::sanitizedFileName(title) + QLatin1Char('.') + GuideFile::extension;
    const QString newPath = QDir(folder).filePath(name);
    // A queued save of the old file must not bring it back after the move.
    writer_->flush(oldPath);

    if (newPath == oldPath) {
        guide_.title = title;
        emit guideChanged();
        setProblem(QString());
        save();
        return;
    }
    if (!isTaken(newPath) && moveWithoutReplacing(oldPath, newPath)) {
        forget(oldPath);
        destination_ = newPath;
        guide_.title = title;
        emit guideChanged();
        setProblem(QString());
        save();
        return;
    }

    if (!asker_)
        return;
    const std::optional<QString> chosen = asker_->chooseGuideLocation(
        {QStringLiteral("Rename guide"), name,
         QStringLiteral("Confirm where to save the renamed guide. Your original is kept if it cannot be moved."), folder,
         GuideFile::extension});
    if (!chosen || chosen->isEmpty())
        return;
    const QString target = QFileInfo(*chosen).absoluteFilePath();
    StepGuide renamed = guide_;
    renamed.title = title;
    if (const std::optional<QString> error = writer_->write(target, renamed)) {
        setProblem(QStringLiteral("Could not save the renamed guide. ") + *error);
        return;
    }
    const bool retained = target != oldPath && !QFile::remove(oldPath);
    forget(oldPath);
    destination_ = target;
    guide_ = std::move(renamed);
    emit guideChanged();
    setProblem(QString());
    remember();
    setStatus(retained ? QStringLiteral("Renamed guide saved. The original file was retained.")
                       : QStringLiteral("Guide renamed."));
}

void StepGuideRecorder::chooseLogo()
{
    if (!asker_)
        return;
    const std::optional<QString> chosen =
        asker_->chooseFileToOpen(QStringLiteral("Choose logo"), GuideFileAsker::Readable::picture);
    if (!chosen || chosen->isEmpty())
        return;
    const QImage picture = readPicture(*chosen, logoSizeLimit);
    if (picture.isNull())
        return;
    const std::optional<QByteArray> png = pngData(StepImage::fitted(picture));
    if (!png)
        return;
    guide_.logoPNG = *png;
    emit guideChanged();
}

void StepGuideRecorder::addScreenshotStep()
{
    if (recording_ || guide_.steps.size() >= GuideValidation::maximumSteps || !asker_)
        return;
    const std::optional<QString> chosen =
        asker_->chooseFileToOpen(QStringLiteral("Add screenshot"), GuideFileAsker::Readable::picture);
    if (!chosen || chosen->isEmpty())
        return;
    // At its own size: any picture that decodes here is within the bound opening checks.
    const QImage picture = readPicture(*chosen, 0);
    if (picture.isNull())
        return;
    const std::optional<QByteArray> png = pngData(picture);
    if (!png)
        return;
    guide_.steps.append(GuideStep(QStringLiteral("Describe this step."), *png, QPointF(0.5, 0.5)));
    emit guideChanged();
    if (!save())
        return;
    setProblem(QString());
    setStatus(savedStatus);
}
