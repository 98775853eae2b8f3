#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class ScreenshotTranslation;
class Translator;

// The translation section of the recognized-text sheet: pick a language, translate the
// current text, edit and copy the translation. The recognized text is never changed.
class ScreenshotTranslationView final : public QWidget {
    Q_OBJECT
public:
    ScreenshotTranslationView(Translator& translator, const QString& source, QWidget* parent = nullptr);
    ~ScreenshotTranslationView() override;

    ScreenshotTranslation& translation() const { return *translation_; }
    void setSource(const QString& source);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    ScreenshotTranslation* translation_;
    QComboBox* target_;
    QPushButton* translate_;
    QWidget* progressRow_;
    QLabel* problem_;
    QPlainTextEdit* result_;
    QPushButton* copy_;
};
