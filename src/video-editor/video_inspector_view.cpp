#include "video-editor/video_inspector_view.h"

#include "model/kelv_error.h"
#include "video-editor/canvas_layout_view.h"
#include "video-editor/video_editor_host.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_inspector_form_view.h"
#include "video/caption_transcriber.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString unavailable = QStringLiteral("On-device speech transcription is unavailable on this computer.");

class NoTranscriber final : public CaptionTranscriber {
public:
    std::optional<QString> availabilityProblem() const override { return unavailable; }
    QStringList supportedLocales() const override { return {}; }
    Task<QList<VideoCaption>> transcribe(QString, QString, double) override
    {
        throw KelvError(unavailable);
        co_return QList<VideoCaption>();
    }
};

// The canvas tools of the "video" tab: a stack padded 14 to the sides and 12 at the bottom,
// scrolling when the column is shorter than the tools.
QWidget* canvasPage(VideoEditorState& state, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("page-video"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(14, 0, 14, 12);
    column->setSpacing(12);
    column->addWidget(new CanvasLayoutView(state, content));
    column->addStretch(1);
    area->setWidget(content);
    return area;
}

} // namespace

VideoInspectorView::VideoInspectorView(VideoEditorState& state, VideoEditorHost& host, QWidget* parent)
    : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("videoInspector"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("inspectorTitle"));
    QFont headline = title_->font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() * 1.15);
    title_->setFont(headline);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 16, 16, 16);
    titleRow->addWidget(title_);
    column->addLayout(titleRow);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("inspectorPages"));
    column->addWidget(pages_, 1);

    CaptionTranscriber* transcriber = host.captionTranscriber();
    if (!transcriber) {
        noTranscriber_ = std::make_unique<NoTranscriber>();
        transcriber = noTranscriber_.get();
    }
    for (const VideoEditorState::Tab& tab : VideoEditorState::tabs()) {
        QWidget* page = tab.key == u"video" ? canvasPage(state, pages_)
                                            : new VideoInspectorForm(tab.key, state, host, *transcriber, pages_);
        pages_->addWidget(page);
        pageByKey_.insert(tab.key, page);
    }

    connect(&state_, &VideoEditorState::changed, this, &VideoInspectorView::refresh);
    connect(&state_, &VideoEditorState::timeChanged, this, &VideoInspectorView::followTime);
    refresh();
}

VideoInspectorView::~VideoInspectorView()
{
    // The forms go before the stand-in transcriber they may hold.
    delete pages_;
}

QString VideoInspectorView::title(const QString& key)
{
    if (key == u"video")
        return QStringLiteral("Canvas & layout");
    if (key.isEmpty())
        return key;
    return key.left(1).toUpper() + key.mid(1);
}

void VideoInspectorView::refresh()
{
    const QString& key = state_.inspector();
    title_->setText(title(key));
    QWidget* page = pageByKey_.value(key);
    if (!page)
        return;
    if (pages_->currentWidget() != page)
        pages_->setCurrentWidget(page);
    // Only the page on show is kept current; another one catches up when it is chosen.
    if (auto* form = qobject_cast<VideoInspectorForm*>(page))
        form->refresh();
}

void VideoInspectorView::followTime()
{
    if (auto* form = qobject_cast<VideoInspectorForm*>(pages_->currentWidget()))
        form->setTime(state_.time());
}
