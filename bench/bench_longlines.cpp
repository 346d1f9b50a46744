// One very long line in the text control: the time from setting the text to its first paint,
// and per key typed at the line's end with its repaint. A run with no break opportunity (one
// character repeated, a data URI) against a line of words of the same length; and the
// process's resident memory with the line open.
//
//   bench_longlines [KiB...]      line lengths in KiB (default 64 256 1024)
//   MAX_SECONDS=n                 skip a case once a smaller one of its kind took longer than n

#include "platform/RichTextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

QString line(const QString& kind, int chars) {
    QString s;
    s.reserve(chars);
    if (kind == u"run") {
        s.fill(u'a', chars);
    } else if (kind == u"data-uri") {
        s = QStringLiteral("<img src=\"data:image/png;base64,");
        static const char b64[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (unsigned x = 12345; s.size() < chars - 2; x = x * 1103515245u + 12345u)
            s += QLatin1Char(b64[(x >> 16) % 64]);
        s += QStringLiteral("\">");
    } else { // words
        while (s.size() < chars)
            s += QStringLiteral("lorem ipsum dolor sit amet ");
        s.truncate(chars);
    }
    return s;
}

struct Figures {
    double loadMs;
    double keyMs;
    double residentMb; // the process's, with the line open after its keys
};

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024.0 * 1024.0) : 0;
}

Figures measure(const QString& text) {
    platform::RichTextBox box;
    box.resize(800, 600);
    if (qEnvironmentVariableIsSet("WRAP_ANYWHERE")) box.setWordWrapMode(QTextOption::WrapAnywhere);
    box.show();
    if (!QTest::qWaitForWindowExposed(&box)) std::fprintf(stderr, "not exposed\n");
    QElapsedTimer t;
    t.start();
    box.setText(text);
    box.viewport()->repaint();
    const double load = t.nsecsElapsed() / 1e6;
    box.setFocus();
    box.setSelStart(box.textLength());
    QCoreApplication::processEvents();
    constexpr int Keys = 5;
    t.restart();
    for (int i = 0; i < Keys; ++i) {
        QTest::keyClick(&box, Qt::Key_B);
        QCoreApplication::processEvents();
    }
    const double keys = t.nsecsElapsed() / 1e6 / Keys;
    return {load, keys, residentMegabytes()};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << std::atoi(argv[i]);
    if (sizes.isEmpty()) sizes = {64, 256, 1024};
    const double limit = qEnvironmentVariableIsSet("MAX_SECONDS")
                             ? qEnvironmentVariable("MAX_SECONDS").toDouble()
                             : 60;
    std::map<QString, bool> skipped;
    for (int kib : sizes)
        for (const char* name : {"words", "run", "data-uri"}) {
            const QString kind = QString::fromLatin1(name);
            if (skipped[kind]) {
                std::printf("%5d KiB %-9s skipped\n", kib, qPrintable(kind));
                continue;
            }
            const Figures f = measure(line(kind, kib * 1024));
            std::printf(
                "%5d KiB %-9s load to first paint %9.1f ms   key %8.2f ms   resident %6.1f MB\n",
                kib, qPrintable(kind), f.loadMs, f.keyMs, f.residentMb);
            std::fflush(stdout);
            if (f.loadMs / 1000 * 4 > limit) skipped[kind] = true;
        }
}
