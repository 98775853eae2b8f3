#include "recognition/redaction_detection.h"

#include "recognition/redaction_rules.h"
#include "recognition/text_recognition.h"

namespace {

constexpr double suggestionMargin = 0.004;

} // namespace

QList<RedactionSuggestion> RedactionDetection::suggestions(const QList<RecognizedLine>& lines, QSize size)
{
    QList<RedactionSuggestion> result;
    for (const RecognizedLine& line : lines) {
        if (line.text.isEmpty())
            continue;
        const QStringList kinds = RedactionRules::kinds(line.text);
        if (kinds.isEmpty())
            continue;
        const QRectF rect = TextRecognition::grownInside(TextRecognition::normalized(line.box, size), suggestionMargin);
        result.append(RedactionSuggestion(kinds.join(QStringLiteral(", ")), rect));
    }
    return result;
}

Task<QList<RedactionSuggestion>> RedactionDetection::suggestions(TextRecognizer& recognizer, QImage image)
{
    const QSize size = image.size();
    co_return suggestions(co_await readTextLines(recognizer, std::move(image)), size);
}
