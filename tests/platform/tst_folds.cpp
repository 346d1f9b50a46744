// Folded lines of the text control: a fold hides the lines after its first, splitting packed
// blocks at its ends, and leaves the text, the colours, the history and the saved state as they
// were; Up and Down pass over it; the caret or an edit landing in it opens it.

#include "EditKeys.h"
#include "TestMain.h"
#include "platform/RichTextBox.h"

#include <QTextBlock>

using platform::RichTextBox;

namespace {

constexpr int Red = 0x0000ff;

// n lines "line 1" .. "line n".
QString lines(int n) {
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("line %1").arg(i);
    return out.join(QStringLiteral("\r\n"));
}

bool shown(RichTextBox& rtf) {
    rtf.resize(400, 300);
    rtf.show();
    return QTest::qWaitForWindowExposed(&rtf);
}

// The document position of the start of line n (0-based).
int lineStart(const RichTextBox& rtf, const QString& text, int n) {
    int offset = 0;
    for (int i = 0; i < n; ++i)
        offset = int(text.indexOf(QStringLiteral("\r\n"), offset)) + 2;
    return rtf.toDocPosition(offset);
}

// Which of the text's lines are shown, as a string of 1 (shown) and 0 (hidden).
QString shownLines(const RichTextBox& rtf) {
    QString out;
    const QTextDocument* d = rtf.document();
    for (int line = 0; line < rtf.lineCount(); ++line) {
        // The line's first character's block.
        int pos = 0;
        for (QTextBlock b = d->begin(); b.isValid(); b = b.next()) {
            const int first = rtf.lineNumberOf(b);
            const int count = rtf.lineNumberOf(b.next().isValid() ? b.next() : b) - first;
            if (line >= first && (line < first + count || !b.next().isValid())) {
                pos = b.position();
                out += b.isVisible() ? u'1' : u'0';
                break;
            }
        }
        Q_UNUSED(pos);
    }
    return out;
}

} // namespace

class TestFolds : public QObject {
    Q_OBJECT
private slots:
    void hidesTheLinesAfterTheFirst_data();
    void hidesTheLinesAfterTheFirst();
    void upAndDownPassOverAFold();
    void caretInAFoldOpensIt();
    void editInAFoldOpensItAndOneOnItsFirstLineDoesNot();
    void undoAfterAFoldKeepsTheText();
};

void TestFolds::hidesTheLinesAfterTheFirst_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("expected");
    // Packed blocks of eight lines: folds starting and ending inside them and across them.
    QTest::newRow("inside one block") << 2 << 4 << "11100111111111111111";
    QTest::newRow("across blocks") << 5 << 12 << "11111100000001111111";
    QTest::newRow("from a block's start") << 8 << 9 << "11111111101111111111";
    QTest::newRow("to the end") << 17 << 19 << "11111111111111111100";
}

void TestFolds::hidesTheLinesAfterTheFirst() {
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, expected);
    RichTextBox rtf;
    QVERIFY(shown(rtf));
    const QString text = lines(20);
    rtf.setText(text);
    rtf.setSelStart(0);
    rtf.setSelLength(6);
    rtf.setSelColor(Red);
    rtf.setSelStart(0);
    rtf.startHistory();
    QList<int> colours;
    for (int i = 0; i < rtf.textLength(); ++i)
        colours << rtf.colorAt(i);
    const int from = lineStart(rtf, text, first) + 2;
    const int to = lineStart(rtf, text, last) + 4;
    QVERIFY(rtf.fold(from, to));
    QCOMPARE(shownLines(rtf), expected);
    QCOMPARE(rtf.text(), text);
    QVERIFY(rtf.colorsInStep());
    QList<int> after;
    for (int i = 0; i < rtf.textLength(); ++i)
        after << rtf.colorAt(i);
    QCOMPARE(after, colours);
    QVERIFY(!rtf.isTextModified());
    QVERIFY(!rtf.isUndoAvailable());
    QVERIFY(rtf.unfold(from));
    QCOMPARE(shownLines(rtf), QString(20, u'1'));
    QCOMPARE(rtf.text(), text);
}

void TestFolds::upAndDownPassOverAFold() {
    RichTextBox rtf;
    QVERIFY(shown(rtf));
    const QString text = lines(20);
    rtf.setText(text);
    QVERIFY(rtf.fold(lineStart(rtf, text, 3), lineStart(rtf, text, 10) + 3));
    rtf.setSelStart(rtf.toOffset(lineStart(rtf, text, 3)));
    QTest::keyClick(&rtf, Qt::Key_Down);
    QCOMPARE(rtf.lineAndColumn(rtf.textCursor().position()).first, 11);
    QTest::keyClick(&rtf, Qt::Key_Up);
    QCOMPARE(rtf.lineAndColumn(rtf.textCursor().position()).first, 3);
    QTest::keyClick(&rtf, Qt::Key_Up);
    QCOMPARE(rtf.lineAndColumn(rtf.textCursor().position()).first, 2);
    QCOMPARE(rtf.folds().size(), size_t(1));
}

void TestFolds::caretInAFoldOpensIt() {
    RichTextBox rtf;
    QVERIFY(shown(rtf));
    const QString text = lines(20);
    rtf.setText(text);
    QVERIFY(rtf.fold(lineStart(rtf, text, 3), lineStart(rtf, text, 10) + 3));
    rtf.setSelStart(rtf.toOffset(lineStart(rtf, text, 6)));
    QVERIFY(rtf.folds().empty());
    QCOMPARE(shownLines(rtf), QString(20, u'1'));
}

void TestFolds::editInAFoldOpensItAndOneOnItsFirstLineDoesNot() {
    RichTextBox rtf;
    QVERIFY(shown(rtf));
    const QString text = lines(20);
    rtf.setText(text);
    const int from = lineStart(rtf, text, 3);
    QVERIFY(rtf.fold(from, lineStart(rtf, text, 10) + 3));
    // Typing at the end of the first line keeps it.
    rtf.setSelStart(rtf.toOffset(from) + 6);
    QTest::keyClick(&rtf, 'x');
    QCOMPARE(rtf.folds().size(), size_t(1));
    QCOMPARE(shownLines(rtf), QStringLiteral("11110000000111111111"));
    // A replacement reaching into the hidden lines opens it.
    rtf.setSelLength(4);
    rtf.setSelText(QStringLiteral("y"));
    QVERIFY(rtf.folds().empty());
    QCOMPARE(shownLines(rtf).count(u'0'), 0);
}

void TestFolds::undoAfterAFoldKeepsTheText() {
    RichTextBox rtf;
    QVERIFY(shown(rtf));
    const QString text = lines(20);
    rtf.setText(text);
    rtf.startHistory();
    rtf.setSelStart(0);
    QTest::keyClick(&rtf, 'a');
    QVERIFY(rtf.isTextModified());
    rtf.setTextUnmodified();
    QVERIFY(rtf.fold(lineStart(rtf, text, 3), lineStart(rtf, text, 10) + 3));
    QVERIFY(!rtf.isTextModified());
    rtf.undo();
    QCOMPARE(rtf.text(), text);
    QVERIFY(rtf.folds().empty());
    QCOMPARE(shownLines(rtf).count(u'0'), 0);
    rtf.redo();
    QCOMPARE(rtf.text(), QStringLiteral("a") + text);
    QVERIFY(!rtf.isTextModified());
    QVERIFY(rtf.colorsInStep());
}

NORDIG_TEST_MAIN(TestFolds)
#include "tst_folds.moc"
