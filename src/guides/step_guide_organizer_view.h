#pragma once

#include "guides/guide_file_entry.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class StepGuideRecorder;

// The guides page's list of recently used guide files: search, open, remove from the list,
// open a file, start a new guide. Its only state is the search text.
class StepGuideOrganizer final : public QWidget {
    Q_OBJECT
public:
    StepGuideOrganizer(StepGuideRecorder& recorder, std::function<void()> create, QWidget* parent = nullptr);

    // The entries a search shows, in the list's order: those whose title holds the text,
    // whatever its case; all of them for an empty text.
    static QList<GuideFileEntry> filtered(const QList<GuideFileEntry>& recent, const QString& search);
    // A row's second line: "3 steps · " and the date it was last used.
    static QString detailLine(const GuideFileEntry& entry);

private:
    void rebuild();

    StepGuideRecorder& recorder_;
    std::function<void()> create_;
    QLineEdit* search_ = nullptr;
    QLabel* problem_ = nullptr;
    QWidget* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
};
