#include "guides/guide_html.h"

#include "guides/guide_dates.h"
#include "guides/marked_steps.h"
#include "guides/step_guide.h"
#include "model/kelv_error.h"
#include "platform/quit_request.h"

#include <QStringList>

namespace {

const char* const styleSheet =
    "body{font:16px/1.55 system-ui,sans-serif;color:#20232d;background:#f5f6fa;margin:0}article{max-width:900px;"
    "margin:32px auto;background:white;padding:40px;border-radius:16px}h1{font-size:32px;line-height:1.2}h2{font-"
    "size:18px;color:#5142ad}.meta{color:#646974}.logo{max-width:150px;max-height:64px}.step{border-top:1px solid "
    "#e4e6ed;padding:20px 0;break-inside:avoid}.step img{display:block;max-width:100%;height:auto;border:1px solid "
    "#e4e6ed;border-radius:8px}p{white-space:pre-wrap}@media(max-width:600px){article{margin:0;padding:20px;border-"
    "radius:0}}@media print{body{background:white}article{margin:0;padding:0;max-width:none}}";

QString base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QString logoElement(const StepGuide& guide)
{
    if (!guide.logoPNG)
        return {};
    const QString alt = guide.brandName ? *guide.brandName : QStringLiteral("Guide logo");
    return QStringLiteral("<img class=logo alt=\"") + htmlEscaped(alt) + QStringLiteral("\" src=\"data:image/png;base64,")
           + base64(*guide.logoPNG) + QStringLiteral("\">");
}

QString metadataLine(const StepGuide& guide, const QLocale& locale)
{
    QStringList parts;
    for (const QString& part : {guide.brandName.value_or(QString()), guide.author.value_or(QString()),
                                GuideDates::createdText(guide, locale)})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" \u00B7 "));
}

QByteArray stepSection(const StepGuide& guide, qsizetype index, const std::optional<QByteArray>& png)
{
    if (!png)
        throw KelvError(QStringLiteral("A step image could not be exported."));
    const QString n = QString::number(index + 1);
    // The picture goes in as the bytes it is: the text around it is all that needs encoding.
    return (QStringLiteral("<section class=step id=step-") + n + QStringLiteral("><h2>Step ") + n
            + QStringLiteral("</h2><p>") + htmlEscaped(guide.steps[index].instruction)
            + QStringLiteral("</p><img alt=\"Screenshot for step ") + n + QStringLiteral("\" src=\"data:image/png;base64,"))
               .toUtf8()
           + png->toBase64() + QByteArrayLiteral("\"></section>");
}

} // namespace

QString htmlEscaped(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return out;
}

GuideHtmlPieces::GuideHtmlPieces(const StepGuide& guide, const QLocale& locale)
    : guide_(guide), locale_(locale), marked_(std::make_unique<MarkedSteps>(guide, MarkedSteps::Form::png))
{
}

GuideHtmlPieces::~GuideHtmlPieces() = default;

qsizetype GuideHtmlPieces::count() const
{
    return guide_.steps.size() + 2;
}

QByteArray GuideHtmlPieces::piece(qsizetype index)
{
    stopWhenQuitting();
    if (index == 0) {
        const QString title = htmlEscaped(guide_.title);
        return (QStringLiteral("<!doctype html><html lang=\"en\"><meta charset=\"utf-8\"><meta name=\"viewport\" "
                               "content=\"width=device-width,initial-scale=1\"><title>")
                + title + QStringLiteral("</title>\n<style>") + QLatin1String(styleSheet)
                + QStringLiteral("</style>\n<article>") + logoElement(guide_) + QStringLiteral("<header><h1>") + title
                + QStringLiteral("</h1><p class=meta>") + htmlEscaped(metadataLine(guide_, locale_))
                + QStringLiteral("</p><p>") + htmlEscaped(guide_.introduction.value_or(QString()))
                + QStringLiteral("</p></header>"))
            .toUtf8();
    }
    if (index == count() - 1)
        return QByteArrayLiteral("</article></html>");
    const qsizetype step = index - 1;
    QByteArray section = stepSection(guide_, step, marked_->nextPng());
    return step == 0 ? section : '\n' + section;
}

QString renderGuideHTML(const StepGuide& guide, const QLocale& locale)
{
    GuideHtmlPieces pieces(guide, locale);
    QByteArray page;
    for (qsizetype i = 0; i < pieces.count(); ++i)
        page += pieces.piece(i);
    return QString::fromUtf8(page);
}
