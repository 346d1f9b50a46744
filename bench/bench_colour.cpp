// Colouring speed on a real page and on pages built by repeating it: setting the text, the
// whole-document pass, one typed character at the end of the text (also beside line numbers),
// and inserted text.
//
// NORDIG_PAGE names the page (gzip-compressed or plain); without it the benchmarks are skipped.

#include "PageFile.h"
#include "colour/ColorCode.h"
#include "platform/LineNumberArea.h"
#include "platform/ProgressBar.h"
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace CC = ColorCode;
using platform::RichTextBox;

namespace {

constexpr int KB = 1024;
constexpr int MB = 1024 * 1024;

QString g_page; // the page as read, in CR LF form
QString g_error;

QString readPage(const QString& path) {
    const QByteArray bytes = bench::readPageBytes(path, &g_error);
    QString text = QString::fromLatin1(bytes);
    // A page saved on this platform ends its lines in CR LF; make sure the control sees lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\n', QLatin1String("\r\n"));
    return text;
}

// The page repeated (and cut) to the given size.
QString pageOfSize(int size, bool lfOnly = false) {
    QString out = bench::repeatTo(g_page, size);
    if (lfOnly) out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
}

// A small page: the start of the real one, cut at a line end.
QString smallPage(int size) {
    QString out = g_page.left(size);
    const qsizetype end = out.lastIndexOf(QLatin1String("\r\n"));
    if (end > 0) out.truncate(end + 2);
    return out;
}

bool skipIfNoPage(benchmark::State& state) {
    if (!g_page.isEmpty()) return false;
    state.SkipWithError(qPrintable(g_error.isEmpty() ? QStringLiteral("no page") : g_error));
    return true;
}

// The control inside a shown window, as a document window holds it.
struct Host {
    QWidget window;
    RichTextBox* rtf = nullptr;
    platform::ProgressBar* bar = nullptr;
};

std::unique_ptr<Host> makeHost(const QString& text) {
    auto host = std::make_unique<Host>();
    host->rtf = new RichTextBox(&host->window);
    auto* layout = new QVBoxLayout(&host->window);
    layout->addWidget(host->rtf);
    host->bar = new platform::ProgressBar(&host->window);
    layout->addWidget(host->bar);
    host->bar->hide();
    host->window.resize(900, 700);
    host->window.show();
    host->rtf->setText(text);
    host->rtf->setFocus();
    QCoreApplication::processEvents();
    return host;
}

int sizeArg(const benchmark::State& state) {
    return int(state.range(0));
}

// ---- setting the text -----------------------------------------------------------------------

// Setting a whole page, as opening a file does; the second argument picks the line breaks the
// page keeps: 0 CR LF, 1 LF, 2 CR.
void BM_SetText(benchmark::State& state) {
    if (skipIfNoPage(state)) return;
    QString text = pageOfSize(sizeArg(state), state.range(1) == 1);
    if (state.range(1) == 2) text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    auto host = makeHost(QString());
    host->rtf->setText(text);
    for (auto _ : state) {
        state.PauseTiming();
        host->rtf->setText(QString());
        state.ResumeTiming();
        host->rtf->setText(text);
        benchmark::DoNotOptimize(host->rtf->textLength());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

// ---- whole-document pass --------------------------------------------------------------------

void BM_ColorDocumentFirstPass(benchmark::State& state) {
    if (skipIfNoPage(state)) return;
    const QString text = pageOfSize(sizeArg(state), state.range(1) != 0);
    auto host = makeHost(QString());
    // One untimed pass first: the process's first large allocations would count otherwise.
    host->rtf->setText(text);
    CC::ColorDocument(*host->rtf, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        host->rtf->setText(text);
        CC::ResetPalette();
        state.ResumeTiming();
        CC::ColorDocument(*host->rtf, nullptr);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

void BM_ColorDocumentSecondPass(benchmark::State& state) {
    if (skipIfNoPage(state)) return;
    const QString text = pageOfSize(sizeArg(state), state.range(1) != 0);
    auto host = makeHost(text);
    CC::ResetPalette();
    CC::ColorDocument(*host->rtf, nullptr);
    for (auto _ : state)
        CC::ColorDocument(*host->rtf, nullptr);
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

// The first pass with the window's progress bar shown and stepped once per search, as the
// document window runs it; with paint, also the repaint that shows the result, which is what the
// user waits for after opening a page.
void colorWithBar(benchmark::State& state, bool paint) {
    if (skipIfNoPage(state)) return;
    const QString text = pageOfSize(sizeArg(state));
    auto host = makeHost(QString());
    for (auto _ : state) {
        state.PauseTiming();
        host->rtf->setText(text);
        if (paint) host->rtf->viewport()->repaint();
        state.ResumeTiming();
        CC::ColorDocument(*host->rtf, host->bar);
        if (paint) host->rtf->viewport()->repaint();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

void BM_ColorDocumentWithBar(benchmark::State& state) {
    colorWithBar(state, false);
}
void BM_ColorDocumentAndPaint(benchmark::State& state) {
    colorWithBar(state, true);
}

// ---- typing ---------------------------------------------------------------------------------

// What the key-down, key-press and key-up handlers run for one character.
void typeOne(RichTextBox& rtf, QChar ch) {
    CC::UpdateDefaultColor(rtf);
    const int code = CC::ColorKey(rtf, ch.unicode());
    // Enter puts in the line break the control types there.
    if (code != 0)
        rtf.setSelText(code == u'\r' ? rtf.lineBreakAt(rtf.selStart())
                                     : QString(QChar(char16_t(code))));
    CC::UpdateDefaultColor(rtf);
}

platform::IProgressBar* barFor(const benchmark::State& state, Host& host) {
    return state.range(1) != 0 ? host.bar : nullptr;
}

// Third argument: 1 for the page with lone LF breaks.
QString pageFor(const benchmark::State& state) {
    const int size = sizeArg(state);
    QString page = size < 64 * KB ? smallPage(size) : pageOfSize(size);
    if (state.range(2) != 0) page.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return page;
}

// Types a short piece of markup at the end of the page, one character per iteration, through
// what the key handlers run; with repaint, the widget also repaints after each key as on screen.
// With a gutter, the line numbers beside the text too, unless it is hidden.
enum class Gutter { None, Hidden, Shown };
void typeAtEnd(benchmark::State& state, bool repaint, Gutter gutter = Gutter::None) {
    if (skipIfNoPage(state)) return;
    auto host = makeHost(pageFor(state));
    platform::LineNumberArea* numbers = nullptr;
    if (gutter != Gutter::None) {
        numbers = new platform::LineNumberArea(host->rtf);
        numbers->setVisible(gutter == Gutter::Shown);
        QCoreApplication::processEvents();
    }
    CC::ResetPalette();
    CC::ColorDocument(*host->rtf, nullptr);
    CC::ColorState = {};
    host->rtf->setSelStart(host->rtf->textLength());
    host->rtf->ensureCursorVisible();
    const QString keys = QStringLiteral("<a href=\"x.htm\">Home</a> text <!x>\r");
    qsizetype i = 0;
    for (auto _ : state) {
        typeOne(*host->rtf, keys.at(i));
        if (repaint) {
            host->rtf->ensureCursorVisible();
            host->rtf->viewport()->repaint();
            if (numbers && !numbers->isHidden()) numbers->repaint();
        }
        i = (i + 1) % keys.size();
    }
}

void BM_TypeAtEnd(benchmark::State& state) {
    typeAtEnd(state, false);
}
void BM_TypeAtEndWithRepaint(benchmark::State& state) {
    typeAtEnd(state, true);
}
// Second argument: 1 with the line numbers shown, 0 with them hidden.
void BM_TypeAtEndWithGutter(benchmark::State& state) {
    typeAtEnd(state, true, state.range(1) != 0 ? Gutter::Shown : Gutter::Hidden);
}

// The whole gutter repainted beside the end of the page: the most a key or a scroll asks of it.
void BM_GutterRepaint(benchmark::State& state) {
    if (skipIfNoPage(state)) return;
    auto host = makeHost(pageFor(state));
    auto* numbers = new platform::LineNumberArea(host->rtf);
    host->rtf->setSelStart(host->rtf->textLength());
    host->rtf->ensureCursorVisible();
    QCoreApplication::processEvents();
    for (auto _ : state)
        numbers->repaint();
}

// A line broken near the start of the page and joined again: every later line moves down one
// and back, in the text and in the colours kept beside it.
void BM_BreakAndJoinNearStart(benchmark::State& state) {
    if (skipIfNoPage(state)) return;
    auto host = makeHost(pageFor(state));
    CC::ResetPalette();
    CC::ColorDocument(*host->rtf, nullptr);
    const QString lineBreak = host->rtf->lineBreakAt(10);
    for (auto _ : state) {
        host->rtf->setSelStart(10);
        host->rtf->setSelText(lineBreak);
        host->rtf->setSelStart(10);
        host->rtf->setSelLength(int(lineBreak.size()));
        host->rtf->setSelText(QString());
    }
}

// ---- inserted text --------------------------------------------------------------------------

void BM_InsertColoredAtEnd(benchmark::State& state) {
    if (skipIfNoPage(state)) return;
    auto host = makeHost(pageFor(state));
    CC::ResetPalette();
    CC::ColorDocument(*host->rtf, nullptr);
    host->rtf->setSelStart(host->rtf->textLength());
    for (auto _ : state) {
        // Each insertion on a line of its own, as the editing keys are used.
        state.PauseTiming();
        host->rtf->setSelText(QStringLiteral("\r\n"));
        state.ResumeTiming();
        CC::InsertColored(*host->rtf, barFor(state, *host), QStringLiteral("<H2></H2>"), -1);
    }
}

// A pasted range of 500 characters near the start, scripts included (as the paste key colours
// it): the script scan searches on to the first "<%" after the range, on this page the end.
void BM_ColorTagsRangeNearStart(benchmark::State& state) {
    if (skipIfNoPage(state)) return;
    auto host = makeHost(pageFor(state));
    CC::ResetPalette();
    CC::ColorDocument(*host->rtf, nullptr);
    const int start = 1000;
    for (auto _ : state)
        CC::ColorTags(*host->rtf, barFor(state, *host), start, start + 500, 0);
}

void registerAll() {
    const char* const setTextKinds[] = {"SetText/crlf", "SetText/lf", "SetText/cr"};
    for (int kind = 0; kind < 3; ++kind)
        benchmark::RegisterBenchmark(setTextKinds[kind], &BM_SetText)
            ->Args({2 * MB, kind})
            ->Args({8 * MB, kind})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);

    const std::pair<const char*, void (*)(benchmark::State&)> passes[] = {
        {"ColorDocument/first", &BM_ColorDocumentFirstPass},
        {"ColorDocument/second", &BM_ColorDocumentSecondPass}};
    for (auto [name, fn] : passes)
        benchmark::RegisterBenchmark((std::string(name) + "/crlf").c_str(), fn)
            ->Args({2 * MB, 0})
            ->Args({8 * MB, 0})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    // The page as stored, lines ending in a lone LF.
    for (auto [name, fn] : passes)
        benchmark::RegisterBenchmark((std::string(name) + "/lf").c_str(), fn)
            ->Args({2 * MB, 1})
            ->Args({8 * MB, 1})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);

    // The pass's growth with the page's size: it should cost the same per byte at every size.
    for (auto [name, fn] : passes)
        for (int lf = 0; lf < 2; ++lf) {
            auto* b = benchmark::RegisterBenchmark(
                (std::string(name) + (lf ? "/lf" : "/crlf") + "/scale").c_str(), fn);
            for (int mb = 1; mb <= 32; mb *= 2)
                b->Args({mb * MB, lf});
            // The fastest of several runs: other work on the machine only ever adds time.
            b->Unit(benchmark::kMillisecond)
                ->Iterations(3)
                ->Repetitions(5)
                ->ComputeStatistics("min",
                                    [](const std::vector<double>& v) {
                                        return *std::min_element(v.begin(), v.end());
                                    })
                ->ReportAggregatesOnly(true);
        }

    benchmark::RegisterBenchmark("ColorDocument/first/crlf/with-bar", &BM_ColorDocumentWithBar)
        ->Args({2 * MB, 0})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);

    benchmark::RegisterBenchmark("ColorDocument/first/crlf/with-bar/painted",
                                 &BM_ColorDocumentAndPaint)
        ->Args({2 * MB, 0})
        ->Args({8 * MB, 0})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);

    const std::pair<const char*, void (*)(benchmark::State&)> edits[] = {
        {"TypeAtEnd", &BM_TypeAtEnd},
        {"TypeAtEndRepaint", &BM_TypeAtEndWithRepaint},
        {"BreakAndJoinNearStart", &BM_BreakAndJoinNearStart},
        {"InsertColoredAtEnd", &BM_InsertColoredAtEnd},
        {"ColorTagsRangeNearStart", &BM_ColorTagsRangeNearStart}};
    // Second argument: 1 when the progress bar is passed (and shown) as the window passes it.
    // Third: 1 for the page with lone LF breaks.
    for (auto [name, fn] : edits) {
        auto* b = benchmark::RegisterBenchmark(name, fn)
                      ->Args({2 * KB, 0, 0})
                      ->Args({8 * MB, 0, 0})
                      ->Unit(benchmark::kMicrosecond)
                      ->MinTime(0.5);
        if (fn == &BM_InsertColoredAtEnd || fn == &BM_ColorTagsRangeNearStart)
            b->Args({2 * KB, 1, 0})->Args({8 * MB, 1, 0});
        else
            b->Args({8 * MB, 0, 1});
    }
    benchmark::RegisterBenchmark("TypeAtEndRepaint/gutter", &BM_TypeAtEndWithGutter)
        ->Args({2 * KB, 0, 0})
        ->Args({2 * KB, 1, 0})
        ->Args({8 * MB, 0, 0})
        ->Args({8 * MB, 1, 0})
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark("GutterRepaint", &BM_GutterRepaint)
        ->Args({2 * KB, 0, 0})
        ->Args({8 * MB, 0, 0})
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.5);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray env = qgetenv("NORDIG_PAGE");
    const QString path =
        env.isEmpty() ? QStringLiteral(NORDIG_DEFAULT_PAGE) : QString::fromLocal8Bit(env);
    if (QFile::exists(path))
        g_page = readPage(path);
    else
        g_error = QStringLiteral("page not found: ") + path;
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
