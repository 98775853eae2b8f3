#pragma once

#include "library/capture_folder_asker.h"

#include <QPointer>

class QWidget;

// The capture-folder questions as the user sees them: an alert and a folder chooser.
class CaptureFolderDialogs final : public CaptureFolderAsker {
public:
    explicit CaptureFolderDialogs(QWidget* parent = nullptr);

    bool askToChooseNow() override;
    std::optional<QString> chooseFolder(const QString& startFolder) override;

private:
    QPointer<QWidget> parent_;
};
