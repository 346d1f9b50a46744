// Checking a long page as it is typed: the check of the 8.6 MB page on its own thread, the
// window's whole round (snapshot, check, marks), and the time per typed key in that page with
// the check off, on with its marks shown, and while a check runs on another thread.
//
//   NORDIG_PAGE=/path/page.html[.gz]   the page, repeated to SIZE characters (default 8.6 MB)
//   bench_validation [keys] [rounds]   keys per measure (default 200), rounds (default 5)

#include "PageFile.h"
#include "editor/DocumentValidation.h"
#include "editor/Validation.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Mean milliseconds per key: a letter typed and taken back, each with its repaint.
double keyMs(platform::RichTextBox& rtf, int keys) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < keys; ++i) {
        QTest::keyClick(&rtf, i % 2 ? Qt::Key_Backspace : Qt::Key_A);
        QCoreApplication::processEvents();
    }
    return t.nsecsElapsed() / 1e6 / keys;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int keys = argc > 1 ? std::atoi(argv[1]) : 200;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    QString error;
    const QString page = bench::pageText(&error);
    if (page.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString text = bench::repeatTo(page, bench::largePageSize());
    std::printf("page: %.1f MB (%lld characters)\n", text.size() / 1e6, qlonglong(text.size()));

    // The check alone, called here.
    QList<double> check;
    qsizetype problems = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        problems = editor::CheckPage(text).size();
        check << t.nsecsElapsed() / 1e6;
    }
    std::printf("check alone (CheckPage): %.0f ms (median of 3), %lld problems\n", median(check),
                qlonglong(problems));

    frmDocument doc;
    doc.resize(900, 700);
    doc.show();
    if (!QTest::qWaitForWindowExposed(&doc)) std::fprintf(stderr, "not exposed\n");
    platform::RichTextBox& rtf = *doc.rtfText;
    doc.Editing.validate = true;
    QSignalSpy done(doc.Validation, &editor::DocumentValidation::checkFinished);
    QElapsedTimer round;
    rtf.setText(text);
    round.start();
    if (!done.wait(30000)) std::fprintf(stderr, "no check came back\n");
    std::printf("page set to marks shown: %.0f ms (%lld marks)\n", round.nsecsElapsed() / 1e6,
                qlonglong(rtf.marks(platform::RichTextBox::MarkLayer::Problems).size()));
    // The window's own round: the snapshot, the check on its thread, the result applied.
    QList<double> rounds3;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        doc.Validation->checkNow();
        if (!done.wait(30000)) std::fprintf(stderr, "no check came back\n");
        rounds3 << t.nsecsElapsed() / 1e6;
    }
    std::printf("window's check, snapshot to marks shown: %.0f ms (median of 3)\n",
                median(rounds3));
    // The snapshot is taken on the user-interface thread.
    QElapsedTimer snap;
    snap.start();
    const QString copy = rtf.text();
    std::printf("snapshot of the text (interface thread): %.1f ms\n", snap.nsecsElapsed() / 1e6);

    rtf.setFocus();
    rtf.setSelStart(int(text.size() / 2));
    rtf.ensureCursorVisible();
    QCoreApplication::processEvents();
    keyMs(rtf, 20); // warm

    std::atomic<bool> stop{false};
    std::atomic<int> checks{0};
    QList<double> off, idle, running;
    for (int r = 0; r < rounds; ++r) {
        // Off: no marks, nothing scheduled.
        doc.Editing.validate = false;
        QTest::keyClick(&rtf, Qt::Key_Right);
        QCoreApplication::processEvents();
        off << keyMs(rtf, keys);

        // On, its marks shown; the checks it schedules come after the keys.
        doc.Editing.validate = true;
        doc.Validation->checkNow();
        if (!done.wait(30000)) std::fprintf(stderr, "no check came back\n");
        idle << keyMs(rtf, keys);
        QTest::qWait(editor::DocumentValidation::QuietMs + 50);
        while (doc.Validation->checking())
            QTest::qWait(20);

        // On, with checks of the page running one after another on another thread.
        stop = false;
        auto background = QtConcurrent::run([&] {
            while (!stop) {
                editor::CheckPage(copy);
                ++checks;
            }
        });
        QThread::msleep(50); // under way
        running << keyMs(rtf, keys);
        stop = true;
        background.waitForFinished();
    }
    std::printf("key with the check off:                %.3f ms (median of %d rounds of %d)\n",
                median(off), rounds, keys);
    std::printf("key with the check on, marks shown:    %.3f ms\n", median(idle));
    std::printf("key while a check runs (%d checks):    %.3f ms\n", checks.load(), median(running));
    std::printf("slower while a check runs, against on: %+.3f ms\n",
                median(running) - median(idle));
    return 0;
}
