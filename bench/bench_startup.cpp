// Start-up to first paint: the program's main window against a bare QMainWindow (its own small
// program, linked with Qt's widgets alone), each start a process of its own so that loading the
// libraries counts, timed from starting the process to the line it prints at its first paint.
// Prints the medians of several runs, their ratio, and where the program's start went: the
// probe says when it reaches each step, on the same clock as the parent's.
//
//   bench_startup [runs]          run both, several times each
//   bench_startup --probe         one start of the program's window (what the runs call)
//   bench_startup --probe-preview the same, then Document 1's first preview until it has loaded

#include "app/frmFrontEdit.h"
#include "app/frmMain.h"
#include "editor/Preview.h"
#include "editor/frmDocument.h"
#include "platform/BrowserModule.h"
#include "platform/Environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace {

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void mark(const char* step) {
    std::printf("mark %s %lld\n", step, nowNs());
}

// The steps of the probe, in order, with what each one stands for.
const std::pair<const char*, const char*> kSteps[] = {
    {"main", "process start to main() (loading, static set-up)"},
    {"app", "QApplication"},
    {"window", "frmMain constructor"},
    {"loaded", "Form_Load"},
    {"shown", "show()"},
    {"painted", "to the first paint"},
    {"previewed", "first preview, from the first paint until its page has loaded"},
};

// Says so at the first paint of any widget of the window, then ends the loop (or, asked to,
// first shows the active document's preview and says when it has loaded).
class FirstPaint : public QObject {
public:
    FirstPaint(frmMain* window, bool preview) : m_window(window), m_preview(preview) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!m_done && e->type() == QEvent::Paint && o->isWidgetType() &&
            static_cast<QWidget*>(o)->window() == m_window) {
            m_done = true;
            mark("painted");
            std::printf("painted\n");
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [this] {
                if (m_preview)
                    preview();
                else
                    qApp->quit();
            });
        }
        return false;
    }

private:
    void preview() {
        frmDocument* doc = m_window->activeDocument();
        QObject::connect(doc->View, &editor::BrowserView::loadFinished, qApp, [](bool ok) {
            mark("previewed");
            std::printf("previewed %d\n", ok);
            std::fflush(stdout);
            qApp->quit();
        });
        doc->TogglePreview();
    }

    frmMain* m_window;
    bool m_preview;
    bool m_done = false;
};

int probe(int argc, char** argv, bool preview) {
    mark("main");
    platform::prepareProcessEnvironment();
    QApplication app(argc, argv);
    mark("app");
    // The engine's module is built beside the program, one folder up from the benchmarks.
    platform::setBrowserModuleDirs({QCoreApplication::applicationDirPath() + "/.."});
    frmMain main;
    mark("window");
    FirstPaint paint(&main, preview);
    main.Form_Load();
    mark("loaded");
    main.show();
    mark("shown");
    return app.exec();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Runs {
    std::vector<double> total;
    std::map<std::string, std::vector<double>> steps; // each step's share, in ms
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 2 && std::string(argv[1]) == "--probe") return probe(argc, argv, false);
    if (argc >= 2 && std::string(argv[1]) == "--probe-preview") return probe(argc, argv, true);
    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 9;
    auto time = [&](const QString& program, const QStringList& args,
                    const QByteArray& until = "painted\n", int count = 0) {
        Runs out;
        for (int i = 0; i < (count ? count : runs); ++i) {
            QProcess p;
            const long long start = nowNs();
            p.start(program, args);
            QByteArray output;
            while (p.waitForReadyRead(60000)) {
                output += p.readAllStandardOutput();
                if (!output.contains(until)) continue;
                out.total.push_back(double(nowNs() - start) / 1e6);
                long long last = start;
                for (const QByteArray& line : output.split('\n')) {
                    const QList<QByteArray> f = line.split(' ');
                    if (f.size() != 3 || f[0] != "mark") continue;
                    const long long at = f[2].toLongLong();
                    out.steps[f[1].toStdString()].push_back(double(at - last) / 1e6);
                    last = at;
                }
                break;
            }
            p.waitForFinished(60000);
        }
        return out;
    };
    const QString dir = QCoreApplication::applicationDirPath();
    const Runs bare = time(dir + QStringLiteral("/bench_startup_bare"), {});
    const Runs furnished =
        time(dir + QStringLiteral("/bench_startup_bare"), {QStringLiteral("--furnished")});
    const Runs main = time(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe")});
    std::printf("bare QMainWindow: median %.1f ms over %zu runs\n", median(bare.total),
                bare.total.size());
    std::printf("furnished QMainWindow (menus, icons, status text, one text control): "
                "median %.1f ms\n",
                median(furnished.total));
    std::printf("program window:   median %.1f ms over %zu runs\n", median(main.total),
                main.total.size());
    if (median(bare.total) > 0)
        std::printf("ratio: %.2f\n", median(main.total) / median(bare.total));
    std::printf("program window, medians of each step:\n");
    for (const auto& [step, what] : kSteps)
        if (main.steps.count(step))
            std::printf("  %-8s %6.1f ms  %s\n", step, median(main.steps.at(step)), what);
    const Runs preview = time(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--probe-preview")}, "previewed", 3);
    if (preview.steps.count("previewed"))
        std::printf("first preview: median %.1f ms over %zu runs, from the first paint until its "
                    "page has loaded\n",
                    median(preview.steps.at("previewed")), preview.steps.at("previewed").size());
    return 0;
}
