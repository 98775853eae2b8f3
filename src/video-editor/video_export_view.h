#pragma once

#include "model/video_export_options.h"
#include "widgets/value_binding.h"

#include <QDialog>
#include <QSizeF>

#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class VideoEditorState;
class VideoExports;

// The sheet shown before an export: the file kind, for MP4 the resolution and frame rate
// with the size they give, and the button that goes on to choose the file. Resolution and
// frame rate go straight into the editor's working copy, unsaved; the kind starts on MP4
// each time.
class VideoExportView : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 490;

    // `canvas`: the recording's output canvas in pixels; `duration`: seconds kept for the
    // export. `close` dismisses the sheet, `exportKind` goes on with the kind (true: GIF).
    VideoExportView(ValueBinding<VideoExportOptions> options, QSizeF canvas, double duration,
                    std::function<void()> close, std::function<void(bool gif)> exportKind, QWidget* parent = nullptr);

    bool gif() const { return gif_; }
    void setGif(bool gif);
    // True when a GIF of `duration` seconds is over the GIF exporter's limit, counted as it
    // counts: in whole ticks.
    static bool tooLongForGIF(double duration);

    QAbstractButton* mp4Button() const;
    QAbstractButton* gifButton() const;
    QComboBox* resolution() const { return resolution_; }
    QComboBox* frameRate() const { return frameRate_; }
    QLabel* outputLine() const { return output_; }
    QLabel* gifNote() const { return gifNote_; }
    QLabel* tooLongWarning() const { return tooLong_; }
    QPushButton* chooseFileButton() const { return choose_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Shows the sheet over `page` whenever `editor` asks for it, with the exports to start and
    // the question that picks the file (a file dialog when none is given).
    static void attach(VideoEditorState& editor, VideoExports* exports, QWidget* page);

private:
    void refresh();

    ValueBinding<VideoExportOptions> options_;
    QSizeF canvas_;
    double duration_;
    std::function<void()> close_;
    std::function<void(bool)> export_;
    bool gif_ = false;
    QToolButton* mp4_ = nullptr;
    QToolButton* gifKind_ = nullptr;
    QWidget* gifPart_ = nullptr;
    QWidget* mp4Part_ = nullptr;
    QLabel* gifNote_ = nullptr;
    QLabel* tooLong_ = nullptr;
    QComboBox* resolution_ = nullptr;
    QComboBox* frameRate_ = nullptr;
    QLabel* output_ = nullptr;
    QPushButton* choose_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
