// Every tool, font and watermark drawn at two scales and compared with pictures checked by eye.
#include "model/capture_branding.h"
#include "rendering/branding_renderer.h"
#include "rendering/markup_renderer.h"
#include "scenes.h"
#include "support/golden_image.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using Scenes::mark;

namespace {

MarkupStyle styled(std::function<void(MarkupStyle&)> change)
{
    MarkupStyle style;
    change(style);
    return style;
}

Markup with(Markup m, std::function<void(Markup&)> change)
{
    change(m);
    return m;
}

QList<Markup> arrows()
{
    return {mark(MarkupTool::arrow, {{0.1, 0.8}, {0.45, 0.3}}),
            mark(MarkupTool::arrow, {{0.55, 0.9}, {0.9, 0.6}}, "1F6FEB", 0.02),
            with(mark(MarkupTool::arrow, {{0.9, 0.15}, {0.6, 0.35}}, "22A559", 0.01),
                 [](Markup& m) { m.style = styled([](MarkupStyle& s) { s.shadow = true; }); })};
}

QList<Markup> shapes()
{
    return {mark(MarkupTool::rectangle, {{0.05, 0.1}, {0.3, 0.45}}),
            with(mark(MarkupTool::rectangle, {{0.35, 0.1}, {0.6, 0.45}}, "1F6FEB"),
                 [](Markup& m) {
                     m.style = styled([](MarkupStyle& s) {
                         s.fill = true;
                         s.fillColor = "FFD33D";
                         s.outline = false;
                     });
                 }),
            with(mark(MarkupTool::rectangle, {{0.68, 0.1}, {0.93, 0.45}}, "1F6FEB", 0.012),
                 [](Markup& m) {
                     m.style = styled([](MarkupStyle& s) {
                         s.fill = true;
                         s.fillColor = "FFFFFF";
                         s.shadow = true;
                         s.shadowBlur = 0.02;
                         s.shadowOffsetX = 0.01;
                         s.shadowOffsetY = 0.02;
                     });
                 }),
            mark(MarkupTool::ellipse, {{0.3, 0.9}, {0.05, 0.55}}),
            with(mark(MarkupTool::ellipse, {{0.4, 0.55}, {0.9, 0.9}}, "8250DF"), [](Markup& m) {
                m.style = styled([](MarkupStyle& s) {
                    s.fill = true;
                    s.fillColor = "D8C6FF";
                    s.shadow = true;
                    s.shadowColor = "8250DF";
                    s.shadowOpacity = 0.9;
                });
            })};
}

QList<Markup> pens()
{
    return {mark(MarkupTool::pen, {{0.1, 0.3}, {0.2, 0.2}, {0.3, 0.35}, {0.4, 0.2}, {0.5, 0.4}}),
            with(mark(MarkupTool::pen, {{0.1, 0.7}, {0.3, 0.9}, {0.6, 0.6}, {0.9, 0.8}}, "1F6FEB", 0.015),
                 [](Markup& m) { m.style = styled([](MarkupStyle& s) { s.shadow = true; }); }),
            mark(MarkupTool::pen, {{0.8, 0.2}})}; // a single point leaves nothing
}

QList<Markup> highlightsAndRedactions()
{
    return {mark(MarkupTool::highlight, {{0.05, 0.17}, {0.5, 0.3}}, "FFD33D"),
            mark(MarkupTool::highlight, {{0.6, 0.2}, {0.95, 0.6}}, "22A559"),
            mark(MarkupTool::redact, {{0.05, 0.5}, {0.4, 0.62}}, "FF0000"), // always black
            with(mark(MarkupTool::highlight, {{0.5, 0.7}, {0.9, 0.95}}, "E5322D"),
                 [](Markup& m) { m.style = styled([](MarkupStyle& s) { s.shadow = true; }); })}; // no shadow
}

QList<Markup> texts()
{
    auto text = [](QList<QPointF> points, QString words, QString color, std::function<void(Markup&)> change) {
        Markup m = mark(MarkupTool::text, std::move(points), std::move(color));
        m.text = std::move(words);
        change(m);
        return m;
    };
    return {text({{0.04, 0.14}}, "Plain text", "20242D", [](Markup&) {}),
            text({{0.04, 0.3}, {0.45, 0.3}}, "Wrapped inside a box that is narrow", "1F6FEB",
                 [](Markup& m) { m.fontSize = 0.05; }),
            text({{0.55, 0.14}}, "On a fill", "20242D",
                 [](Markup& m) {
                     m.style = styled([](MarkupStyle& s) {
                         s.fill = true;
                         s.fillColor = "FFD33D";
                     });
                 }),
            text({{0.52, 0.35}}, "Outlined", "FFFFFF",
                 [](Markup& m) {
                     m.fontSize = 0.08;
                     m.style = styled([](MarkupStyle& s) {
                         s.textOutline = true;
                         s.outlineColor = "20242D";
                         s.shadow = true;
                     });
                 }),
            text({{0.05, 0.72}}, "Turned", "E5322D",
                 [](Markup& m) {
                     m.fontSize = 0.06;
                     m.rotation = 20;
                 }),
            text({{0.45, 0.62}}, "Serif, regular", "20242D",
                 [](Markup& m) {
                     m.style = styled([](MarkupStyle& s) {
                         s.fontName = "DejaVu Serif";
                         s.bold = false;
                     });
                 }),
            text({{0.45, 0.8}}, "No such font\nsecond line", "8250DF",
                 [](Markup& m) { m.style = styled([](MarkupStyle& s) { s.fontName = "Kelvoran Missing Face"; }); })};
}

QList<Markup> numbers()
{
    auto badge = [](QPointF at, QString label, std::optional<QString> shape, bool shadow) {
        Markup m = mark(MarkupTool::number, {at}, "E5322D", 0.004);
        m.text = std::move(label);
        m.style = styled([&](MarkupStyle& s) {
            s.markerShape = shape;
            s.shadow = shadow;
        });
        return m;
    };
    return {badge({0.15, 0.3}, "1", std::nullopt, false),
            badge({0.4, 0.3}, "2", QString("square"), false),
            badge({0.65, 0.3}, "3", QString("diamond"), false),
            badge({0.88, 0.3}, "4", QString("bubble"), true),
            badge({0.3, 0.72}, "12", QString("hexagon"), true),
            with(mark(MarkupTool::number, {{0.7, 0.72}}, "1F6FEB", 0.012), [](Markup& m) { m.text = "5"; })};
}

QList<Markup> blurs()
{
    return {with(mark(MarkupTool::blur, {{0.05, 0.15}, {0.45, 0.5}}), [](Markup& m) { m.blurRadius = 4; }),
            with(mark(MarkupTool::blur, {{0.3, 0.4}, {0.6, 0.7}}), [](Markup& m) { m.blurRadius = 1.5; }),
            // Partly outside the picture; a radius in pixels, so it looks stronger on the small one.
            with(mark(MarkupTool::blur, {{0.7, 0.6}, {1.2, 1.3}}), [](Markup& m) { m.blurRadius = 12; }),
            mark(MarkupTool::blur, {{0.62, 0.2}, {0.98, 0.45}})};
}

QList<Markup> magnifiers()
{
    Markup under = mark(MarkupTool::text, {{0.06, 0.24}}, "E5322D");
    under.text = "Zoom";
    Markup lens = mark(MarkupTool::magnify, {{0.45, 0.35}, {0.85, 0.95}}, "20242D", 0.008);
    lens.sourceRect = QRectF(0.05, 0.2, 0.2, 0.2);
    lens.style = styled([](MarkupStyle& s) { s.magnifierBorderColor = "FFFFFF"; });
    Markup second = mark(MarkupTool::magnify, {{0.05, 0.6}, {0.3, 0.95}}, "1F6FEB");
    second.sourceRect = QRectF(0.7, 0.25, 0.1, 0.1);
    second.style = styled([](MarkupStyle& s) { s.magnification = 3; });
    Markup outline = mark(MarkupTool::magnify, {{0.88, 0.05}, {0.97, 0.2}}, "22A559"); // no detail region
    Markup above = mark(MarkupTool::arrow, {{0.02, 0.5}, {0.12, 0.3}}, "22A559");
    return {under, lens, second, outline, above};
}

QList<Markup> simplifyBlocks()
{
    auto block = [](QPointF a, QPointF b, std::optional<QString> kind, QString color, QString fill) {
        Markup m = mark(MarkupTool::simplify, {a, b}, std::move(color));
        m.style = styled([&](MarkupStyle& s) {
            s.simplifyKind = kind;
            s.fillColor = fill;
            s.shadow = true; // never drawn for blocks
        });
        return m;
    };
    return {block({0.05, 0.15}, {0.45, 0.25}, QString("text"), "5A6270", "EEF1F5"),
            block({0.05, 0.3}, {0.45, 0.5}, std::nullopt, "5A6270", "FFFFFF"),
            block({0.55, 0.15}, {0.95, 0.55}, QString("panel"), "3D7EE0", "DCE6F5"),
            block({0.05, 0.6}, {0.45, 0.95}, QString("graphic"), "E04B3D", "FFFFFF"),
            block({0.55, 0.6}, {0.95, 0.95}, QString("background"), "EEF1F5", "000000")};
}

QByteArray logoPng()
{
    QImage logo(60, 30, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x8250DF));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, 60, 30), 8, 8);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(8, 7, 16, 16));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "png");
    return bytes;
}

struct Scene {
    const char* name;
    std::function<QImage(const QImage&)> draw;
};

QImage flattened(const QImage& source, const QList<Markup>& marks, std::optional<QRectF> crop = std::nullopt)
{
    return MarkupRenderer::render(source, marks, crop);
}

const Scene scenes[] = {
    {"arrows", [](const QImage& s) { return flattened(s, arrows()); }},
    {"shapes", [](const QImage& s) { return flattened(s, shapes()); }},
    {"pens", [](const QImage& s) { return flattened(s, pens()); }},
    {"highlights", [](const QImage& s) { return flattened(s, highlightsAndRedactions()); }},
    {"texts", [](const QImage& s) { return flattened(s, texts()); }},
    {"numbers", [](const QImage& s) { return flattened(s, numbers()); }},
    {"blurs", [](const QImage& s) { return flattened(s, blurs()); }},
    {"magnifiers", [](const QImage& s) { return flattened(s, magnifiers()); }},
    {"simplify", [](const QImage& s) { return flattened(s, simplifyBlocks()); }},
    {"crop", [](const QImage& s) { return flattened(s, arrows() + numbers(), QRectF(0.1, 0.2, 0.6, 0.5)); }},
    {"watermark_text",
     [](const QImage& s) {
         CaptureBranding branding;
         branding.enabled = true;
         branding.text = "  Kelvoran  ";
         branding.color = "20242D";
         branding.width = 0.35;
         return BrandingRenderer::apply(flattened(s, shapes()), branding);
     }},
    {"watermark_logo_cropped",
     [](const QImage& s) {
         CaptureBranding branding;
         branding.enabled = true;
         branding.usesLogo = true;
         branding.logoPNG = logoPng();
         branding.position = 0;
         branding.opacity = 0.6;
         return BrandingRenderer::apply(flattened(s, arrows(), QRectF(0.4, 0.4, 0.6, 0.6)), branding);
     }},
};

struct Scaled {
    const Scene* scene;
    int scale;
};

class RendererGolden : public testing::TestWithParam<Scaled> {
protected:
    void SetUp() override { GoldenImage::pinFonts(); }
};

TEST_P(RendererGolden, MatchesThePictureCheckedByEye)
{
    const Scaled c = GetParam();
    const QImage source = Scenes::backdrop(240 * c.scale, 160 * c.scale);
    GoldenImage::expectMatches(c.scene->draw(source),
                               QStringLiteral("editor/%1_x%2").arg(QLatin1String(c.scene->name)).arg(c.scale));
}

std::vector<Scaled> allScaled()
{
    std::vector<Scaled> cases;
    for (const Scene& scene : scenes)
        for (int scale : {1, 2})
            cases.push_back({&scene, scale});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Scenes, RendererGolden, testing::ValuesIn(allScaled()),
                         [](const testing::TestParamInfo<Scaled>& info) {
                             return std::string(info.param.scene->name) + "_x" + std::to_string(info.param.scale);
                         });

} // namespace
