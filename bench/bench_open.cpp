// Opening a page: reading its bytes into text in their encoding and writing them back, and
// File > Open of a whole file until it shows coloured, on the real page repeated to 8 MB. And
// its recovery copy: the text taken on the user-interface thread after an edit, and the write
// (encoding and file) a pool thread does with it.
//
// NORDIG_PAGE names the page (gzip-compressed or plain); without it the benchmarks are skipped.

#include "PageFile.h"
#include "app/frmFrontEdit.h"
#include "app/frmMain.h"
#include "editor/frmDocument.h"
#include "platform/Dialogs.h"
#include "platform/Encoding.h"
#include "platform/RecoveryStore.h"
#include "platform/RichTextBox.h"
#include "platform/TextCodec.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int MB = 1024 * 1024;

QByteArray g_page; // the page's bytes as stored
QString g_error;
QTemporaryDir* g_dir = nullptr;

QByteArray readPage(const QString& path) {
    return bench::readPageBytes(path, &g_error);
}

enum Kind { Utf8Lf, Utf8CrLf, Windows1252 };

// The page repeated to the size, cut at a line end, in the kind asked for.
QByteArray pageOfSize(int size, Kind kind) {
    QByteArray lf = g_page;
    lf.replace("\r\n", "\n");
    QByteArray out;
    out.reserve(size + lf.size());
    while (out.size() < size)
        out += lf;
    out.truncate(out.lastIndexOf('\n', size) + 1);
    if (kind == Utf8CrLf) out.replace("\n", "\r\n");
    if (kind == Windows1252) {
        // Every byte beyond ASCII one Windows-1252 letter: not UTF-8, read by the last rule.
        for (char& c : out)
            if (uchar(c) >= 0x80) c = char(0xe9);
    }
    return out;
}

bool skipIfNoPage(benchmark::State& state) {
    if (!g_page.isEmpty()) return false;
    state.SkipWithError(qPrintable(g_error.isEmpty() ? QStringLiteral("no page") : g_error));
    return true;
}

void BM_DecodeText(benchmark::State& state) {
    if (skipIfNoPage(state)) return;
    const QByteArray bytes = pageOfSize(int(state.range(0)), Kind(state.range(1)));
    for (auto _ : state) {
        const platform::DecodedText d = platform::decodeText(bytes);
        benchmark::DoNotOptimize(d.text.size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_EncodeText(benchmark::State& state) {
    if (skipIfNoPage(state)) return;
    const QByteArray bytes = pageOfSize(int(state.range(0)), Kind(state.range(1)));
    const platform::DecodedText d = platform::decodeText(bytes);
    for (auto _ : state) {
        const QByteArray out = platform::encodeText(d.text, d.encoding);
        benchmark::DoNotOptimize(out.size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Writes the page of the benchmark's size and kind to a file File > Open will be given.
QString writePage(benchmark::State& state) {
    const QString path =
        g_dir->filePath(QStringLiteral("page-%1-%2.html").arg(state.range(0)).arg(state.range(1)));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(pageOfSize(int(state.range(0)), Kind(state.range(1)))) < 0) {
        state.SkipWithError("cannot write the page");
        return QString();
    }
    platform::setDialogResponder([path](const platform::DialogRequest& r) {
        platform::DialogReply reply;
        if (r.kind == platform::DialogRequest::Open) reply = {true, path, {}};
        return reply;
    });
    return path;
}

std::unique_ptr<frmMain> startedWindow() {
    auto main = std::make_unique<frmMain>();
    main->Form_Load();
    main->show();
    if (frmFrontEdit* c = frmFrontEdit::current()) c->close();
    return main;
}

// File > Open of a file into the one document window, until the command returns with the text
// coloured; from the second time on the window holds the page opened before, which the open
// puts aside for Undo.
void BM_FileOpen(benchmark::State& state) {
    if (skipIfNoPage(state)) return;
    const QString path = writePage(state);
    if (path.isEmpty()) return;
    const std::unique_ptr<frmMain> main = startedWindow();
    QAction* open = main->findChild<QAction*>(QStringLiteral("mnuFileOpen"));
    for (auto _ : state) {
        open->trigger();
        benchmark::DoNotOptimize(main->activeDocument()->rtfText->textLength());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
    platform::setDialogResponder({});
}

// The same into a freshly started window, as at the first open of a session.
void BM_FileOpenFirst(benchmark::State& state) {
    if (skipIfNoPage(state)) return;
    const QString path = writePage(state);
    if (path.isEmpty()) return;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<frmMain> main = startedWindow();
        QAction* open = main->findChild<QAction*>(QStringLiteral("mnuFileOpen"));
        state.ResumeTiming();
        open->trigger();
        benchmark::DoNotOptimize(main->activeDocument()->rtfText->textLength());
        state.PauseTiming();
        main.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
    platform::setDialogResponder({});
}

// What the copy costs the user-interface thread: after each typed character, the whole text.
void BM_RecoveryTakeText(benchmark::State& state) {
    if (skipIfNoPage(state)) return;
    const platform::DecodedText d =
        platform::decodeText(pageOfSize(int(state.range(0)), Kind(state.range(1))));
    platform::RichTextBox rtf;
    rtf.setText(d.text);
    QTextCursor typing(rtf.document());
    typing.setPosition(rtf.document()->characterCount() / 2);
    for (auto _ : state) {
        state.PauseTiming();
        typing.insertText(QStringLiteral("x"));
        state.ResumeTiming();
        const QString text = rtf.text();
        benchmark::DoNotOptimize(text.size());
    }
    state.SetBytesProcessed(state.iterations() * d.text.size() * 2);
}

// What the pool thread does with it: the copy encoded and written, flushed to the disk.
void BM_RecoveryWrite(benchmark::State& state) {
    if (skipIfNoPage(state)) return;
    const platform::DecodedText d =
        platform::decodeText(pageOfSize(int(state.range(0)), Kind(state.range(1))));
    const platform::RecoveryContent content{g_dir->filePath(QStringLiteral("page.html")),
                                            QStringLiteral("page.html"), d.encoding, d.text};
    const QString path = g_dir->filePath(QStringLiteral("1-1.copy"));
    for (auto _ : state) {
        QString error;
        if (!platform::writePrivateFile(path, platform::encodeRecovery(content), &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * d.text.size() * 2);
}

void registerAll() {
    for (const int size : {2 * MB, 8 * MB})
        for (const int kind : {Utf8Lf, Windows1252}) {
            benchmark::RegisterBenchmark("BM_DecodeText", BM_DecodeText)
                ->Args({size, kind})
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("BM_EncodeText", BM_EncodeText)
                ->Args({size, kind})
                ->Unit(benchmark::kMillisecond);
        }
    for (const int kind : {Utf8Lf, Utf8CrLf}) {
        benchmark::RegisterBenchmark("BM_RecoveryTakeText", BM_RecoveryTakeText)
            ->Args({8 * MB, kind})
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_RecoveryWrite", BM_RecoveryWrite)
            ->Args({8 * MB, kind})
            ->Unit(benchmark::kMillisecond);
    }
    for (const int kind : {Utf8Lf, Utf8CrLf, Windows1252}) {
        benchmark::RegisterBenchmark("BM_FileOpen", BM_FileOpen)
            ->Args({8 * MB, kind})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark("BM_FileOpenFirst", BM_FileOpenFirst)
            ->Args({8 * MB, kind})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    const QString path = qEnvironmentVariable("NORDIG_PAGE", QStringLiteral(NORDIG_DEFAULT_PAGE));
    g_page = readPage(path);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
