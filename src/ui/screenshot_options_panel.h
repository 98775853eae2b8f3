#pragma once

#include <QWidget>

class CapturePanel;
class QAbstractButton;
class QPushButton;

// The side panel in Screenshot mode: where a finished screenshot goes, and the scrolling
// screenshot.
class ScreenshotOptionsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ScreenshotOptionsPanel(CapturePanel& panel, QWidget* parent = nullptr);

    void refresh();
    // The row of one destination ("editor", "clipboard" or "library").
    QAbstractButton* destinationRow(const QString& value) const;

private:
    CapturePanel& panel_;
    QList<QAbstractButton*> rows_;
    QPushButton* scrolling_ = nullptr;
};
