// The step cards of the guide editor for a 100-step guide of 1600-pixel screenshots, in a
// scroll area the size of the editor's: one frame of scrolling (16 points, a quick flick at
// 60 Hz) while pictures are still being drawn and once they are, beside the same scroll over
// plain pictures; and one keystroke in an instruction. Each must fit in a 16 ms frame.
// With --window=light or --window=dark it shows a few cards with the marker style row and
// the branding panel in a window of their own, to look at.
#include "guide_step_pages.h"
#include "guides/guide_branding_panel.h"
#include "guides/guide_marker_style_row.h"
#include "guides/guide_step_card.h"
#include "guides/guide_step_card_list.h"
#include "guides/guide_step_picture.h"
#include "guides/step_guide_recorder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int stepCount = 100;
constexpr QSize viewSize(900, 760);
constexpr int frameStep = 16;

const QList<QByteArray>& screenshots()
{
    static const QList<QByteArray> pictures = [] {
        QList<QByteArray> list;
        for (int i = 0; i < 10; ++i)
            list.append(stepScreenshot(i));
        return list;
    }();
    return pictures;
}

StepGuide longGuide()
{
    StepGuide guide;
    for (int i = 0; i < stepCount; ++i)
        guide.steps.append(GuideStep(QStringLiteral("Choose the option in row %1, then press Continue.").arg(i),
                                     screenshots()[i % 10], {0.2 + 0.006 * i, 0.3}));
    return guide;
}

void settle()
{
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

struct CardView {
    StepGuideRecorder recorder;
    QScrollArea scroll;
    GuideStepCardList* list;

    CardView()
    {
        recorder.setGuide(longGuide());
        list = new GuideStepCardList(recorder);
        scroll.setWidget(list);
        scroll.setWidgetResizable(true);
        scroll.resize(viewSize);
        scroll.show();
        settle();
    }
};

// Scrolls one frame's way on, from the top again at the end; records the longest frame.
void scrollFrames(benchmark::State& state, QScrollArea& scroll)
{
    QScrollBar* bar = scroll.verticalScrollBar();
    double longest = 0;
    int late = 0;
    QElapsedTimer frame;
    for (auto _ : state) {
        frame.start();
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + frameStep);
        QCoreApplication::processEvents();
        const double ms = frame.nsecsElapsed() / 1e6;
        longest = std::max(longest, ms);
        late += ms > 1000.0 / 60 ? 1 : 0;
    }
    state.counters["longest_ms"] = longest;
    state.counters["frames_over_16ms"] = late;
}

void BM_ScrollWhilePicturesAreDrawn(benchmark::State& state)
{
    CardView view;
    scrollFrames(state, view.scroll);
}
BENCHMARK(BM_ScrollWhilePicturesAreDrawn)->Unit(benchmark::kMillisecond)->Iterations(3000);

void BM_ScrollOverDrawnPictures(benchmark::State& state)
{
    CardView view;
    // Once down and up, waiting for every picture.
    QScrollBar* bar = view.scroll.verticalScrollBar();
    for (GuideStepCard* card : view.list->cards()) {
        view.scroll.ensureWidgetVisible(card);
        QDeadlineTimer deadline(20000);
        while (!card->picture()->ready() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    }
    bar->setValue(0);
    settle();
    scrollFrames(state, view.scroll);
}
BENCHMARK(BM_ScrollOverDrawnPictures)->Unit(benchmark::kMillisecond)->Iterations(3000);

// The peer: plain labels with pictures of the same size, nothing else.
void BM_ScrollOverPlainPictures(benchmark::State& state)
{
    QScrollArea scroll;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(24);
    QList<QPixmap> pictures;
    for (const QByteArray& png : screenshots())
        pictures.append(QPixmap::fromImage(QImage::fromData(png).scaledToHeight(GuideStepPicture::maximumHeight,
                                                                                Qt::SmoothTransformation)));
    for (int i = 0; i < stepCount; ++i) {
        layout->addWidget(new QLabel(QStringLiteral("Step %1").arg(i + 1)));
        auto* picture = new QLabel;
        picture->setPixmap(pictures[i % 10]);
        layout->addWidget(picture);
    }
    scroll.setWidget(column);
    scroll.setWidgetResizable(true);
    scroll.resize(viewSize);
    scroll.show();
    settle();
    scrollFrames(state, scroll);
}
BENCHMARK(BM_ScrollOverPlainPictures)->Unit(benchmark::kMillisecond)->Iterations(3000);

// A key typed into the instruction of step 50: the guide changes and every card follows.
void BM_KeystrokeInAnInstruction(benchmark::State& state)
{
    CardView view;
    QLineEdit* field = view.list->cards()[50]->instructionField();
    view.scroll.ensureWidgetVisible(field);
    settle();
    field->setFocus();
    int typed = 0;
    for (auto _ : state) {
        // Typing and deleting in turn, so the field never reaches the limit.
        const bool erase = ++typed % 2 == 0;
        QKeyEvent press(QEvent::KeyPress, erase ? Qt::Key_Backspace : Qt::Key_A, Qt::NoModifier,
                        erase ? QString() : QStringLiteral("a"));
        QCoreApplication::sendEvent(field, &press);
        QCoreApplication::processEvents();
    }
    state.counters["instruction_chars"] = double(field->text().size());
}
BENCHMARK(BM_KeystrokeInAnInstruction)->Unit(benchmark::kMillisecond)->Iterations(500);

QPalette darkPalette()
{
    QPalette p(QColor(0x32, 0x32, 0x32), QColor(0x1E, 0x1E, 0x1E));
    p.setColor(QPalette::WindowText, QColor(0xF2, 0xF2, 0xF2));
    p.setColor(QPalette::ButtonText, QColor(0xF2, 0xF2, 0xF2));
    p.setColor(QPalette::Text, QColor(0xF2, 0xF2, 0xF2));
    p.setColor(QPalette::Base, QColor(0x28, 0x28, 0x28));
    p.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return p;
}

int showWindow(bool dark)
{
    if (dark)
        QApplication::setPalette(darkPalette());
    StepGuideRecorder recorder;
    StepGuide guide;
    for (int i = 0; i < 4; ++i)
        guide.steps.append(GuideStep(QStringLiteral("Click Continue on step %1.").arg(i + 1), screenshots()[i],
                                     {0.3 + 0.1 * i, 0.35}));
    guide.steps[1].generatedInstruction = true;
    guide.steps[2].imagePNG = QByteArray("damaged");
    guide.createdAt = Timestamp::now();
    guide.author = QStringLiteral("Ada Lovelace");
    guide.logoPNG = screenshots()[0];
    recorder.setGuide(guide);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Step cards"));
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(new GuideMarkerStyleRow(recorder));
    column->addWidget(new GuideBrandingPanel(recorder));
    auto* scroll = new QScrollArea;
    scroll->setWidget(new GuideStepCardList(recorder));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);
    window.resize(980, 900);
    window.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--window=", 9) == 0) {
            QApplication app(argc, argv);
            return showWindow(std::strcmp(argv[i] + 9, "dark") == 0);
        }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
