#pragma once

#include <QString>

#include <functional>

// A string owned by someone else that a view reads and writes, such as the editor's
// recognized text shown in the recognized-text sheet.
struct TextBinding {
    std::function<QString()> get;
    std::function<void(const QString&)> set;
};
