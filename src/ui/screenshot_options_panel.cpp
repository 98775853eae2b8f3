#include "ui/screenshot_options_panel.h"

#include "ui/capture_panel.h"
#include "ui/session_state.h"
#include "widgets/palette_icon.h"
#include "widgets/sheet_text.h"

#include <QAbstractButton>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct Destination {
    const char* value;
    const char* title;
    const char* description;
    const char* icon;
};
constexpr Destination destinations[] = {
    {"editor", "Open editor", "Add arrows, text, and markup.", "document-edit"},
    {"clipboard", "Copy to clipboard", "Copy and return here. Edit only when you choose.", "edit-copy"},
    {"library", "Save image", "Save a PNG in your Screenshots folder.", "document-save"},
};

// One after-capture choice: its symbol, title and description, and a mark when chosen.
class DestinationRow : public QAbstractButton {
public:
    DestinationRow(const Destination& row) : row_(row)
    {
        setText(QString::fromUtf8(row.title));
        setAccessibleDescription(QString::fromUtf8(row.description));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override { return {240, heightForWidth(width() > 0 ? width() : 240)}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QRect description = QFontMetrics(captionFont())
                                      .boundingRect(QRect(0, 0, qMax(80, width - textLeft() - markWidth), 1000),
                                                    Qt::TextWordWrap, QString::fromUtf8(row_.description));
        return 10 + fontMetrics().height() + 5 + description.height() + 10;
    }

protected:
    static int textLeft() { return 10 + 24 + 12; }
    // The mark and the space around it, at the trailing edge.
    static constexpr int markWidth = 10 + 30;
    QFont captionFont() const
    {
        QFont caption = font();
        caption.setPointSizeF(font().pointSizeF() * 0.85);
        return caption;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        if (isChecked()) {
            QColor fill = accent;
            fill.setAlphaF(0.08);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 10, 10);
            painter.fillPath(path, fill);
        }
        drawSymbol(painter, QRectF(14, 11, 16, 18));
        QFont title = font();
        title.setWeight(QFont::Medium);
        painter.setFont(title);
        painter.setPen(palette().color(QPalette::WindowText));
        const int right = width() - markWidth;
        const QRect titleRect(textLeft(), 10, right - textLeft(), QFontMetrics(title).height());
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, text());
        painter.setFont(captionFont());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(QRect(textLeft(), titleRect.bottom() + 5, right - textLeft(), height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromUtf8(row_.description));
        // The mark: a filled accent circle with a tick, or an empty circle.
        const QRectF mark(width() - 10 - 20, 10, 18, 18);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawEllipse(mark);
            painter.setPen(QPen(palette().color(QPalette::HighlightedText), 2, Qt::SolidLine, Qt::RoundCap));
            painter.drawPolyline(QPolygonF{mark.topLeft() + QPointF(5, 9.5), mark.topLeft() + QPointF(8, 12.5),
                                           mark.topLeft() + QPointF(13, 6)});
        } else {
            painter.setPen(QPen(palette().color(QPalette::PlaceholderText), 1.3));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(mark.adjusted(0.65, 0.65, -0.65, -0.65));
        }
    }

private:
    // Where the desktop has no icon theme: a pencil, a clipboard or a stack, in the text colour.
    void drawSymbol(QPainter& painter, const QRectF& box) const
    {
        painter.save();
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        const QString value = QString::fromLatin1(row_.value);
        if (value == QLatin1String("editor")) {
            painter.drawPolygon(QPolygonF{box.bottomLeft() + QPointF(1, -1), box.bottomLeft() + QPointF(2, -5),
                                          box.topRight() + QPointF(-4, 2), box.topRight() + QPointF(-1, 5),
                                          box.bottomLeft() + QPointF(5, -2)});
        } else if (value == QLatin1String("clipboard")) {
            painter.drawRoundedRect(box.adjusted(1, 2, -1, 0), 2, 2);
            painter.drawRoundedRect(QRectF(box.center().x() - 4, box.top(), 8, 4), 1, 1);
        } else {
            painter.drawRoundedRect(box.adjusted(4, 1, 0, -5), 2, 2);
            painter.drawRoundedRect(box.adjusted(0, 5, -4, -1), 2, 2);
        }
        painter.restore();
    }

    Destination row_;
};

} // namespace

ScreenshotOptionsPanel::ScreenshotOptionsPanel(CapturePanel& panel, QWidget* parent) : QWidget(parent), panel_(panel)
{
    using SheetText::Style;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(SheetText::label(QStringLiteral("After capture"), Style::headline, false));
    for (const Destination& row : destinations) {
        auto* button = new DestinationRow(row);
        button->setObjectName(QStringLiteral("destination-") + QString::fromLatin1(row.value));
        const QString value = QString::fromLatin1(row.value);
        connect(button, &QAbstractButton::clicked, this, [this, value] { panel_.setDestination(value); });
        column->addWidget(button);
        rows_.append(button);
    }
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    scrolling_ = new QPushButton(PaletteIcon::inked(QStringLiteral("arrow.down.to.line")), QStringLiteral("Scrolling screenshot"));
    scrolling_->setObjectName(QStringLiteral("scrollingScreenshot"));
    connect(scrolling_, &QPushButton::clicked, &panel_, &CapturePanel::startScrolling);
    column->addWidget(scrolling_, 0, Qt::AlignLeft);
    column->addWidget(
        SheetText::label(QStringLiteral("Add overlapping frames as you scroll. Kelvoran stitches them together."),
                         Style::caption, true));

    SessionState& model = panel_.session();
    for (auto signal : {&SessionState::busyChanged, &SessionState::recordingChanged, &SessionState::scrollCountChanged})
        connect(&model, signal, this, &ScreenshotOptionsPanel::refresh);
    connect(&panel_, &CapturePanel::changed, this, &ScreenshotOptionsPanel::refresh);
    refresh();
}

QAbstractButton* ScreenshotOptionsPanel::destinationRow(const QString& value) const
{
    for (QAbstractButton* row : rows_) {
        if (row->objectName() == QStringLiteral("destination-") + value)
            return row;
    }
    return nullptr;
}

void ScreenshotOptionsPanel::refresh()
{
    const QString destination = panel_.destination();
    for (QAbstractButton* row : std::as_const(rows_)) {
        row->setChecked(row->objectName() == QStringLiteral("destination-") + destination);
        row->update();
    }
    const SessionState& model = panel_.session();
    scrolling_->setEnabled(!model.busy() && !model.recording() && model.scrollCount() < 1);
}
