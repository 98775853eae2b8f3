#pragma once

#include <QScrollArea>

// The Stream Deck tab: how to drive Kelvoran from a Stream Deck or a launcher, and the
// kelvoran: addresses with a "Copy" button each.
class StreamDeckSettingsView final : public QScrollArea {
    Q_OBJECT
public:
    explicit StreamDeckSettingsView(QWidget* parent = nullptr);

    // The page the setup link opens.
    static QString setupGuideAddress();
};
