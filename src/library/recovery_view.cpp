#include "library/recovery_view.h"

#include "library/library.h"
#include "library/recording_recovery.h"
#include "model/kelv_error.h"
#include "platform/file_manager.h"
#include "platform/quit_request.h"
#include "widgets/palette_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const secondaryProperty = "secondaryText";

const QString recoveredMessage = QStringLiteral("Recovered playable tracks. Review the recording before exporting.");

QLabel* secondaryLabel(const QString& text, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty(secondaryProperty, true);
    label->setWordWrap(true);
    return label;
}

QFont scaledFont(const QFont& base, double factor, bool bold)
{
    QFont font = base;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qRound(font.pixelSize() * factor));
    font.setBold(bold);
    return font;
}

} // namespace

RecoveryView::RecoveryView(Library& library, TrackSalvager& salvager, FileManager& fileManager,
                           std::function<void(const QUuid&)> select, QWidget* parent)
    : QDialog(parent), library_(library), salvager_(salvager), fileManager_(fileManager), select_(std::move(select))
{
    setWindowTitle(QStringLiteral("Interrupted recordings"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(660, 400);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(18);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Interrupted recordings"));
    title->setFont(scaledFont(font(), 1.3, true));
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    done_ = new QPushButton(QStringLiteral("Done"));
    done_->setAutoDefault(false);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(done_, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    explanation_ = secondaryLabel(QStringLiteral(
        "Kelvoran can recover playable fragments after an interruption. The last few seconds or unfinished "
        "audio may be unavailable. Your original files are kept."));
    stack->addWidget(explanation_);

    messageLabel_ = secondaryLabel(QString());
    messageLabel_->setObjectName(QStringLiteral("message"));
    messageLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    messageLabel_->hide();
    stack->addWidget(messageLabel_);

    list_ = new QListWidget;
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    stack->addWidget(list_, 1);

    empty_ = secondaryLabel(QStringLiteral("No interrupted recordings found."));
    stack->addWidget(empty_);

    connect(&library_, &Library::interruptedChanged, this, &RecoveryView::showRows);
    showRows();
    applySecondaryStyle();
}

RecoveryView::~RecoveryView() = default;

void RecoveryView::reject()
{
    // The user cannot stop a salvage, so the sheet stays until it ends; a program that is
    // quitting stops the salvage itself, and a sheet that stayed would cancel the quit.
    if (!working_ || quitRequested())
        QDialog::reject();
}

void RecoveryView::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applySecondaryStyle();
}

void RecoveryView::applySecondaryStyle()
{
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    for (QLabel* label : findChildren<QLabel*>()) {
        if (!label->property(secondaryProperty).toBool())
            continue;
        QPalette colours = label->palette();
        // Inside the list a label draws with the text role, elsewhere with the window's.
        colours.setColor(QPalette::WindowText, secondary);
        colours.setColor(QPalette::Text, secondary);
        label->setPalette(colours);
    }
}

void RecoveryView::showRows()
{
    // Rows go at once, not later, so nothing can find or click a stale one.
    QList<QWidget*> old;
    for (const Row& row : std::as_const(rows_))
        old.append(row.widget);
    rows_.clear();
    list_->clear();
    qDeleteAll(old);
    for (const CaptureProject& record : library_.interrupted()) {
        auto* item = new QListWidgetItem(list_);
        QWidget* row = makeRow(record);
        item->setSizeHint(row->sizeHint());
        list_->setItemWidget(item, row);
    }
    empty_->setVisible(library_.interrupted().isEmpty());
    showWorking();
    applySecondaryStyle();
}

void RecoveryView::showWorking()
{
    const bool idle = !working_;
    done_->setEnabled(idle);
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) {
        const bool salvaging = working_ == it.key();
        it->recover->setEnabled(idle);
        it->recover->setVisible(!salvaging);
        it->progress->setVisible(salvaging);
        it->trash->setEnabled(idle);
    }
}

QWidget* RecoveryView::makeRow(const CaptureProject& record)
{
    auto* row = new QWidget;
    row->setObjectName(record.id.toString(QUuid::WithoutBraces).toUpper());
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(6, 8, 6, 8);

    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new QLabel(record.name);
    name->setTextFormat(Qt::PlainText);
    name->setFont(scaledFont(font(), 1.0, true));
    names->addWidget(name);
    auto* date = secondaryLabel(QLocale().toString(record.date.toDateTime().toLocalTime(), QLocale::ShortFormat));
    date->setWordWrap(false);
    date->setFont(scaledFont(font(), 0.85, false));
    names->addWidget(date);
    line->addLayout(names);
    line->addStretch(1);

    auto* show = new QPushButton(QStringLiteral("Show files"));
    show->setAutoDefault(false);
    connect(show, &QPushButton::clicked, this, [this, record] { fileManager_.showItem(library_.folder(record)); });
    line->addWidget(show, 0, Qt::AlignVCenter);

    auto* trash = new QToolButton;
    trash->setObjectName(QStringLiteral("trash"));
    trash->setIcon(PaletteIcon::inked(QStringLiteral("trash")));
    trash->setToolTip(QStringLiteral("Move interrupted recording to Trash"));
    trash->setAccessibleName(trash->toolTip());
    connect(trash, &QToolButton::clicked, this, [this, record] { confirmTrash(record); });
    line->addWidget(trash, 0, Qt::AlignVCenter);

    auto* recover = new QPushButton(QStringLiteral("Recover"));
    recover->setAutoDefault(false);
    connect(recover, &QPushButton::clicked, this, [this, record] { this->recover(record); });
    line->addWidget(recover, 0, Qt::AlignVCenter);
    // Stands in for "Recover" while this row is salvaged.
    auto* progress = new QProgressBar;
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(recover->sizeHint().width(), 14);
    line->addWidget(progress, 0, Qt::AlignVCenter);

    rows_.insert(record.id, Row{row, recover, progress, trash});
    return row;
}

void RecoveryView::recover(const CaptureProject& record)
{
    if (working_)
        return;
    setWorking(record.id);
    salvage(this, record, library_, salvager_);
}

Task<void> RecoveryView::salvage(QPointer<RecoveryView> view, CaptureProject record, Library& library,
                                 TrackSalvager& salvager)
{
    std::optional<QUuid> recovered;
    QString message;
    try {
        const CaptureProject result = co_await RecordingRecovery::recover(record, library, salvager);
        recovered = result.id;
        message = recoveredMessage;
    } catch (const KelvError& error) {
        message = error.message();
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    }
    // The library holds the result either way; a closed sheet has nothing left to show.
    if (view)
        view->finishSalvage(recovered, message);
}

void RecoveryView::finishSalvage(const std::optional<QUuid>& recovered, const QString& message)
{
    if (recovered && select_)
        select_(*recovered);
    setMessage(message);
    setWorking(std::nullopt);
}

void RecoveryView::confirmTrash(const CaptureProject& record)
{
    if (working_)
        return;
    trashCandidate_ = record;
    auto* confirmation = new QMessageBox(this);
    confirmation->setIcon(QMessageBox::Warning);
    confirmation->setText(QStringLiteral("Move this interrupted recording and its original files to Trash?"));
    QPushButton* move = confirmation->addButton(QStringLiteral("Move to Trash"), QMessageBox::DestructiveRole);
    confirmation->addButton(QMessageBox::Cancel);
    confirmation->setDefaultButton(QMessageBox::Cancel);
    confirmation->setWindowModality(Qt::WindowModal);
    confirmation->setAttribute(Qt::WA_DeleteOnClose);
    connect(confirmation, &QMessageBox::finished, this, [this, confirmation, move] {
        if (confirmation->clickedButton() == move && trashCandidate_) {
            try {
                library_.moveToTrash(*trashCandidate_);
            } catch (const KelvError& error) {
                setMessage(error.message());
            }
        }
        trashCandidate_.reset();
    });
    confirmation->open();
}

void RecoveryView::setWorking(const std::optional<QUuid>& working)
{
    working_ = working;
    showWorking();
}

void RecoveryView::setMessage(const QString& message)
{
    message_ = message;
    messageLabel_->setText(message);
    messageLabel_->setVisible(!message.isEmpty());
}
