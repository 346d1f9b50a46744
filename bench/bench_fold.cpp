// Matching tags and folding on a long page: a key with its repaint, with the tag index, the
// highlight and the gutter's fold marks on and without them (today's control and gutter, side by
// side in one run); building the index; Fold All and Unfold All.
//
// NORDIG_PAGE names the page (gzip-compressed or plain); without it the benchmarks are skipped.

#include "PageFile.h"
#include "editor/Folding.h"
#include "editor/MarkupIndex.h"
#include "editor/MatchingTags.h"
#include "platform/LineNumberArea.h"
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

QString g_page;

// The control and its gutter, with the aids when asked for, on screen with the page's middle.
struct Window {
    platform::RichTextBox rtf;
    platform::LineNumberArea* gutter;
    std::unique_ptr<editor::MarkupIndex> index;
    std::unique_ptr<editor::MatchingTags> matching;
    std::unique_ptr<editor::Folding> folding;

    explicit Window(bool aids) : gutter(new platform::LineNumberArea(&rtf)) {
        if (aids) {
            index = std::make_unique<editor::MarkupIndex>([this] { return rtf.document(); });
            matching = std::make_unique<editor::MatchingTags>(rtf, *index);
            folding = std::make_unique<editor::Folding>(rtf, *gutter, *index);
            rtf.onKeyDown = [this](int& key, int shift) { matching->keyDown(key, shift); };
            rtf.onKeyPress = [this](int& key) { matching->keyPress(key); };
            rtf.onKeyDone = [this] { matching->keyDone(); };
        }
        rtf.resize(900, 700);
        rtf.show();
        (void)QTest::qWaitForWindowExposed(&rtf);
        rtf.setText(g_page);
        QApplication::processEvents();
    }
    // The caret at a needle's end, past the page's middle, and all painted.
    void caretAfter(const QString& needle) {
        const int at = int(g_page.indexOf(needle, g_page.size() / 2));
        rtf.setSelStart(at + int(needle.size()));
        rtf.ensureCursorVisible();
        rtf.viewport()->repaint();
        gutter->repaint();
    }
    void keyAndRepaint(char key) {
        QTest::keyClick(&rtf, key);
        QApplication::processEvents();
        rtf.viewport()->repaint();
        gutter->repaint();
    }
};

// A letter typed and taken back with Backspace, each with its repaint; in text (0) or at the
// end of a tag's name (1, which renames the partner when the aids are on).
void BM_KeyWithRepaint(benchmark::State& state) {
    if (g_page.isEmpty()) {
        state.SkipWithError("no page");
        return;
    }
    Window w(state.range(0));
    w.caretAfter(state.range(1) ? QStringLiteral("<div") : QStringLiteral("<p>The"));
    w.keyAndRepaint('x');
    QTest::keyClick(&w.rtf, Qt::Key_Backspace); // the index is built before timing
    for (auto _ : state) {
        w.keyAndRepaint('x');
        QTest::keyClick(&w.rtf, Qt::Key_Backspace);
        QApplication::processEvents();
        w.rtf.viewport()->repaint();
        w.gutter->repaint();
    }
    state.SetLabel(state.range(0) ? "aids on" : "today");
}

void BM_BuildIndex(benchmark::State& state) {
    if (g_page.isEmpty()) {
        state.SkipWithError("no page");
        return;
    }
    platform::RichTextBox rtf;
    rtf.setText(g_page);
    for (auto _ : state) {
        editor::MarkupIndex index([&] { return rtf.document(); });
        benchmark::DoNotOptimize(index.items().size());
    }
}

// Fold All, then Unfold All, each with its repaint.
void BM_FoldAll(benchmark::State& state) {
    if (g_page.isEmpty()) {
        state.SkipWithError("no page");
        return;
    }
    Window w(true);
    w.caretAfter(QStringLiteral("<p>The"));
    w.index->items();
    size_t folds = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            w.folding->foldAll();
        } else {
            state.PauseTiming();
            w.folding->foldAll();
            state.ResumeTiming();
        }
        folds = w.rtf.folds().size();
        if (state.range(0) == 1) w.folding->unfoldAll();
        QApplication::processEvents();
        w.rtf.viewport()->repaint();
        w.gutter->repaint();
        state.PauseTiming();
        if (state.range(0) == 0) w.folding->unfoldAll();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel((state.range(0) ? "unfold all, " : "fold all, ") + std::to_string(folds) +
                   " folds");
}

// A letter typed and taken back on the first line while Fold All's folds are in place (the
// cursors of every fold follow each edit).
void BM_KeyUnderFoldAll(benchmark::State& state) {
    if (g_page.isEmpty()) {
        state.SkipWithError("no page");
        return;
    }
    Window w(true);
    w.folding->foldAll();
    w.rtf.setSelStart(2);
    QApplication::processEvents();
    for (auto _ : state) {
        w.keyAndRepaint('x');
        QTest::keyClick(&w.rtf, Qt::Key_Backspace);
        QApplication::processEvents();
        w.rtf.viewport()->repaint();
        w.gutter->repaint();
    }
    state.SetLabel(std::to_string(w.rtf.folds().size()) + " folds");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_page = bench::pageText();
    for (const int aids : {0, 1})
        for (const int inTag : {0, 1})
            benchmark::RegisterBenchmark("BM_KeyWithRepaint", BM_KeyWithRepaint)
                ->Args({aids, inTag})
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_KeyUnderFoldAll", BM_KeyUnderFoldAll)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BuildIndex", BM_BuildIndex)->Unit(benchmark::kMillisecond);
    for (const int undo : {0, 1})
        benchmark::RegisterBenchmark("BM_FoldAll", BM_FoldAll)
            ->Arg(undo)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
