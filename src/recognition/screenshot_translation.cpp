#include "recognition/screenshot_translation.h"

#include "model/kelv_error.h"
#include "platform/translator.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

ScreenshotTranslation::ScreenshotTranslation(Translator& translator, QString source, QObject* parent)
    : QObject(parent), translator_(translator), source_(std::move(source))
{
}

ScreenshotTranslation::~ScreenshotTranslation()
{
    task_.cancel();
}

void ScreenshotTranslation::setSource(const QString& source)
{
    if (source == source_)
        return;
    source_ = source;
    reset();
}

void ScreenshotTranslation::setTarget(const QString& identifier)
{
    if (!canChooseTarget() || identifier == target_)
        return;
    target_ = identifier;
    emit changed();
}

void ScreenshotTranslation::setResult(const QString& result)
{
    if (result == result_)
        return;
    result_ = result;
    emit changed();
}

void ScreenshotTranslation::loadLanguages()
{
    pairs_ = translator_.pairs();
    languages_ = TranslationLanguages::targets(pairs_);
    const bool known = std::any_of(languages_.begin(), languages_.end(),
                                   [&](const TranslationLanguage& l) { return l.identifier == target_; });
    if (!known && !languages_.isEmpty())
        target_ = languages_.first().identifier;
    // Text already in the default target would go through a pair from another language and
    // come out as nonsense: offer another installed language instead.
    if (const auto detected = TranslationLanguages::detectedLanguage(source_)) {
        const auto same = [&](const TranslationLanguage& l) { return TranslationLanguages::sameLanguage(l.code, *detected); };
        const auto target = std::find_if(languages_.begin(), languages_.end(),
                                         [&](const TranslationLanguage& l) { return l.identifier == target_; });
        const auto other = std::find_if_not(languages_.begin(), languages_.end(), same);
        if (target != languages_.end() && same(*target) && other != languages_.end())
            target_ = other->identifier;
    }
    emit changed();
}

void ScreenshotTranslation::translate()
{
    if (!canTranslate())
        return;
    result_.clear();
    problem_.reset();
    const auto target = std::find_if(languages_.begin(), languages_.end(),
                                     [&](const TranslationLanguage& l) { return l.identifier == target_; });
    const auto detected = TranslationLanguages::detectedLanguage(source_);
    if (detected && target != languages_.end() && TranslationLanguages::sameLanguage(target->code, *detected)) {
        problem_ = QCoreApplication::translate("ScreenshotTranslation", "The text is already in %1. Choose another language.")
                       .arg(target->name);
        emit changed();
        return;
    }
    request_ = ScreenshotTranslationRequest{QUuid::createUuid(), source_, target_};
    emit changed();
    task_.cancel();
    task_ = run(*request_);
}

Task<> ScreenshotTranslation::run(ScreenshotTranslationRequest request)
{
    QPointer<ScreenshotTranslation> self(this);
    Outcome outcome;
    try {
        QString code;
        for (const TranslationLanguage& language : std::as_const(languages_))
            if (language.identifier == request.target)
                code = language.code;
        const auto pair = TranslationLanguages::pairFor(request.text, code, pairs_);
        if (!pair)
            throw KelvError(
                QCoreApplication::translate("ScreenshotTranslation", "No installed language pair translates into %1.")
                    .arg(TranslationLanguages::displayName(request.target)));
        outcome = co_await translator_.translate(pair->name, request.text);
    } catch (...) {
        outcome = std::current_exception();
    }
    if (self)
        finish(request.id, outcome);
}

void ScreenshotTranslation::finish(const QUuid& id, const Outcome& outcome)
{
    if (!request_ || request_->id != id)
        return; // a run that was dropped or replaced
    request_.reset();
    if (const auto* error = std::get_if<std::exception_ptr>(&outcome)) {
        try {
            std::rethrow_exception(*error);
        } catch (const TaskCancelled&) {
        } catch (...) {
            problem_ = QCoreApplication::translate(
                "ScreenshotTranslation",
                "Translation could not finish. Check language support and installed language pairs, then try again.");
        }
    } else {
        result_ = std::get<QString>(outcome);
    }
    emit changed();
}

void ScreenshotTranslation::cancel()
{
    if (!request_)
        return;
    request_.reset();
    task_.cancel();
    emit changed();
}

void ScreenshotTranslation::reset()
{
    request_.reset();
    task_.cancel();
    result_.clear();
    problem_.reset();
    emit changed();
}

void ScreenshotTranslation::copyResult() const
{
    QGuiApplication::clipboard()->setText(result_);
}
