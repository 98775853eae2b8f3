#include "ui/capture_preview_view.h"

#include "capture/recording_layout_preview_view.h"
#include "model/camera_layout.h"
#include "ui/capture_panel.h"
#include "ui/session_state.h"
#include "widgets/sheet_text.h"
#include "widgets/tint_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Keeps one child at the largest size of the given width over height that fits.
class AspectBox : public QWidget {
public:
    explicit AspectBox(QWidget* child) : child_(child) { child_->setParent(this); }
    void setRatio(double ratio)
    {
        ratio_ = ratio > 0 ? ratio : 16.0 / 9.0;
        place();
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void place()
    {
        QSizeF fitted(width(), width() / ratio_);
        if (fitted.height() > height())
            fitted = QSizeF(height() * ratio_, height());
        const QSize size = fitted.toSize();
        child_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    }

    QWidget* child_;
    double ratio_ = 16.0 / 9.0;
};

// The waiting screenshot, fitted with its aspect kept.
class FittedImage : public QWidget {
public:
    void setImage(const QImage& image)
    {
        image_ = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (image_.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize size = image_.size().scaled(this->size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), image_);
    }

private:
    QImage image_;
};

// The card naming the target: a pale gradient, a symbol, a title and a subtitle.
class TargetCard : public QWidget {
public:
    void setContent(bool video, const QString& title, const QString& subtitle)
    {
        video_ = video;
        title_ = title;
        subtitle_ = subtitle;
        setAccessibleName(title);
        update();
    }
    const QString& title() const { return title_; }
    const QString& subtitle() const { return subtitle_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 16, 16);
        painter.setClipPath(clip);
        // The same card in a dark scheme's depth: a pale card would glare in a dark window.
        const bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, dark ? QColor::fromRgbF(0.17, 0.18, 0.27) : QColor::fromRgbF(0.91, 0.93, 1.0));
        gradient.setColorAt(1, dark ? QColor::fromRgbF(0.13, 0.13, 0.17) : QColor::fromRgbF(0.94, 0.94, 0.97));
        painter.fillRect(rect(), gradient);

        QFont headline = font();
        headline.setBold(true);
        headline.setPointSizeF(font().pointSizeF() * 1.1);
        QFont callout = font();
        callout.setPointSizeF(font().pointSizeF() * 0.95);
        const QFontMetricsF titleMetrics(headline);
        const QFontMetricsF subtitleMetrics(callout);
        const qreal symbol = 45;
        const qreal spacing = 12;
        const qreal height = symbol + spacing + titleMetrics.height() + spacing + subtitleMetrics.height();
        qreal top = (this->height() - height) / 2;
        const qreal centre = width() / 2.0;

        painter.setPen(QPen(dark ? QColor::fromRgbF(0.70, 0.74, 0.96) : QColor::fromRgbF(0.32, 0.36, 0.55), 1.2));
        painter.setBrush(Qt::NoBrush);
        const QRectF box(centre - symbol / 2, top, symbol, symbol);
        if (video_)
            drawPersonOnScreen(painter, box);
        else
            drawViewfinder(painter, box);
        top += symbol + spacing;
        painter.setFont(headline);
        painter.setPen(dark ? QColor::fromRgbF(0.90, 0.91, 0.97) : QColor::fromRgbF(0.25, 0.28, 0.40));
        painter.drawText(QRectF(25, top, width() - 50, titleMetrics.height()), Qt::AlignCenter, title_);
        top += titleMetrics.height() + spacing;
        painter.setFont(callout);
        painter.setPen(dark ? QColor::fromRgbF(0.72, 0.74, 0.82) : QColor::fromRgbF(0.45, 0.47, 0.57));
        painter.drawText(QRectF(25, top, width() - 50, subtitleMetrics.height()), Qt::AlignCenter, subtitle_);

        QColor border = Qt::white;
        border.setAlphaF(dark ? 0.14 : 0.85);
        painter.setPen(QPen(border, 1.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(22.75, 22.75, -22.75, -22.75), 10, 10);
    }

private:
    // Four corner brackets around a centre dot.
    static void drawViewfinder(QPainter& painter, const QRectF& box)
    {
        const QRectF frame = box.adjusted(4, 8, -4, -8);
        const qreal arm = frame.width() * 0.22;
        for (const QPointF& corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()}) {
            const qreal dx = corner.x() < frame.center().x() ? arm : -arm;
            const qreal dy = corner.y() < frame.center().y() ? arm : -arm;
            painter.drawLine(corner, corner + QPointF(dx, 0));
            painter.drawLine(corner, corner + QPointF(0, dy));
        }
        painter.drawEllipse(frame.center(), 2, 2);
    }

    // A screen with a person in its lower corner.
    static void drawPersonOnScreen(QPainter& painter, const QRectF& box)
    {
        const QRectF screen = box.adjusted(2, 7, -2, -7);
        painter.drawRoundedRect(screen, 3, 3);
        const QRectF inset(screen.right() - screen.width() * 0.45, screen.bottom() - screen.height() * 0.55,
                           screen.width() * 0.38, screen.height() * 0.45);
        painter.drawRoundedRect(inset, 2, 2);
        const QPointF head(inset.center().x(), inset.top() + inset.height() * 0.35);
        painter.drawEllipse(head, inset.width() * 0.12, inset.width() * 0.12);
        painter.drawArc(QRectF(inset.center().x() - inset.width() * 0.28, inset.top() + inset.height() * 0.58,
                               inset.width() * 0.56, inset.height() * 0.7),
                        0, 180 * 16);
    }

    bool video_ = false;
    QString title_;
    QString subtitle_;
};

} // namespace

CapturePreviewView::CapturePreviewView(CapturePanel& panel, QWidget* parent) : QWidget(parent), panel_(panel)
{
    using SheetText::Style;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(160);
    stack_ = new QStackedLayout(this);

    live_ = new QWidget;
    live_->setObjectName(QStringLiteral("liveLayout"));
    auto* liveColumn = new QVBoxLayout(live_);
    liveColumn->setContentsMargins(0, 0, 0, 0);
    liveColumn->setSpacing(8);
    layout_ = new RecordingLayoutPreviewView;
    liveColumn->addWidget(new AspectBox(layout_), 1);
    liveCaption_ = SheetText::label({}, Style::caption, true);
    liveCaption_->setAlignment(Qt::AlignHCenter);
    liveColumn->addWidget(liveCaption_);
    stack_->addWidget(live_);

    latest_ = new TintPanel(16);
    latest_->setObjectName(QStringLiteral("latestScreenshot"));
    auto* latestColumn = new QVBoxLayout(latest_);
    latestColumn->setContentsMargins(14, 14, 14, 14);
    latestColumn->setSpacing(10);
    latestImage_ = new FittedImage;
    latestImage_->setAccessibleName(QStringLiteral("Latest screenshot preview"));
    latestColumn->addWidget(latestImage_, 1);
    auto* latestRow = new QHBoxLayout;
    latestCaption_ = SheetText::label({}, Style::caption, true);
    latestRow->addWidget(latestCaption_);
    latestRow->addStretch();
    auto* edit = new QPushButton(QStringLiteral("Edit…"));
    connect(edit, &QPushButton::clicked, this, [this] { panel_.session().editClipboardPreview(); });
    latestRow->addWidget(edit);
    latestColumn->addLayout(latestRow);
    stack_->addWidget(latest_);

    card_ = new TargetCard;
    card_->setObjectName(QStringLiteral("targetCard"));
    stack_->addWidget(card_);

    SessionState& model = panel_.session();
    for (auto signal : {&SessionState::cameraPreviewChanged, &SessionState::clipboardPreviewChanged,
                        &SessionState::clipboardPreviewWasCopiedChanged})
        connect(&model, signal, this, &CapturePreviewView::refresh);
    for (auto signal : {&CapturePanel::changed, &CapturePanel::previewProblemChanged})
        connect(&panel_, signal, this, &CapturePreviewView::refresh);
    refresh();
}

QWidget* CapturePreviewView::shownContent() const
{
    return stack_->currentWidget();
}

void CapturePreviewView::refresh()
{
    const SessionState& model = panel_.session();
    switch (panel_.preview()) {
    case CapturePanel::Preview::liveLayout: {
        RecordingLayoutPreview preview;
        if (!model.cameraPreview().isNull())
            preview.image = model.cameraPreview();
        preview.layout = CameraLayout::fromRawValue(panel_.recordingLayout()).value_or(CameraLayout::pip);
        preview.corner = panel_.recordingCorner();
        preview.fraction = panel_.effectiveCameraSize();
        // A preview that failed to start sends no picture: the problem below says why.
        const QString problem = panel_.previewProblem();
        preview.cameraUnavailable = !problem.isEmpty();
        layout_->setPreview(preview);
        static_cast<AspectBox*>(layout_->parentWidget())->setRatio(panel_.layoutAspectRatio());
        liveCaption_->setText(problem.isEmpty()
                                  ? QStringLiteral("Live camera • Screen area is a layout guide until you select a "
                                                   "capture source")
                                  : problem);
        liveCaption_->setForegroundRole(problem.isEmpty() ? QPalette::PlaceholderText : QPalette::NoRole);
        liveCaption_->setStyleSheet(problem.isEmpty() ? QString() : QStringLiteral("color: #FF9500;"));
        stack_->setCurrentWidget(live_);
        break;
    }
    case CapturePanel::Preview::latestScreenshot:
        static_cast<FittedImage*>(latestImage_)->setImage(model.clipboardPreview());
        latestCaption_->setText(model.clipboardPreviewWasCopied() ? QStringLiteral("Copied to clipboard")
                                                                  : QStringLiteral("Screenshot preview"));
        stack_->setCurrentWidget(latest_);
        break;
    case CapturePanel::Preview::targetCard: {
        const bool video = panel_.mode() == QLatin1String("video");
        const QString target = panel_.target();
        const QString title = target == QLatin1String("region") ? QStringLiteral("Your next great capture starts here")
                              : target == QLatin1String("window") ? QStringLiteral("One window. All the focus.")
                                                                  : QStringLiteral("The full picture.");
        static_cast<TargetCard*>(card_)->setContent(video, title,
                                                    video ? QStringLiteral("Screen + optional camera and audio")
                                                          : QStringLiteral("Select exactly what matters."));
        stack_->setCurrentWidget(card_);
        break;
    }
    }
}
