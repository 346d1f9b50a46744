// What the text control shows after a key: each line on screen in its characters' colours
// (the colours reach a changed line before it is laid out again), and the first key in a block
// of packed lines repaints where that block was, not the whole view, with the scroll bar left
// as it was.

#include "EditKeys.h"
#include "PaintWatch.h"
#include "TestMain.h"
#include "platform/RichTextBox.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

using platform::RichTextBox;

namespace {

// 60 lines "line 1 ..", each in colours of its own: three runs a line, a fourth on its break.
QString colouredText(RichTextBox& rtf) {
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("line %1 <b>text</b> more").arg(i);
    const QString text = lines.join(QStringLiteral("\r\n"));
    rtf.setText(text);
    rtf.setColoring(true);
    int at = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const int length = int(lines[i].size());
        const int cuts[] = {0, 7, 18, length, length + 2};
        for (int c = 0; c + 1 < 5; ++c) {
            rtf.setSelStart(at + cuts[c]);
            rtf.setSelLength(cuts[c + 1] - cuts[c]);
            rtf.setSelColor(0x101010 * (c + 1) + i);
        }
        at += length + 2;
    }
    rtf.setColoring(false);
    return text;
}

// The control on screen at a size that wraps no line, holding the coloured text.
struct ColouredBox {
    RichTextBox rtf;
    QString text;
    bool exposed;
    ColouredBox() {
        rtf.resize(500, 400);
        rtf.show();
        exposed = QTest::qWaitForWindowExposed(&rtf);
        text = colouredText(rtf);
        QCoreApplication::processEvents();
    }
    // Where line n (from 0) starts.
    int lineStart(int n) const {
        int at = 0;
        for (int i = 0; i < n; ++i)
            at = int(text.indexOf(u'\n', at)) + 1;
        return at;
    }
};

// Every character of the lines on screen shows in the colour it has.
void compareShownColours(RichTextBox& rtf) {
    const int bottom = rtf.viewport()->height();
    for (QTextBlock b = rtf.firstVisibleLine(); b.isValid(); b = b.next()) {
        if (rtf.lineGeometry(b).top() > bottom) break;
        const QList<QTextLayout::FormatRange> formats = b.layout()->formats();
        const QString chars = b.text();
        for (int i = 0; i < chars.size(); ++i) {
            if (chars.at(i) == QChar(RichTextBox::PackedBreak)) continue;
            QColor shown(Qt::black);
            for (const QTextLayout::FormatRange& f : formats)
                if (i >= f.start && i < f.start + f.length) shown = f.format.foreground().color();
            const int offset = rtf.toOffset(b.position() + i);
            if (shown != platform::colorOf(rtf.colorAt(offset)))
                QFAIL(qPrintable(QStringLiteral("block %1, character %2 ('%3'): shown %4")
                                     .arg(b.blockNumber())
                                     .arg(i)
                                     .arg(chars.at(i))
                                     .arg(shown.name())));
        }
    }
}

} // namespace

class TestShownLines : public QObject {
    Q_OBJECT
private slots:
    void linesShowTheirColoursAfterKeys_data();
    void linesShowTheirColoursAfterKeys();
    void firstKeyInPackedLinesRepaintsTheirPlaceOnly();
    void onlyTheLineTypedInKeepsItsShapes();
    void scrollBarRepaintsWhenItsHandleMoves();
};

void TestShownLines::linesShowTheirColoursAfterKeys_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("keys");
    QTest::newRow("a letter in the middle of a run") << 3 << 9 << "x";
    QTest::newRow("letters where two runs meet") << 4 << 7 << "xyz";
    QTest::newRow("at a line's start") << 10 << 0 << "ab";
    QTest::newRow("at a line's end") << 2 << 23 << "ab";
    QTest::newRow("backspace and delete") << 5 << 10 << "BBD";
    QTest::newRow("a break") << 6 << 12 << "R";
}

void TestShownLines::linesShowTheirColoursAfterKeys() {
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, keys);
    ColouredBox box;
    QVERIFY(box.exposed);
    RichTextBox& rtf = box.rtf;
    rtf.setSelStart(box.lineStart(line) + column);
    // Twice at the same place: the first key splits its block of packed lines, the second
    // edits a line of its own.
    for (int round = 0; round < 2; ++round) {
        typeKeys(rtf, keys);
        QCoreApplication::processEvents();
        QVERIFY(rtf.colorsInStep());
        compareShownColours(rtf);
    }
}

void TestShownLines::firstKeyInPackedLinesRepaintsTheirPlaceOnly() {
    ColouredBox box;
    QVERIFY(box.exposed);
    RichTextBox& rtf = box.rtf;
    // Line 9 starts the second block of packed lines, below the view's top.
    const int at = box.lineStart(9);
    rtf.setSelStart(at + 3);
    QCoreApplication::processEvents();
    const int blocks = rtf.document()->blockCount();

    PaintWatch painted(rtf.viewport());
    QSignalSpy range(rtf.verticalScrollBar(), &QScrollBar::rangeChanged);
    QSignalSpy value(rtf.verticalScrollBar(), &QScrollBar::valueChanged);
    QTest::keyClick(&rtf, Qt::Key_X);
    QCoreApplication::processEvents();
    QVERIFY(rtf.document()->blockCount() > blocks);
    QCOMPARE(range.count(), 0);
    QCOMPARE(value.count(), 0);
    // The packed lines' block is eight lines high; the view holds about twenty.
    const QRect bounds = painted.region.boundingRect();
    QVERIFY2(bounds.height() <= 8 * rtf.fontMetrics().lineSpacing() + 2,
             qPrintable(QStringLiteral("repainted %1 of %2 pixels' height")
                            .arg(bounds.height())
                            .arg(rtf.viewport()->height())));
    QVERIFY(rtf.lineGeometry(rtf.document()->findBlock(rtf.toDocPosition(at))).top() >=
            bounds.top() - 1);
    compareShownColours(rtf);
}

// The line typed in keeps its shaped text for the paint after each key; a line the caret has
// left gives it up, so typing over a whole page holds no more than one line's.
void TestShownLines::onlyTheLineTypedInKeepsItsShapes() {
    ColouredBox box;
    QVERIFY(box.exposed);
    RichTextBox& rtf = box.rtf;
    QList<QTextBlock> typedIn;
    for (const int line : {3, 20, 40, 12}) {
        rtf.setSelStart(box.lineStart(line) + 2);
        QTest::keyClicks(&rtf, QStringLiteral("xy"));
        typedIn << rtf.textCursor().block();
        QCoreApplication::processEvents();
    }
    int keeping = 0;
    for (QTextBlock b = rtf.document()->begin(); b.isValid(); b = b.next())
        if (b.layout()->cacheEnabled()) ++keeping;
    QCOMPARE(keeping, 1);
    QVERIFY(typedIn.last().layout()->cacheEnabled());
    compareShownColours(rtf);
}

// A line more or less on a long page moves the scroll bar's handle by less than a pixel: the bar
// is not painted again; a change that moves it is, and the bar on screen is the bar as it is.
void TestShownLines::scrollBarRepaintsWhenItsHandleMoves() {
    RichTextBox rtf;
    rtf.resize(300, 200);
    rtf.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rtf));
    QScrollBar* bar = rtf.verticalScrollBar();
    PaintWatch paints(bar);
    auto shownAsItIs = [bar] { return shownAsPainted(bar); };
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("line %1").arg(i);
    rtf.setText(lines.join(QStringLiteral("\r\n")));
    rtf.setSelStart(rtf.textLength());
    rtf.ensureCursorVisible();
    QCoreApplication::processEvents();
    QVERIFY(shownAsItIs());

    // A break at the end: one line more, the handle where it was.
    const int maximum = bar->maximum();
    paints.count = 0;
    QTest::keyClick(&rtf, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(bar->maximum() > maximum);
    QCOMPARE(paints.count, 0);
    QVERIFY(shownAsItIs());

    // Half the page up: the handle moves.
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();
    QVERIFY(paints.count > 0);
    QVERIFY(shownAsItIs());
    // A short text: the handle fills the bar.
    paints.count = 0;
    rtf.setText(QStringLiteral("one line"));
    QCoreApplication::processEvents();
    QVERIFY(paints.count > 0);
    QVERIFY(shownAsItIs());
}

NORDIG_TEST_MAIN(TestShownLines)
#include "tst_shownlines.moc"
