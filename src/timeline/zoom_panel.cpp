#include "timeline/zoom_panel.h"

#include "model/timeline.h"
#include "timeline/keyed_rows_view.h"
#include "timeline/row_separator_view.h"
#include "timeline/slider_binding_view.h"
#include "timeline/zoom_marker_editing.h"
#include "widgets/editor_action_style.h"
#include "widgets/scaled_slider_view.h"
#include "widgets/sheet_text.h"
#include "widgets/slider_value.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// Zoom factors move in hundredths, focus points in thousandths of the frame.
constexpr int scaleSteps = 100;
constexpr int focusSteps = 1000;

// A stored time in the user's locale as a number is shown by default: at most three decimals,
// no trailing zeros. A time taken from the playhead carries a dozen digits nobody can read.
QString timeText(double seconds)
{
    return QLocale().toString(std::round(seconds * 1000) / 1000, 'f', QLocale::FloatingPointShortest);
}

// Wide enough for any time of a long recording, so no digit scrolls out of sight.
int timeFieldWidth(const QLineEdit& edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    // The line edit's own inner margin, 2 pixels a side, is not in the style's sum.
    const QMargins margins = edit.textMargins() + edit.contentsMargins() + QMargins(2, 0, 2, 0);
    const QSize text(edit.fontMetrics().horizontalAdvance(timeText(88888.888)) + margins.left() + margins.right(),
                     edit.fontMetrics().height());
    return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, &edit).width();
}

QLabel* captionLabel(const QString& text)
{
    QLabel* label = SheetText::label(text, SheetText::Style::caption, false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

// One marker: its start, remove, its times, zoom and focus. It keeps the copy of the marker
// it was last shown, the fallback of its bindings.
class ZoomControls::Row : public QFrame {
public:
    Row(ZoomControls& panel, const ZoomMarker& marker) : panel_(panel), marker_(marker)
    {
        setObjectName(QStringLiteral("zoomMarker"));
        setProperty("markerId", marker.id);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        separator_ = new RowSeparatorView;
        column->addWidget(separator_);

        auto* top = new QHBoxLayout;
        seek_ = new QPushButton;
        seek_->setObjectName(QStringLiteral("seek"));
        connect(seek_, &QPushButton::clicked, this, [this] {
            if (panel_.seek_)
                panel_.seek_(read(&ZoomMarker::start));
        });
        top->addWidget(seek_);
        top->addStretch();
        auto* remove = new QPushButton(QStringLiteral("Remove"));
        remove->setObjectName(QStringLiteral("removeMarker"));
        connect(remove, &QPushButton::clicked, this, [this] { panel_.removeMarker(marker_); });
        top->addWidget(remove);
        column->addLayout(top);

        auto* times = new QHBoxLayout;
        times->addWidget(new QLabel(QStringLiteral("Start")));
        start_ = timeField(QStringLiteral("Start"), QStringLiteral("start"), &ZoomMarker::start);
        times->addWidget(start_, 1);
        times->addWidget(new QLabel(QStringLiteral("End")));
        end_ = timeField(QStringLiteral("End"), QStringLiteral("end"), &ZoomMarker::end);
        times->addWidget(end_, 1);
        column->addLayout(times);

        zoom_ = captionLabel(QString());
        zoom_->setObjectName(QStringLiteral("zoomLabel"));
        column->addWidget(zoom_);
        scale_ = slider(QStringLiteral("scale"), QStringLiteral("Zoom"), 1.0, 3.0, scaleSteps, &ZoomMarker::scale);
        column->addWidget(scale_);
        column->addWidget(captionLabel(QStringLiteral("Focus horizontally")));
        x_ = slider(QStringLiteral("focusX"), QStringLiteral("Focus horizontally"), 0.0, 1.0, focusSteps, &ZoomMarker::x);
        column->addWidget(x_);
        column->addWidget(captionLabel(QStringLiteral("Focus vertically")));
        y_ = slider(QStringLiteral("focusY"), QStringLiteral("Focus vertically"), 0.0, 1.0, focusSteps, &ZoomMarker::y);
        column->addWidget(y_);
        EditorActionStyle::attachToRow(this);
        display(marker);
    }

    void setSeparated(bool separated) { separator_->setVisible(separated); }

    // Shows the listed marker in the widgets the row already has.
    void display(const ZoomMarker& marker)
    {
        marker_ = marker;
        const double start = read(&ZoomMarker::start);
        seek_->setText(Timeline::label(start));
        showTime(start_, start);
        showTime(end_, read(&ZoomMarker::end));
        const double scale = read(&ZoomMarker::scale);
        zoom_->setText(QStringLiteral("Zoom %1×").arg(scale, 0, 'f', 1));
        showSlider(scale_, scale, scaleSteps);
        showSlider(x_, read(&ZoomMarker::x), focusSteps);
        showSlider(y_, read(&ZoomMarker::y), focusSteps);
    }

private:
    double read(double ZoomMarker::*field) { return panel_.markerBinding(marker_, field).get(); }

    QLineEdit* timeField(const QString& name, const QString& objectName, double ZoomMarker::*field)
    {
        auto* edit = new QLineEdit;
        edit->setObjectName(objectName);
        edit->setAccessibleName(name);
        edit->setPlaceholderText(name);
        edit->setMinimumWidth(timeFieldWidth(*edit));
        // Written when the field commits a typed value; Return also finishes the edit. A text
        // that is no number leaves the marker as it was and shows it again.
        const auto commit = [this, edit, field] {
            if (!edit->isModified())
                return;
            edit->setModified(false);
            bool number = false;
            const double seconds = QLocale().toDouble(edit->text().trimmed(), &number);
            if (number)
                panel_.markerBinding(marker_, field).set(seconds);
            display(marker_);
        };
        connect(edit, &QLineEdit::returnPressed, this, [this, commit] {
            commit();
            panel_.finished();
        });
        connect(edit, &QLineEdit::editingFinished, this, commit);
        return edit;
    }

    static void showTime(QLineEdit* edit, double seconds)
    {
        // A field the user is typing in keeps its text until it commits.
        const QString text = timeText(seconds);
        if (!edit->isModified() && edit->text() != text)
            edit->setText(text);
    }

    QSlider* slider(const QString& objectName, const QString& name, double from, double to, int steps,
                    double ZoomMarker::*field)
    {
        QSlider* slider = scaledSlider(objectName, name, from, to, steps, this);
        bindSlider(
            slider,
            [this, steps, field](int position) {
                panel_.markerBinding(marker_, field).set(SliderValue::value(position, steps));
                display(marker_);
            },
            [this] { panel_.finished(); });
        return slider;
    }

    static void showSlider(QSlider* slider, double value, int steps)
    {
        // The slider being dragged is where the user holds it.
        if (slider->isSliderDown())
            return;
        const QSignalBlocker quiet(slider);
        slider->setValue(SliderValue::position(value, steps));
    }

    ZoomControls& panel_;
    ZoomMarker marker_;
    RowSeparatorView* separator_ = nullptr;
    QPushButton* seek_ = nullptr;
    QLineEdit* start_ = nullptr;
    QLineEdit* end_ = nullptr;
    QLabel* zoom_ = nullptr;
    QSlider* scale_ = nullptr;
    QSlider* x_ = nullptr;
    QSlider* y_ = nullptr;
};

ZoomControls::ZoomControls(ValueBinding<CaptureProject> project, double time, std::function<void(double)> seek,
                           std::function<void()> changed, QWidget* parent)
    : QWidget(parent), project_(std::move(project)), time_(time), seek_(std::move(seek)), changed_(std::move(changed))
{
    setObjectName(QStringLiteral("zoomMarkers"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(SheetText::label(QStringLiteral("Zoom markers"), SheetText::Style::headline, false));
    column->addWidget(SheetText::label(QStringLiteral("Zoom the whole frame toward a detail, then ease back out. "
                                                      "Captions stay readable above the zoom."),
                                       SheetText::Style::caption, true));
    add_ = new QPushButton(QStringLiteral("Add zoom at playhead"));
    add_->setObjectName(QStringLiteral("addZoom"));
    connect(add_, &QPushButton::clicked, this, &ZoomControls::addAtPlayhead);
    column->addWidget(add_, 0, Qt::AlignLeft);
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("markers"));
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(rows);
    EditorActionStyle::attachToRow(this);
    refresh();
}

ZoomControls::~ZoomControls() = default;

void ZoomControls::setTime(double time)
{
    time_ = time;
    add_->setEnabled(ZoomMarkerEditing::canAdd(project_.get().edits, time_));
}

void ZoomControls::refresh()
{
    const CaptureProject project = project_.get();
    add_->setEnabled(ZoomMarkerEditing::canAdd(project.edits, time_));
    const QList<ZoomMarker> markers = ZoomMarkerEditing::listed(project.edits);
    syncKeyedRows(rowsLayout_, rows_, markers, [this](const ZoomMarker& marker) { return new Row(*this, marker); });
}

void ZoomControls::addAtPlayhead()
{
    CaptureProject project = project_.get();
    if (!ZoomMarkerEditing::add(project, time_))
        return;
    project_.set(project);
    refresh();
    finished();
}

void ZoomControls::removeMarker(const ZoomMarker& marker)
{
    CaptureProject project = project_.get();
    if (project.edits.zoomMarkers) {
        ZoomMarkerEditing::remove(project, marker.id);
        project_.set(project);
    }
    refresh();
    finished();
}

ValueBinding<double> ZoomControls::markerBinding(const ZoomMarker& marker, double ZoomMarker::*field)
{
    return {[this, marker, field] { return ZoomMarkerEditing::read(project_.get(), marker, field); },
            [this, marker, field](const double& value) {
                CaptureProject project = project_.get();
                if (ZoomMarkerEditing::write(project, marker, field, value))
                    project_.set(project);
            }};
}

void ZoomControls::finished()
{
    if (changed_)
        changed_();
}
