#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QSizeF>

class PinnedScreenshotPanel;
class WindowVisibility;

// Screenshots pinned above other windows, each in a small panel of its own, until the user
// closes it. Any number can be open at once; the one instance holds them all.
class PinnedScreenshot : public QObject {
    Q_OBJECT
public:
    static PinnedScreenshot& shared();

    PinnedScreenshot();
    ~PinnedScreenshot() override;

    // Where the desktop has workspaces, panels are put on all of them through `windows`,
    // which must outlive this object.
    void setWindowVisibility(WindowVisibility* windows) { windows_ = windows; }

    // Opens one more panel showing the image.
    void pin(const QImage& image);
    // The open panels, oldest first.
    const QList<PinnedScreenshotPanel*>& panels() const { return panels_; }

    // The panel's content size for an image of `points`: the long edge brought down to
    // 600, never enlarged, and at least 180 x 100.
    static QSize contentSize(const QSizeF& points);

private:
    void forget(PinnedScreenshotPanel* panel);

    QList<PinnedScreenshotPanel*> panels_;
    WindowVisibility* windows_ = nullptr;
};
