#pragma once

#include "platform/file_manager.h"

#include <QStringList>

// Notes what it was asked to show.
class FakeFileManager final : public FileManager {
public:
    void showItem(const QString& path) override { shown.append(path); }
    QStringList shown;
};
