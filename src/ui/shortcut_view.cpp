#include "ui/shortcut_view.h"

#include "ui/key_table.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>

namespace {

// The X key symbol of a press; offscreen and synthetic events carry none, so fall back on
// Qt's key.
std::optional<quint32> keysymOf(const QKeyEvent* event)
{
    if (event->nativeVirtualKey() != 0)
        return event->nativeVirtualKey();
    return KeyTable::keysymForQtKey(event->key());
}

bool isModifierOnly(const QKeyEvent* event, std::optional<quint32> keysym)
{
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return keysym && KeyTable::isModifierKey(*keysym);
    }
}

} // namespace

ShortcutView::ShortcutView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

ShortcutView::~ShortcutView()
{
    // Editing mode must not outlive the control.
    stopListening();
}

QString ShortcutView::displayText() const
{
    if (listening_)
        return hint_.value_or(QStringLiteral("Press shortcut…"));
    return shortcut.text();
}

void ShortcutView::startListening()
{
    setFocus(Qt::MouseFocusReason);
    listening_ = true;
    hint_.reset();
    if (onListeningChange)
        onListeningChange(true);
    update();
}

void ShortcutView::stopListening()
{
    if (!listening_)
        return;
    listening_ = false;
    hint_.reset();
    if (onListeningChange)
        onListeningChange(false);
    update();
}

void ShortcutView::handleKey(QKeyEvent* event)
{
    if (!listening_)
        return;
    const auto keysym = keysymOf(event);
    if (isModifierOnly(event, keysym))
        return; // a modifier on its way to a combination
    if (event->key() == Qt::Key_Escape || keysym == 0xff1bu) {
        stopListening();
        return;
    }
    const auto keyCode = keysym ? KeyTable::keyCode(*keysym) : std::nullopt;
    std::optional<Shortcut> recorded;
    if (keyCode)
        recorded = Shortcut::fromKeyPress(*keyCode, event->modifiers(), KeyTable::characters(*keysym));
    if (!recorded) {
        // A key with no stored code cannot be kept either: say what would be accepted.
        hint_ = QStringLiteral("Use a modifier or F-key");
        update();
        QApplication::beep();
        return;
    }
    if (onChange)
        onChange(*recorded);
    stopListening();
}

QSize ShortcutView::sizeHint() const
{
    return {140, 24};
}

bool ShortcutView::event(QEvent* event)
{
    // While listening, combinations that are menu shortcuts come here instead of the menus.
    if (event->type() == QEvent::ShortcutOverride && listening_) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void ShortcutView::mousePressEvent(QMouseEvent*)
{
    startListening();
}

void ShortcutView::keyPressEvent(QKeyEvent* event)
{
    handleKey(event);
}

void ShortcutView::focusOutEvent(QFocusEvent* event)
{
    stopListening();
    QWidget::focusOutEvent(event);
}

void ShortcutView::hideEvent(QHideEvent* event)
{
    stopListening();
    QWidget::hideEvent(event);
}

void ShortcutView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = listening_ ? palette().color(QPalette::Highlight) : palette().color(QPalette::PlaceholderText);
    fill.setAlphaF(listening_ ? 0.15f : 0.2f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 7, 7);

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(11);
    font.setWeight(QFont::Medium);
    p.setFont(font);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, displayText());
}
