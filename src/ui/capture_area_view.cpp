#include "ui/capture_area_view.h"

#include "model/capture_format.h"
#include "ui/capture_panel.h"
#include "ui/session_state.h"
#include "widgets/palette_icon.h"
#include "widgets/segmented_picker_view.h"
#include "widgets/sheet_text.h"
#include "widgets/tint_panel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>

CaptureAreaView::CaptureAreaView(CapturePanel& panel, QWidget* startRow, QWidget* parent)
    : QWidget(parent), panel_(panel), startRow_(startRow)
{
    card_ = new TintPanel(14);
    card_->setObjectName(QStringLiteral("captureAreaCard"));
    card_->setMinimumWidth(cardMinimumWidth);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(SheetText::label(QStringLiteral("Capture area"), SheetText::Style::headline, false));

    area_ = new SegmentedPickerView(QStringLiteral("Area"));
    area_->setObjectName(QStringLiteral("areaPicker"));
    area_->addSegment(QStringLiteral("Select region"), QStringLiteral("region"));
    area_->addSegment(QStringLiteral("Main display"), QStringLiteral("display"));
    area_->addSegment(QStringLiteral("Window"), QStringLiteral("window"));
    connect(area_, &SegmentedPickerView::picked, &panel_, &CapturePanel::setTarget);
    column->addWidget(area_);

    windowRow_ = new QWidget;
    auto* windowRow = new QHBoxLayout(windowRow_);
    windowRow->setContentsMargins(0, 0, 0, 0);
    window_ = new QComboBox;
    window_->setObjectName(QStringLiteral("windowPicker"));
    window_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    window_->setMinimumContentsLength(16);
    auto* windowLabel = new QLabel(QStringLiteral("Window"));
    windowLabel->setBuddy(window_);
    windowRow->addWidget(windowLabel);
    windowRow->addWidget(window_, 1);
    auto* reload = new QToolButton;
    reload->setIcon(PaletteIcon::inked(QStringLiteral("arrow.clockwise")));
    if (reload->icon().isNull())
        reload->setText(QStringLiteral("↻"));
    reload->setAccessibleName(QStringLiteral("Refresh windows"));
    connect(reload, &QToolButton::clicked, &panel_.session(), &SessionState::refreshWindows);
    windowRow->addWidget(reload);
    connect(window_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = window_->itemData(index);
        panel_.session().selectWindow(id.isValid() ? std::optional<std::uint32_t>(id.toUInt()) : std::nullopt);
    });
    column->addWidget(windowRow_);

    shapeRow_ = new QWidget;
    auto* shapeRow = new QHBoxLayout(shapeRow_);
    shapeRow->setContentsMargins(0, 0, 0, 0);
    shape_ = new QComboBox;
    shape_->setObjectName(QStringLiteral("shapePicker"));
    for (const CaptureFormat format : CaptureFormat::allCases())
        shape_->addItem(format.title(), format.rawValue());
    auto* shapeLabel = new QLabel(QStringLiteral("Shape"));
    shapeLabel->setBuddy(shape_);
    shapeRow->addWidget(shapeLabel);
    shapeRow->addWidget(shape_, 1);
    connect(shape_, &QComboBox::activated, this,
            [this](int index) { panel_.setFormat(shape_->itemData(index).toString()); });
    column->addWidget(shapeRow_);
    // The rows that come and go pack at the top of a card kept at its tallest.
    column->addStretch();

    startRow_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSizeConstraint(QLayout::SetNoConstraint);
    arrange();

    connect(&panel_, &CapturePanel::changed, this, &CaptureAreaView::refresh);
    connect(&panel_.session(), &SessionState::windowsChanged, this, &CaptureAreaView::refreshWindows);
    connect(&panel_.session(), &SessionState::selectedWindowIDChanged, this, &CaptureAreaView::refreshWindows);
    refresh();
}

void CaptureAreaView::refresh()
{
    const QString target = panel_.target();
    area_->setValue(target);
    windowRow_->setVisible(target == QLatin1String("window"));
    shapeRow_->setVisible(panel_.showsShapePicker());
    reserveRows();
    // A stored shape that names no format shows no entry and stays as stored.
    shape_->setCurrentIndex(shape_->findData(panel_.format()));
    refreshWindows();
}

void CaptureAreaView::refreshWindows()
{
    const SessionState& model = panel_.session();
    const QSignalBlocker block(window_);
    window_->clear();
    window_->addItem(QStringLiteral("Choose a window"));
    for (const ShareableWindow& window : model.windows())
        window_->addItem(CapturePanel::windowTitle(window), QVariant::fromValue(uint(window.windowID)));
    const std::optional<std::uint32_t> chosen = model.selectedWindowID();
    window_->setCurrentIndex(chosen ? window_->findData(QVariant::fromValue(uint(*chosen))) : 0);
}

void CaptureAreaView::reserveRows()
{
    // The card keeps the height of all its rows, so the card and the start button beside it
    // stay where a click aims whichever rows the target shows.
    auto* column = static_cast<QVBoxLayout*>(card_->layout());
    const QMargins margins = column->contentsMargins();
    int height = margins.top() + margins.bottom();
    int rows = 0;
    for (int i = 0; i < column->count(); ++i) {
        if (QWidget* row = column->itemAt(i)->widget()) {
            height += row->sizeHint().height();
            ++rows;
        }
    }
    card_->setMinimumHeight(height + column->spacing() * (rows - 1));
}

QSize CaptureAreaView::minimumSizeHint() const
{
    return {cardMinimumWidth, layout_->minimumSize().height()};
}

void CaptureAreaView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void CaptureAreaView::arrange()
{
    const int spacing = 20;
    const bool narrow = width() < cardMinimumWidth + spacing + startRow_->sizeHint().width();
    if (narrow == narrow_ && layout_->count() > 0)
        return;
    narrow_ = narrow;
    layout_->removeWidget(card_);
    layout_->removeWidget(startRow_);
    if (narrow) {
        layout_->setDirection(QBoxLayout::TopToBottom);
        layout_->setSpacing(16);
        layout_->addWidget(card_);
        layout_->addWidget(startRow_, 0, Qt::AlignRight);
    } else {
        layout_->setDirection(QBoxLayout::LeftToRight);
        layout_->setSpacing(spacing);
        layout_->addWidget(card_, 1);
        layout_->addWidget(startRow_, 0, Qt::AlignVCenter);
    }
}
