// Rich-text markup of a text in many colours, as Copy writes it and a rich paste reads it back:
// each run a colour of its own, so the colour table grows with the runs.

#include "platform/RichTextBox.h"
#include "platform/Rtf.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

platform::RtfText manyColours(int runs) {
    platform::RtfText rich;
    rich.text.reserve(runs * 8);
    for (int i = 0; i < runs; ++i) {
        const int from = int(rich.text.size());
        rich.text += QStringLiteral("<b>x</b>");
        if (i % 100 == 99) rich.text += QStringLiteral("\r\n");
        rich.colors.push_back({from, from + 3, i + 1}); // every run a colour of its own
    }
    return rich;
}

// 10k to 80k colours, and how the time grows with them.
void colourCounts(benchmark::internal::Benchmark* b) {
    for (const int n : {10000, 20000, 40000, 80000})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Complexity();
}

void BM_WriteRtf(benchmark::State& state) {
    const platform::RtfText rich = manyColours(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::writeRtf(rich));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriteRtf)->Apply(colourCounts);

void BM_ReadRtf(benchmark::State& state) {
    const QByteArray markup = platform::writeRtf(manyColours(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::readRtf(markup));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadRtf)->Apply(colourCounts);

// Copy's markup of a whole text in the control, each run painted its own colour.
void BM_SelRtf(benchmark::State& state) {
    const platform::RtfText rich = manyColours(int(state.range(0)));
    platform::RichTextBox rtf;
    rtf.setText(rich.text);
    rtf.setColoring(true);
    for (const platform::RtfText::Run& r : rich.colors) {
        rtf.setSelStart(r.from);
        rtf.setSelLength(r.to - r.from);
        rtf.setSelColor(r.color);
    }
    rtf.setColoring(false);
    rtf.setSelStart(0);
    rtf.setSelLength(rtf.textLength());
    for (auto _ : state)
        benchmark::DoNotOptimize(rtf.selRtf());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SelRtf)->Apply(colourCounts);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
