#include "recognition/text_recognition.h"

#include "recognition/intelligence_tools.h"
#include "recognition/redaction_rules.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double regionMargin = 0.003;
constexpr float labelConfidence = 0.5f;
constexpr double labelReachX = 60; // pixels of the picture
constexpr double labelReachY = 24;
constexpr int labelLength = 100; // user-perceived characters
constexpr double labelClearance = 5;
// Pixel gaps come from fractions; without this a gap of exactly 60 could read 60.0000001.
constexpr double pixelSlack = 1e-6;

} // namespace

QRectF TextRecognition::normalized(const QRect& box, QSize size)
{
    const double w = std::max(1, size.width());
    const double h = std::max(1, size.height());
    return QRectF(box.x() / w, box.y() / h, box.width() / w, box.height() / h);
}

QRectF TextRecognition::grownInside(const QRectF& rect, double margin)
{
    return rect.adjusted(-margin, -margin, margin, margin).intersected(QRectF(0, 0, 1, 1));
}

QString TextRecognition::plainText(const QList<RecognizedLine>& lines)
{
    QStringList texts;
    for (const RecognizedLine& line : lines) {
        if (!line.text.isEmpty())
            texts.append(line.text);
    }
    return texts.join(u'\n');
}

QList<QRectF> TextRecognition::regions(const QList<RecognizedLine>& lines, QSize size)
{
    QList<QRectF> result;
    for (const RecognizedLine& line : lines)
        result.append(grownInside(normalized(line.box, size), regionMargin));
    return result;
}

QString TextRecognition::label(const QList<RecognizedLine>& lines, QSize size, QPointF point)
{
    struct Candidate {
        QString text;
        double score;
    };
    QList<Candidate> kept;
    for (const RecognizedLine& line : lines) {
        if (line.text.isEmpty() || !(line.confidence >= labelConfidence))
            continue;
        const QRectF r = normalized(line.box, size);
        const double dx = std::max({0.0, r.left() - point.x(), point.x() - r.right()}) * size.width();
        const double dy = std::max({0.0, r.top() - point.y(), point.y() - r.bottom()}) * size.height();
        if (dx > labelReachX + pixelSlack || dy > labelReachY + pixelSlack)
            continue;
        if (IntelligenceTools::characterCount(line.text) > labelLength || !RedactionRules::kinds(line.text).isEmpty())
            continue;
        kept.append({line.text, dx + 2 * dy});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
    if (kept.isEmpty())
        return {};
    if (kept.size() >= 2 && kept[1].score - kept[0].score < labelClearance - pixelSlack)
        return {};
    return kept[0].text;
}

Task<QString> TextRecognition::recognizeText(TextRecognizer& recognizer, QImage image)
{
    co_return plainText(co_await readTextLines(recognizer, std::move(image)));
}

Task<QList<QRectF>> TextRecognition::textRegions(TextRecognizer& recognizer, QImage image)
{
    const QSize size = image.size();
    co_return regions(co_await readTextLines(recognizer, std::move(image)), size);
}

Task<QString> TextRecognition::nearestLabel(TextRecognizer& recognizer, QImage image, QPointF point)
{
    const QSize size = image.size();
    co_return label(co_await readTextLines(recognizer, std::move(image)), size, point);
}
