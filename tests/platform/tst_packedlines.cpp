// Several short lines in one block of the document: the text reads back as it was set, offsets,
// lines and columns count every line, keys and the mouse move and select by lines, edits across
// the packed breaks and their undo keep the text, and a U+2028 of the text stays a character.

#include "EditKeys.h"
#include "TestMain.h"
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QStyleHints>
#include <QTextBlock>

using platform::RichTextBox;

namespace {

constexpr int Red = 0x0000ff;

// n lines "line 1" .. "line n", each ended by `brk` but the last.
QString lines(int n, const QString& brk) {
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("line %1").arg(i);
    return out.join(brk);
}

// The offsets at which the text's lines start.
QList<int> lineStarts(const QString& t) {
    QList<int> starts{0};
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'\r' && i + 1 < t.size() && t.at(i + 1) == u'\n') continue;
        if (c == u'\r' || c == u'\n' || c == QChar(0x2029)) starts << i + 1;
    }
    return starts;
}

// Keys and the mouse need the box on screen, at a size that wraps no test line.
bool shownAtTestSize(RichTextBox& rtf) {
    rtf.resize(400, 300);
    rtf.show();
    return QTest::qWaitForWindowExposed(&rtf);
}

} // namespace

class TestPackedLines : public QObject {
    Q_OBJECT
private slots:
    void readsBack_data();
    void readsBack();
    void offsetsFoundInAnyOrderAfterEdits_data();
    void offsetsFoundInAnyOrderAfterEdits();
    void keysMoveByLines_data();
    void keysMoveByLines();
    void editsAcrossPackedBreaks_data();
    void editsAcrossPackedBreaks();
    void lineSeparatorOfTheTextStaysACharacter();
    void tripleClickSelectsOneLine();
    void dragAfterTripleClickGoesByLines();
    void inputMethodCommits_data();
    void inputMethodCommits();
    void coloursAcrossPackedBreaks();
    void typingSplitsItsBlockKeepingColours_data();
    void typingSplitsItsBlockKeepingColours();
    void aPassOfManyColours_data();
    void aPassOfManyColours();
};

void TestPackedLines::readsBack_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("packs"); // fewer blocks than lines
    QTest::newRow("crlf") << lines(40, "\r\n") << true;
    QTest::newRow("lf") << lines(40, "\n") << true;
    QTest::newRow("cr") << lines(40, "\r") << true;
    QTest::newRow("mostly lf, some crlf and cr")
        << lines(9, "\n") + "\r\n" + lines(9, "\n") + "\r" + lines(9, "\n") << true;
    QTest::newRow("empty lines") << QString("a\n\n\n\nb\n\n") << true;
    QTest::newRow("a long line among short ones")
        << lines(5, "\n") + "\n" + QString("word ").repeated(200) + "\n" + lines(5, "\n") << true;
    QTest::newRow("a U+2028 of the text")
        << lines(5, "\n") + QChar(0x2028) + lines(5, "\n") + QChar(0x2028) << true;
    QTest::newRow("mostly paragraph separators are never packed")
        << lines(12, QString(QChar(0x2029))) << false;
}

void TestPackedLines::readsBack() {
    QFETCH(QString, text);
    QFETCH(bool, packs);
    RichTextBox rtf;
    rtf.setText(text);
    QCOMPARE(rtf.text(), text);
    QCOMPARE(rtf.textLength(), int(text.size()));
    const QList<int> starts = lineStarts(text);
    QCOMPARE(rtf.lineCount(), int(starts.size()));
    QCOMPARE(rtf.document()->blockCount() < rtf.lineCount(), packs);
    for (int i = 0; i < text.size(); ++i) {
        QCOMPARE(rtf.charAt(i), text.at(i));
        QCOMPARE(rtf.textRange(i, 7), text.mid(i, 7));
        // An offset between a CR and its LF has no position of its own.
        const bool midBreak = i > 0 && text.at(i) == u'\n' && text.at(i - 1) == u'\r';
        if (!midBreak) QCOMPARE(rtf.toOffset(rtf.toDocPosition(i)), i);
    }
    QCOMPARE(rtf.textRange(0, int(text.size())), text);
    for (int line = 0; line < starts.size(); ++line) {
        const int start = starts[line];
        QCOMPARE(rtf.lineAndColumn(rtf.toDocPosition(start)), std::make_pair(line, 0));
        const int end = line + 1 < starts.size() ? starts[line + 1] : int(text.size());
        const QString word = text.mid(start, end - start).trimmed();
        if (word.startsWith(QLatin1String("line ")) && !word.contains(QChar(0x2028)))
            QCOMPARE(rtf.find(word, start), int(text.indexOf(word, start)));
    }
}

void TestPackedLines::offsetsFoundInAnyOrderAfterEdits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("at"); // where the edit goes, from the end when negative
    QTest::addColumn<int>("removes");
    QTest::addColumn<QString>("puts");
    const QString mixed = lines(9, "\n") + "\r\n" + lines(9, "\r\n") + "\r" + lines(9, "\n");
    const QString emptyCrLf = QString("a\r\n").repeated(3) + QString("\r\n").repeated(30) + "b";
    const QString paragraphs = lines(12, QString(QChar(0x2029)));
    const QString literal = lines(5, "\r\n") + QChar(0x2028) + lines(5, "\r\n");
    for (const auto& [name, text] : {std::pair{"crlf", lines(60, "\r\n")},
                                     {"lf", lines(60, "\n")},
                                     {"cr", lines(60, "\r")},
                                     {"mixed", mixed},
                                     {"empty crlf lines", emptyCrLf},
                                     {"paragraph separators", paragraphs},
                                     {"a U+2028 of the text", literal}}) {
        const QByteArray n(name);
        QTest::newRow(n + ", a key at the end") << text << -1 << 0 << "x";
        QTest::newRow(n + ", a key in the middle") << text << int(text.size() / 2) << 0 << "x";
        QTest::newRow(n + ", a break in the middle") << text << int(text.size() / 2) << 0 << "\r\n";
        const int brk = int(text.indexOf(QRegularExpression("[\\r\\n\\x{2029}]")));
        QTest::newRow(n + ", a break removed")
            << text << brk << (text.mid(brk, 2) == "\r\n" ? 2 : 1) << "";
        QTest::newRow(n + ", lines put in at the start") << text << 0 << 0 << "p\nq\r\nr\rs";
    }
}

void TestPackedLines::offsetsFoundInAnyOrderAfterEdits() {
    // An offset far from the line found last is searched for over the whole text: every one,
    // from the end back, after an edit, reads the character it holds.
    QFETCH(QString, text);
    QFETCH(int, at);
    QFETCH(int, removes);
    QFETCH(QString, puts);
    RichTextBox rtf;
    rtf.setText(text);
    if (at < 0) at = int(text.size()) + 1 + at;
    rtf.setSelStart(at);
    rtf.setSelLength(removes);
    rtf.setSelText(puts);
    QString expected = text;
    expected.replace(at, removes, puts);
    QCOMPARE(rtf.text(), expected);
    QCOMPARE(rtf.textLength(), int(expected.size()));
    for (int i = int(expected.size()) - 1; i >= 0; --i) {
        QCOMPARE(rtf.charAt(i), expected.at(i));
        const bool midBreak = i > 0 && expected.at(i) == u'\n' && expected.at(i - 1) == u'\r';
        if (!midBreak) QCOMPARE(rtf.toOffset(rtf.toDocPosition(i)), i);
    }
    // And in jumps across the text, each far from the one before.
    const int size = int(expected.size());
    for (int k = 0; k < size; ++k) {
        const int i = int((qint64(k) * 7919) % size);
        QCOMPARE(rtf.textRange(i, 3), expected.mid(i, 3));
    }
}

void TestPackedLines::keysMoveByLines_data() {
    QTest::addColumn<QString>("brk");
    QTest::newRow("lf") << "\n";
    QTest::newRow("crlf") << "\r\n";
}

void TestPackedLines::keysMoveByLines() {
    QFETCH(QString, brk);
    RichTextBox rtf;
    QVERIFY(shownAtTestSize(rtf));
    const QString text = lines(20, brk);
    rtf.setText(text);
    QVERIFY(rtf.document()->blockCount() < 20);
    const QList<int> starts = lineStarts(text);
    auto line = [&] { return rtf.lineAndColumn(rtf.toDocPosition(rtf.selStart())).first; };
    rtf.setFocus();
    // Line 3 lies inside a block, between two packed breaks.
    rtf.setSelStart(starts[2]);
    QTest::keyClick(&rtf, Qt::Key_End);
    QCOMPARE(rtf.selStart(), starts[2] + 6);
    QTest::keyClick(&rtf, Qt::Key_Home);
    QCOMPARE(rtf.selStart(), starts[2]);
    QTest::keyClick(&rtf, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(rtf.selText(), QStringLiteral("line 3"));
    QTest::keyClick(&rtf, Qt::Key_End);
    // Right from a line's end goes past its break, whatever its width.
    QTest::keyClick(&rtf, Qt::Key_Right);
    QCOMPARE(rtf.selStart(), starts[3]);
    QTest::keyClick(&rtf, Qt::Key_Left);
    QCOMPARE(rtf.selStart(), starts[2] + 6);
    QTest::keyClick(&rtf, Qt::Key_Down);
    QCOMPARE(line(), 3);
    // Down and up across the blocks' own breaks too.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(&rtf, Qt::Key_Down);
    QCOMPARE(line(), 13);
    for (int i = 0; i < 13; ++i)
        QTest::keyClick(&rtf, Qt::Key_Up);
    QCOMPARE(line(), 0);
    QTest::keyClick(&rtf, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(rtf.selStart(), int(text.size()));
}

void TestPackedLines::editsAcrossPackedBreaks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    const QString lf = lines(20, "\n"), crlf = lines(20, "\r\n");
    const QList<int> lfStarts = lineStarts(lf), crlfStarts = lineStarts(crlf);
    auto joined = [](QString t, int at, int width) { return t.remove(at, width); };
    QTest::newRow("backspace at a packed line's start")
        << lf << lfStarts[2] << 0 << "B" << joined(lf, lfStarts[2] - 1, 1);
    QTest::newRow("delete at a packed line's end, crlf")
        << crlf << crlfStarts[2] - 2 << 0 << "D" << joined(crlf, crlfStarts[2] - 2, 2);
    QTest::newRow("enter inside a packed line takes the page's kind")
        << crlf << crlfStarts[4] + 2 << 0 << "R" << QString(crlf).insert(crlfStarts[4] + 2, "\r\n");
    QTest::newRow("typing then enter then backspace")
        << lf << lfStarts[5] << 0 << "abRB" << QString(lf).insert(lfStarts[5], "ab");
    QTest::newRow("a selection over several blocks replaced by a key")
        << lf << lfStarts[3] << lfStarts[17] - lfStarts[3] << "x"
        << lf.left(lfStarts[3]) + "x" + lf.mid(lfStarts[17]);
    QTest::newRow("backspace over every break")
        << lines(12, "\n") << int(lines(12, "\n").size()) << 0 << QString(60, 'B')
        << lines(12, "\n").left(int(lines(12, "\n").size()) - 60);
}

void TestPackedLines::editsAcrossPackedBreaks() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, selLength);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    RichTextBox rtf;
    rtf.show();
    rtf.setText(text);
    rtf.setSelStart(caret);
    rtf.setSelLength(selLength);
    typeKeys(rtf, keys);
    QCOMPARE(rtf.text(), expected);
    QCOMPARE(rtf.lineCount(), int(lineStarts(expected).size()));
    QVERIFY(rtf.colorsInStep());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(rtf.charAt(i), expected.at(i));
    QCOMPARE(rtf.textRange(0, int(expected.size())), expected);
    while (rtf.isUndoAvailable())
        rtf.undo();
    QCOMPARE(rtf.text(), text);
    QCOMPARE(rtf.lineCount(), int(lineStarts(text).size()));
    while (rtf.isRedoAvailable())
        rtf.redo();
    QCOMPARE(rtf.text(), expected);
    QCOMPARE(rtf.lineCount(), int(lineStarts(expected).size()));
}

void TestPackedLines::lineSeparatorOfTheTextStaysACharacter() {
    const QChar ls(0x2028);
    RichTextBox rtf;
    rtf.show();
    const QString text = lines(6, "\n");
    rtf.setText(text);
    QVERIFY(rtf.document()->blockCount() < 6);
    // Pasted, and typed as a character, between packed lines: a character, not a line break.
    rtf.setSelStart(lineStarts(text)[2]);
    QApplication::clipboard()->setText(QStringLiteral("x") + ls + QStringLiteral("y"));
    rtf.paste();
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ls));
    QCoreApplication::sendEvent(&rtf, &press);
    QString expected = text;
    expected.insert(lineStarts(text)[2], QStringLiteral("x") + ls + QStringLiteral("y") + ls);
    QCOMPARE(rtf.text(), expected);
    QCOMPARE(rtf.lineCount(), 6);
    QCOMPARE(rtf.charAt(lineStarts(text)[2] + 1), ls);
    QCOMPARE(rtf.find(QStringLiteral("y") + ls, 0), lineStarts(text)[2] + 2);
    const auto [line, column] = rtf.lineAndColumn(rtf.toDocPosition(lineStarts(text)[2] + 4));
    QCOMPARE(line, 2);
    QCOMPARE(column, 4);
    // Editing around them keeps them characters; undo takes them out again.
    QTest::keyClick(&rtf, Qt::Key_Return);
    QCOMPARE(rtf.lineCount(), 7);
    expected.insert(lineStarts(text)[2] + 4, u'\n');
    QCOMPARE(rtf.text(), expected);
    while (rtf.isUndoAvailable())
        rtf.undo();
    QCOMPARE(rtf.text(), text);
    // A text that holds them reads back with them, set again after an edit too.
    rtf.setText(expected);
    QCOMPARE(rtf.text(), expected);
    QCOMPARE(rtf.lineCount(), 7);
    QTest::keyClick(&rtf, Qt::Key_Z);
    QCOMPARE(rtf.textLength(), int(expected.size()) + 1);
}

void TestPackedLines::tripleClickSelectsOneLine() {
    RichTextBox rtf;
    QVERIFY(shownAtTestSize(rtf));
    const QString text = lines(10, "\r\n");
    rtf.setText(text);
    const QList<int> starts = lineStarts(text);
    for (int line : {0, 2, 9}) {
        QTextCursor c(rtf.document());
        c.setPosition(rtf.toDocPosition(starts[line] + 2));
        const QPoint p = rtf.cursorRect(c).center();
        QTest::mouseDClick(rtf.viewport(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseClick(rtf.viewport(), Qt::LeftButton, Qt::NoModifier, p);
        // The line with its break, as a triple click on a line of its own block selects.
        const QString expected = text.mid(starts[line], line < 9 ? starts[line + 1] - starts[line]
                                                                 : int(text.size()) - starts[line]);
        QCOMPARE(rtf.selText(), expected);
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
    }
}

// Held after a triple click, the mouse extends the selection by whole lines, down or up, as it
// does over lines of their own blocks.
void TestPackedLines::dragAfterTripleClickGoesByLines() {
    RichTextBox rtf;
    QVERIFY(shownAtTestSize(rtf));
    const QString text = lines(10, "\n");
    rtf.setText(text);
    QVERIFY(rtf.document()->blockCount() < rtf.lineCount());
    const QList<int> starts = lineStarts(text);
    auto pointIn = [&](int line) {
        QTextCursor c(rtf.document());
        c.setPosition(rtf.toDocPosition(starts[line] + 2));
        return rtf.cursorRect(c).center();
    };
    auto span = [&](int from, int to) { // lines from..to, each with its break
        const int end = to + 1 < starts.size() ? starts[to + 1] : int(text.size());
        return text.mid(starts[from], end - starts[from]);
    };
    const QPoint p = pointIn(4);
    QTest::mouseDClick(rtf.viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mousePress(rtf.viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QCOMPARE(rtf.selText(), span(4, 4));
    QTest::mouseMove(rtf.viewport(), pointIn(5));
    QCOMPARE(rtf.selText(), span(4, 5));
    QTest::mouseMove(rtf.viewport(), pointIn(6));
    QCOMPARE(rtf.selText(), span(4, 6));
    QTest::mouseMove(rtf.viewport(), pointIn(4));
    QCOMPARE(rtf.selText(), span(4, 4));
    QTest::mouseMove(rtf.viewport(), pointIn(2));
    QCOMPARE(rtf.selText(), span(2, 4));
    QTest::mouseRelease(rtf.viewport(), Qt::LeftButton, Qt::NoModifier, pointIn(2));
    QCOMPARE(rtf.selText(), span(2, 4));
    // A later plain drag selects characters again.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
    QTest::mousePress(rtf.viewport(), Qt::LeftButton, Qt::NoModifier, pointIn(7));
    QTest::mouseMove(rtf.viewport(), pointIn(8));
    QCOMPARE(rtf.selText(), text.mid(starts[7] + 2, starts[8] - starts[7]));
    QTest::mouseRelease(rtf.viewport(), Qt::LeftButton, Qt::NoModifier, pointIn(8));
}

void TestPackedLines::inputMethodCommits_data() {
    QTest::addColumn<QString>("commit");
    QTest::addColumn<int>("replaced"); // characters before the caret the commit replaces
    QTest::newRow("a word") << "word" << 0;
    QTest::newRow("a U+2028") << QString(QChar(0x2028)) << 0;
    QTest::newRow("a U+2028 in a word, replacing") << "a" + QString(QChar(0x2028)) + "b" << 2;
}

// What an input method commits is text: a U+2028 in it stays a character, not a break.
void TestPackedLines::inputMethodCommits() {
    QFETCH(QString, commit);
    QFETCH(int, replaced);
    RichTextBox rtf;
    const QString text = lines(10, "\n");
    rtf.setText(text);
    const QList<int> starts = lineStarts(text);
    const int at = starts[3] + 4;
    rtf.setSelStart(at);
    QInputMethodEvent e(QString(), {});
    e.setCommitString(commit, -replaced, replaced);
    QApplication::sendEvent(&rtf, &e);
    const QString expected = text.left(at - replaced) + commit + text.mid(at);
    QCOMPARE(rtf.text(), expected);
    QCOMPARE(rtf.lineCount(), int(lineStarts(expected).size()));
    QCOMPARE(rtf.selStart(), at - replaced + int(commit.size()));
}

void TestPackedLines::coloursAcrossPackedBreaks() {
    RichTextBox rtf;
    const QString text = lines(20, "\r\n");
    rtf.setText(text);
    const QList<int> starts = lineStarts(text);
    // A colour from inside line 2 to inside line 15, over packed and block breaks alike.
    const int from = starts[1] + 3, to = starts[14] + 2;
    rtf.setSelStart(from);
    rtf.setSelLength(to - from);
    rtf.setSelColor(Red);
    for (int i = 0; i < text.size(); ++i)
        QCOMPARE(rtf.colorAt(i), i >= from && i < to ? Red : 0);
    const platform::RtfText rich = rtf.richRange(0, int(text.size()));
    QCOMPARE(rich.text, text);
    QCOMPARE(int(rich.colors.size()), 1);
    QCOMPARE(rich.colors.front().from, from);
    QCOMPARE(rich.colors.front().to, to);
    QCOMPARE(rich.colors.front().color, Red);
    // Typed text in the middle takes the colour around it; the run grows by it.
    rtf.setSelStart(starts[6]);
    QTest::keyClicks(&rtf, QStringLiteral("ab"));
    QCOMPARE(rtf.colorAt(starts[6]), Red);
    QCOMPARE(rtf.richRange(0, rtf.textLength()).colors.front().to, to + 2);
    QVERIFY(rtf.colorsInStep());
}

void TestPackedLines::typingSplitsItsBlockKeepingColours_data() {
    QTest::addColumn<QString>("brk");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("keys");
    QTest::newRow("a letter inside a packed line") << "\r\n" << 2 << 3 << "x";
    QTest::newRow("a letter at a packed line's end") << "\n" << 3 << 6 << "x";
    QTest::newRow("enter at a packed line's start") << "\r\n" << 4 << 0 << "R";
    QTest::newRow("a word, then backspace") << "\n" << 1 << 2 << "wordB";
}

// The first key in a block of packed lines splits it into a block per line; the text, its
// colours and its lines are as if nothing had been split, and undo and redo give both back.
void TestPackedLines::typingSplitsItsBlockKeepingColours() {
    QFETCH(QString, brk);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, keys);
    RichTextBox rtf;
    rtf.show();
    const QString text = lines(20, brk);
    rtf.setText(text);
    const QList<int> starts = lineStarts(text);
    // Each line its own colour, its break another, and one run across two lines.
    rtf.setColoring(true);
    for (int n = 0; n < 20; ++n) {
        rtf.setSelStart(starts[n]);
        rtf.setSelLength(6);
        rtf.setSelColor(0x000011 * (n + 1));
    }
    rtf.setSelStart(starts[5] + 2);
    rtf.setSelLength(starts[6] - starts[5]);
    rtf.setSelColor(Red);
    rtf.setColoring(false);
    auto colours = [&rtf] {
        QList<int> out;
        for (int i = 0; i < rtf.textLength(); ++i)
            out << rtf.colorAt(i);
        return out;
    };
    const QList<int> before = colours();
    const int blocks = rtf.document()->blockCount();

    const int at = starts[line] + column;
    rtf.setSelStart(at);
    typeKeys(rtf, keys);
    QVERIFY(rtf.document()->blockCount() > blocks);
    QVERIFY(rtf.colorsInStep());
    // What is typed takes the colour before it; the rest keeps its own.
    QString expected = text;
    QList<int> expectedColours = before;
    const QString typed = QString(keys).remove('B').replace('R', brk);
    const QString put = keys.endsWith('B') ? typed.chopped(1) : typed;
    expected.insert(at, put);
    for (int i = 0; i < put.size(); ++i)
        expectedColours.insert(at + i, at > 0 ? before[at - 1] : 0);
    QCOMPARE(rtf.text(), expected);
    QCOMPARE(rtf.lineCount(), int(lineStarts(expected).size()));
    QCOMPARE(colours(), expectedColours);
    while (rtf.isUndoAvailable() && rtf.text() != text)
        rtf.undo();
    QCOMPARE(rtf.text(), text);
    QCOMPARE(colours(), before);
    while (rtf.isRedoAvailable() && rtf.text() != expected)
        rtf.redo();
    QCOMPARE(rtf.text(), expected);
    QCOMPARE(colours(), expectedColours);
}

void TestPackedLines::aPassOfManyColours_data() {
    QTest::addColumn<QString>("text");
    // A pass reads the text before it colours, as the colouring does; what that read found out
    // about the breaks must be what the pass then uses.
    QTest::addColumn<int>("read"); // 0 not, 1 after the edit, 2 only before it
    const QString ls(QChar(0x2028));
    const QString mixed =
        lines(1000, "\r\n") + "\n" + lines(1000, "\r\n") + "\r" + ls + lines(1000, "\r\n" + ls);
    QTest::newRow("crlf") << lines(3000, "\r\n") << 0;
    QTest::newRow("lf") << lines(3000, "\n") << 0;
    QTest::newRow("crlf with lf, cr and U+2028 among them") << mixed << 0;
    QTest::newRow("crlf, ending with a break") << lines(3000, "\r\n") + "\r\n" << 0;
    QTest::newRow("crlf, text read first") << lines(3000, "\r\n") << 1;
    QTest::newRow("mixed, text read first") << mixed << 1;
    QTest::newRow("mixed, text read before the edit") << mixed << 2;
}

// A pass that paints thousands of runs reaches the colours in one walk along the text; each
// character has the colour its run gave it, the breaks' halves included.
void TestPackedLines::aPassOfManyColours() {
    QFETCH(QString, text);
    QFETCH(int, read);
    RichTextBox rtf;
    rtf.setText(text.mid(1));
    if (read == 2) QCOMPARE(rtf.text(), text.mid(1));
    // An edit first, so what is known of the breaks is what the document says after it.
    rtf.setSelStart(0);
    rtf.setSelText(text.left(1));
    if (read == 1) QCOMPARE(rtf.text(), text);
    std::vector<int> model(text.size(), 0);
    rtf.setColoring(true);
    int runs = 0;
    // Runs of 1 to 7 characters, starting and ending anywhere, CR LF halves too.
    for (int at = 0, n = 0; at < text.size(); ++n) {
        const int length = std::min(1 + n % 7, int(text.size()) - at);
        const int color = n % 3 == 0 ? 0 : 0x000010 * (n % 15 + 1);
        rtf.setSelStart(at);
        rtf.setSelLength(length);
        rtf.setSelColor(color);
        for (int i = at; i < at + length; ++i)
            model[i] = color;
        at += length + n % 2;
        ++runs;
    }
    rtf.setColoring(false);
    QVERIFY(runs > 4096);
    // Both halves of a CR LF show the colour of the break, which its CR's run gives it.
    for (int i = 1; i < text.size(); ++i)
        if (text.at(i) == u'\n' && text.at(i - 1) == u'\r') model[i] = model[i - 1];
    for (int i = 0; i < text.size(); ++i)
        QCOMPARE(rtf.colorAt(i), model[i]);
    QVERIFY(rtf.colorsInStep());
}

NORDIG_TEST_MAIN(TestPackedLines)
#include "tst_packedlines.moc"
