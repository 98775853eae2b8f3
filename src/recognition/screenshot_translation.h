#pragma once

#include "platform/task.h"
#include "recognition/translation_languages.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <exception>
#include <optional>
#include <variant>

class Translator;

// One translation run, identified by its id so that a late report of a dropped run is ignored.
struct ScreenshotTranslationRequest {
    QUuid id;
    QString text;   // the source at the moment "Translate" was pressed, untrimmed
    QString target; // the target language's identifier at that moment
};

// The state and actions of the translation section. The recognized text is never changed.
class ScreenshotTranslation final : public QObject {
    Q_OBJECT
public:
    using Outcome = std::variant<QString, std::exception_ptr>;

    ScreenshotTranslation(Translator& translator, QString source, QObject* parent = nullptr);
    ~ScreenshotTranslation() override;

    const QString& source() const { return source_; }
    void setSource(const QString& source); // a change drops the run and clears the result
    const QList<TranslationLanguage>& languages() const { return languages_; }
    const QString& target() const { return target_; }
    void setTarget(const QString& identifier);
    const std::optional<ScreenshotTranslationRequest>& request() const { return request_; }
    const QString& result() const { return result_; }
    void setResult(const QString& result); // the user's edits
    const std::optional<QString>& problem() const { return problem_; }

    bool canChooseTarget() const { return !request_ && !languages_.isEmpty(); }
    bool canTranslate() const { return canChooseTarget() && !source_.trimmed().isEmpty(); }

    void loadLanguages();
    void translate();
    void cancel();
    void reset();
    void finish(const QUuid& id, const Outcome& outcome);
    void copyResult() const;

signals:
    void changed();

private:
    Task<> run(ScreenshotTranslationRequest request);

    Translator& translator_;
    QString source_;
    QList<TranslationLanguage> languages_;
    QList<TranslationPair> pairs_;
    QString target_ = QStringLiteral("en");
    std::optional<ScreenshotTranslationRequest> request_;
    QString result_;
    std::optional<QString> problem_;
    Task<> task_;
};
