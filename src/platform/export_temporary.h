#pragma once

#include <QString>

// The file an export is written to before it takes the place the user chose: beside the
// destination, hidden, under a name of Kelvoran's own (".kelvoran-export-" + UUID + ".mp4"),
// so the file is put in place by a rename and an export cut short leaves it where it can be
// found again. While its export runs the file is locked; one of these names that nobody
// locks is a leftover.
class ExportTemporary {
public:
    // Creates the file for `destination`, mode 0666 less the umask as any new file; throws
    // KelvError with a sentence for the user when its folder cannot take it.
    ExportTemporary(const QString& destination, const QString& extension);
    // Removes the file (when it was not put in place) and lets go of the lock.
    ~ExportTemporary();
    ExportTemporary(const ExportTemporary&) = delete;
    ExportTemporary& operator=(const ExportTemporary&) = delete;

    QString path() const { return path_; }

    // Whether `name` is one of these files' names.
    static bool isTemporaryName(const QString& name);

    struct Cleaning {
        int removed = 0;
        int inUse = 0; // held by an export still running, here or in another process
    };
    // Removes the files of these names in `folder` that no running export holds. Nothing
    // else is ever touched: not a link, not a folder, not another name.
    static Cleaning removeLeftovers(const QString& folder);

private:
    QString path_;
    int lock_ = -1;
};
