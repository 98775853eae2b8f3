#pragma once

#include "platform/task.h"
#include "recognition/text_binding.h"
#include "recognition/text_tool_services.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The state and actions of the recognized-text sheet: the caller's text (edited in place),
// the language-model clean-up and summary, and copying. It never touches the image.
class OCRResult final : public QObject {
    Q_OBJECT
public:
    OCRResult(TextToolServices services, TextBinding text, std::function<void()> close,
              std::function<void(const QString&)> applyTitle, QObject* parent = nullptr);
    ~OCRResult() override;

    TextToolServices services() const { return services_; }
    const std::function<void(const QString&)>& applyTitle() const { return applyTitle_; }

    QString text() const { return text_.get(); }
    void setText(const QString& text);
    bool intelligence() const;
    void setIntelligence(bool on);
    const QString& generated() const { return generated_; }
    void setGenerated(const QString& generated);
    bool processing() const { return processing_; }
    const std::optional<QString>& problem() const { return problem_; }

    std::optional<QString> availabilityMessage() const;
    bool textLooksEmpty() const { return text().trimmed().isEmpty(); }
    bool canCopyText() const { return !text().isEmpty(); }

    void process(bool summarize);
    void cancelProcessing();
    void copyText() const;
    void copyGenerated() const;
    void close();
    // The sheet went away, however it was closed.
    void disappeared();

signals:
    void changed();
    void textChanged(const QString& text);

private:
    Task<> run(QString text, bool summarize);
    void consentChanged(bool enabled);

    TextToolServices services_;
    TextBinding text_;
    std::function<void()> close_;
    std::function<void(const QString&)> applyTitle_;
    QString generated_;
    bool processing_ = false;
    std::optional<QString> problem_;
    Task<> work_;
};
