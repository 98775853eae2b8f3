#pragma once

#include "recognition/text_binding.h"
#include "recognition/text_tool_services.h"

#include <QDialog>

#include <functional>

class IntelligenceNotesView;
class OCRResult;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class ScreenshotTranslationView;

// The recognized-text sheet: the text of a screenshot to read, edit and copy, with the
// Local AI clean-up and summary, translation, and titles and notes. Opened window-modal over
// the editor; `text` is the editor's recognized text, `close` dismisses the sheet and
// `applyTitle` renames the capture (used by the notes section).
class OCRResultView final : public QDialog {
    Q_OBJECT
public:
    OCRResultView(TextToolServices services, TextBinding text, std::function<void()> close,
                  std::function<void(const QString&)> applyTitle, QWidget* parent = nullptr);
    ~OCRResultView() override;

    OCRResult& result() const { return *result_; }
    ScreenshotTranslationView& translationView() const { return *translation_; }
    IntelligenceNotesView& notesView() const { return *notes_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    OCRResult* result_;
    QPlainTextEdit* text_;
    QCheckBox* intelligence_;
    QWidget* tools_;
    QLabel* availability_;
    QWidget* toolButtons_;
    QPushButton* cleanUp_;
    QPushButton* summarize_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QWidget* generatedBlock_;
    QPlainTextEdit* generated_;
    ScreenshotTranslationView* translation_;
    QToolButton* disclosure_;
    IntelligenceNotesView* notes_;
    QLabel* problem_;
    QLabel* noText_;
    QPushButton* copyText_;
};
