#include "video/caption_transcriber.h"

#include "model/caption_timeline.h"
#include "model/text_characters.h"

#include <QLocale>

void CaptionCollector::close(double start, double end, const QString& text)
{
    captions_.append(VideoCaption(start + offset_, end + offset_, text.trimmed()));
}

void CaptionCollector::add(const SpeechResult& result)
{
    const qsizetype before = captions_.size();
    QString text;
    qsizetype length = 0; // of `text`, in characters
    double start = 0;
    double end = 0;
    for (const SpeechRun& run : result.runs) {
        if (!run.start || !run.end)
            continue;
        const qsizetype pieceLength = TextCharacters::count(run.text);
        if (!text.isEmpty() &&
            (length + pieceLength > CaptionTranscriber::longestText || *run.end - start > CaptionTranscriber::longestSpan)) {
            close(start, end, text);
            text.clear();
            length = 0;
        }
        if (text.isEmpty())
            start = *run.start;
        text += run.text;
        length += pieceLength;
        end = *run.end;
    }
    if (!text.isEmpty())
        close(start, end, text);
    else if (captions_.size() == before)
        // No run carried times: the whole result is one caption, as the recognizer gave it.
        captions_.append(VideoCaption(result.start + offset_, result.end + offset_, result.text()));
}

QList<VideoCaption> CaptionCollector::captions() const
{
    return CaptionTimeline::normalized(captions_);
}

QList<VideoCaption> CaptionTranscriber::captions(const QList<SpeechResult>& results, double offset)
{
    CaptionCollector collector(offset);
    for (const SpeechResult& result : results)
        collector.add(result);
    return collector.captions();
}

std::optional<QString> CaptionTranscriber::equivalentLocale(const QStringList& supported, const QString& requested)
{
    const QString wanted = QString(requested).replace(u'-', u'_');
    for (const QString& locale : supported)
        if (QString(locale).replace(u'-', u'_') == wanted)
            return locale;
    const QLocale::Language language = QLocale(wanted).language();
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return std::nullopt;
    for (const QString& locale : supported)
        if (QLocale(locale).language() == language)
            return locale;
    return std::nullopt;
}
