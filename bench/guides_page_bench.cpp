// The guide editor on a guide of 100 steps with 1600 x 1067 screenshots: one keystroke in a
// step's instruction on the main thread (the event, the edit, the queued save and the repaint),
// how long after the last keystroke the file holds the guide, and one scrolled frame of the
// cards. Beside them, in the same program: a keystroke in a plain text field of the same size,
// and `cp` of the guide file followed by `sync` of the copy.
#include "guides/guide_file.h"
#include "guides/guide_step_card.h"
#include "guides/guide_step_card_list.h"
#include "guides/step_guide_editor_view.h"
#include "guides/step_guide_recorder.h"
#include "platform/atomic_file.h"
#include "platform/memory_defaults.h"
#include "recognition/intelligence_consent.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "guide_step_pages.h"

namespace {

struct Page {
    QTemporaryDir dir;
    QString file;
    MemoryDefaults defaults;
    IntelligenceConsent consent{defaults};
    StepGuideRecorder recorder;
    std::unique_ptr<StepGuideEditor> editor;

    Page()
    {
        StepGuide guide;
        guide.title = QStringLiteral("One hundred steps");
        for (int i = 0; i < 100; ++i)
            guide.steps.append(GuideStep(QStringLiteral("Press Continue on screen %1.").arg(i + 1), stepScreenshot(i),
                                         {0.2 + 0.006 * i, 0.3 + 0.005 * i}));
        file = dir.filePath(QStringLiteral("Hundred.kelvguide"));
        AtomicFile::write(file, GuideFile::encode(guide));
        recorder.open(file);
        editor = std::make_unique<StepGuideEditor>(recorder, StepGuideEditor::Services{consent, {}}, [] {});
        editor->resize(1190, 780);
        editor->show();
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    QLineEdit* field(int card) const
    {
        return editor->findChild<GuideStepCardList*>()->cards().at(card)->instructionField();
    }
};

Page& page()
{
    static Page p;
    return p;
}

void type(QWidget* target, QChar character)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(character));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(character));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    // The repaint the keystroke asked for.
    QCoreApplication::processEvents();
}

void keystrokeInHundredStepGuide(benchmark::State& state)
{
    Page& p = page();
    QLineEdit* field = p.field(2);
    field->setFocus();
    int typed = 0;
    for (auto _ : state) {
        if (field->text().size() > 400) {
            state.PauseTiming();
            field->selectAll();
            type(field, QLatin1Char('x'));
            typed = 0;
            state.ResumeTiming();
        }
        type(field, QLatin1Char('a' + typed++ % 26));
    }
    if (p.recorder.guide().steps[2].instruction != field->text())
        state.SkipWithError("the keystrokes did not reach the guide");
    p.recorder.finishWrites();
}
BENCHMARK(keystrokeInHundredStepGuide)->Unit(benchmark::kMillisecond)->UseRealTime();

void keystrokeInPlainField(benchmark::State& state)
{
    QLineEdit field;
    field.resize(1100, 30);
    field.show();
    Page::settle();
    for (auto _ : state) {
        if (field.text().size() > 400)
            field.clear();
        type(&field, QLatin1Char('a'));
    }
}
BENCHMARK(keystrokeInPlainField)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten keystrokes, then the wait until the file holds the last of them.
void fileAfterTypingStops(benchmark::State& state)
{
    Page& p = page();
    QLineEdit* field = p.field(40);
    field->setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        field->clear();
        for (int i = 0; i < 10; ++i)
            type(field, QLatin1Char('k'));
        state.ResumeTiming();
        p.recorder.finishWrites();
        state.PauseTiming();
        if (GuideFile::read(p.file, RegularFile::FollowLinks).steps[40].instruction != field->text())
            state.SkipWithError("the file does not hold the typed instruction");
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(QFileInfo(p.file).size());
}
BENCHMARK(fileAfterTypingStops)->Unit(benchmark::kMillisecond)->UseRealTime();

void cpAndSync(benchmark::State& state)
{
    Page& p = page();
    const QString copy = p.dir.filePath(QStringLiteral("Copy.kelvguide"));
    for (auto _ : state) {
        QProcess::execute(QStringLiteral("cp"), {p.file, copy});
        QProcess::execute(QStringLiteral("sync"), {copy});
    }
}
BENCHMARK(cpAndSync)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame of scrolling the cards by a wheel's step: the move and the repaint.
void scrollFrame(benchmark::State& state)
{
    Page& p = page();
    QScrollBar* bar = p.editor->findChild<QScrollArea*>(QStringLiteral("stepCardScroll"))->verticalScrollBar();
    int direction = 1;
    for (auto _ : state) {
        if (bar->value() >= bar->maximum())
            direction = -1;
        else if (bar->value() <= bar->minimum())
            direction = 1;
        bar->setValue(bar->value() + direction * 120);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(scrollFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
