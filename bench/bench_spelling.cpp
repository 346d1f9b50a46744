// What spelling costs on a long page: a typed key with the check and without it, the check a
// key brings alone, a screenful checked after scrolling, the first check after a jump to the end
// of a page never scanned, and reading the dictionary.
//
// NORDIG_PAGE names the page (gzip-compressed or plain); without it the benchmarks are skipped.

#include "PageFile.h"
#include "editor/SpellCheck.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"
#include "platform/Speller.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

QString g_page;

std::unique_ptr<frmDocument> window(bool spelling, bool whole = true) {
    auto doc = std::make_unique<frmDocument>();
    doc->Editing.spelling = spelling;
    doc->resize(1000, 800);
    doc->show();
    // The small page: the start of the long one, a few screens of it.
    doc->rtfText->setText(whole ? g_page
                                : g_page.left(g_page.indexOf(QStringLiteral("<p>"), 60000)));
    QApplication::processEvents();
    return doc;
}

// On the small page or the long one, the caret inside a word of a paragraph half way down; keys
// alternate a letter and Backspace, each followed by the event loop's turn, where the check runs.
void BM_Key(benchmark::State& state) {
    if (g_page.isEmpty()) {
        state.SkipWithError("no page");
        return;
    }
    auto doc = window(state.range(0), state.range(1));
    platform::RichTextBox& rtf = *doc->rtfText;
    const QString text = rtf.text();
    rtf.setSelStart(text.indexOf(QStringLiteral("<p>"), text.size() / 2) + 5);
    rtf.centerCursor();
    rtf.setFocus();
    QApplication::processEvents();
    bool letter = true;
    for (auto _ : state) {
        if (letter)
            QTest::keyClick(&rtf, 'e');
        else
            QTest::keyClick(&rtf, Qt::Key_Backspace);
        letter = !letter;
        QApplication::processEvents();
    }
    state.counters["checkedLines"] = doc->Spelling->CheckedLines();
}

// The check a key brings, alone: the same screen of the long page checked again.
void BM_CheckShownLines(benchmark::State& state) {
    if (g_page.isEmpty()) {
        state.SkipWithError("no page");
        return;
    }
    auto doc = window(true);
    doc->rtfText->setSelStart(g_page.indexOf(QStringLiteral("<p>"), g_page.size() / 2) + 5);
    doc->rtfText->centerCursor();
    doc->Spelling->Refresh();
    for (auto _ : state)
        doc->Spelling->Refresh();
    state.counters["checkedLines"] = doc->Spelling->CheckedLines();
}

// A screen further down each time, checked at once.
void BM_Screenful(benchmark::State& state) {
    if (g_page.isEmpty()) {
        state.SkipWithError("no page");
        return;
    }
    auto doc = window(true);
    QScrollBar* bar = doc->rtfText->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep());
        if (bar->value() >= bar->maximum()) bar->setValue(0);
        doc->Spelling->Refresh();
    }
}

// Straight to the end of a page whose state was never scanned: the one long scan.
void BM_JumpToEnd(benchmark::State& state) {
    if (g_page.isEmpty()) {
        state.SkipWithError("no page");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = window(true);
        QScrollBar* bar = doc->rtfText->verticalScrollBar();
        state.ResumeTiming();
        bar->setValue(bar->maximum());
        doc->Spelling->Refresh();
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

// Reading the fallback dictionary, as the first window to check a page does.
void BM_LoadDictionary(benchmark::State& state) {
    for (auto _ : state) {
        platform::Speller::unloadAll();
        benchmark::DoNotOptimize(platform::Speller::get(QStringLiteral("en_US")).get());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_page = bench::pageText();
    benchmark::RegisterBenchmark("BM_Key/spelling", BM_Key)
        ->ArgNames({"on", "long"})
        ->Args({0, 0})
        ->Args({1, 0})
        ->Args({0, 1})
        ->Args({1, 1})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_CheckShownLines", BM_CheckShownLines)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_LoadDictionary", BM_LoadDictionary)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Screenful", BM_Screenful)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_JumpToEnd", BM_JumpToEnd)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
