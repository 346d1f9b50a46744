// Why the text control is a QPlainTextEdit: the cost of one typed character on a large coloured
// page, in QPlainTextEdit and in QTextEdit, at the end of the text or (AT_START=1) at its start.
// Usage: bench_textwidget PAGE.html (an uncompressed page; it is repeated 1 and 4 times).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest/QtTest>
#include <cstdio>
#include <cstdlib>
template <class W> double typeCost(const QString& text, int keys) {
    W w;
    w.resize(800, 600);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) std::fprintf(stderr, "window not exposed\n");
    w.setPlainText(text);
    { // colour every tag, as a colouring pass leaves the page
        QTextCursor k(w.document());
        k.beginEditBlock();
        QTextCharFormat f;
        f.setForeground(QColor(0, 0, 160));
        qsizetype i = 0;
        while ((i = text.indexOf('<', i)) >= 0) {
            qsizetype g = text.indexOf('>', i);
            if (g < 0) break;
            k.setPosition(int(i));
            k.setPosition(int(g + 1), QTextCursor::KeepAnchor);
            k.mergeCharFormat(f);
            i = g + 1;
        }
        k.endEditBlock();
    }
    QCoreApplication::processEvents();
    QTextCursor c = w.textCursor();
    c.movePosition(getenv("AT_START") ? QTextCursor::Start : QTextCursor::End);
    w.setTextCursor(c);
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < keys; ++i) {
        QTest::keyClick(&w, Qt::Key_A);
        QCoreApplication::processEvents();
    }
    return t.nsecsElapsed() / 1e6 / keys;
}
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PAGE.html\n", argv[0]);
        return 2;
    }
    QFile f(argv[1]);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString page = QString::fromLatin1(f.readAll());
    for (int reps : {1, 4}) {
        QString t;
        for (int i = 0; i < reps; ++i)
            t += page;
        std::printf("%.1f MB: QPlainTextEdit %.3f ms/key, QTextEdit %.3f ms/key\n", t.size() / 1e6,
                    typeCost<QPlainTextEdit>(t, 20), typeCost<QTextEdit>(t, 5));
    }
}
