#pragma once

#include <QString>

// The desktop's file manager, as far as the program uses it.
class FileManager {
public:
    virtual ~FileManager() = default;

    // Opens a file manager window on the folder holding `path`, with `path` selected.
    // Returns at once; a file manager that cannot be reached is not an error to report.
    virtual void showItem(const QString& path) = 0;
};
