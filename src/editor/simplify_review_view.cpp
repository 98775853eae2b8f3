#include "editor/simplify_review_view.h"

#include "model/kelv_error.h"
#include "recognition/simplify_detection.h"
#include "recognition/simplify_review_model.h"
#include "rendering/markup_renderer.h"
#include "widgets/canvas_input_overlay.h"
#include "widgets/editor_action_style.h"
#include "widgets/sheet_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using SheetText::Style;

// The picture, fitted and centred on a faint rounded backdrop, with the chosen blocks drawn in
// (or without them while comparing), the hovered region and the dragged area outlined, and
// the pointer layer over exactly the picture.
class SimplifyCanvas final : public QWidget {
public:
    SimplifyCanvas(SimplifyReviewModel& model, QWidget* parent) : QWidget(parent), model_(model)
    {
        input_ = new EditorCanvasInput([this](std::optional<QPointF> p) { model_.hover(p); },
                                       [this](QPointF start, QPointF current) { model_.drag(start, current); },
                                       [this](QPointF start, QPointF end) { model_.finishDrag(start, end); }, this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    QRectF picture() const
    {
        const QImage& image = model_.image();
        const QSizeF natural = image.isNull() ? QSizeF() : image.deviceIndependentSize();
        if (natural.isEmpty())
            return {};
        const qreal scale = std::min(width() / natural.width(), height() / natural.height());
        const QSizeF shown = natural * scale;
        return {QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown};
    }

    EditorCanvasInput& input() const { return *input_; }

protected:
    void resizeEvent(QResizeEvent*) override { input_->setGeometry(picture().toAlignedRect()); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(EditorActionStyle::chipPath(QRectF(rect()), 10), QColor::fromRgbF(0, 0, 0, 0.08));
        const QRectF shown = picture();
        if (shown.isEmpty())
            return;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(shown, model_.showOriginal() ? model_.image() : preview());
        if (model_.showOriginal())
            return;
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        auto outline = [&](const QRectF& r) {
            painter.drawRect(QRectF(shown.x() + r.x() * shown.width(), shown.y() + r.y() * shown.height(),
                                    r.width() * shown.width(), r.height() * shown.height()));
        };
        if (const std::optional<QRectF> hovered = model_.hoveredRect())
            outline(*hovered);
        if (const std::optional<QRectF> dragged = model_.dragRect())
            outline(*dragged);
    }

private:
    // The picture with its blocks, drawn again only when the blocks change.
    const QImage& preview()
    {
        const QList<Markup>& marks = model_.previewMarkups();
        if (rendered_.isNull() || marks != renderedFor_) {
            renderedFor_ = marks;
            try {
                rendered_ = marks.isEmpty() ? model_.image() : MarkupRenderer::render(model_.image(), marks);
            } catch (const KelvError&) {
                rendered_ = model_.image();
            }
        }
        return rendered_;
    }

    SimplifyReviewModel& model_;
    EditorCanvasInput* input_;
    QImage rendered_;
    QList<Markup> renderedFor_;
};

namespace {

QPushButton* toolbarButton(const QString& text, QWidget* parent, QHBoxLayout* row)
{
    auto* button = new QPushButton(text, parent);
    row->addWidget(button);
    return button;
}

// A labelled choice of a fixed width, as the options row shows them.
QComboBox* picker(const QString& label, int width, QWidget*& holder, QWidget* parent)
{
    holder = new QWidget(parent);
    holder->setFixedWidth(width);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(label, holder);
    text->setTextFormat(Qt::PlainText);
    row->addWidget(text);
    auto* box = new QComboBox(holder);
    row->addWidget(box, 1);
    return box;
}

} // namespace

SimplifyReview::SimplifyReview(QImage image, QList<SimplifyRegion> regions, QList<Markup> existing,
                               std::function<void(const QList<Markup>&)> apply, std::function<void()> cancel,
                               QWidget* parent)
    : QWidget(parent), model_(new SimplifyReviewModel(std::move(image), std::move(regions), std::move(existing),
                                                      std::move(apply), std::move(cancel), this)),
      plainStyle_(new EditorActionStyle(false)), onStyle_(new EditorActionStyle(true))
{
    plainStyle_->setParent(this);
    onStyle_->setParent(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 12);
    column->setSpacing(8);

    auto* toolbar = new QWidget(this);
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(8);
    tools->addWidget(SheetText::label(tr("Simplify"), Style::headline, false, toolbar));
    connect(toolbarButton(tr("Simplify all"), toolbar, tools), &QPushButton::clicked, model_,
            &SimplifyReviewModel::simplifyAll);
    connect(toolbarButton(tr("Text only"), toolbar, tools), &QPushButton::clicked, model_,
            &SimplifyReviewModel::textOnly);
    selectArea_ = toolbarButton(tr("Select area"), toolbar, tools);
    selectArea_->setCheckable(true);
    connect(selectArea_, &QPushButton::toggled, model_, &SimplifyReviewModel::setDrawArea);
    compare_ = toolbarButton(tr("Compare"), toolbar, tools);
    compare_->setCheckable(true);
    connect(compare_, &QPushButton::toggled, model_, &SimplifyReviewModel::setShowOriginal);
    connect(toolbarButton(tr("Reset"), toolbar, tools), &QPushButton::clicked, model_, &SimplifyReviewModel::reset);
    tools->addStretch();
    connect(toolbarButton(tr("Done"), toolbar, tools), &QPushButton::clicked, model_, &SimplifyReviewModel::done);
    for (QPushButton* button : toolbar->findChildren<QPushButton*>())
        button->setStyle(plainStyle_);
    column->addWidget(toolbar);

    auto* options = new QWidget(this);
    auto* optionRow = new QHBoxLayout(options);
    optionRow->setContentsMargins(0, 0, 0, 0);
    QWidget* palettePicker = nullptr;
    palette_ = picker(tr("Colors"), 215, palettePicker, options);
    palette_->setObjectName(QStringLiteral("palette"));
    for (const QString& name : SimplifyDetection::paletteNames())
        palette_->addItem(name, name);
    connect(palette_, &QComboBox::currentIndexChanged, this,
            [this](int index) { model_->setPalette(palette_->itemData(index).toString()); });
    optionRow->addWidget(palettePicker);
    keepBackground_ = new QCheckBox(tr("Keep background"), options);
    connect(keepBackground_, &QCheckBox::toggled, model_, &SimplifyReviewModel::setKeepBackground);
    optionRow->addWidget(keepBackground_);
    areaMode_ = picker(tr("Area"), 210, areaPicker_, options);
    areaMode_->setObjectName(QStringLiteral("areaMode"));
    areaMode_->addItem(tr("Objects inside"), SimplifyReviewModel::objectsInside);
    areaMode_->addItem(tr("One solid box"), SimplifyReviewModel::oneBox);
    connect(areaMode_, &QComboBox::currentIndexChanged, this,
            [this](int index) { model_->setAreaMode(areaMode_->itemData(index).toString()); });
    optionRow->addWidget(areaPicker_);
    optionRow->addStretch();
    // The options are small controls.
    for (QWidget* control : options->findChildren<QWidget*>())
        SheetText::setStyle(control, Style::caption);
    column->addWidget(options);

    canvas_ = new SimplifyCanvas(*model_, this);
    column->addWidget(canvas_, 1);

    message_ = SheetText::label(QString(), Style::caption, true, this);
    message_->setObjectName(QStringLiteral("message"));
    column->addWidget(message_);

    connect(model_, &SimplifyReviewModel::changed, this, &SimplifyReview::refresh);
    refresh();
}

SimplifyReview::~SimplifyReview() = default;

QRect SimplifyReview::pictureRect() const
{
    return canvas_->picture().translated(canvas_->pos()).toAlignedRect();
}

void SimplifyReview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        model_->prepare();
}

void SimplifyReview::refresh()
{
    const SimplifyReviewModel& m = *model_;
    for (auto [button, on] : {std::pair{selectArea_, m.drawArea()}, std::pair{compare_, m.showOriginal()}}) {
        const QSignalBlocker block(button);
        button->setChecked(on);
        // The chip shows whether the toggle is on.
        if (EditorActionStyle* style = on ? onStyle_ : plainStyle_; button->style() != style)
            button->setStyle(style);
    }
    {
        const QSignalBlocker block(palette_);
        palette_->setCurrentIndex(std::max(0, palette_->findData(m.palette())));
    }
    {
        const QSignalBlocker block(keepBackground_);
        keepBackground_->setChecked(m.keepBackground());
    }
    {
        const QSignalBlocker block(areaMode_);
        areaMode_->setCurrentIndex(std::max(0, areaMode_->findData(m.areaMode())));
    }
    areaPicker_->setVisible(m.drawArea());
    switch (m.message()) {
    case SimplifyReviewModel::Message::noObjects:
        message_->setText(tr("No objects found here. Try a larger area."));
        break;
    case SimplifyReviewModel::Message::missedClick:
        message_->setText(tr("No suggested object here. Use Select area."));
        break;
    case SimplifyReviewModel::Message::dragHint:
        message_->setText(tr("Drag around the objects to simplify. Changes are editable and can be undone."));
        break;
    case SimplifyReviewModel::Message::clickHint:
        message_->setText(tr("Click a simplified object to restore it. Changes stay in this editor. Use Redact for "
                             "private information."));
        break;
    }
    canvas_->update();
}
