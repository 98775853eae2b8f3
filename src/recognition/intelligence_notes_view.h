#pragma once

#include "recognition/text_tool_services.h"

#include <QWidget>

#include <functional>

class IntelligenceNotes;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The notes section: drafts a summary, a capture title or instructions from `source`, to
// review, edit, copy or (for a title) use as the capture's name.
class IntelligenceNotesView final : public QWidget {
    Q_OBJECT
public:
    IntelligenceNotesView(TextToolServices services, const QString& source, bool showsOptIn,
                          std::function<void(const QString&)> applyTitle, QWidget* parent = nullptr);
    ~IntelligenceNotesView() override;

    IntelligenceNotes& notes() const { return *notes_; }
    void setSource(const QString& source);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    IntelligenceNotes* notes_;
    QCheckBox* optIn_ = nullptr;
    QLabel* availability_;
    QComboBox* kind_;
    QLabel* emptyHint_;
    QPushButton* generate_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QPlainTextEdit* result_;
    QWidget* resultRow_;
    QPushButton* useAsName_;
    QLabel* problem_;
};
