#include "guides/step_guide_organizer_view.h"

#include "guides/guide_dates.h"
#include "guides/step_guide_recorder.h"
#include "widgets/editor_action_style.h"
#include "widgets/palette_icon.h"
#include "widgets/sheet_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A row's ground: a faint rounded fill that reads on a light or dark window.
class RowFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.07);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(EditorActionStyle::chipPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12));
    }
};

QLabel* symbolLabel(const QString& name, int side, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    QPixmap pixmap = PaletteIcon::icon(name).pixmap(QSize(side, side));
    QPainter tint(&pixmap);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(pixmap.rect(), colour);
    tint.end();
    label->setPixmap(pixmap);
    return label;
}

QPushButton* actionButton(const QString& text, bool selected, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    EditorActionStyle::attach(button, selected);
    return button;
}

} // namespace

StepGuideOrganizer::StepGuideOrganizer(StepGuideRecorder& recorder, std::function<void()> create, QWidget* parent)
    : QWidget(parent), recorder_(recorder), create_(std::move(create))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);

    auto* header = new QHBoxLayout;
    auto* title = SheetText::label(QStringLiteral("Step guides"), SheetText::Style::title, false, this);
    QFont large = title->font();
    large.setPointSizeF(large.pointSizeF() * 1.3);
    title->setFont(large);
    title->setWordWrap(false);
    header->addWidget(title);
    header->addStretch(1);
    QPushButton* open = actionButton(QStringLiteral("Open guide…"), false, this);
    open->setObjectName(QStringLiteral("openGuide"));
    connect(open, &QPushButton::clicked, this, [this] { recorder_.openGuide(); });
    header->addWidget(open);
    QPushButton* newGuide = actionButton(QStringLiteral("New guide"), true, this);
    newGuide->setObjectName(QStringLiteral("newGuide"));
    connect(newGuide, &QPushButton::clicked, this, [this] {
        if (create_)
            create_();
    });
    header->addWidget(newGuide);
    column->addLayout(header);

    column->addWidget(SheetText::label(QStringLiteral("Your walkthroughs, ready to edit and share."),
                                       SheetText::Style::body, true, this));

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("searchGuides"));
    search_->setPlaceholderText(QStringLiteral("Search guides"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, &StepGuideOrganizer::rebuild);
    column->addWidget(search_);

    problem_ = SheetText::label(QString(), SheetText::Style::body, false, this);
    problem_->setObjectName(QStringLiteral("problem"));
    QPalette red = problem_->palette();
    red.setColor(QPalette::WindowText, QColor(0xd7, 0x37, 0x2f));
    problem_->setPalette(red);
    column->addWidget(problem_);

    empty_ = new QWidget(this);
    empty_->setObjectName(QStringLiteral("emptyState"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(0, 40, 0, 40);
    emptyColumn->setSpacing(10);
    emptyColumn->addWidget(symbolLabel(QStringLiteral("list.number"), 40, palette().color(QPalette::PlaceholderText),
                                       empty_),
                           0, Qt::AlignHCenter);
    auto* emptyTitle = SheetText::label(QStringLiteral("Create your first guide"), SheetText::Style::title2, false, empty_);
    emptyTitle->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(emptyTitle);
    auto* emptyText = SheetText::label(QStringLiteral("Record a walkthrough or open an existing .kelvguide file."),
                                       SheetText::Style::body, true, empty_);
    emptyText->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(emptyText);
    column->addWidget(empty_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("guideList"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget(scroll_);
    rows_ = new QVBoxLayout(content);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(10);
    rows_->addStretch(1);
    scroll_->setWidget(content);
    column->addWidget(scroll_, 1);
    // With the empty state the content still sits at the top.
    column->addStretch(0);

    connect(&recorder_, &StepGuideRecorder::recentChanged, this, &StepGuideOrganizer::rebuild);
    connect(&recorder_, &StepGuideRecorder::problemChanged, this, &StepGuideOrganizer::rebuild);
    rebuild();
}

QList<GuideFileEntry> StepGuideOrganizer::filtered(const QList<GuideFileEntry>& recent, const QString& search)
{
    if (search.isEmpty())
        return recent;
    QList<GuideFileEntry> shown;
    for (const GuideFileEntry& entry : recent)
        if (entry.title.contains(search, Qt::CaseInsensitive))
            shown.append(entry);
    return shown;
}

QString StepGuideOrganizer::detailLine(const GuideFileEntry& entry)
{
    const QLocale locale = QLocale::system();
    const QDateTime updated = entry.updated.toDateTime().toLocalTime();
    return QString::number(entry.count) + QStringLiteral(" steps · ") + GuideDates::abbreviated(updated.date(), locale)
        + QStringLiteral(", ") + locale.toString(updated.time(), QLocale::ShortFormat);
}

void StepGuideOrganizer::rebuild()
{
    problem_->setText(recorder_.problem());
    problem_->setVisible(!recorder_.problem().isEmpty());
    const bool none = recorder_.recent().isEmpty();
    empty_->setVisible(none);
    scroll_->setVisible(!none);

    // A row's own button may be what changed the list: its row goes once the click is over.
    while (rows_->count() > 1) {
        QLayoutItem* item = rows_->takeAt(0);
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    int at = 0;
    for (const GuideFileEntry& entry : filtered(recorder_.recent(), search_->text())) {
        auto* row = new RowFrame;
        row->setObjectName(QStringLiteral("guideRow"));
        row->setAccessibleName(entry.title);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 16, 16, 16);
        line->setSpacing(12);
        line->addWidget(symbolLabel(QStringLiteral("doc.richtext"), 26, QColor(0xaf, 0x52, 0xde), row));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = SheetText::label(entry.title, SheetText::Style::headline, false, row);
        title->setObjectName(QStringLiteral("rowTitle"));
        texts->addWidget(title);
        auto* detail = SheetText::label(detailLine(entry), SheetText::Style::caption, true, row);
        detail->setObjectName(QStringLiteral("rowDetail"));
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        QPushButton* edit = actionButton(QStringLiteral("Edit"), false, row);
        edit->setObjectName(QStringLiteral("edit"));
        connect(edit, &QPushButton::clicked, this, [this, entry] { recorder_.open(entry); });
        line->addWidget(edit);
        auto* more = new QToolButton(row);
        more->setObjectName(QStringLiteral("more"));
        more->setIcon(PaletteIcon::inked(QStringLiteral("ellipsis")));
        more->setAccessibleName(QStringLiteral("More"));
        more->setPopupMode(QToolButton::InstantPopup);
        more->setAutoRaise(true);
        auto* menu = new QMenu(more);
        QAction* remove = menu->addAction(QStringLiteral("Remove from list"));
        connect(remove, &QAction::triggered, this, [this, entry] { recorder_.remove(entry); });
        more->setMenu(menu);
        line->addWidget(more);
        rows_->insertWidget(at++, row);
    }
}
