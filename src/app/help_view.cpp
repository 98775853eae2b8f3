#include "app/help_view.h"

#include "widgets/sheet_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QColor indigo(0x58, 0x56, 0xd6);

// A closed book, filled or outlined, drawn at `size` points.
QPixmap book(int size, bool filled, const QColor& colour, qreal ratio)
{
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF cover(size * 0.2, size * 0.1, size * 0.6, size * 0.8);
    p.setPen(QPen(colour, qMax(1.0, size / 14.0)));
    p.setBrush(filled ? QBrush(colour) : Qt::NoBrush);
    p.drawRoundedRect(cover, size * 0.08, size * 0.08);
    // The spine.
    p.setPen(QPen(filled ? QColor(Qt::white) : colour, qMax(1.0, size / 14.0)));
    p.drawLine(QPointF(cover.left() + size * 0.14, cover.top() + 1),
               QPointF(cover.left() + size * 0.14, cover.bottom() - 1));
    return pixmap;
}

QFrame* line(QFrame::Shape shape)
{
    auto* divider = new QFrame;
    divider->setFrameShape(shape);
    divider->setFrameShadow(QFrame::Sunken);
    return divider;
}

} // namespace

HelpView::HelpView(QWidget* parent) : HelpView(HelpArticles::load(), parent) {}

HelpView::HelpView(QList<HelpArticle> articles, QWidget* parent) : QDialog(parent), articles_(std::move(articles))
{
    using SheetText::Style;
    setWindowTitle(QStringLiteral("Kelvoran Help"));
    setFixedSize(860, 620);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    auto* icon = new QLabel;
    icon->setPixmap(book(24, true, indigo, devicePixelRatioF()));
    header->addWidget(icon);
    header->addSpacing(6);
    header->addWidget(SheetText::label(QStringLiteral("Kelvoran Help"), Style::title2, false));
    header->addStretch();
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(done);

    auto* sidebar = new QWidget;
    sidebar->setFixedWidth(240);
    auto* sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    sidebarLayout->setSpacing(0);
    search_ = new QLineEdit;
    search_->setPlaceholderText(QStringLiteral("Search guides"));
    search_->setClearButtonEnabled(true);
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(12, 12, 12, 12);
    searchRow->addWidget(search_);
    sidebarLayout->addLayout(searchRow);
    list_ = new QListWidget;
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setWordWrap(true);
    list_->setSpacing(0);
    list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    auto* listRow = new QHBoxLayout;
    listRow->setContentsMargins(12, 0, 4, 0);
    listRow->addWidget(list_);
    sidebarLayout->addLayout(listRow, 1);
    connect(search_, &QLineEdit::textChanged, this, [this] { showList(); });
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { select(item->data(Qt::UserRole).toString()); });

    // The article, or the notice that none can be shown.
    pane_ = new QStackedWidget;
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    article_ = new QWidget;
    scroll->setWidget(article_);
    pane_->addWidget(scroll);
    auto* unavailable = new QWidget;
    auto* notice = new QVBoxLayout(unavailable);
    notice->addStretch();
    auto* noticeIcon = new QLabel;
    noticeIcon->setPixmap(book(40, false, palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
    notice->addWidget(noticeIcon, 0, Qt::AlignHCenter);
    QLabel* title = SheetText::label(QStringLiteral("Guides unavailable"), Style::title2, false);
    title->setAlignment(Qt::AlignHCenter);
    notice->addWidget(title);
    QLabel* description =
        SheetText::label(QStringLiteral(
                             "The app's help resources could not be loaded. Reinstall the complete app package."),
                         Style::body, true);
    description->setAlignment(Qt::AlignHCenter);
    notice->addWidget(description);
    notice->addStretch();
    pane_->addWidget(unavailable);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(sidebar);
    body->addWidget(line(QFrame::VLine));
    body->addWidget(pane_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(line(QFrame::HLine));
    layout->addLayout(body, 1);

    showList();
    showArticle();
}

void HelpView::setQuery(const QString& query)
{
    search_->setText(query);
}

void HelpView::select(const QString& id)
{
    selection_ = id;
    showList();
    showArticle();
}

QStringList HelpView::listedTitles() const
{
    QStringList titles;
    for (int row = 0; row < list_->count(); ++row)
        titles << list_->item(row)->text();
    return titles;
}

QList<HelpView::Block> HelpView::shownBlocks() const
{
    return pane_->currentIndex() == 0 ? blocks_ : QList<Block>();
}

void HelpView::showList()
{
    list_->clear();
    const QColor accent = palette().color(QPalette::Highlight);
    for (const HelpArticle& article : HelpArticles::filtered(articles_, search_->text())) {
        auto* item = new QListWidgetItem(article.title, list_);
        item->setData(Qt::UserRole, article.id);
        QFont font = item->font();
        font.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 0.95 : 9.5);
        item->setFont(font);
        // 6 points above and below the title.
        item->setSizeHint(QSize(0, QFontMetrics(font).height() + 12));
        if (article.id == selection_)
            item->setForeground(accent);
    }
}

void HelpView::showArticle()
{
    using SheetText::Style;
    // Found among all articles: a search that hides the chosen one leaves it shown.
    const auto found =
        std::find_if(articles_.cbegin(), articles_.cend(), [this](const HelpArticle& a) { return a.id == selection_; });
    blocks_.clear();
    delete article_->layout();
    qDeleteAll(article_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    if (found == articles_.cend()) {
        pane_->setCurrentIndex(1);
        return;
    }
    articleLayout_ = new QVBoxLayout(article_);
    articleLayout_->setContentsMargins(28, 28, 28, 28);
    articleLayout_->setSpacing(16);
    articleLayout_->addWidget(SheetText::label(found->title, Style::title, false));
    for (const QString& paragraph : HelpArticles::paragraphs(found->body)) {
        const bool heading = paragraph.startsWith(QStringLiteral("## "));
        const QString text = heading ? paragraph.mid(3) : paragraph;
        blocks_.append({text, heading});
        if (heading) {
            articleLayout_->addSpacing(8);
            articleLayout_->addWidget(SheetText::label(text, Style::headline, false));
        } else {
            QLabel* label = SheetText::label({}, Style::body, false);
            // Plain text with 5 points between lines; the text stays selectable.
            label->setTextFormat(Qt::RichText);
            label->setText(QStringLiteral("<div style=\"line-height: 140%;\">%1</div>")
                               .arg(text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))));
            articleLayout_->addWidget(label);
        }
    }
    articleLayout_->addStretch();
    pane_->setCurrentIndex(0);
}
