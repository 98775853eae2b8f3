#include "guides/guide_pdf.h"

#include "guides/guide_dates.h"
#include "guides/marked_steps.h"
#include "guides/step_guide.h"
#include "guides/step_image.h"
#include "model/kelv_error.h"
#include "platform/quit_request.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

// Lengths are points. The layout is worked out with the origin at the page's bottom-left
// corner, y growing upward; `at` turns such a y into the painter's, which grows downward.
namespace {

constexpr double pageHeight = 792;
constexpr double left = 36, contentWidth = 540, contentTop = 752;
constexpr double minimumImage = 60;

double at(double y)
{
    return pageHeight - y;
}

struct TextStyle {
    QFont font;
    QColor color;
};

TextStyle style(double points, bool bold, QColor color)
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(points);
    font.setBold(bold);
    return {font, color};
}

const QColor darkGrey(0x55, 0x55, 0x55);

// Pictures of up to this many pixels, more than any screen has, go into the PDF whole. A
// larger one goes in bands of about bandPixels each, which take a moment each to store, so a
// quit is heard between them.
constexpr qint64 wholePixels = 40'000'000;
constexpr qint64 bandPixels = 16'000'000;

void drawPicture(QPainter& painter, const QRectF& frame, const QImage& picture)
{
    const int width = picture.width(), height = picture.height();
    if (qint64(width) * height <= wholePixels) {
        painter.drawImage(frame, picture);
        return;
    }
    const int rows = int(std::clamp<qint64>(bandPixels / std::max(width, 1), 1, height));
    const double scale = frame.height() / height;
    for (int top = 0; top < height; top += rows) {
        stopWhenQuitting();
        // Each band reaches one row into the next, which is drawn over it: where they meet
        // the page never shows through.
        const int taken = std::min(rows + 1, height - top);
        painter.drawImage(QRectF(frame.left(), frame.top() + top * scale, frame.width(), taken * scale), picture,
                          QRectF(0, top, width, taken));
    }
}

// A text laid out at a width, one layout per line of the text, so its line breaks stay.
class TextBlock {
public:
    TextBlock() = default;
    TextBlock(const QString& text, const TextStyle& style, double width, QPaintDevice* device) : color_(style.color)
    {
        static const QRegularExpression lineEnd(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
        for (const QString& paragraph : text.split(lineEnd)) {
            auto layout = std::make_unique<QTextLayout>(paragraph, style.font, device);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout->setTextOption(option);
            layout->beginLayout();
            for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
                line.setLeadingIncluded(true);
                line.setLineWidth(width);
                lines_.push_back({line, line.height()});
            }
            layout->endLayout();
            layouts_.push_back(std::move(layout));
        }
    }

    int lineCount() const { return int(lines_.size()); }
    // The height of lines [from, to), rounded up to a whole point.
    double height(int from, int to) const
    {
        double sum = 0;
        for (int i = from; i < to; ++i)
            sum += lines_[i].height;
        return std::ceil(sum);
    }
    double height() const { return height(0, lineCount()); }
    // How many lines from `from` on fit into `room`; at least one, so a page always moves on.
    int fitting(int from, double room) const
    {
        int to = from;
        while (to < lineCount() && height(from, to + 1) <= room)
            ++to;
        return std::max(to, std::min(from + 1, lineCount()));
    }
    // Draws lines [from, to) hanging down from `top` at `x` (bottom-up page coordinates).
    void draw(QPainter& painter, double x, double top, int from, int to) const
    {
        painter.setPen(color_);
        double y = at(top);
        for (int i = from; i < to; ++i) {
            const QTextLine& line = lines_[i].line;
            line.draw(&painter, QPointF(x - line.x(), y - line.y()));
            y += lines_[i].height;
        }
    }
    void draw(QPainter& painter, double x, double top) const { draw(painter, x, top, 0, lineCount()); }

private:
    struct Line {
        QTextLine line;
        double height;
    };
    std::vector<std::unique_ptr<QTextLayout>> layouts_;
    std::vector<Line> lines_;
    QColor color_;
};

// One step's share of a page: some or all of its text lines, and maybe its picture.
struct StepPart {
    int step;
    int from, to;
    bool image;
};

struct Page {
    int introFrom = 0, introTo = 0;
    double stepsTop = 0; // where the steps begin, below the header and any introduction
    std::vector<StepPart> parts;

    bool holdsContent() const { return introTo > introFrom || !parts.empty(); }
};

class GuidePdf {
public:
    GuidePdf(const StepGuide& guide, const QLocale& locale, QPaintDevice* device)
        : guide_(guide), device_(device), title_(style(18, true, Qt::black)), body_(style(11, false, darkGrey)),
          small_(style(9, false, darkGrey))
    {
        for (const QString& line : {guide.brandName.value_or(QString()),
                                    guide.author.value_or(QString()).isEmpty()
                                        ? QString()
                                        : QStringLiteral("Authored by: ") + *guide.author,
                                    createdLine(locale)})
            if (!line.isEmpty())
                metadata_ << line;
        footer_ = std::max(12.0 * metadata_.size() + 16, 44.0) + 20;
        floor_ = footer_ + 16;
        titleWidth_ = guide.logoPNG ? 420 : contentWidth;
        titleBlock_ = TextBlock(guide.title, title_, titleWidth_, device);
        for (const QString& line : std::as_const(metadata_))
            metadataBlocks_.push_back(std::make_unique<TextBlock>(line, small_, 420, device));
        smallTitle_ = TextBlock(guide.title, small_, contentWidth, device);
        if (guide.introduction && !guide.introduction->isEmpty())
            introduction_ = TextBlock(*guide.introduction, body_, contentWidth, device);
        for (qsizetype i = 0; i < guide.steps.size(); ++i)
            stepTexts_.push_back(std::make_unique<TextBlock>(
                QStringLiteral("Step %1: ").arg(i + 1) + guide.steps[i].instruction, body_, contentWidth, device));
        paginate();
    }

    int pageCount() const { return int(pages_.size()); }

    void draw(QPainter& painter, QPdfWriter& writer) const
    {
        // Every step's picture is drawn once, in the order of the steps.
        MarkedSteps marked(guide_, MarkedSteps::Form::image);
        for (int k = 0; k < pageCount(); ++k) {
            if (k > 0 && !writer.newPage())
                throw KelvError(QStringLiteral("Cannot create PDF."));
            drawPage(painter, k, marked);
        }
    }

private:
    QString createdLine(const QLocale& locale) const
    {
        const QString date = GuideDates::createdText(guide_, locale);
        return date.isEmpty() ? QString() : QStringLiteral("Created On: ") + date;
    }

    // Where the first page's introduction begins: below the title and the metadata lines.
    double firstPageTop() const
    {
        double y = contentTop - (titleBlock_.height() + 14);
        for (const auto& line : metadataBlocks_)
            y -= line->height() + 4;
        return std::min(692.0, y - 12);
    }

    double laterPageTop() const { return contentTop - (smallTitle_.height() + 16); }

    // The text and gaps of the parts on a page, and how many pictures share what is left.
    struct Budget {
        double text = 0;
        int images = 0;
    };
    Budget budget(const std::vector<StepPart>& parts) const
    {
        Budget b;
        for (const StepPart& part : parts) {
            const bool hasText = part.to > part.from;
            const double t = hasText ? stepTexts_[part.step]->height(part.from, part.to) : 0;
            b.text += part.image ? (hasText ? t + 8 : 0) + 20 : t;
            b.images += part.image ? 1 : 0;
        }
        return b;
    }

    // The height each picture on the page gets.
    double imageHeight(const Page& page) const
    {
        const Budget b = budget(page.parts);
        return std::max((page.stepsTop - floor_ - b.text) / std::max(b.images, 1), minimumImage);
    }

    bool fits(const Page& page, const StepPart& part) const
    {
        std::vector<StepPart> parts = page.parts;
        parts.push_back(part);
        const Budget b = budget(parts);
        if (b.images > 2)
            return false;
        const double room = page.stepsTop - floor_ - b.text;
        return b.images == 0 ? room >= 0 : room / b.images >= minimumImage;
    }

    Page& newPage()
    {
        pages_.push_back(Page());
        pages_.back().stepsTop = laterPageTop();
        return pages_.back();
    }

    // The Part-sized layout where it fits; text too long for its page continues on the next,
    // and a step that leaves its picture less than the minimum moves on whole.
    void paginate()
    {
        pages_.push_back(Page());
        pages_.back().stepsTop = firstPageTop();
        for (int from = 0; from < introduction_.lineCount();) {
            Page& page = pages_.back();
            const int to = page.holdsContent() ? from : introduction_.fitting(from, page.stepsTop - floor_);
            if (to == from) {
                newPage();
                continue;
            }
            page.introFrom = from;
            page.introTo = to;
            page.stepsTop -= introduction_.height(from, to) + 18;
            from = to;
            if (from < introduction_.lineCount())
                newPage();
        }
        for (int step = 0; step < int(stepTexts_.size()); ++step) {
            const TextBlock& text = *stepTexts_[step];
            int from = 0;
            while (true) {
                Page& page = pages_.back();
                const StepPart whole{step, from, text.lineCount(), true};
                if (fits(page, whole)) {
                    page.parts.push_back(whole);
                    break;
                }
                if (page.holdsContent()) {
                    newPage();
                    continue;
                }
                // Alone on an empty page and still too tall: the text runs on.
                const double room = page.stepsTop - floor_;
                if (text.height(from, text.lineCount()) <= room) {
                    page.parts.push_back({step, from, text.lineCount(), false});
                    from = text.lineCount();
                } else {
                    const int to = text.fitting(from, room);
                    page.parts.push_back({step, from, to, false});
                    from = to;
                }
                newPage();
            }
        }
    }

    void drawPage(QPainter& painter, int k, MarkedSteps& marked) const
    {
        const Page& page = pages_[k];
        stopWhenQuitting();
        // Restored however the page ends: a step that cannot be drawn ends it midway.
        struct Saved {
            QPainter& painter;
            explicit Saved(QPainter& p) : painter(p) { painter.save(); }
            ~Saved() { painter.restore(); }
        } saved(painter);
        double top;
        if (k == 0) {
            drawLogo(painter);
            titleBlock_.draw(painter, left, contentTop);
            double y = contentTop - (titleBlock_.height() + 14);
            for (const auto& line : metadataBlocks_) {
                line->draw(painter, left, y);
                y -= line->height() + 4;
            }
            top = std::min(692.0, y - 12);
        } else {
            smallTitle_.draw(painter, left, contentTop);
            top = laterPageTop();
        }
        if (page.introTo > page.introFrom) {
            introduction_.draw(painter, left, top, page.introFrom, page.introTo);
            top -= introduction_.height(page.introFrom, page.introTo) + 18;
        }
        const double imageArea = imageHeight(page);
        for (std::size_t i = 0; i < page.parts.size(); ++i) {
            const StepPart& part = page.parts[i];
            const TextBlock& text = *stepTexts_[part.step];
            if (part.to > part.from) {
                text.draw(painter, left, top, part.from, part.to);
                top -= text.height(part.from, part.to) + (part.image ? 8 : 0);
            }
            if (part.image) {
                // Taken only now and let go before the next, so a page never holds two
                // pictures. A step that cannot be drawn ends the document here.
                const std::optional<QImage> picture = marked.nextImage();
                if (!picture)
                    throw KelvError(
                        QStringLiteral("Step %1 has an unreadable image. No PDF was saved.").arg(part.step + 1));
                const double iw = picture->width(), ih = picture->height();
                const double s = std::min(imageArea / std::max(ih, 1.0), contentWidth / std::max(iw, 1.0));
                const QRectF frame(left, at(top), iw * s, ih * s);
                drawPicture(painter, frame, *picture);
                painter.setPen(QPen(QColor::fromRgbF(0.88, 0.88, 0.88), 0.5));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(frame);
                top -= ih * s + 20;
            }
        }
        drawFooter(painter, k);
    }

    void drawLogo(QPainter& painter) const
    {
        if (!guide_.logoPNG)
            return;
        const QImage logo = StepImage::decode(*guide_.logoPNG);
        if (logo.isNull())
            return;
        const double w = logo.width(), h = logo.height();
        const double f = std::min(90 / std::max(w, 1.0), 42 / std::max(h, 1.0));
        painter.drawImage(QRectF(576 - w * f, at(contentTop), w * f, h * f), logo);
    }

    void drawFooter(QPainter& painter, int k) const
    {
        painter.setPen(QPen(QColor::fromRgbF(0.86, 0.86, 0.86), 0.5));
        painter.drawLine(QPointF(left, at(footer_)), QPointF(left + contentWidth, at(footer_)));
        painter.setFont(small_.font);
        painter.setPen(small_.color);
        for (int i = 0; i < metadata_.size(); ++i) {
            const double bottom = footer_ - 16 - 12 * i;
            const QRectF box(left, at(bottom + 12), 420, 12);
            painter.save();
            painter.setClipRect(box);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, metadata_[i]);
            painter.restore();
        }
        // The page number's line box sits on y = F - 16.
        const TextBlock number(QStringLiteral("Page %1 of %2").arg(k + 1).arg(pageCount()), small_, contentWidth,
                               device_);
        number.draw(painter, 502, footer_ - 16 + number.height(0, number.lineCount()));
    }

    const StepGuide& guide_;
    QPaintDevice* device_;
    TextStyle title_, body_, small_;
    QStringList metadata_;
    double footer_ = 0, floor_ = 0, titleWidth_ = contentWidth;
    TextBlock titleBlock_, smallTitle_, introduction_;
    std::vector<std::unique_ptr<TextBlock>> metadataBlocks_, stepTexts_;
    std::vector<Page> pages_;
};

} // namespace

QByteArray renderGuidePDF(const StepGuide& guide, const QLocale& locale)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        throw KelvError(QStringLiteral("Cannot create PDF data."));
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Point));
        writer.setCreator(QString());
        QPainter painter;
        if (!painter.begin(&writer))
            throw KelvError(QStringLiteral("Cannot create PDF."));
        // Without lossless rendering every screenshot would be re-encoded as JPEG.
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform
                               | QPainter::LosslessImageRendering);
        const GuidePdf pdf(guide, locale, &writer);
        pdf.draw(painter, writer);
        if (!painter.end())
            throw KelvError(QStringLiteral("Cannot create PDF."));
    }
    return bytes;
}
