#include "app/stream_deck_settings_view.h"

#include "app/stream_deck_actions.h"
#include "widgets/sheet_text.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StreamDeckSettingsView::StreamDeckSettingsView(QWidget* parent) : QScrollArea(parent)
{
    using SheetText::Style;
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(16);
    layout->addWidget(SheetText::label(QStringLiteral("Your capture controls, one button away."), Style::headline, false));
    // Kelvoran ships no Stream Deck plugin on Linux: keys reach it through a hot key or by
    // opening one of the addresses below.
    layout->addWidget(SheetText::label(
        QStringLiteral("Give a Stream Deck key a Hotkey action with one of Kelvoran's shortcuts, or have it run "
                       "\"xdg-open\" with one of the URLs below. Launchers and scripts can open the same URLs. Kelvoran "
                       "has no Stream Deck plugin of its own on Linux."),
        Style::body, true));
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">Stream Deck setup guide</a>").arg(setupGuideAddress()));
    link->setOpenExternalLinks(true);
    layout->addWidget(link);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(9);
    for (const StreamDeckAction& action : streamDeckActions()) {
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(new QLabel(action.title));
        QLabel* address = SheetText::label(action.address, Style::body, true);
        address->setFont(mono);
        address->setWordWrap(false);
        texts->addWidget(address);
        row->addLayout(texts);
        row->addStretch();
        auto* copy = new QPushButton(QStringLiteral("Copy"));
        copy->setObjectName(action.address);
        connect(copy, &QPushButton::clicked, copy, [text = action.address] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(text);
        });
        row->addWidget(copy);
        layout->addLayout(row);
    }
    layout->addWidget(SheetText::label(
        QStringLiteral("Layout actions add editable cuts to the recording. Stream Deck keys show no recording status; "
                       "live recording status is shown in Kelvoran's floating controls and tray icon."),
        Style::caption, true));
    layout->addStretch();
    setWidget(content);
}

QString StreamDeckSettingsView::setupGuideAddress()
{
    return QStringLiteral("https://kelvoran.app/help/stream-deck");
}
