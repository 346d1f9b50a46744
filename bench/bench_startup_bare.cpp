// A bare QMainWindow's start-up, for bench_startup to time against the program's: it says
// "painted" at the window's first paint and ends.

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

namespace {
class Bare : public QMainWindow {
protected:
    void paintEvent(QPaintEvent* e) override {
        QMainWindow::paintEvent(e);
        if (m_done) return;
        m_done = true;
        std::printf("painted\n");
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    bool m_done = false;
};
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bare window;
    window.resize(433, 433);
    window.show();
    return app.exec();
}
