// Lines too long to wrap at word boundaries: which texts hold one, and the control wrapping
// such a text anywhere, its characters untouched, while other texts keep wrapping at words.

#include "TestMain.h"
#include "platform/LongLines.h"
#include "platform/RichTextBox.h"

#include <QTextBlock>
#include <QTextLayout>

using platform::RichTextBox;

namespace {

QString base64(int chars) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QString s;
    for (unsigned x = 7; s.size() < chars; x = x * 1103515245u + 12345u)
        s += QLatin1Char(digits[(x >> 16) % 64]);
    return s;
}

QString repeated(const char* piece, int chars) {
    QString s;
    while (s.size() < chars)
        s += QLatin1String(piece);
    s.truncate(chars);
    return s;
}

} // namespace

class TestLongLines : public QObject {
    Q_OBJECT
private slots:
    void findsUnbreakableRuns_data();
    void findsUnbreakableRuns();
    void controlWrapsSuchTextAnywhere();
    void anEditThatMakesARunSwitchesBeforeLayout();
    void keysOnAVeryLongLineShowInItsRows();
};

void TestLongLines::findsUnbreakableRuns_data() {
    constexpr int N = platform::LongestUnbreakable;
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("one character, at the limit") << QString(N, u'a') << false;
    QTest::newRow("one character, past it") << QString(N + 1, u'a') << true;
    QTest::newRow("past it after short lines")
        << QStringLiteral("<p>x</p>\r\n") + QString(N + 10, u'9') + QStringLiteral("\r\n") << true;
    QTest::newRow("two runs split by a space")
        << QString(N - 10, u'a') + u' ' + QString(N - 10, u'a') << false;
    QTest::newRow("at the limit between spaces")
        << u' ' + QString(N, u'a') + u' ' + QString(N, u'b') << false;
    QTest::newRow("past it, second of two runs")
        << QString(N, u'a') + u' ' + QString(N + 1, u'b') << true;
    QTest::newRow("split by a line break") << QString(N, u'a') + u'\n' + QString(N, u'a') << false;
    QTest::newRow("words") << repeated("lorem ipsum dolor ", 8 * N) << false;
    QTest::newRow("minified script, no spaces") << repeated("a=b;c=d;", 2 * N) << true;
    QTest::newRow("hyphenated") << repeated("well-known-", 4 * N) << false;
    QTest::newRow("data URI: its slashes allow breaks")
        << QStringLiteral("<img src=\"data:image/png;base64,") + base64(8 * N) + u'"' << false;
}

void TestLongLines::findsUnbreakableRuns() {
    QFETCH(QString, text);
    QFETCH(bool, found);
    QCOMPARE(platform::hasUnbreakableRun(text), found);
}

void TestLongLines::controlWrapsSuchTextAnywhere() {
    RichTextBox rtf;
    rtf.resize(400, 300);
    rtf.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rtf));
    const QString run = QStringLiteral("<p>") + QString(64 * 1024, u'x') + QStringLiteral("</p>");
    const QString text = QStringLiteral("<html>\r\n") + run + QStringLiteral("\r\nend");

    rtf.setText(text);
    QCOMPARE(rtf.wordWrapMode(), QTextOption::WrapAnywhere);
    QCOMPARE(rtf.text(), text);
    // The run shows as many rows within the width, not one row running off it.
    rtf.setSelStart(text.indexOf(u'x') + 30000);
    rtf.ensureCursorVisible();
    QCoreApplication::processEvents();
    const QTextLayout* layout = rtf.document()->findBlockByNumber(1).layout();
    QVERIFY(layout->lineCount() > 100);
    for (int i = 0; i < layout->lineCount(); i += 97)
        QVERIFY(layout->lineAt(i).naturalTextWidth() <= rtf.viewport()->width());
    // The print page wraps as the control does.
    QCOMPARE(rtf.printDocument()->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);

    // Another text of words wraps at words again; Undo back to the long text brings its mode.
    rtf.beginReplace();
    rtf.setText(QStringLiteral("<p>a few words</p>"));
    rtf.endReplace();
    QCOMPARE(rtf.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    rtf.undo();
    QCOMPARE(rtf.text(), text);
    QCOMPARE(rtf.wordWrapMode(), QTextOption::WrapAnywhere);
}

void TestLongLines::anEditThatMakesARunSwitchesBeforeLayout() {
    // Two halves, each short enough, joined by deleting the space between them; the joined line
    // is already wrapped anywhere the first time it is laid out after the edit.
    RichTextBox rtf;
    rtf.resize(400, 300);
    rtf.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rtf));
    const int half = platform::LongestUnbreakable - 100;
    const QString text = QString(half, u'a') + u' ' + QString(half, u'b');
    rtf.setText(text);
    QCOMPARE(rtf.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextOption::WrapMode atLayout = QTextOption::NoWrap;
    connect(rtf.document()->documentLayout(), &QAbstractTextDocumentLayout::updateBlock, &rtf,
            [&] { atLayout = rtf.document()->defaultTextOption().wrapMode(); });
    rtf.setSelStart(half);
    rtf.setSelLength(1);
    rtf.setSelText(QString());
    QCOMPARE(rtf.wordWrapMode(), QTextOption::WrapAnywhere);
    QCOMPARE(rtf.text(), QString(half, u'a') + QString(half, u'b'));
    QCOMPARE(atLayout, QTextOption::WrapAnywhere);
    // Undo brings the space back; the text keeps wrapping anywhere until another is set.
    rtf.undo();
    QCOMPARE(rtf.text(), text);
    rtf.setText(text);
    QCOMPARE(rtf.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

// A line long enough that its layout keeps its shaped text: keys typed at its end and in its
// middle show in its rows, which stay within the width.
void TestLongLines::keysOnAVeryLongLineShowInItsRows() {
    RichTextBox rtf;
    rtf.resize(400, 300);
    rtf.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rtf));
    const QString line = repeated("lorem ipsum dolor ", 80 * 1024);
    rtf.setText(line);
    rtf.setFocus();
    auto rows = [&rtf] {
        rtf.viewport()->repaint();
        const QTextBlock b = rtf.document()->firstBlock();
        const QTextLayout* layout = b.layout();
        QStringList out;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine row = layout->lineAt(i);
            if (row.naturalTextWidth() > rtf.viewport()->width()) return QStringList();
            out << b.text().mid(row.textStart(), row.textLength());
        }
        return out;
    };
    const QStringList before = rows();
    QVERIFY(before.size() > 100);
    rtf.setSelStart(rtf.textLength());
    QTest::keyClicks(&rtf, QStringLiteral("ZZZ"));
    QStringList after = rows();
    QVERIFY(after.size() >= before.size());
    QVERIFY(after.last().endsWith(QStringLiteral("ZZZ")));
    QVERIFY(rtf.viewport()->rect().contains(rtf.cursorRect()));
    // In the middle: the row the caret is on holds the key, and the caret is on screen.
    rtf.setSelStart(line.size() / 2);
    rtf.ensureCursorVisible();
    QTest::keyClicks(&rtf, QStringLiteral("QQ"));
    after = rows();
    QCOMPARE(after.join(QString()), rtf.text());
    const QTextLine row = rtf.document()->firstBlock().layout()->lineForTextPosition(
        rtf.textCursor().positionInBlock());
    QVERIFY(row.isValid());
    QVERIFY(rtf.document()
                ->firstBlock()
                .text()
                .mid(row.textStart(), row.textLength())
                .contains(QStringLiteral("QQ")));
    QVERIFY(rtf.viewport()->rect().contains(rtf.cursorRect()));
}

NORDIG_TEST_MAIN(TestLongLines)
#include "tst_longlines.moc"
