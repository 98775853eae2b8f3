#include "recognition/redaction_review_sheet.h"

#include "widgets/editor_action_style.h"
#include "widgets/sheet_text.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using SheetText::Style;

namespace {

constexpr int sheetWidth = 720;
constexpr int margin = 24;
constexpr int imageHeightLimit = 340;
constexpr int listHeightLimit = 150;

QColor orange(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? QColor(255, 159, 10) : QColor(255, 149, 0);
}

// The screenshot at its fitted size with the suggested areas over it: orange and see-through
// while off, black once switched on, each numbered at its top-left corner.
class RedactionAreas final : public QWidget {
public:
    RedactionAreas(QImage image, const RedactionReviewModel& model, QWidget* parent)
        : QWidget(parent), image_(std::move(image)), model_(model)
    {
        const QSizeF natural = image_.isNull() ? QSizeF() : image_.deviceIndependentSize();
        const QSizeF room(sheetWidth - 2 * margin, imageHeightLimit);
        setFixedSize(natural.isEmpty() ? QSize(0, 0) : natural.scaled(room, Qt::KeepAspectRatio).toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF frame(rect());
        painter.drawImage(frame, image_);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = orange(palette());
        QColor translucent = accent;
        translucent.setAlphaF(0.35);
        QFont badgeFont = font();
        badgeFont.setPointSizeF(badgeFont.pointSizeF() * 0.88);
        badgeFont.setBold(true);
        painter.setFont(badgeFont);
        const QFontMetricsF metrics(badgeFont);
        const QList<RedactionSuggestion>& suggestions = model_.suggestions();
        for (qsizetype i = 0; i < suggestions.size(); ++i) {
            const QRectF r = suggestions[i].rect;
            const QRectF box(r.x() * frame.width(), r.y() * frame.height(), r.width() * frame.width(),
                             r.height() * frame.height());
            painter.fillRect(box, model_.isSelected(suggestions[i].id) ? QColor(Qt::black) : translucent);
            painter.setPen(QPen(accent, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            const QString number = QString::number(i + 1);
            const QRectF badge(box.topLeft(), metrics.size(Qt::TextSingleLine, number) + QSizeF(4, 4));
            painter.fillRect(badge, accent);
            painter.setPen(Qt::black);
            painter.drawText(badge, Qt::AlignCenter, number);
        }
    }

private:
    QImage image_;
    const RedactionReviewModel& model_;
};

} // namespace

RedactionReview::RedactionReview(QImage image, QList<RedactionSuggestion> suggestions, Apply apply,
                                 std::function<void()> cancel, QWidget* parent)
    : QDialog(parent), model_(std::move(suggestions)), apply_(std::move(apply)), cancel_(std::move(cancel))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Review suggested redactions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(16);

    column->addWidget(SheetText::label(tr("Review suggested redactions"), Style::title2, false, this));
    column->addWidget(SheetText::label(tr("Select areas to hide. Suggestions may miss private information or include "
                                          "innocent text. Check the whole image before sharing."),
                                       Style::body, false, this));
    areas_ = new RedactionAreas(std::move(image), model_, this);
    areas_->setObjectName(QStringLiteral("areas"));
    column->addWidget(areas_, 0, Qt::AlignLeft);
    if (model_.suggestions().isEmpty())
        column->addWidget(SheetText::label(tr("No suggestions found. This does not mean the screenshot is safe to share."),
                                           Style::body, false, this));

    auto* list = new QScrollArea(this);
    list->setObjectName(QStringLiteral("areaList"));
    list->setFrameShape(QFrame::NoFrame);
    list->setWidgetResizable(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->viewport()->setAutoFillBackground(false);
    auto* rows = new QWidget(list);
    rows->setAutoFillBackground(false);
    auto* rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    const QList<RedactionSuggestion>& all = model_.suggestions();
    for (qsizetype i = 0; i < all.size(); ++i) {
        // A check box reads "&" as a shortcut mark; the category is shown as it is.
        QString category = all[i].category;
        category.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* row = new QCheckBox(tr("Area %1: %2").arg(i + 1).arg(category), rows);
        connect(row, &QCheckBox::toggled, this, [this, id = all[i].id](bool on) { setSelected(id, on); });
        rowsColumn->addWidget(row);
    }
    rowsColumn->addStretch();
    list->setWidget(rows);
    list->setFixedHeight(all.isEmpty() ? 0 : std::min(rows->sizeHint().height(), listHeightLimit));
    column->addWidget(list);

    column->addWidget(SheetText::label(tr("Solid redaction is flattened into image exports. Editable projects retain "
                                          "the original; share the exported image, not the project."),
                                       Style::caption, true, this));

    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    auto* cancelButton = new QPushButton(tr("Cancel"), buttons);
    connect(cancelButton, &QPushButton::clicked, this, [this] { run(cancel_); });
    row->addWidget(cancelButton);
    row->addStretch();
    applyButton_ = new QPushButton(tr("Apply selected redactions"), buttons);
    applyButton_->setObjectName(QStringLiteral("applyRedactions"));
    applyButton_->setEnabled(false);
    connect(applyButton_, &QPushButton::clicked, this, &RedactionReview::applySelected);
    EditorActionStyle::attach(applyButton_, true);
    row->addWidget(applyButton_);
    column->addWidget(buttons);
    EditorActionStyle::attachToRow(this);
    // A fixed width; the height follows the wrapped texts at that width.
    setFixedSize(sheetWidth, column->hasHeightForWidth() ? column->totalHeightForWidth(sheetWidth)
                                                         : column->totalSizeHint().height());
}

RedactionReview::~RedactionReview() = default;

void RedactionReview::setSelected(const QUuid& id, bool on)
{
    model_.setSelected(id, on);
    applyButton_->setEnabled(model_.canApply());
    areas_->update();
}

void RedactionReview::applySelected()
{
    const QList<RedactionSuggestion> chosen = model_.chosen();
    if (!chosen.isEmpty())
        run([&] { apply_(chosen); });
}

// While a caller's action runs, closing the sheet is the caller's doing and goes through.
void RedactionReview::run(const std::function<void()>& action)
{
    if (inAction_)
        return;
    const QPointer<RedactionReview> self(this);
    inAction_ = true;
    action();
    if (self)
        inAction_ = false;
}

void RedactionReview::reject()
{
    if (inAction_)
        QDialog::reject();
    else
        run(cancel_);
}

void RedactionReview::closeEvent(QCloseEvent* event)
{
    if (!inAction_) {
        // The window's close button: ask the caller once this close has been turned down, so
        // that its own close() is not swallowed by this one.
        event->ignore();
        QMetaObject::invokeMethod(
            this, [this] { run(cancel_); }, Qt::QueuedConnection);
        return;
    }
    done(QDialog::Rejected);
    event->accept();
}
