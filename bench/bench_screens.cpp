// SPDX-License-Identifier: GPL-3.0-or-later
// The screens' slow moments on a full list of 99 pairs: opening the list editor from the
// main menu (the first time in the process apart from later times), one Continue on the
// show screen (the reveal and the move to the next pair), and the last answer of a
// 99-question test with its grading and its score box, a real message box built, shown,
// painted and closed. Each is timed with the paint that follows it, offscreen, on the real
// screens. The counters give the pixels
// painted per step: window_px adds up every widget's paint events (a parent painted under
// its child counts twice), canvas_px those of the list canvas alone.
#include "glyphs/keymap.h"
#include "glyphs/keytranslate.h"
#include "glyphs/listcanvas.h"
#include "screens/Unit3.h"
#include "screens/Unit4.h"
#include "screens/Unit5.h"
#include "screens/main.h"
#include "screens/screens.h"
#include "screens/shell.h"
#include "screens/tjecko.h"
#include "tests/support/datafiles.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace veldim;

namespace {

constexpr int Slot = 1;
constexpr int Pairs = store::MaxPairs;
constexpr int AnswerKey = 'Q';  // types я, a one-letter answer
const QString ScoreMessage =
    QStringLiteral("Click on the # and the correct answer will appear above");

// Closes the message box that is up as soon as it has been painted once, as a user's OK
// would after looking at it.
class BoxCloser : public QObject {
public:
    BoxCloser() {
        qApp->installEventFilter(this);
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && painted_) box->done(QMessageBox::Ok);
        });
        timer_.start();
    }
    ~BoxCloser() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            qobject_cast<QMessageBox*>(static_cast<QWidget*>(watched)->window()))
            painted_ = true;
        return false;
    }

private:
    QTimer timer_;
    bool painted_ = false;
};

// Answers the boxes these runs expect, remembers any other. The score box of a test is the
// program's real one.
class BenchAsker final : public ask::Asker {
public:
    void message(const QString& text) override {
        if (text != ScoreMessage) {
            unexpected_ = QStringLiteral("message: ") + text;
            return;
        }
        BoxCloser closer;
        boxes_.message(text);
        ++scoreBoxes;
    }
    int scoreBoxes = 0;
    bool confirm(const QString& text) override {
        if (text == TForm3::AgainQuestion() || text == QLatin1String("New test")) return true;
        unexpected_ = QStringLiteral("confirm: ") + text;
        return false;
    }
    void error(const QString& text) override { unexpected_ = QStringLiteral("error: ") + text; }
    const QString& unexpected() const { return unexpected_; }

private:
    QString unexpected_;
    MessageBoxAsker boxes_;
};

// Sums the painted area of every paint event while it is on.
class PaintMeter : public QObject {
public:
    explicit PaintMeter(const QWidget* canvas) : canvas_(canvas) {}
    bool on = false;
    qint64 windowPixels = 0;
    qint64 canvasPixels = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (on && event->type() == QEvent::Paint) {
            qint64 area = 0;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                area += qint64(r.width()) * r.height();
            windowPixels += area;
            if (watched == canvas_) canvasPixels += area;
        }
        return false;
    }

private:
    const QWidget* canvas_;
};

// The program's screens in a working directory of their own, holding list 1 ("Animals")
// with 99 pairs: record r - 1 is pair r. Every other pair's Russian word is the one-letter
// answer the test runs type, so half of a test's answers are right and half get a "#".
struct World {
    QString previousDir = QDir::currentPath();
    QTemporaryDir dir;
    BenchAsker asker;
    std::unique_ptr<Screens> screens;

    World() {
        QDir::setCurrent(dir.path());
        const int answerCode = glyphs::KeyGlyphMap().lookup(AnswerKey, 0);
        QList<int> entries;
        QByteArray pairs;
        for (int r = 0; r < Pairs; ++r) {
            entries << r;
            const QByteArray native = "word number " + QByteArray::number(r + 1);
            const QList<int> word =
                r % 2 == 0 ? QList<int>{answerCode} : QList<int>{r % 33, 33 + r % 33, 66 + r % 33,
                                                                 r % 33, 99 + r % 33, r % 33};
            pairs += datafiles::PairRecordBytes(native, word);
        }
        QByteArray lists = datafiles::ListRecordBytes("nehe", 1);
        lists += datafiles::ListRecordBytes("Animals", Slot);
        while (lists.size() < store::LastSelectedRecord * store::ListRecordSize)
            lists += datafiles::ListRecordBytes("", 0);
        lists += datafiles::ListRecordBytes("Animals", 1);  // last selected: position 1
        write(store::PairFileName, pairs);
        write(store::IndexFileName, datafiles::IndexFileBytes({{Slot, entries}}));
        write("VDLX.dat", lists);

        ask::setAsker(&asker);
        screens = CreateScreens();
        // As a user would: the information screen is read for a while, then the main menu,
        // so that what the program prepares after each screen's first paint is done.
        screens->form5->show();
        settleFor(300);
        SwitchScreen(screens->form5, screens->form2);
        settleFor(300);
    }
    ~World() {
        screens.reset();
        ask::setAsker(nullptr);
        QDir::setCurrent(previousDir);
    }

    static void write(const char* name, const QByteArray& bytes) {
        QFile f{QLatin1String(name)};
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", name);
    }
    // Runs what the last step left to do: above all the repaint it asked for.
    static void settle() { QApplication::processEvents(); }
    static void settleFor(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

World* world = nullptr;

// The offscreen platform says on every hand-over that it cannot raise a window, and on
// every message box that it cannot pass on its size hints.
QtMessageHandler qtHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text != QLatin1String("This plugin does not support raise()") &&
        text != QLatin1String("This plugin does not support propagateSizeHints()"))
        qtHandler(type, context, text);
}

// Times one step with the paint it causes and counts the pixels painted.
class Measure {
public:
    Measure(benchmark::State& state, const QWidget* canvas) : state_(state), meter_(canvas) {
        qApp->installEventFilter(&meter_);
    }
    ~Measure() {
        qApp->removeEventFilter(&meter_);
        const double n = double(state_.iterations());
        state_.counters["window_px"] = double(meter_.windowPixels) / n;
        state_.counters["canvas_px"] = double(meter_.canvasPixels) / n;
        if (!world->asker.unexpected().isEmpty())
            state_.SkipWithError(qPrintable(world->asker.unexpected()));
    }
    // Not inlined, so that a profiler can collect exactly this: callgrind
    // --toggle-collect='*Measure::step*'.
    template <class F>
    [[gnu::noinline]] void step(F&& action) {
        meter_.on = true;
        action();
        World::settle();
        meter_.on = false;
    }

private:
    benchmark::State& state_;
    PaintMeter meter_;
};

// Opens `screen` with the main menu's `button`; false, and the run skipped, unless it shows
// a list of 99 pairs.
template <class Screen>
bool OpenFromMenu(benchmark::State& state, QPushButton* button, Screen* screen) {
    button->click();
    World::settle();
    if (screen->isVisible() && screen->pairCount() == Pairs) return true;
    state.SkipWithError("the screen did not open on the list of 99 pairs");
    return false;
}

bool editorOpened = false;

// The main menu's Save opens the list editor, which reads and draws all 99 pairs; the
// editor's Menu button goes back, untimed, and the menu is given the time a user takes
// to choose again.
// Without a measure, the opening is not counted (the timing must be paused).
void OpenListEditor(benchmark::State& state, Measure* measure) {
    TForm2* menu = world->screens->form2;
    TForm1* editor = world->screens->form1;
    if (measure)
        measure->step([&] { menu->buttSave->click(); });
    else
        menu->buttSave->click();
    editorOpened = true;
    if (measure) state.PauseTiming();
    if (!editor->isVisible() || editor->pairCount() != Pairs)
        state.SkipWithError("the list editor did not open on 99 pairs");
    editor->BitBtn1->click();
    World::settleFor(100);
    if (measure) state.ResumeTiming();
}

// The first opening in the process, once: the first canvas picture and the first list
// texts, unless they were prepared while the menu was up.
void BM_OpenListEditorFirst(benchmark::State& state) {
    if (editorOpened) {
        state.SkipWithError("the list editor was opened before (run this benchmark first)");
        return;
    }
    Measure measure(state, world->screens->form1->imgMAIN);
    for (auto _ : state) OpenListEditor(state, &measure);
}
BENCHMARK(BM_OpenListEditorFirst)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every later opening.
void BM_OpenListEditor(benchmark::State& state) {
    if (!editorOpened) OpenListEditor(state, nullptr);
    Measure measure(state, world->screens->form1->imgMAIN);
    for (auto _ : state) OpenListEditor(state, &measure);
}
BENCHMARK(BM_OpenListEditor)->Unit(benchmark::kMillisecond);

// One Continue on the show screen: range(0) 0 reveals the Russian word of the pair on
// display, 1 writes the pair as a row and moves to the next one. The other Continue that
// leads there (and the start over after the last pair) runs untimed.
void BM_ShowContinue(benchmark::State& state) {
    const bool reveal = state.range(0) == 0;
    TForm3* show = world->screens->form3;
    if (!OpenFromMenu(state, world->screens->form2->buttLearn, show)) return;
    auto ready = [&] {
        return reveal ? show->phase() == ShowPhase::Hidden
                      : show->phase() == ShowPhase::Revealed && show->position() < Pairs;
    };
    {
        Measure measure(state, show->imgMAIN);
        for (auto _ : state) {
            state.PauseTiming();
            while (!ready()) show->buttNEXT->click();
            World::settle();
            state.ResumeTiming();
            measure.step([&] { show->buttNEXT->click(); });
        }
    }
    show->BitBtn1->click();
    World::settle();
}
BENCHMARK(BM_ShowContinue)->Arg(0)->Arg(1)->ArgName("move")->Unit(benchmark::kMicrosecond);

// The last answer of a 99-question test: Continue stores it, draws its row, grades all 99
// answers (half of them wrong), marks the wrong rows, shows the score and builds, shows and
// paints the score box, which is closed as soon as it has been painted. The 98 answers
// before it, and the new test that precedes them, run untimed.
void BM_GradeTest(benchmark::State& state) {
    TForm2* menu = world->screens->form2;
    TForm4* test = world->screens->form4;
    if (!OpenFromMenu(state, menu->buttTest, test)) return;
    glyphs::VirtualKey key;
    key.code = AnswerKey;
    {
        Measure measure(state, test->imgMAIN);
        for (auto _ : state) {
            state.PauseTiming();
            if (test->FocusMode() == glyphs::FocusList) test->buttNEXT->click();  // New test
            for (int k = 1; k < Pairs; ++k) {
                test->FormKeyDown(key);
                test->buttNEXT->click();
            }
            test->FormKeyDown(key);
            World::settle();
            if (test->SelectedRow() != Pairs) {
                state.SkipWithError("the test did not reach its last question");
                break;
            }
            const int boxes = world->asker.scoreBoxes;
            state.ResumeTiming();
            measure.step([&] { test->buttNEXT->click(); });
            if (world->asker.scoreBoxes != boxes + 1) {
                state.SkipWithError("the last answer showed no score box");
                break;
            }
        }
    }
    if (test->FocusMode() != glyphs::FocusList)
        state.SkipWithError("the last answer did not end the test");
    // Back to the main menu asks first; this run's asker says No to anything unscripted,
    // so the screen is left by the switch itself.
    SwitchScreen(test, menu);
    World::settle();
}
BENCHMARK(BM_GradeTest)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", VELDIM_SOURCE_DIR "/resources/fonts");
    qtHandler = qInstallMessageHandler(quietHandler);
    Application app(argc, argv);
    SetUpApplication();
    World w;
    world = &w;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world = nullptr;
    return 0;
}
