#include "recognition/ocr_result.h"

#include "platform/language_model.h"
#include "recognition/intelligence_consent.h"
#include "recognition/intelligence_tools.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

OCRResult::OCRResult(TextToolServices services, TextBinding text, std::function<void()> close,
                     std::function<void(const QString&)> applyTitle, QObject* parent)
    : QObject(parent), services_(services), text_(std::move(text)), close_(std::move(close)),
      applyTitle_(std::move(applyTitle))
{
    connect(&services_.consent, &IntelligenceConsent::changed, this, &OCRResult::consentChanged);
    connect(&services_.model, &LanguageModel::availabilityChanged, this, &OCRResult::changed);
    // Views read availability often; it is asked for once here and then only cached.
    if (services_.consent.enabled())
        services_.model.checkAvailability();
}

OCRResult::~OCRResult()
{
    work_.cancel();
}

void OCRResult::setText(const QString& text)
{
    if (text == this->text())
        return;
    text_.set(text);
    emit textChanged(text);
    emit changed();
}

bool OCRResult::intelligence() const
{
    return services_.consent.enabled();
}

void OCRResult::setIntelligence(bool on)
{
    services_.consent.setEnabled(on);
}

void OCRResult::consentChanged(bool enabled)
{
    if (!enabled) {
        work_.cancel();
        generated_.clear();
    } else {
        services_.model.checkAvailability();
    }
    emit changed();
}

void OCRResult::setGenerated(const QString& generated)
{
    if (generated == generated_)
        return;
    generated_ = generated;
    emit changed();
}

std::optional<QString> OCRResult::availabilityMessage() const
{
    return IntelligenceTools::availabilityMessage(services_.model);
}

void OCRResult::process(bool summarize)
{
    if (processing_)
        return;
    processing_ = true;
    problem_.reset();
    emit changed();
    work_ = run(text(), summarize);
}

Task<> OCRResult::run(QString text, bool summarize)
{
    QPointer<OCRResult> self(this);
    std::optional<QString> answer;
    std::optional<QString> failure;
    try {
        answer = co_await IntelligenceTools::processRecognizedText(services_.consent.defaults(), services_.model, text,
                                                                   summarize);
    } catch (...) {
        failure = IntelligenceTools::failureSentence(std::current_exception());
    }
    if (!self)
        co_return;
    if (answer)
        generated_ = *answer;
    if (failure)
        problem_ = QCoreApplication::translate("OCRResult", "Text processing could not finish. ") + *failure;
    processing_ = false;
    work_ = {};
    emit changed();
}

void OCRResult::cancelProcessing()
{
    work_.cancel();
}

void OCRResult::copyText() const
{
    QGuiApplication::clipboard()->setText(text());
}

void OCRResult::copyGenerated() const
{
    QGuiApplication::clipboard()->setText(generated_);
}

void OCRResult::close()
{
    if (close_)
        close_();
}

void OCRResult::disappeared()
{
    work_.cancel();
}
