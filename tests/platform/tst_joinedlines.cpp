// A very long line held in several blocks joined by joins, which read as no character: the text,
// its ranges, lines, columns, searches, copies and colours read back as one line; keys beside a
// join act on the characters beyond it, with no extra keypress; undo gives back the exact text;
// a control that stops wrapping holds the line in one block again.

#include "TestMain.h"
#include "platform/LineJoins.h"
#include "platform/LineNumberArea.h"
#include "platform/RichTextBox.h"
#include "platform/Rtf.h"
#include "platform/TextCodec.h"

#include <QTemporaryDir>
#include <QTextBlock>

using platform::RichTextBox;

namespace {

constexpr int Red = 0x0000ff, Blue = 0xff0000;

QString repeated(const QString& piece, int units) {
    QString s;
    while (s.size() < units)
        s += piece;
    s.truncate(units);
    return s;
}

// Twice the length that is held in pieces, between a short line and two after it.
QString longLine(const QString& kind) {
    const int units = 2 * platform::JoinedLineLength;
    if (kind == u"run") return QString(units, u'a');
    if (kind == u"surrogates") return repeated(QString::fromUcs4(U"\U0001F600"), units);
    if (kind == u"U+2028 of the text")
        return repeated(QStringLiteral("lorem ipsum") + QChar(0x2028) + "dolor sit amet ", units);
    return repeated(QStringLiteral("lorem ipsum dolor "), units);
}

QString pageWith(const QString& line, const QString& brk = QStringLiteral("\r\n")) {
    return QStringLiteral("<p>") + brk + line + brk + QStringLiteral("end") + brk;
}

// The offsets at which the text's joins lie: the starts of blocks that go on with a line.
QList<int> joinOffsets(const RichTextBox& rtf) {
    QList<int> out;
    for (QTextBlock b = rtf.document()->begin(); b.isValid(); b = b.next())
        if (b.blockNumber() > 0 && !rtf.startsLine(b, 0)) out << rtf.toOffset(b.position());
    return out;
}

// One colouring pass: red over the ten characters either side of the offset, blue over the ten
// after those.
void colourAround(RichTextBox& rtf, int o) {
    rtf.setColoring(true);
    rtf.setSelStart(o - 10);
    rtf.setSelLength(20);
    rtf.setSelColor(Red);
    rtf.setSelStart(o + 10);
    rtf.setSelLength(10);
    rtf.setSelColor(Blue);
    rtf.setColoring(false);
}

bool shown(RichTextBox& rtf) {
    rtf.resize(400, 300);
    rtf.show();
    return QTest::qWaitForWindowExposed(&rtf);
}

} // namespace

class TestJoinedLines : public QObject {
    Q_OBJECT
private slots:
    void readsBackAsOneLine_data();
    void readsBackAsOneLine();
    void aPastedLongLineIsJoined();
    void keysAtAJoin_data();
    void keysAtAJoin();
    void coloursAndUndoAcrossAJoin();
    void manyEditsNearJoinsKeepTheText();
    void gutterNumbersTheJoinedLineOnce();
    void foldsTakeTheJoinedLineWhole();
    void noWrapHoldsTheLineWhole();
};

void TestJoinedLines::readsBackAsOneLine_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("words") << pageWith(longLine("words"));
    QTest::newRow("run") << pageWith(longLine("run"));
    QTest::newRow("surrogates") << pageWith(longLine("surrogates"));
    QTest::newRow("U+2028 of the text") << pageWith(longLine("U+2028 of the text"));
    QTest::newRow("lf breaks") << pageWith(longLine("words"), "\n");
}

void TestJoinedLines::readsBackAsOneLine() {
    QFETCH(QString, text);
    // Loaded from a file, and saved back to one.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    QVERIFY(platform::writeFileBytes(path, text.toUtf8(), nullptr));
    RichTextBox rtf;
    platform::TextEncoding encoding;
    QVERIFY(rtf.loadFile(path, nullptr, &encoding));
    const QString saved = dir.filePath(QStringLiteral("saved.html"));
    QVERIFY(platform::writeTextFile(saved, rtf.text(), encoding, nullptr));
    QByteArray bytes;
    QVERIFY(platform::readFileBytes(saved, &bytes, nullptr));
    QCOMPARE(bytes, text.toUtf8());
    const QList<int> joins = joinOffsets(rtf);
    QVERIFY(joins.size() > 4);
    QCOMPARE(rtf.text(), text);
    QCOMPARE(rtf.textLength(), int(text.size()));
    QCOMPARE(rtf.lineCount(), 4);
    QVERIFY(!rtf.isTextModified());
    QVERIFY(!rtf.isUndoAvailable());
    const int lineStart = int(text.indexOf(u'\n')) + 1;
    for (const int o : joins) {
        // Both places beside a join are the one offset, on the long line, in its own column.
        const QTextBlock b = rtf.document()->findBlock(rtf.toDocPosition(o));
        QCOMPARE(rtf.toDocPosition(o), b.position());
        QCOMPARE(rtf.toOffset(b.position() - 1), o);
        QCOMPARE(rtf.lineNumberOf(b), 1);
        QCOMPARE(rtf.lineAndColumn(b.position()), std::make_pair(1, o - lineStart));
        QCOMPARE(rtf.lineAndColumn(b.position() - 1), std::make_pair(1, o - lineStart));
        QVERIFY(!text.at(o).isLowSurrogate());
        QCOMPARE(rtf.charAt(o - 1), text.at(o - 1));
        QCOMPARE(rtf.charAt(o), text.at(o));
        QCOMPARE(rtf.textRange(o - 7, 14), text.mid(o - 7, 14));
        const QString across = text.mid(o - 5, 10);
        QCOMPARE(rtf.find(across, o - 5), o - 5);
        QCOMPARE(rtf.find(across, o - 40), int(text.indexOf(across, o - 40)));
    }
    QCOMPARE(rtf.find(QStringLiteral("end"), 0), int(text.indexOf(QStringLiteral("end"))));
    QCOMPARE(rtf.lineAndColumn(rtf.toDocPosition(int(text.indexOf(QStringLiteral("end"))))),
             std::make_pair(2, 0));
    QCOMPARE(rtf.textRange(0, int(text.size())), text);
    QCOMPARE(rtf.printDocument()->blockCount(), 4); // a page of four lines
    // A selection over several joins, and its rich-text copy.
    const int from = joins[1] - 100, to = joins[3] + 100;
    rtf.setSelStart(from);
    rtf.setSelLength(to - from);
    QCOMPARE(rtf.selLength(), to - from);
    QCOMPARE(rtf.selText(), text.mid(from, to - from));
    QCOMPARE(platform::readRtf(rtf.selRtf().toLatin1()).text, text.mid(from, to - from));
    QCOMPARE(rtf.richRange(0, int(text.size())).text, text);
}

void TestJoinedLines::aPastedLongLineIsJoined() {
    RichTextBox rtf;
    const QString before = QStringLiteral("ab\r\ncd");
    rtf.setText(before);
    const QString line = longLine("words");
    rtf.setSelStart(1);
    rtf.pasteText(line);
    const QString text = "a" + line + "b\r\ncd";
    QCOMPARE(rtf.text(), text);
    QVERIFY(joinOffsets(rtf).size() > 4);
    QCOMPARE(rtf.lineCount(), 2);
    QCOMPARE(rtf.lineAndColumn(rtf.toDocPosition(int(line.size()) + 1)),
             std::make_pair(0, int(line.size()) + 1));
    rtf.undo();
    QCOMPARE(rtf.text(), before);
    QCOMPARE(rtf.lineCount(), 2);
    rtf.redo();
    QCOMPARE(rtf.text(), text);
    QVERIFY(joinOffsets(rtf).size() > 4);
}

void TestJoinedLines::keysAtAJoin_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("words") << "words";
    QTest::newRow("run, wrapped anywhere") << "run";
}

void TestJoinedLines::keysAtAJoin() {
    QFETCH(QString, kind);
    RichTextBox rtf;
    QVERIFY(shown(rtf));
    const QString original = pageWith(longLine(kind));
    rtf.setText(original);
    rtf.setFocus();
    const int o = joinOffsets(rtf).value(2);
    QVERIFY(o > 0);
    QString text = original;
    // Arrows cross a join as any other place: one press, one character.
    rtf.setSelStart(o);
    QTest::keyClick(&rtf, Qt::Key_Left);
    QCOMPARE(rtf.selStart(), o - 1);
    QTest::keyClick(&rtf, Qt::Key_Right);
    QCOMPARE(rtf.selStart(), o);
    QTest::keyClick(&rtf, Qt::Key_Right);
    QCOMPARE(rtf.selStart(), o + 1);
    rtf.setSelStart(o - 1);
    QTest::keyClick(&rtf, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&rtf, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(rtf.selText(), text.mid(o - 1, 2));
    // End of the piece's last row is the join; Home at the next piece's first row stays there.
    rtf.setSelStart(o - 1);
    QTest::keyClick(&rtf, Qt::Key_End);
    QCOMPARE(rtf.selStart(), o);
    QVERIFY(rtf.textCursor().position() < rtf.toDocPosition(o)); // before the join
    rtf.setSelStart(o);
    QTest::keyClick(&rtf, Qt::Key_Home);
    QCOMPARE(rtf.selStart(), o);

    // Backspace after a join and Delete before one remove the character beyond it.
    rtf.setSelStart(o);
    QTest::keyClick(&rtf, Qt::Key_Backspace);
    text.remove(o - 1, 1);
    QCOMPARE(rtf.text(), text);
    QCOMPARE(rtf.selStart(), o - 1);
    const int p = o - 1; // the join's offset now
    rtf.setSelStart(p - 1);
    QTest::keyClick(&rtf, Qt::Key_Right); // to the place before the join
    QTest::keyClick(&rtf, Qt::Key_Delete);
    text.remove(p, 1);
    QCOMPARE(rtf.text(), text);
    QCOMPARE(rtf.selStart(), p);
    // Typing on either side of it, and over a selection across it.
    QTest::keyClicks(&rtf, QStringLiteral("xy"));
    text.insert(p, QStringLiteral("xy"));
    QCOMPARE(rtf.text(), text);
    rtf.setSelStart(p + 2);
    QTest::keyClicks(&rtf, QStringLiteral("z"));
    text.insert(p + 2, QStringLiteral("z"));
    QCOMPARE(rtf.text(), text);
    rtf.setSelStart(p - 3);
    rtf.setSelLength(9);
    QTest::keyClicks(&rtf, QStringLiteral("Q"));
    text.replace(p - 3, 9, QStringLiteral("Q"));
    QCOMPARE(rtf.text(), text);
    QCOMPARE(rtf.lineCount(), 4);
    QVERIFY(rtf.isTextModified());

    // Undo all of it back to the text as set, and redo it again.
    while (rtf.isUndoAvailable())
        rtf.undo();
    QCOMPARE(rtf.text(), original);
    QVERIFY(!rtf.isTextModified());
    while (rtf.isRedoAvailable())
        rtf.redo();
    QCOMPARE(rtf.text(), text);
}

void TestJoinedLines::coloursAndUndoAcrossAJoin() {
    RichTextBox rtf;
    QVERIFY(shown(rtf));
    const QString text = pageWith(longLine("words"));
    rtf.setText(text);
    rtf.startHistory();
    const int o = joinOffsets(rtf).value(1);
    // A pass colours a stretch over the join red, the characters after it blue.
    colourAround(rtf, o);
    auto colourOf = [&rtf](int from, int length) {
        rtf.setSelStart(from);
        rtf.setSelLength(length);
        return rtf.selColor();
    };
    QCOMPARE(colourOf(o - 10, 20), std::optional<int>(Red));
    QCOMPARE(colourOf(o + 10, 10), std::optional<int>(Blue));
    const platform::RtfText rich = rtf.richRange(o - 10, 30);
    QCOMPARE(rich.text, text.mid(o - 10, 30));
    QCOMPARE(int(rich.colors.size()), 2);
    QCOMPARE(rich.colors[0].from, 0);
    QCOMPARE(rich.colors[0].to, 20);
    QCOMPARE(rich.colors[1].color, Blue);
    // Keys at the join take the colour before them; undo gives the text and colours back.
    rtf.setFocus();
    rtf.setSelStart(o);
    QTest::keyClick(&rtf, Qt::Key_Backspace);
    QTest::keyClicks(&rtf, QStringLiteral("ab"));
    QCOMPARE(rtf.text(), text.left(o - 1) + "ab" + text.mid(o));
    QCOMPARE(colourOf(o - 10, 21), std::optional<int>(Red));
    QCOMPARE(colourOf(o + 11, 10), std::optional<int>(Blue));
    while (rtf.text() != text && rtf.isUndoAvailable())
        rtf.undo();
    QCOMPARE(rtf.text(), text);
    QCOMPARE(colourOf(o - 10, 20), std::optional<int>(Red));
    QCOMPARE(colourOf(o + 10, 10), std::optional<int>(Blue));
    QCOMPARE(colourOf(o + 20, 10), std::optional<int>(0));
}

void TestJoinedLines::manyEditsNearJoinsKeepTheText() {
    // Keys, selections replaced and undo steps at and around the joins, against the same edits
    // on a string.
    RichTextBox rtf;
    QVERIFY(shown(rtf));
    const QString original = pageWith(longLine("words"), "\n");
    rtf.setText(original);
    rtf.setFocus();
    const QList<int> joins = joinOffsets(rtf);
    QString text = original;
    QList<QString> history{text};
    quint32 seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(n));
    };
    for (int step = 0; step < 200; ++step) {
        const int at =
            std::clamp(joins[next(int(joins.size()))] + next(5) - 2, 1, int(text.size()) - 1);
        rtf.setSelStart(at);
        switch (next(5)) {
        case 0:
            QTest::keyClick(&rtf, Qt::Key_Backspace);
            text.remove(at - 1, 1);
            break;
        case 1:
            QTest::keyClick(&rtf, Qt::Key_Delete);
            text.remove(at, 1);
            break;
        case 2:
            QTest::keyClick(&rtf, Qt::Key_Left);
            QTest::keyClick(&rtf, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(&rtf, Qt::Key_Right, Qt::ShiftModifier);
            QCOMPARE(rtf.selText(), text.mid(at - 1, 2));
            QTest::keyClicks(&rtf, QStringLiteral("#"));
            text.replace(at - 1, 2, QStringLiteral("#"));
            break;
        case 3:
            QTest::keyClicks(&rtf, QStringLiteral("k"));
            text.insert(at, u'k');
            break;
        default:
            if (history.size() > 1) {
                // An undo goes back to one of the texts before (typing can make one step).
                rtf.undo();
                history.removeLast();
                while (history.size() > 1 && history.last() != rtf.text())
                    history.removeLast();
                text = history.last();
                QCOMPARE(rtf.text(), text);
            }
            continue;
        }
        history << text;
        QCOMPARE(rtf.text(), text);
        QCOMPARE(rtf.lineCount(), 4);
    }
    while (rtf.isUndoAvailable())
        rtf.undo();
    QCOMPARE(rtf.text(), original);
    QVERIFY(!rtf.isTextModified());
}

void TestJoinedLines::gutterNumbersTheJoinedLineOnce() {
    RichTextBox rtf;
    auto* gutter = new platform::LineNumberArea(&rtf);
    QVERIFY(shown(rtf));
    const QString text = pageWith(longLine("words"));
    rtf.setText(text);
    rtf.setSelStart(rtf.textLength());
    rtf.ensureCursorVisible();
    QCoreApplication::processEvents();
    auto rowAt = [&rtf](int docPosition) {
        QTextCursor c(rtf.document());
        c.setPosition(docPosition);
        return rtf.cursorRect(c).center().y();
    };
    // The last piece's first row goes on with line 2; the line after it is line 3.
    const int end = rtf.toDocPosition(int(text.indexOf(QStringLiteral("end"))));
    const QTextBlock lastPiece = rtf.document()->findBlock(end).previous();
    QVERIFY(!rtf.startsLine(lastPiece, 0));
    QCOMPARE(gutter->lineNumberAt(rowAt(lastPiece.position())), 0);
    QCOMPARE(gutter->lineNumberAt(rowAt(end)), 3);
}

void TestJoinedLines::foldsTakeTheJoinedLineWhole() {
    RichTextBox rtf;
    QVERIFY(shown(rtf));
    const QString text = pageWith(longLine("words")) + QStringLiteral("last");
    rtf.setText(text);
    const QTextDocument* d = rtf.document();
    const int line = rtf.toDocPosition(5), end = rtf.toDocPosition(int(text.indexOf("end")));
    const int last = rtf.toDocPosition(int(text.indexOf("last")));
    auto visible = [d](int from, int to) { // each block of [from, to): shown or hidden
        QList<bool> out;
        for (QTextBlock b = d->findBlock(from); b.isValid() && b.position() < to; b = b.next())
            out << b.isVisible();
        return out;
    };
    const qsizetype pieces = visible(line, end).size();
    QVERIFY(pieces > 4);
    // A fold from the joined line shows all of it; one from the line before hides all of it.
    QVERIFY(rtf.fold(line, last));
    QCOMPARE(visible(line, end), QList<bool>(pieces, true));
    QVERIFY(!d->findBlock(end).isVisible());
    QCOMPARE(rtf.folds(), (std::vector<std::pair<int, int>>{{line, last}}));
    rtf.unfoldAll();
    QVERIFY(rtf.fold(0, end));
    QCOMPARE(visible(line, end), QList<bool>(pieces, false));
    QVERIFY(d->findBlock(end).isVisible());
    QCOMPARE(rtf.text(), text);
    QVERIFY(!rtf.isTextModified());
}

void TestJoinedLines::noWrapHoldsTheLineWhole() {
    RichTextBox rtf;
    QVERIFY(shown(rtf));
    const QString text = pageWith(longLine("words"));
    rtf.setText(text);
    QVERIFY(!joinOffsets(rtf).isEmpty());
    // Colours over a join stay on their characters as the joins go out, and after Undo.
    const int o = joinOffsets(rtf).value(1);
    colourAround(rtf, o);
    auto coloursRight = [&] {
        rtf.setSelStart(o - 10);
        rtf.setSelLength(20);
        const std::optional<int> red = rtf.selColor();
        rtf.setSelStart(o + 10);
        rtf.setSelLength(10);
        const std::optional<int> blue = rtf.selColor();
        rtf.setSelStart(o + 20);
        rtf.setSelLength(10);
        return red == Red && blue == Blue && rtf.selColor() == 0;
    };
    QVERIFY(coloursRight());
    // With a key typed, the joins go out in a step that Undo goes through to the key's.
    rtf.setFocus();
    rtf.setSelStart(int(text.indexOf(QStringLiteral("end"))) - 2);
    QTest::keyClicks(&rtf, QStringLiteral("k"));
    const QString typed = rtf.text();
    rtf.setLineWrapMode(QPlainTextEdit::NoWrap);
    QVERIFY(joinOffsets(rtf).isEmpty());
    QCOMPARE(rtf.lineCount(), 4);
    QCOMPARE(rtf.text(), typed);
    QCOMPARE(rtf.selStart(), int(text.indexOf(QStringLiteral("end"))) - 1);
    QVERIFY(coloursRight());
    QVERIFY(rtf.isTextModified());
    rtf.undo();
    QCOMPARE(rtf.text(), text);
    QVERIFY(!rtf.isTextModified());
    QCOMPARE(rtf.lineCount(), 4);
    QVERIFY(coloursRight());
    const int end = int(text.indexOf(QStringLiteral("end")));
    QCOMPARE(rtf.lineAndColumn(rtf.toDocPosition(end - 2)), std::make_pair(1, end - 7));
    // A text set without wrapping keeps its line in one block; wrapping again changes nothing.
    rtf.setText(text);
    QVERIFY(joinOffsets(rtf).isEmpty());
    rtf.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QVERIFY(joinOffsets(rtf).isEmpty());
    QCOMPARE(rtf.text(), text);
}

NORDIG_TEST_MAIN(TestJoinedLines)
#include "tst_joinedlines.moc"
