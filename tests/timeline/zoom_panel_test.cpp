// The zoom markers panel over a host's project: adding at the playhead, the limits its
// marker binding keeps, removing, and its rows driven with the keyboard and the mouse.
#include "timeline/zoom_panel.h"

#include "inspector_host.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

class ZoomPanel : public testing::Test {
protected:
    std::unique_ptr<ZoomControls> make(double time = 0)
    {
        auto panel = std::make_unique<ZoomControls>(
            host.binding(), time, [this](double t) { host.calls << QStringLiteral("seek %1").arg(t); },
            [this] { host.calls << QStringLiteral("changed"); });
        panel->resize(340, panel->sizeHint().height());
        panel->show();
        // Focus moves between fields only in the active window.
        panel->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(panel.get()));
        return panel;
    }
    static QList<QWidget*> rows(ZoomControls& panel)
    {
        QList<QWidget*> found;
        QLayout* layout = panel.findChild<QWidget*>(QStringLiteral("markers"))->layout();
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* row = layout->itemAt(i)->widget())
                found << row;
        return found;
    }
    static QList<QUuid> rowIds(ZoomControls& panel)
    {
        QList<QUuid> ids;
        for (QWidget* row : rows(panel))
            ids << row->property("markerId").toUuid();
        return ids;
    }
    template <typename T>
    static T* in(QWidget* row, const char* name)
    {
        T* found = row->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QList<ZoomMarker> markers() const { return host.project.edits.zoomMarkers.value_or(QList<ZoomMarker>()); }

    InspectorHost host{30};
};

TEST_F(ZoomPanel, AddingAtThePlayheadStaysInsideTheTrim)
{
    const struct {
        double time, trimStart, trimEnd;
        double start, end;
        const char* label;
    } cases[] = {
        {10, 0, 60, 10, 13, "00:10"},
        {58.5, 0, 60, 58.5, 60, "00:58"},
        {2, 5, 60, 5, 8, "00:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        host = InspectorHost(60);
        host.project.edits.start = c.trimStart;
        host.project.edits.end = c.trimEnd;
        host.project.edits.zoomMarkers = QList{ZoomMarker(40, 41)};
        auto panel = make(c.time);
        auto* add = panel->findChild<QPushButton*>(QStringLiteral("addZoom"));
        EXPECT_EQ(add->text(), "Add zoom at playhead");
        ASSERT_TRUE(add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
        ASSERT_EQ(markers().size(), 2);
        const ZoomMarker added = markers().last();
        EXPECT_DOUBLE_EQ(added.start, c.start);
        EXPECT_DOUBLE_EQ(added.end, c.end);
        EXPECT_EQ(added.scale, 1.6);
        EXPECT_EQ(added.x, 0.5);
        EXPECT_EQ(added.y, 0.5);
        EXPECT_EQ(host.calls, QStringList{"changed"}) << "and no seek";
        ASSERT_EQ(rowIds(*panel).last(), added.id) << "the new row comes last";
        QWidget* row = rows(*panel).last();
        EXPECT_EQ(in<QPushButton>(row, "seek")->text(), c.label);
        EXPECT_EQ(in<QLabel>(row, "zoomLabel")->text(), "Zoom 1.6×");
    }
}

TEST_F(ZoomPanel, AtOrPastTheTrimEndAddingIsDisabledAndDoesNothing)
{
    host.project.edits.end = 20;
    auto panel = make(20);
    auto* add = panel->findChild<QPushButton*>(QStringLiteral("addZoom"));
    EXPECT_FALSE(add->isEnabled());
    for (const double time : {20.0, 21.0, nan}) {
        panel->setTime(time);
        EXPECT_FALSE(add->isEnabled());
        panel->addAtPlayhead();
    }
    EXPECT_FALSE(host.project.edits.zoomMarkers.has_value());
    EXPECT_EQ(host.writes, 0);
    EXPECT_TRUE(host.calls.isEmpty());
    panel->setTime(3);
    EXPECT_TRUE(add->isEnabled());
}

TEST_F(ZoomPanel, TheMarkerBindingReappliesTheTimeLimitsOnEveryWrite)
{
    using Field = double ZoomMarker::*;
    const struct {
        const char* name;
        double duration;
        double start, end; // stored before
        Field field;
        double value;
        double storedStart, storedEnd, storedScale, storedX;
    } cases[] = {
        {"a start below zero", 30, 10, 13, &ZoomMarker::start, -1, 0, 13, 1.6, 0.5},
        {"a start past the recording", 30, 10, 13, &ZoomMarker::start, 100, 29.9, 30, 1.6, 0.5},
        {"an end below start + 0.1", 30, 10, 13, &ZoomMarker::end, 10.05, 10, 10.1, 1.6, 0.5},
        {"an end past the recording", 30, 10, 13, &ZoomMarker::end, 31, 10, 30, 1.6, 0.5},
        {"a scale re-clamps the times", 30, -5, 40, &ZoomMarker::scale, 2.4, 0, 30, 2.4, 0.5},
        {"a focus re-clamps the times", 30, 12, 11, &ZoomMarker::x, 0.9, 12, 12.1, 1.6, 0.9},
        {"a recording under a tenth", 0.05, 0, 0.05, &ZoomMarker::start, 3, 0, 0.05, 1.6, 0.5},
        {"a recording under a tenth, end", 0.05, 0, 0.05, &ZoomMarker::end, 0.01, 0, 0.05, 1.6, 0.5},
        {"not a number", 30, 10, 13, &ZoomMarker::start, nan, 10, 13, 1.6, 0.5},
        {"infinity", 30, 10, 13, &ZoomMarker::scale, inf, 10, 13, 1.6, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = InspectorHost(c.duration);
        ZoomMarker marker(0, 1);
        marker.start = c.start;
        marker.end = c.end;
        const ZoomMarker other(20, 22);
        host.project.edits.zoomMarkers = QList{other, marker};
        auto panel = make();
        panel->markerBinding(marker, c.field).set(c.value);
        const ZoomMarker stored = markers().at(1);
        EXPECT_DOUBLE_EQ(stored.start, c.storedStart);
        EXPECT_DOUBLE_EQ(stored.end, c.storedEnd);
        EXPECT_DOUBLE_EQ(stored.scale, c.storedScale);
        EXPECT_DOUBLE_EQ(stored.x, c.storedX);
        EXPECT_EQ(stored.id, marker.id);
        EXPECT_EQ(markers().at(0), other);
        EXPECT_EQ(panel->markerBinding(marker, c.field).get(), stored.*c.field);
        EXPECT_TRUE(host.calls.isEmpty()) << "a write is no finished edit";
    }
}

TEST_F(ZoomPanel, WritesForAMarkerNoLongerListedAreIgnoredAndReadsFallBack)
{
    ZoomMarker gone(4, 7);
    gone.scale = 2.2;
    host.project.edits.zoomMarkers = QList{ZoomMarker(1, 2)};
    const CaptureProject before = host.project;
    auto panel = make();
    EXPECT_EQ(panel->markerBinding(gone, &ZoomMarker::scale).get(), 2.2);
    panel->markerBinding(gone, &ZoomMarker::start).set(5);
    EXPECT_TRUE(host.project.edits == before.edits);
    host.project.edits.zoomMarkers.reset();
    panel->markerBinding(gone, &ZoomMarker::start).set(5);
    EXPECT_FALSE(host.project.edits.zoomMarkers.has_value());
    EXPECT_EQ(host.writes, 0);
}

TEST_F(ZoomPanel, RemovingCallsChangedOnceAndKeepsTheOthersInOrder)
{
    const QList<ZoomMarker> all{ZoomMarker(9, 12), ZoomMarker(1, 4), ZoomMarker(20, 23)};
    host.project.edits.zoomMarkers = all;
    auto panel = make();
    EXPECT_EQ(rowIds(*panel), (QList{all[0].id, all[1].id, all[2].id}));
    QWidget* row = rows(*panel).at(1);
    auto* remove = in<QPushButton>(row, "removeMarker");
    EXPECT_EQ(remove->text(), "Remove");
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(markers(), (QList{all[0], all[2]}));
    EXPECT_EQ(host.calls, QStringList{"changed"});
    EXPECT_EQ(rowIds(*panel), (QList{all[0].id, all[2].id}));
    panel->removeMarker(all[1]);
    EXPECT_EQ(markers(), (QList{all[0], all[2]}));
    EXPECT_EQ(host.changes(), 2);
}

TEST_F(ZoomPanel, FieldsShowTheStoredNumberAndWriteOnlyWhatWasTyped)
{
    const ZoomMarker marker(10.26, 13.125);
    host.project.edits.zoomMarkers = QList{marker};
    auto panel = make();
    QWidget* row = rows(*panel).first();
    auto* start = in<QLineEdit>(row, "start");
    auto* end = in<QLineEdit>(row, "end");
    EXPECT_EQ(start->text(), QLocale().toString(10.26));
    EXPECT_EQ(end->text(), QLocale().toString(13.125));

    // Return without typing finishes the edit and writes nothing.
    start->setFocus();
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_EQ(host.writes, 0);
    EXPECT_EQ(host.calls, QStringList{"changed"});

    const struct {
        QLineEdit* field;
        QString typed;
        double start, end;
        QString shownStart, shownEnd;
    } steps[] = {
        {start, "-1", 0, 13.125, "0", QLocale().toString(13.125)},
        {end, "0.05", 0, 0.1, "0", QLocale().toString(0.1)},
        {start, "100", 29.9, 30, QLocale().toString(29.9), "30"},
        {start, "soon", 29.9, 30, QLocale().toString(29.9), "30"}, // no number: shown again
        {start, QLocale().toString(12.5), 12.5, 30, QLocale().toString(12.5), "30"},
    };
    int changes = 1;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed.toStdString());
        step.field->setFocus();
        step.field->selectAll();
        QTest::keyClicks(step.field, step.typed);
        QTest::keyClick(step.field, Qt::Key_Return);
        EXPECT_EQ(host.changes(), ++changes);
        EXPECT_DOUBLE_EQ(markers().first().start, step.start);
        EXPECT_DOUBLE_EQ(markers().first().end, step.end);
        EXPECT_EQ(start->text(), step.shownStart);
        EXPECT_EQ(end->text(), step.shownEnd);
    }
    EXPECT_EQ(in<QPushButton>(row, "seek")->text(), "00:12");
    QTest::mouseClick(in<QPushButton>(row, "seek"), Qt::LeftButton);
    EXPECT_EQ(host.calls.last(), "seek 12.5");

    // Leaving a field commits what was typed without finishing the edit.
    end->setFocus();
    end->selectAll();
    QTest::keyClicks(end, QStringLiteral("20"));
    start->setFocus();
    EXPECT_DOUBLE_EQ(markers().first().end, 20);
    EXPECT_EQ(host.changes(), changes);
    EXPECT_EQ(rows(*panel).first(), row) << "the row was updated, not rebuilt";
}

TEST_F(ZoomPanel, TimesShowAtMostThreeDecimalsAndWholeInTheNarrowestInspector)
{
    // An hour's recording, markers set from the playhead with all its digits.
    host.project.duration = host.project.edits.end = 3600;
    const struct {
        double stored;
        QString shown;
    } cases[] = {
        {872.48494519912345, QLocale().toString(872.485)},
        {3599.9996, QLocale().toString(3600.0)},
        {10.26, QLocale().toString(10.26)},
        {0.0004, "0"},
        {5, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        host.project.edits.zoomMarkers = QList{ZoomMarker(c.stored, 3600)};
        auto panel = make();
        // The inspector column at its narrowest leaves its panels this wide.
        panel->resize(256, panel->height());
        QCoreApplication::processEvents();
        auto* start = in<QLineEdit>(rows(*panel).first(), "start");
        EXPECT_EQ(start->text().toStdString(), c.shown.toStdString());
        // The text's first digit is in view while the cursor stands after its last.
        start->end(false);
        const QRect cursor = start->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_GE(cursor.center().x() - start->fontMetrics().horizontalAdvance(start->text()), 0)
            << "field " << start->width() << " px wide";
        EXPECT_EQ(host.writes, 0) << "showing a time changes nothing";
    }
}

TEST_F(ZoomPanel, SlidersMoveTheMarkerLiveAndFinishAtTheReleaseOrAKeyboardStep)
{
    host.project.edits.zoomMarkers = QList{ZoomMarker(2, 5)};
    auto panel = make();
    QWidget* row = rows(*panel).first();
    auto* x = in<QSlider>(row, "focusX");
    auto* scale = in<QSlider>(row, "scale");
    EXPECT_EQ(x->value(), 500);
    dragSlider(x, 800, [&] {
        EXPECT_EQ(host.changes(), 0);
        EXPECT_DOUBLE_EQ(markers().first().x, x->value() / 1000.0) << "the focus follows the drag";
        EXPECT_GT(markers().first().x, 0.6);
    });
    EXPECT_EQ(host.changes(), 1);
    EXPECT_NEAR(markers().first().x, 0.8, 0.01);

    auto* y = in<QSlider>(row, "focusY");
    y->setFocus();
    QTest::keyClick(y, Qt::Key_PageUp);
    EXPECT_DOUBLE_EQ(markers().first().y, 0.55);
    EXPECT_EQ(host.changes(), 2);

    scale->setFocus();
    QTest::keyClick(scale, Qt::Key_End);
    EXPECT_DOUBLE_EQ(markers().first().scale, 3);
    EXPECT_EQ(in<QLabel>(row, "zoomLabel")->text(), "Zoom 3.0×");
    EXPECT_EQ(host.changes(), 3);
    QTest::keyClick(scale, Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(markers().first().scale, 2.9);
    EXPECT_EQ(in<QLabel>(row, "zoomLabel")->text(), "Zoom 2.9×");
    EXPECT_EQ(host.changes(), 4);
}

} // namespace
