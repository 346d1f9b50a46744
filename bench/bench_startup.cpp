// Start-up to first paint: the program's main window against a bare QMainWindow (its own small
// program, linked with Qt's widgets alone), each start a process of its own so that loading the
// libraries counts, timed from starting the process to the line it prints at its first paint.
// Prints the medians of several runs and their ratio.
//
//   bench_startup [runs]          run both, several times each
//   bench_startup --probe         one start of the program's window (what the runs call)

#include "app/frmFrontEdit.h"
#include "app/frmMain.h"
#include "platform/Environment.h"

#include <QApplication>
#include <QMainWindow>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Says so at the first paint of any widget of the window, then ends the loop.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!m_done && e->type() == QEvent::Paint && o->isWidgetType() &&
            static_cast<QWidget*>(o)->window() == m_window) {
            m_done = true;
            std::printf("painted\n");
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    QWidget* m_window;
    bool m_done = false;
};

int probe(int argc, char** argv) {
    platform::prepareProcessEnvironment();
    QApplication app(argc, argv);
    frmMain main;
    FirstPaint paint(&main);
    main.Form_Load();
    main.show();
    return app.exec();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 2 && std::string(argv[1]) == "--probe") return probe(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 9;
    auto time = [&](const QString& program, const QStringList& args) {
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            QProcess p;
            QElapsedTimer t;
            t.start();
            p.start(program, args);
            while (p.waitForReadyRead(60000))
                if (p.readAllStandardOutput().contains("painted")) {
                    ms.push_back(double(t.nsecsElapsed()) / 1e6);
                    break;
                }
            p.waitForFinished(60000);
        }
        return ms;
    };
    const QString dir = QCoreApplication::applicationDirPath();
    const std::vector<double> bare = time(dir + QStringLiteral("/bench_startup_bare"), {});
    const std::vector<double> main =
        time(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe")});
    std::printf("bare QMainWindow: median %.1f ms over %zu runs\n", median(bare), bare.size());
    std::printf("program window:   median %.1f ms over %zu runs\n", median(main), main.size());
    if (median(bare) > 0) std::printf("ratio: %.2f\n", median(main) / median(bare));
    return 0;
}
