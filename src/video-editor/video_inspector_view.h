#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include <memory>

class CaptionTranscriber;
class QLabel;
class QStackedWidget;
class VideoEditorHost;
class VideoEditorState;
class VideoInspectorForm;

// The inspector column of the video editor: the title of the chosen tab over a page per tab,
// the canvas and layout tools for "video" and a grouped form for every other key. It keeps
// no state of its own: the editor's `inspector` chooses the page, and the page shown follows
// every change of the editor, undo and redo included.
class VideoInspectorView : public QWidget {
    Q_OBJECT
public:
    VideoInspectorView(VideoEditorState& state, VideoEditorHost& host, QWidget* parent = nullptr);
    ~VideoInspectorView() override;

    // "Canvas & layout" for "video", else the key with a capital first letter.
    static QString title(const QString& key);

    QStackedWidget& pages() const { return *pages_; }
    // The page of a tab key; nothing for an unknown key.
    QWidget* page(const QString& key) const { return pageByKey_.value(key); }

private:
    void refresh();
    void followTime();

    VideoEditorState& state_;
    // Stands in when the application cannot make captions, and says why.
    std::unique_ptr<CaptionTranscriber> noTranscriber_;
    QLabel* title_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QHash<QString, QWidget*> pageByKey_;
};
