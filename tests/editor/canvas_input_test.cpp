#include "widgets/canvas_input.h"
#include "widgets/canvas_input_overlay.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

TEST(CanvasInput, pointsAreFractionsOfTheLayerFromItsTopLeft)
{
    struct Case {
        QPointF point;
        QSizeF size;
        QPointF expected;
    };
    for (const Case& c :
         {Case{{50, 25}, {200, 100}, {0.25, 0.25}}, Case{{0, 0}, {200, 100}, {0, 0}},
          Case{{200, 100}, {200, 100}, {1, 1}}, Case{{220, 50}, {200, 100}, {1.1, 0.5}}, // past the right edge: not clamped
          Case{{-20, 50}, {200, 100}, {-0.1, 0.5}}, Case{{30, 7}, {200, 0}, {0.15, 7}}, // no height: y over 1
          Case{{3, 7}, {0, 0}, {3, 7}}, Case{{3, 7}, {0.5, 0.25}, {3, 7}}}) {
        const QPointF got = CanvasInput::normalized(c.point, c.size);
        EXPECT_DOUBLE_EQ(got.x(), c.expected.x()) << c.point.x() << " in " << c.size.width();
        EXPECT_DOUBLE_EQ(got.y(), c.expected.y()) << c.point.y() << " in " << c.size.height();
    }
}

// The layer with events sent to it as the window system would, and what it reported.
class CanvasInputLayer : public testing::Test {
protected:
    QWidget window;
    QWidget other;
    QList<std::optional<QPointF>> moves;
    QList<std::pair<QPointF, QPointF>> drags, ends;
    EditorCanvasInput* layer = new EditorCanvasInput([this](std::optional<QPointF> p) { moves.append(p); },
                                                     [this](QPointF a, QPointF b) {
                                                         drags.append({a, b});
                                                     },
                                                     [this](QPointF a, QPointF b) {
                                                         ends.append({a, b});
                                                     },
                                                     &window);

    void SetUp() override
    {
        window.resize(300, 200);
        layer->setGeometry(10, 10, 200, 100);
        window.show();
        other.show();
        activate(window);
    }
    static void activate(QWidget& w)
    {
        w.activateWindow();
        QApplication::processEvents();
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        if (type == QEvent::MouseMove && button == Qt::NoButton)
            held = Qt::NoButton;
        QMouseEvent event(type, at, layer->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(layer, &event);
    }
    void move(QPointF at) { mouse(QEvent::MouseMove, at, Qt::NoButton); }
    void press(QPointF at, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonPress, at, b); }
    void dragTo(QPointF at) { mouse(QEvent::MouseMove, at, Qt::LeftButton); }
    void release(QPointF at, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonRelease, at, b); }
};

TEST_F(CanvasInputLayer, aClickWithoutMovementEndsAtItsStart)
{
    press({50, 25});
    EXPECT_TRUE(ends.isEmpty());
    release({50, 25});
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].first, QPointF(0.25, 0.25));
    EXPECT_EQ(ends[0].second, QPointF(0.25, 0.25));
    EXPECT_TRUE(drags.isEmpty());
}

TEST_F(CanvasInputLayer, aDragPastTheEdgeReportsBeyondOne)
{
    press({50, 25});
    dragTo({120, 40});
    dragTo({220, 50});
    release({220, 50});
    ASSERT_EQ(drags.size(), 2);
    EXPECT_EQ(drags[0].first, QPointF(0.25, 0.25));
    EXPECT_EQ(drags[1].second, QPointF(1.1, 0.5));
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0], std::make_pair(QPointF(0.25, 0.25), QPointF(1.1, 0.5)));

    // The press is forgotten: without a new one, drags and releases report nothing.
    dragTo({60, 60});
    release({60, 60});
    EXPECT_EQ(drags.size(), 2);
    EXPECT_EQ(ends.size(), 1);
    // Other buttons start nothing.
    press({10, 10}, Qt::RightButton);
    release({10, 10}, Qt::RightButton);
    EXPECT_EQ(ends.size(), 1);
}

TEST_F(CanvasInputLayer, movesAndLeavingWhileTheWindowIsActive)
{
    ASSERT_TRUE(window.isActiveWindow());
    move({100, 50});
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(layer, &leave);
    move({20, 80});
    ASSERT_EQ(moves.size(), 3);
    EXPECT_EQ(moves[0], QPointF(0.5, 0.5));
    EXPECT_FALSE(moves[1]);
    EXPECT_EQ(moves[2], QPointF(0.1, 0.8));
}

TEST_F(CanvasInputLayer, anInactiveWindowGetsClicksButNoMoves)
{
    activate(other);
    ASSERT_FALSE(window.isActiveWindow());
    move({100, 50});
    EXPECT_TRUE(moves.isEmpty());
    press({100, 50});
    release({100, 50});
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].second, QPointF(0.5, 0.5));
}

TEST_F(CanvasInputLayer, aLayerWithoutHeightReportsRawY)
{
    layer->resize(200, 0);
    press({30, 7});
    release({30, 7});
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].second, QPointF(0.15, 7));
}

} // namespace
