#include "widgets/color_well_view.h"

#include "widgets/color_hex.h"

#include <QColorDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

constexpr QSize swatchSize(28, 14);

} // namespace

ColorWellView::ColorWellView(const QString& title, bool showTitle, QWidget* parent)
    : QWidget(parent), label_(new QLabel(title, this)), swatch_(new QToolButton(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    label_->setVisible(showTitle);
    row->addWidget(label_);
    swatch_->setObjectName(QStringLiteral("swatch"));
    swatch_->setIconSize(swatchSize);
    row->addWidget(swatch_);
    setTitle(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(swatch_, &QToolButton::clicked, this, &ColorWellView::openChooser);
    setHex(QString());
}

void ColorWellView::setTitle(const QString& title)
{
    label_->setText(title);
    swatch_->setAccessibleName(title);
    if (!label_->isVisibleTo(this))
        swatch_->setToolTip(title);
    if (chooser_)
        chooser_->setWindowTitle(title);
}

QString ColorWellView::title() const
{
    return label_->text();
}

void ColorWellView::setHex(const QString& hex)
{
    if (hex == hex_ && !swatch_->icon().isNull())
        return;
    hex_ = hex;
    paintSwatch();
}

void ColorWellView::paintSwatch()
{
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(swatchSize * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A frame in the text colour at low strength, so white and black swatches read on both
    // light and dark backgrounds.
    QColor frame = palette().color(QPalette::WindowText);
    frame.setAlphaF(0.35);
    painter.setPen(QPen(frame, 1));
    painter.setBrush(colorFromHex(hex_));
    painter.drawRoundedRect(QRectF(0.5, 0.5, swatchSize.width() - 1, swatchSize.height() - 1), 3, 3);
    painter.end();
    swatch_->setIcon(QIcon(pixmap));
}

void ColorWellView::pick(const QColor& color)
{
    const std::optional<QString> hex = hexFromColor(color);
    if (!hex)
        return;
    pickedSinceOpen_ = true;
    emit picked(*hex);
}

QColorDialog* ColorWellView::chooser() const
{
    return chooser_ && chooser_->isVisible() ? chooser_ : nullptr;
}

void ColorWellView::openChooser()
{
    if (!chooser_) {
        chooser_ = new QColorDialog(this);
        chooser_->setOptions(QColorDialog::DontUseNativeDialog);
        chooser_->setWindowTitle(title());
        connect(chooser_, &QColorDialog::currentColorChanged, this, &ColorWellView::pick);
        connect(chooser_, &QDialog::rejected, this, [this] {
            if (pickedSinceOpen_)
                emit picked(openedWith_);
        });
    }
    openedWith_ = hex_;
    pickedSinceOpen_ = false;
    {
        const QSignalBlocker quiet(chooser_);
        chooser_->setCurrentColor(colorFromHex(hex_));
    }
    chooser_->show();
    chooser_->raise();
    chooser_->activateWindow();
}

void ColorWellView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintSwatch();
}

void ColorWellView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The chooser belongs to the well on screen; a hidden well's choices would go nowhere
    // visible.
    if (chooser_ && chooser_->isVisible())
        chooser_->accept();
}
