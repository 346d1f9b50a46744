// Finding a text near the end of a long page, from the start, through the control, as the find
// dialog and F3 do: reading the text out, searching it, selecting the match.
//
// NORDIG_PAGE names the page (gzip-compressed or plain); without it the benchmarks are skipped.

#include "PageFile.h"
#include "commands/FindText.h"
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

namespace {

QString g_page;

// needle: a word placed once near the end; the options as the dialog sets them.
void BM_FindNearEnd(benchmark::State& state) {
    if (g_page.isEmpty()) {
        state.SkipWithError("no page");
        return;
    }
    QString text;
    while (text.size() < state.range(0))
        text += g_page;
    text += QStringLiteral("<p>zebrafinch</p>\n");
    platform::RichTextBox rtf;
    rtf.setText(text);
    commands::FindOptions o;
    o.matchCase = state.range(1) & 1;
    o.wholeWord = state.range(1) & 2;
    for (auto _ : state) {
        rtf.setSelStart(0);
        const commands::FindResult r =
            commands::FindAndSelect(rtf, QStringLiteral("ZebraFinch"), o);
        benchmark::DoNotOptimize(r.start);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_page = bench::pageText();
    for (const int options : {0, 2})
        benchmark::RegisterBenchmark("BM_FindNearEnd", BM_FindNearEnd)
            ->Args({8 * 1024 * 1024, options})
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
