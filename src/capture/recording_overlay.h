#pragma once

#include "capture/capture_source.h"
#include "capture/recording_model.h"
#include "model/capture_format.h"
#include "platform/completion.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class RecordingOverlayPanels;

// One screen as the overlay places things on it, in global points (top-left origin).
struct OverlayScreen {
    std::uint32_t displayID = 0;
    QRectF frame;
    QRectF visibleFrame;
};

// The on-screen companion of one screen recording, from framing to its end: it frames the
// source, hands the adjusted source to the recording flow, follows a recorded window and
// reports when the window or display cannot be used, pausing the recording.
//
// X11 cannot leave our own windows out of a screen grab, so the frame ring is drawn just
// outside the recorded rectangle and the controls are kept outside it; when nowhere outside
// it can hold them (a whole display with no other display), they hide while recording. In
// demonstration mode they are left where they are: there they are meant to be seen.
class RecordingOverlay final : public QObject {
    Q_OBJECT
public:
    struct Environment {
        std::function<QList<OverlayScreen>()> screens;
        // The window's on-screen frame (Window frame lookup), nothing when unusable.
        std::function<std::optional<QRectF>(std::uint32_t)> windowFrame;
        // Builds the two windows; absent in tests that only drive the framing state.
        std::function<std::unique_ptr<RecordingOverlayPanels>(RecordingOverlay&)> makePanels;
        // Demonstration mode: Kelvoran's own windows belong in the video, so the controls
        // are placed under the source as they come and never hidden for it.
        bool demoMode = false;
        // Without a system tray nothing else on screen stops a recording: hidden controls
        // then come back while the pointer rests in the screen's bottom-right corner.
        bool trayAvailable = true;
        // The pointer's place in global points; absent where it cannot be read.
        std::function<QPointF()> pointer{};
    };

    static constexpr int followInterval = 200; // ms
    // Space between the recorded rectangle and the ring drawn around it.
    static constexpr double ringWidth = 4;

    RecordingOverlay(CaptureSource source, RecordingModel* model, CaptureFormat format, Environment environment,
                     QObject* parent = nullptr);
    ~RecordingOverlay() override;

    // Shows the overlay; delivers the adjusted source on Record or nothing on Cancel.
    Completion<std::optional<CaptureSource>> prepare();
    void close();
    void update();

    // Framing.
    bool preparing() const { return preparing_; }
    CaptureFormat format() const { return format_; }
    void setFormat(CaptureFormat format);
    bool fitWindow() const { return fitWindow_; }
    void setFitWindow(bool value);
    double fraction() const { return fraction_; }
    void setFraction(double value);
    QPointF center() const { return center_; }
    std::optional<QRectF> exactWindowFrame() const { return exactWindowFrame_; }
    void clearExactWindowFrame() { exactWindowFrame_.reset(); }
    bool sourceUnavailable() const { return sourceUnavailable_; }
    QString message() const { return message_; }
    const CaptureSource& source() const { return source_; }
    RecordingModel* model() const { return model_.data(); }
    bool isShown() const { return panels_ != nullptr; }

    // The crop of a window source, in window points.
    QRectF cropRect() const;
    // The source's current rectangle: the region's for a region source, the crop otherwise.
    QRectF currentRect() const;
    // What a drag of the frame may cover: the window, else the display, else the region.
    QRectF dragBounds() const;
    void setFrameRect(const QRectF& rect);
    bool applyPixelSize(double width, double height);
    QString pixelSizeLabel() const;
    // The current rectangle in whole pixels, as the pixel fields start.
    QSize pixelSize() const;
    void confirm();
    void cancel();

    // The recorded rectangle in global points; absent while the source cannot be used.
    std::optional<QRectF> sourceScreenRect() const { return sourceScreenRect_; }
    // The boundary window's frame in global points while framing, to map view points.
    QRectF boundaryFrame() const { return boundaryFrame_; }
    // Whether the controls sit outside the recorded rectangle, so they stay out of the video.
    bool controlsOutsideSource() const { return controlsOutside_; }
    bool controlsHiddenWhileRecording() const { return controlsHidden_; }
    // Whether, once recording, the controls show only while called with the pointer to the
    // screen's corner: they must leave the video and no tray offers Stop.
    bool controlsComeFromCorner() const;
    static constexpr double cornerSize = 8; // points, in from the corner
    static inline const QString cornerHint = QStringLiteral(
        "This desktop has no system tray: while recording, rest the pointer in the bottom-right corner of the screen "
        "to show these controls.");

signals:
    void changed();

private:
    std::optional<OverlayScreen> captureScreen() const;
    void pauseIfRecording();
    void becomeUnavailable(const QString& message);
    void placeControls();
    std::optional<QRectF> controlsPlacement(QSizeF size) const;
    void settleControls();
    bool controlsCalled(bool started);

    bool preparing_ = true;
    CaptureFormat format_;
    bool fitWindow_ = false;
    double fraction_ = 1.0;
    QPointF center_{0.5, 0.5};
    bool sourceUnavailable_ = false;
    QString message_;
    std::optional<QRectF> exactWindowFrame_;
    CaptureSource source_;
    QPointer<RecordingModel> model_;
    Environment env_;
    std::unique_ptr<RecordingOverlayPanels> panels_;
    QTimer monitor_;
    std::optional<Completion<std::optional<CaptureSource>>> continuation_;
    std::optional<QSizeF> originalWindowSize_;
    bool didMoveControls_ = false;
    std::optional<QRectF> sourceScreenRect_;
    QRectF boundaryFrame_;
    bool controlsOutside_ = false;
    bool controlsHidden_ = false;
    bool controlsCalled_ = false; // brought back from the corner while recording
};
