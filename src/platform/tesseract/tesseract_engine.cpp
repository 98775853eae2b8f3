#include "platform/tesseract/tesseract_engine.h"

#include "model/kelv_error.h"

#include <allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QStringList>

#include <utility>

namespace {

// Screen text carries no print resolution; this keeps Tesseract from guessing one and saying so.
constexpr int screenResolution = 144;

QString takeText(char* text)
{
    const QString string = QString::fromUtf8(text);
    delete[] text;
    return string;
}

} // namespace

TesseractEngine::TesseractEngine() : api_(std::make_unique<tesseract::TessBaseAPI>())
{
    // Warnings about empty pages, odd boxes and the like would go to the terminal otherwise.
    setMsgSeverity(L_SEVERITY_NONE);
    api_->SetVariable("debug_file", "/dev/null");
    if (api_->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0)
        throw KelvError(
            QStringLiteral("Text recognition could not start: the English recognition data is not installed."));
    api_->SetPageSegMode(tesseract::PSM_AUTO);
    // Screenshots put text on light panels over a white page; one threshold for the whole
    // picture turns such panels black, text and all. Sauvola's local threshold keeps it.
    api_->SetVariable("thresholding_method", "2");
    // Looking for tables compares every pair of text regions with each other: on a dense
    // window that was a fifth of the whole reading, layout passes included, while the lines,
    // words and boxes taken from a page need no table blocks.
    api_->SetVariable("textord_tabfind_find_tables", "0");
}

TesseractEngine::~TesseractEngine()
{
    api_->End();
}

QList<int> TesseractEngine::lineHeights(const QImage& grey)
{
    Q_ASSERT(grey.format() == QImage::Format_Grayscale8);
    api_->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api_->SetSourceResolution(screenResolution);
    laidOut_ = 0;
    QList<int> heights;
    // No layout at all: no text found (or a failure, which the read then reports).
    std::unique_ptr<tesseract::PageIterator> it(api_->AnalyseLayout());
    if (!it)
        return heights;
    laidOut_ = grey.cacheKey();
    if (!it->Empty(tesseract::RIL_TEXTLINE)) {
        do {
            int left = 0, top = 0, right = 0, bottom = 0;
            if (it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                heights.append(bottom - top);
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    return heights;
}

QList<RecognizedLine> TesseractEngine::read(const QImage& grey)
{
    Q_ASSERT(grey.format() == QImage::Format_Grayscale8);
    // The layout just analysed for this very picture is what recognition starts from.
    if (std::exchange(laidOut_, 0) != grey.cacheKey()) {
        api_->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
        api_->SetSourceResolution(screenResolution);
    }
    if (api_->Recognize(nullptr) != 0) {
        api_->Clear();
        throw KelvError(QStringLiteral("Text recognition could not read this picture."));
    }

    QList<RecognizedLine> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
    if (it && !it->Empty(tesseract::RIL_TEXTLINE)) {
        do {
            RecognizedLine line;
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                continue;
            line.box = QRect(left, top, right - left, bottom - top);
            line.confidence = it->Confidence(tesseract::RIL_TEXTLINE) / 100.0f;
            // The line's words, one space apart.
            QStringList words;
            do {
                if (it->Empty(tesseract::RIL_WORD))
                    continue;
                const QString word = takeText(it->GetUTF8Text(tesseract::RIL_WORD)).trimmed();
                if (!word.isEmpty())
                    words.append(word);
            } while (!it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) && it->Next(tesseract::RIL_WORD));
            line.text = words.join(u' ');
            lines.append(line);
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api_->Clear();
    return lines;
}
