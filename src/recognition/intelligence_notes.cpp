#include "recognition/intelligence_notes.h"

#include "platform/language_model.h"
#include "recognition/intelligence_consent.h"
#include "recognition/intelligence_tools.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

IntelligenceNotes::IntelligenceNotes(TextToolServices services, QString source, bool showsOptIn,
                                     std::function<void(const QString&)> applyTitle, QObject* parent)
    : QObject(parent), services_(services), source_(std::move(source)), showsOptIn_(showsOptIn),
      applyTitle_(std::move(applyTitle))
{
    connect(&services_.consent, &IntelligenceConsent::changed, this, &IntelligenceNotes::changed);
    connect(&services_.model, &LanguageModel::availabilityChanged, this, &IntelligenceNotes::changed);
    // Views read availability often; it is asked for once here and then only cached.
    if (services_.consent.enabled())
        services_.model.checkAvailability();
}

IntelligenceNotes::~IntelligenceNotes()
{
    task_.cancel();
}

QList<IntelligenceNotes::Kind> IntelligenceNotes::kinds()
{
    auto tr = [](const char* text) { return QCoreApplication::translate("IntelligenceNotes", text); };
    return {{tr("Summary"), QStringLiteral("summary")},
            {tr("Capture title"), QStringLiteral("title")},
            {tr("Instructions"), QStringLiteral("guide")}};
}

void IntelligenceNotes::setSource(const QString& source)
{
    if (source == source_)
        return;
    source_ = source;
    emit changed();
}

bool IntelligenceNotes::enabled() const
{
    return services_.consent.enabled();
}

void IntelligenceNotes::setEnabled(bool enabled)
{
    if (!enabled)
        cancel();
    services_.consent.setEnabled(enabled);
}

void IntelligenceNotes::setKind(const QString& kind)
{
    if (busy_ || kind == kind_)
        return;
    kind_ = kind;
    emit changed();
}

void IntelligenceNotes::setResult(const QString& result)
{
    if (result == result_)
        return;
    result_ = result;
    emit changed();
}

std::optional<QString> IntelligenceNotes::availabilityMessage() const
{
    return IntelligenceTools::availabilityMessage(services_.model);
}

bool IntelligenceNotes::canGenerate() const
{
    return !source_.isEmpty() && enabled() && !busy_ && !availabilityMessage();
}

void IntelligenceNotes::generate()
{
    if (busy_)
        return;
    busy_ = true;
    problem_.reset();
    emit changed();
    task_ = runDraft(kind_, source_);
}

Task<> IntelligenceNotes::runDraft(QString kind, QString source)
{
    QPointer<IntelligenceNotes> self(this);
    std::optional<QString> text;
    std::optional<QString> failure;
    try {
        text = co_await IntelligenceTools::draft(services_.consent.defaults(), services_.model, kind, source);
    } catch (...) {
        failure = IntelligenceTools::failureSentence(std::current_exception());
    }
    if (!self)
        co_return;
    if (text) {
        result_ = *text;
        resultKind_ = kind;
    }
    problem_ = failure;
    busy_ = false;
    task_ = {};
    emit changed();
}

void IntelligenceNotes::cancel()
{
    task_.cancel();
}

void IntelligenceNotes::copyDraft() const
{
    QGuiApplication::clipboard()->setText(result_);
}

void IntelligenceNotes::useAsCaptureName() const
{
    if (applyTitle_)
        applyTitle_(result_.trimmed());
}
