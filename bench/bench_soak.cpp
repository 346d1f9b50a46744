// Resident memory under random editing: keys, pastes, colouring of what was typed, undos and
// redos on a real text control for a bounded time, printing the resident size as it goes.
// Usage: bench_soak [SECONDS=60] [SEED=1]
#include "colour/ColorCode.h"
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest/QtTest>
#include <cstdio>

namespace {

// Finds the process's resident size in Linux's /proc/self/status: from "VmRSS:   5120 kB" it drops
// the six-character label, trims, and takes the first word, 5120. Gives -1 when the file can't be
// opened or has no such line.
long residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    // The same seed gives the same sequence of choices, though the time limit decides how far a
    // run gets through it.
    QRandomGenerator random(argc > 2 ? quint32(std::atoi(argv[2])) : 1u);
    platform::RichTextBox rtf;
    rtf.resize(800, 600);
    rtf.show();
    if (!QTest::qWaitForWindowExposed(&rtf)) std::fprintf(stderr, "window not exposed\n");
    QString page;
    for (int i = 0; i < 200; ++i)
        page += QStringLiteral("<p class=\"x\">line %1 of the page</p>\r\n").arg(i);
    rtf.setText(page);
    ColorCode::ColorDocument(rtf, nullptr);
    const QStringList pastes = {"<b>bold</b>", "plain words ", "<a href=\"x\">\r\nlink</a>",
                                "\r\n", "<!-- note -->"};
    const int keys[] = {Qt::Key_A, Qt::Key_Less, Qt::Key_Greater, Qt::Key_Space,
                        Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left,
                        Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_QuoteDbl};
    QElapsedTimer timer;
    timer.start();
    qint64 nextReport = 0;
    long steps = 0;
    std::printf("seconds\tsteps\tresident_kb\tundo_steps\tlength\n");
    while (timer.elapsed() < seconds * 1000LL) {
        // Out of 100: 0-69 a key, 70-79 a paste, 80-89 an undo, 90-94 a redo, 95-99 a caret move.
        const int what = random.bounded(100);
        if (what < 70) {
            QTest::keyClick(&rtf, Qt::Key(keys[random.bounded(int(std::size(keys)))]));
        } else if (what < 80) {
            // Taken before the paste moves the caret. With the caret at 10 and the 12 characters
            // of "plain words " pasted, the range coloured is 11 to 22.
            const int at = rtf.selStart();
            rtf.pasteText(pastes.at(random.bounded(int(pastes.size()))));
            ColorCode::ColorTags(rtf, nullptr, at + 1, rtf.selStart(), 0);
        } else if (what < 90) {
            rtf.undo();
        } else if (what < 95) {
            rtf.redo();
        } else {
            // The bound is exclusive, so the +1 lets the caret land after the last character and
            // keeps the bound above zero for an empty text.
            rtf.setSelStart(random.bounded(rtf.textLength() + 1));
        }
        // A text that grows too long is cut back, as a user deletes.
        if (rtf.textLength() > 40000) {
            // Drops the first 20000 characters, so a text of 40001 goes on with 20001.
            rtf.setSelStart(0);
            rtf.setSelLength(20000);
            rtf.setSelText(QString());
        }
        if (++steps % 50 == 0) QCoreApplication::processEvents();
        if (timer.elapsed() >= nextReport) {
            std::printf("%lld\t%ld\t%ld\t%d\t%d\n", timer.elapsed() / 1000, steps, residentKb(),
                        rtf.document()->availableUndoSteps(), rtf.textLength());
            std::fflush(stdout);
            // Stepping from the planned time, not the actual one, keeps reports on a five-second
            // grid even when one comes late.
            nextReport += 5000;
        }
    }
    return 0;
}
