#pragma once

#include "platform/task.h"
#include "recognition/text_tool_services.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The state and actions of the notes section: drafts a summary, a capture title or
// step-by-step instructions from `source`. Nothing changes without an explicit press;
// only "Use as capture name" reaches outside, through `applyTitle`.
class IntelligenceNotes final : public QObject {
    Q_OBJECT
public:
    IntelligenceNotes(TextToolServices services, QString source, bool showsOptIn,
                      std::function<void(const QString&)> applyTitle, QObject* parent = nullptr);
    ~IntelligenceNotes() override;

    // The kinds offered, in picker order: label and value.
    struct Kind {
        QString label;
        QString value;
    };
    static QList<Kind> kinds();

    const QString& source() const { return source_; }
    void setSource(const QString& source);
    bool showsOptIn() const { return showsOptIn_; }

    bool enabled() const;
    void setEnabled(bool enabled); // the section's own switch; off stops a running draft
    const QString& kind() const { return kind_; }
    void setKind(const QString& kind);
    const QString& result() const { return result_; }
    void setResult(const QString& result); // the user's edits
    const QString& resultKind() const { return resultKind_; }
    bool busy() const { return busy_; }
    const std::optional<QString>& problem() const { return problem_; }

    std::optional<QString> availabilityMessage() const;
    bool canGenerate() const;

    void generate();
    void cancel();
    void copyDraft() const;
    void useAsCaptureName() const;

signals:
    void changed();

private:
    Task<> runDraft(QString kind, QString source);

    TextToolServices services_;
    QString source_;
    bool showsOptIn_;
    std::function<void(const QString&)> applyTitle_;
    QString kind_ = QStringLiteral("summary");
    QString result_;
    QString resultKind_;
    bool busy_ = false;
    std::optional<QString> problem_;
    Task<> task_;
};
