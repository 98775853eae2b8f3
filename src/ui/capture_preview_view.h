#pragma once

#include <QWidget>

class CapturePanel;
class QLabel;
class QPushButton;
class QStackedLayout;
class RecordingLayoutPreviewView;

// The large area at the top of the capture page: the live camera layout while recording with
// the camera, the screenshot waiting for the editor, or a card naming the capture target.
class CapturePreviewView : public QWidget {
    Q_OBJECT
public:
    explicit CapturePreviewView(CapturePanel& panel, QWidget* parent = nullptr);

    void refresh();
    QWidget* shownContent() const;

private:
    CapturePanel& panel_;
    QStackedLayout* stack_ = nullptr;
    QWidget* live_ = nullptr;
    RecordingLayoutPreviewView* layout_ = nullptr;
    QLabel* liveCaption_ = nullptr;
    QWidget* latest_ = nullptr;
    QWidget* latestImage_ = nullptr;
    QLabel* latestCaption_ = nullptr;
    QWidget* card_ = nullptr;
};
