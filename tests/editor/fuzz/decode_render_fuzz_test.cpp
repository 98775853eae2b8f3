// Project files may hold any finite number where the renderer needs a pixel count, a size or
// a font. Documents full of such numbers are decoded and flattened: each one renders or is
// refused with a sentence, and never reaches undefined behaviour (this program also runs
// under UBSan).
#include "model/capture_project.h"
#include "model/json_codec.h"
#include "model/kelv_error.h"
#include "rendering/branding_renderer.h"
#include "rendering/markup_renderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What a file may hold: huge, tiny, negative, denormal, and the ordinary.
const double hostile[] = {0,
                          -0.0,
                          1e300,
                          -1e300,
                          1.7976931348623157e308,
                          -1.7976931348623157e308,
                          1e-300,
                          5e-324,
                          -5e-324,
                          2147483648.0,
                          -2147483649.0,
                          1e19,
                          -1,
                          2,
                          0.5,
                          360,
                          1e9,
                          0.01,
                          0.2,
                          80};

// One annotation of every kind, each with every optional value, over a small picture.
QJsonObject baseDocument()
{
    CaptureProject project(QStringLiteral("Fuzz"), QStringLiteral("image"), 64, 48);
    MarkupStyle style;
    style.shadow = true;
    style.fill = true;
    style.textOutline = true;
    style.magnification = 2;
    style.shadowBlur = 0.01;
    style.shadowOffsetX = 0.01;
    style.shadowOffsetY = 0.01;
    style.shadowOpacity = 0.5;
    style.markerShape = QStringLiteral("bubble");
    for (const MarkupTool tool : MarkupTool::allCases()) {
        Markup mark(tool, {{0.1, 0.2}, {0.5, 0.4}, {0.7, 0.8}}, QStringLiteral("Text 12"), QStringLiteral("E5322D"));
        mark.fontSize = 0.05;
        mark.rotation = 10;
        mark.blurRadius = 4;
        mark.style = style;
        mark.sourceRect = QRectF(0.2, 0.2, 0.3, 0.2);
        project.annotations.append(mark);
    }
    project.crop = QRectF(0.1, 0.1, 0.8, 0.8);
    CaptureBranding branding;
    branding.enabled = true;
    project.branding = branding;
    return project.toJson();
}

// Every number of the document that the renderers read, as a setter on the JSON, with the
// annotation it belongs to (-1: the document's own).
struct Change {
    qsizetype markup;
    std::function<void(QJsonObject&, double)> set;
    void operator()(QJsonObject& document, double value) const { set(document, value); }
};

QJsonObject withNumber(QJsonObject object, const QString& key, double value)
{
    object.insert(key, value);
    return object;
}

// Sets one coordinate of a list of pairs: points [[x, y], ...] or a rectangle [[x, y], [w, h]].
void setInPair(QJsonObject& object, const char* key, int pair, int axis, double value)
{
    QJsonArray pairs = object.value(key).toArray();
    QJsonArray one = pairs.at(pair).toArray();
    one.replace(axis, value);
    pairs.replace(pair, one);
    object.insert(key, pairs);
}

QList<Change> changes(qsizetype markups)
{
    QList<Change> list;
    const auto inMarkup = [](qsizetype i, std::function<void(QJsonObject&, double)> edit) {
        return Change{i, [i, edit](QJsonObject& document, double value) {
                          QJsonArray marks = document.value("annotations").toArray();
                          QJsonObject mark = marks.at(i).toObject();
                          edit(mark, value);
                          marks.replace(i, mark);
                          document.insert("annotations", marks);
                      }};
    };
    for (qsizetype i = 0; i < markups; ++i) {
        for (const char* key : {"width", "fontSize", "rotation", "blurRadius"})
            list.append(inMarkup(i, [key](QJsonObject& m, double v) { m.insert(key, v); }));
        for (const char* key : {"magnification", "shadowBlur", "shadowOffsetX", "shadowOffsetY", "shadowOpacity"})
            list.append(inMarkup(i, [key](QJsonObject& m, double v) {
                m.insert("style", withNumber(m.value("style").toObject(), key, v));
            }));
        for (int point = 0; point < 3; ++point)
            for (int axis = 0; axis < 2; ++axis)
                list.append(
                    inMarkup(i, [point, axis](QJsonObject& m, double v) { setInPair(m, "points", point, axis, v); }));
        for (int part = 0; part < 2; ++part)
            for (int axis = 0; axis < 2; ++axis)
                list.append(
                    inMarkup(i, [part, axis](QJsonObject& m, double v) { setInPair(m, "sourceRect", part, axis, v); }));
    }
    for (int part = 0; part < 2; ++part)
        for (int axis = 0; axis < 2; ++axis)
            list.append(
                {-1, [part, axis](QJsonObject& document, double v) { setInPair(document, "crop", part, axis, v); }});
    for (const char* key : {"width", "opacity", "margin"})
        list.append({-1, [key](QJsonObject& document, double v) {
                         document.insert("branding", withNumber(document.value("branding").toObject(), key, v));
                     }});
    list.append({-1, [](QJsonObject& document, double v) {
                     QJsonObject branding = document.value("branding").toObject();
                     branding.insert("position", double(qint64(std::clamp(v, -1e18, 1e18))));
                     document.insert("branding", branding);
                 }});
    return list;
}

QImage picture()
{
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(200, 210, 220));
    QPainter(&image).fillRect(10, 10, 20, 12, Qt::darkBlue);
    return image;
}

// Decodes the document as the library would read it and flattens it as export would.
void decodeAndRender(const QJsonObject& document)
{
    CaptureProject project;
    try {
        project = Json::decode<CaptureProject>(Json::write(document, Json::Compact));
    } catch (const KelvError&) {
        return; // refused whole by the decoder: nothing reaches the renderer
    }
    const QImage source = picture();
    try {
        const QImage flat = MarkupRenderer::render(source, project.annotations, project.crop);
        ASSERT_FALSE(flat.isNull());
        EXPECT_LE(flat.width(), source.width());
        EXPECT_LE(flat.height(), source.height());
        const QImage branded = BrandingRenderer::apply(flat, project.branding);
        EXPECT_EQ(branded.size(), flat.size());
        for (const Markup& mark : project.annotations) {
            QImage canvas(80, 60, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            painter.scale(1.5, 1.5); // a zoomed editor canvas
            MarkupRenderer::draw(painter, mark, &source, QRectF(0, 0, 64, 48));
            MarkupRenderer::bounds(mark, QRectF(0, 0, 64, 48));
        }
    } catch (const KelvError& error) {
        EXPECT_FALSE(error.message().isEmpty());
    }
}

// Each hostile number alone in each place: a failure names the place and the number.
TEST(DecodeRenderFuzz, EveryStoredNumberAtEveryExtreme)
{
    const QJsonObject base = baseDocument();
    const QList<Change> all = changes(base.value("annotations").toArray().size());
    for (qsizetype c = 0; c < all.size(); ++c) {
        for (const double value : hostile) {
            QJsonObject document = base;
            all[c](document, value);
            // Only the annotation changed, so each case stays small.
            if (all[c].markup >= 0)
                document.insert("annotations", QJsonArray{document.value("annotations").toArray().at(all[c].markup)});
            SCOPED_TRACE(testing::Message() << "change " << c << " to " << value);
            decodeAndRender(document);
            if (HasFatalFailure())
                return;
        }
    }
}

// Many hostile numbers at once, from a fixed seed.
TEST(DecodeRenderFuzz, ManyExtremesTogether)
{
    const QJsonObject base = baseDocument();
    const QList<Change> all = changes(base.value("annotations").toArray().size());
    QRandomGenerator random(20261216);
    for (int round = 0; round < 300; ++round) {
        QJsonObject document = base;
        for (int n = 0; n < 12; ++n) {
            const double value = random.bounded(4) == 0
                                     ? (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(600) - 300)
                                     : hostile[random.bounded(int(std::size(hostile)))];
            all[random.bounded(int(all.size()))](document, value);
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        decodeAndRender(document);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
