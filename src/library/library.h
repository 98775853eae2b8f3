#pragma once

#include "model/capture_project.h"
#include "platform/picture_file.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class CaptureFolderAsker;
class Defaults;
class QDateTime;
class QImage;
class QSize;
struct ScreenshotPng;

// The store of all captures: the capture folder, its screenshots and recording packages,
// the screenshot records kept in the user's defaults, and the lists the windows show.
// Lives on the main thread; every operation is synchronous. Folders and files are absolute
// paths.
class Library : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<CaptureProject> projects READ projects NOTIFY projectsChanged)
    Q_PROPERTY(std::optional<QString> problem READ problem WRITE setProblem NOTIFY problemChanged)
    Q_PROPERTY(QList<CaptureProject> interrupted READ interrupted NOTIFY interruptedChanged)
    Q_PROPERTY(QString root READ root NOTIFY rootChanged)
    Q_PROPERTY(bool locationChosen READ locationChosen NOTIFY locationChosenChanged)

public:
    static inline const QString bookmarkKey = QStringLiteral("captureLibraryBookmark.v1");
    static QString recordsKey(const QString& root);
    // The folder a move of the library is copying into, while the move runs.
    static inline const QString moveTargetKey = QStringLiteral("captureLibraryMoveTarget");
    // ~/.local/share/Kelvoran/Library: where captures go before a folder is chosen.
    static QString defaultLegacyRoot();

    enum class Loading { now, inBackground };

    // Never fails: a problem with the remembered folder ends up in `problem`. Loaded in the
    // background, the lists stay empty until loadInBackground's read arrives.
    Library(const std::optional<QString>& root, Defaults& defaults,
            const std::optional<QString>& legacyRoot = std::nullopt, QObject* parent = nullptr,
            Loading loading = Loading::now);
    ~Library() override;

    const QList<CaptureProject>& projects() const { return projects_; }
    const std::optional<QString>& problem() const { return problem_; }
    void setProblem(const std::optional<QString>& problem);
    const QList<CaptureProject>& interrupted() const { return interrupted_; }
    const QString& root() const { return root_; }
    bool locationChosen() const { return locationChosen_; }
    const QHash<QUuid, QString>& locations() const { return locations_; }
    const QString& legacyRoot() const { return legacyRoot_; }

    // The questions of the folder prompt and chooser; without one, nothing is asked.
    void setFolderAsker(CaptureFolderAsker* asker) { asker_ = asker; }

    // The folder and the bookmark.
    static void checkWritable(const QString& folder);
    void saveBookmark(const QString& folder);

    // Names and places.
    static QString screenshotName(const QDateTime& date);
    static QString packageName(const CaptureProject& project);
    QString folder(const CaptureProject& project) const;
    QString fileURL(const QString& name, const CaptureProject& project) const;
    QString newScreenshotURL(const std::optional<QString>& name = std::nullopt) const;
    // The same for a chosen folder `root`, on any thread: it probes the disk.
    static QString newScreenshotURL(const QString& root, const std::optional<QString>& name);
    static QString uniquePackageURL(const CaptureProject& project, const QString& folder);
    void prepareFolder(const CaptureProject& project);
    static void verifyCopy(const QString& source, const QString& copy);
    static QStringList regularFiles(const QString& folder);
    static QByteArray fileDigest(const QString& file);
    std::optional<QImage> thumbnail(const CaptureProject& project) const;
    // The same for opening the picture to edit it: throws KelvError, with the reason, when
    // the file is there but refused as too large to open.
    std::optional<QImage> picture(const CaptureProject& project) const;
    // The same for the file thumbnailFile() found, on any thread.
    static std::optional<QImage> openPicture(const std::optional<QString>& path);
    // Where thumbnail() reads from, and the reading itself, which any thread may do.
    std::optional<QString> thumbnailFile(const CaptureProject& project) const;
    static std::optional<QImage> readThumbnail(const QString& path);
    // The same with why a picture that is there was refused: too large to open.
    static PictureFile::Read readPicture(const QString& path);

    // The scan.
    void reload();
    // Reads the folder and the records on a worker; the lists change when it is done, on this
    // thread. Anything that needs the lists before then waits for the read (see settle).
    void loadInBackground();
    bool loading() const { return pending_ != nullptr; }
    // Takes the background read's result now, waiting for it if need be.
    void settle();
    QString relocate(const CaptureProject& project, const QString& from);
    void persistScreenshotRecords();

    // Saving, importing and removing.
    // Stores a screenshot's PNG at `file` and its record first in the list. The record takes
    // the file's name and the PNG's size. Bytes given as they are are checked to decode first.
    CaptureProject addScreenshot(const ScreenshotPng& png, const QString& file, CaptureProject project);
    CaptureProject addScreenshot(const QByteArray& bytes, const QString& file, CaptureProject project);
    // The two halves of the first: writing the bytes (on any thread), then recording the file.
    static void writeScreenshot(const QByteArray& bytes, const QString& file);
    CaptureProject addWrittenScreenshot(const QString& file, QSize size, CaptureProject project);
    void save(const CaptureProject& project);
    void update(const CaptureProject& project);
    QUuid importRecording(const QString& package);
    static void removeTemporary(const QString& path);
    void moveToTrash(const CaptureProject& project);
    // Takes a salvaged recording off the interrupted list; its files stay where they are.
    void forgetInterrupted(const QUuid& id);

    // Choosing and moving the capture folder.
    bool ensureCaptureFolder();
    bool promptForCaptureFolder();
    bool chooseCaptureFolder();
    void moveLibrary(const QString& target);
    // Removes the temporary copies that a move or import cut short (by a crash or a kill)
    // left in the library folder `root`, and the probe files of cut-short write checks.
    static void removeLeftovers(const QString& root);

signals:
    void projectsChanged();
    void problemChanged();
    void interruptedChanged();
    void rootChanged();
    void locationChosenChanged();
    // The background read has been taken into the lists.
    void loaded();

private:
    struct ScanResult;
    struct StoredRead;
    struct PendingLoad;

    void start(const std::optional<QString>& givenRoot, Loading loading);
    void setProjects(QList<CaptureProject> projects);
    void setInterrupted(QList<CaptureProject> interrupted);
    void setRoot(const QString& root);
    void setLocationChosen(bool chosen);
    static StoredRead readStored(const QString& root, const QString& recordsText);
    void apply(StoredRead stored);
    void scanFolders(const StoredRead& stored, ScanResult& scan);
    void takeRecords(StoredRead& stored, ScanResult& scan);
    static void addLooseImages(const QString& root, ScanResult& scan);
    // The list with `project` in its place, or in front when it is new.
    QList<CaptureProject> withFront(const CaptureProject& project) const;
    // Puts a screenshot record into the list once it is stored, after `write` (the file the
    // record points at) has succeeded. A record that cannot be encoded throws before
    // anything is written, and changes nothing.
    void keepScreenshot(const CaptureProject& project, const std::function<void()>& write = {});
    // `project` as the record of the screenshot at `file`, of `size` pixels.
    static CaptureProject screenshotRecord(const QString& file, QSize size, CaptureProject project);
    // The compact JSON of the list's screenshot records; throws when one cannot be encoded.
    QByteArray screenshotRecords(const QList<CaptureProject>& projects);
    // Stores them so that they survive a kill; throws when the settings cannot be written.
    void storeScreenshotRecords(const QByteArray& records);
    void choose(const QString& selected);
    // Removes what a move killed midway left in the folder it was copying into.
    void removeAbandonedMove();
    void carryRecords(const QString& target, const QHash<QUuid, QString>& copiedImages);

    QList<CaptureProject> projects_;
    std::optional<QString> problem_;
    QList<CaptureProject> interrupted_;
    QString root_;
    bool locationChosen_ = false;
    QHash<QUuid, QString> locations_;
    Defaults& defaults_;
    QString legacyRoot_;
    // Records of this folder that this version cannot read; written back untouched.
    QJsonArray unreadableRecords_;
    // Compact JSON of each screenshot record by id, until its project changes.
    QHash<QUuid, QByteArray> encodedRecords_;
    CaptureFolderAsker* asker_ = nullptr;
    bool asking_ = false; // a folder question is on screen
    // The read begun by loadInBackground, until its result is taken.
    std::unique_ptr<PendingLoad> pending_;
};
