#include "library/library_page_view.h"

#include "library/capture_card_actions.h"
#include "library/capture_grid_model.h"
#include "library/capture_text_index.h"
#include "library/library.h"
#include "library/thumbnail_cache.h"
#include "platform/file_manager.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int minimumCardWidth = 230;
constexpr int spacing = 18;
constexpr int pictureHeight = 150;

const QString favoriteOn = QStringLiteral("Remove favorite");
const QString favoriteOff = QStringLiteral("Add to favorites");
const QString reveal = QStringLiteral("Show in File Manager");
const QString trash = QStringLiteral("Move to Trash");

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFont scaled(QFont font, qreal factor, bool bold = false)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

int captionHeight(const QFont& font)
{
    const QFontMetrics headline(scaled(font, 1.0, true));
    const QFontMetrics caption(scaled(font, 0.85));
    return 14 + headline.height() + 6 + caption.height() + 14;
}

// One card: the picture area, the name and the kind, in a rounded outline.
class CardDelegate final : public QStyledItemDelegate {
public:
    CardDelegate(const CaptureGridModel& model, const Library& library, ThumbnailCache& thumbnails, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), library_(library), thumbnails_(thumbnails)
    {
    }

    QSize cardSize;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return cardSize; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const CaptureProject& project = model_.project(index.row());
        const QPalette& palette = option.palette;
        // The cell holds half the spacing on every side of the card.
        const qreal inset = spacing / 2.0 + 0.5;
        const QRectF card = QRectF(option.rect).adjusted(inset, inset, -inset, -inset);
        QPainterPath shape;
        shape.addRoundedRect(card, 12, 12);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipPath(shape);
        painter->fillPath(shape, palette.base());
        const QRectF area(card.left(), card.top(), card.width(), pictureHeight);
        painter->fillRect(area, palette.window());

        const QRect box = area.adjusted(8, 8, -8, -8).toAlignedRect();
        const qreal ratio = painter->device()->devicePixelRatioF();
        QImage image;
        const ThumbnailCache::State state = thumbnails_.picture(project.id, library_.thumbnailFile(project),
                                                                (QSizeF(box.size()) * ratio).toSize(), &image);
        if (state == ThumbnailCache::State::ready) {
            const QSizeF shown = (QSizeF(image.size()) / ratio)
                                     .scaled(QSizeF(box.size()), Qt::KeepAspectRatio)
                                     .boundedTo(QSizeF(image.size()) / ratio * 1.1);
            const QRectF target(box.left() + (box.width() - shown.width()) / 2,
                                box.top() + (box.height() - shown.height()) / 2, shown.width(), shown.height());
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(target, image);
        } else if (state == ThumbnailCache::State::missing) {
            painter->setPen(palette.color(QPalette::PlaceholderText));
            painter->setFont(scaled(option.font, 2.4));
            painter->drawText(area, Qt::AlignCenter, project.isVideo() ? QStringLiteral("▶") : QStringLiteral("▣"));
        }

        if (project.isVideo()) {
            const QFont badgeFont = scaled(option.font, 0.85);
            const QString length = index.data(CaptureGridModel::DurationRole).toString();
            const QFontMetricsF metrics(badgeFont);
            const QSizeF size(metrics.horizontalAdvance(length) + 10, metrics.height() + 10);
            const QRectF badge(area.right() - 10 - size.width(), area.bottom() - 10 - size.height(), size.width(),
                               size.height());
            QPainterPath pill;
            pill.addRoundedRect(badge, 5, 5);
            QColor tint = palette.color(QPalette::Base);
            tint.setAlphaF(0.8);
            painter->fillPath(pill, tint);
            painter->setFont(badgeFont);
            painter->setPen(palette.color(QPalette::Text));
            painter->drawText(badge, Qt::AlignCenter, length);
        }

        const QFont headline = scaled(option.font, 1.0, true);
        const QFont caption = scaled(option.font, 0.85);
        const QFontMetrics headlineMetrics(headline);
        const QRectF text(card.left() + 14, area.bottom() + 14, card.width() - 28, headlineMetrics.height());
        painter->setFont(headline);
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          headlineMetrics.elidedText(project.name, Qt::ElideRight, int(text.width())));
        const QRectF kind(text.left(), text.bottom() + 6, text.width(), QFontMetrics(caption).height());
        painter->setFont(caption);
        painter->setPen(palette.color(QPalette::PlaceholderText));
        painter->drawText(kind, Qt::AlignLeft | Qt::AlignVCenter,
                          (project.isVideo() ? QStringLiteral("▶ ") : QStringLiteral("▣ "))
                              + index.data(CaptureGridModel::KindRole).toString());
        if (project.favorite) {
            painter->setPen(QColor(0xf2, 0xb7, 0x05));
            painter->drawText(kind, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("★"));
        }
        painter->restore();

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool current = option.state.testFlag(QStyle::State_Selected);
        QColor outline = current ? palette.color(QPalette::Highlight) : palette.color(QPalette::Text);
        if (!current)
            outline.setAlphaF(0.15);
        painter->setPen(QPen(outline, current ? 2 : 1));
        painter->drawPath(shape);
        painter->restore();
    }

private:
    const CaptureGridModel& model_;
    const Library& library_;
    ThumbnailCache& thumbnails_;
};

} // namespace

LibraryPageView::LibraryPageView(CaptureGridModel& model, ThumbnailCache& thumbnails, Library& library,
                                 CaptureTextIndex* index, FileManager& fileManager,
                                 std::function<void(const QString&)> report, QWidget* parent)
    : QWidget(parent), model_(model), library_(library), index_(index), fileManager_(fileManager),
      report_(std::move(report))
{
    setObjectName(QStringLiteral("libraryPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(20);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(5);
    title_ = plainLabel(QString(), this);
    title_->setFont(scaled(font(), 2.0, true));
    auto* subtitle = plainLabel(QStringLiteral("Everything you’ve captured, ready for the next step."), this);
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    titles->addWidget(title_);
    titles->addWidget(subtitle);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(QStringLiteral("Search names, text and captions"));
    search_->setFixedWidth(220);
    search_->setClearButtonEnabled(true);
    header->addLayout(titles);
    header->addStretch(1);
    header->addWidget(search_, 0, Qt::AlignVCenter);
    column->addLayout(header);
    connect(search_, &QLineEdit::textEdited, this, &LibraryPageView::searchEdited);

    auto* indexRow = new QHBoxLayout;
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 0);
    progress_->setFixedWidth(80);
    progress_->setMaximumHeight(10);
    progress_->setTextVisible(false);
    cancel_ = new QPushButton(QStringLiteral("Cancel indexing"), this);
    indexButton_ = new QPushButton(QStringLiteral("Index screenshot text"), this);
    clear_ = new QPushButton(QStringLiteral("Clear text index"), this);
    status_ = plainLabel(QString(), this);
    status_->setObjectName(QStringLiteral("indexStatus"));
    status_->setFont(scaled(font(), 0.85));
    status_->setForegroundRole(QPalette::PlaceholderText);
    indexRow->addWidget(progress_);
    indexRow->addWidget(cancel_);
    indexRow->addWidget(indexButton_);
    indexRow->addWidget(clear_);
    indexRow->addWidget(status_, 1);
    column->addLayout(indexRow);

    content_ = new QStackedWidget(this);
    grid_ = new QListView(content_);
    grid_->setObjectName(QStringLiteral("captureGrid"));
    grid_->setViewMode(QListView::IconMode);
    grid_->setMovement(QListView::Static);
    grid_->setResizeMode(QListView::Adjust);
    grid_->setUniformItemSizes(true);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid_->verticalScrollBar()->setSingleStep(24);
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->viewport()->setBackgroundRole(QPalette::Window);
    grid_->setMouseTracking(true);
    auto* delegate = new CardDelegate(model, library, thumbnails, grid_);
    grid_->setItemDelegate(delegate);
    grid_->setModel(&model);
    grid_->installEventFilter(this);
    content_->addWidget(grid_);

    auto* empty = new QWidget(content_);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptySymbol_ = plainLabel(QString(), empty);
    emptySymbol_->setFont(scaled(font(), 3.0));
    emptySymbol_->setForegroundRole(QPalette::PlaceholderText);
    emptyTitle_ = plainLabel(QString(), empty);
    emptyTitle_->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle_->setFont(scaled(font(), 1.5, true));
    auto* description = plainLabel(QStringLiteral("Your saved screenshots and recordings will appear here."), empty);
    description->setForegroundRole(QPalette::PlaceholderText);
    for (QLabel* label : {emptySymbol_, emptyTitle_, description}) {
        label->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(label);
    }
    emptyColumn->addStretch(2);
    content_->addWidget(empty);
    column->addWidget(content_, 1);

    connect(grid_, &QListView::clicked, this, [this](const QModelIndex& index) { open(index.row()); });
    connect(grid_, &QListView::activated, this, [this](const QModelIndex& index) { open(index.row()); });
    connect(grid_, &QListView::customContextMenuRequested, this, &LibraryPageView::showMenu);
    // Pictures arrive one by one: only the card whose picture came is drawn again, not the
    // whole screen of cards for each.
    connect(&thumbnails, &ThumbnailCache::loaded, this, [this](const QUuid& id) {
        if (const int row = model_.rowOf(id); row >= 0)
            grid_->update(model_.index(row));
    });
    connect(&model, &QAbstractItemModel::modelReset, this, &LibraryPageView::refreshContent);
    if (index_) {
        connect(cancel_, &QPushButton::clicked, index_, &CaptureTextIndex::cancel);
        connect(indexButton_, &QPushButton::clicked, index_, [this] { index_->update(library_); });
        connect(clear_, &QPushButton::clicked, index_, &CaptureTextIndex::clear);
        connect(index_, &CaptureTextIndex::busyChanged, this, &LibraryPageView::refreshIndexRow);
        connect(index_, &CaptureTextIndex::statusChanged, this, &LibraryPageView::refreshIndexRow);
    }
    setPage(model.page());
    refreshIndexRow();
    refreshContent();
    layoutGrid();
}

LibraryPageView::~LibraryPageView() = default;

void LibraryPageView::setPage(const QString& page)
{
    const bool favorites = page == u"favorites";
    title_->setText(favorites ? QStringLiteral("Your favorites") : QStringLiteral("Your captures"));
    emptySymbol_->setText(favorites ? QStringLiteral("☆") : QStringLiteral("▤"));
    emptyTitle_->setText(favorites ? QStringLiteral("Keep the good ones close") : QStringLiteral("A clean slate"));
}

void LibraryPageView::setSearch(const QString& text)
{
    if (search_->text() != text)
        search_->setText(text);
}

void LibraryPageView::setCurrentCapture(const QUuid& id)
{
    current_ = id;
    const int row = model_.rowOf(id);
    if (row < 0)
        return;
    const QModelIndex index = model_.index(row);
    grid_->setCurrentIndex(index);
    grid_->scrollTo(index);
}

bool LibraryPageView::showsEmptyState() const
{
    return content_->currentIndex() == 1;
}

QString LibraryPageView::emptyTitle() const
{
    return emptyTitle_->text();
}

void LibraryPageView::refreshIndexRow()
{
    const bool available = index_ != nullptr;
    const bool busy = available && index_->busy();
    progress_->setVisible(busy);
    cancel_->setVisible(busy);
    indexButton_->setVisible(available && !busy);
    clear_->setVisible(available && !busy);
    status_->setVisible(available);
    const QString status = available ? index_->status() : QString();
    status_->setText(status.isEmpty() ? QStringLiteral(
                         "Text indexing is optional and stays on this computer. Reindex after editing screenshots.")
                                      : status);
}

void LibraryPageView::refreshContent()
{
    content_->setCurrentIndex(model_.rowCount() == 0 ? 1 : 0);
    if (!current_.isNull()) {
        const int row = model_.rowOf(current_);
        if (row >= 0)
            grid_->setCurrentIndex(model_.index(row));
    }
}

void LibraryPageView::layoutGrid()
{
    auto* delegate = static_cast<CardDelegate*>(grid_->itemDelegate());
    // Columns at least the minimum card wide, sharing the width evenly.
    // The scroll bar's room is always kept, so that its coming and going leaves the
    // cards alone; a little more, as the view wraps a row that would touch its edge.
    const int width = grid_->width() - 2 * grid_->frameWidth() - grid_->verticalScrollBar()->sizeHint().width() - 4;
    const int columns = qMax(1, width / (minimumCardWidth + spacing));
    const QSize cell(qMax(minimumCardWidth + spacing, width / columns), pictureHeight + captionHeight(font()) + spacing);
    if (delegate->cardSize == cell)
        return;
    delegate->cardSize = cell;
    grid_->setSpacing(0);
    grid_->setGridSize(cell);
}

void LibraryPageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutGrid();
}

bool LibraryPageView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::Resize)
        layoutGrid();
    return QWidget::eventFilter(watched, event);
}

void LibraryPageView::open(int row)
{
    if (row < 0 || row >= model_.rowCount())
        return;
    const CaptureProject& project = model_.project(row);
    current_ = project.id;
    emit openRequested(project.id);
}

QStringList LibraryPageView::menuTexts(int row) const
{
    const CaptureProject& project = model_.project(row);
    return {project.favorite ? favoriteOn : favoriteOff, reveal, trash};
}

void LibraryPageView::triggerMenu(int row, const QString& text)
{
    if (row < 0 || row >= model_.rowCount())
        return;
    const CaptureProject project = model_.project(row); // the list may change under the action
    if (text == favoriteOn || text == favoriteOff) {
        CaptureCardActions::toggleFavorite(library_, project);
    } else if (text == reveal) {
        fileManager_.showItem(CaptureCardActions::revealedItem(library_, project));
    } else if (text == trash) {
        if (const std::optional<QString> error = CaptureCardActions::moveToTrash(library_, project))
            report_(*error);
    }
}

void LibraryPageView::showMenu(const QPoint& position)
{
    const QModelIndex index = grid_->indexAt(position);
    if (!index.isValid())
        return;
    const int row = index.row();
    QMenu menu(this);
    const QStringList texts = menuTexts(row);
    for (const QString& text : texts) {
        if (text == trash)
            menu.addSeparator();
        menu.addAction(text);
    }
    if (QAction* chosen = menu.exec(grid_->viewport()->mapToGlobal(position)))
        triggerMenu(row, chosen->text());
}
