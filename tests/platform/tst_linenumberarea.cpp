// The line-number gutter: the room it takes beside the text, the numbers it shows for the lines
// on screen, and its width following the line count's digits.

#include "PaintWatch.h"
#include "TestMain.h"
#include "platform/LineNumberArea.h"
#include "platform/RichTextBox.h"
#include "platform/Twips.h"

#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>
#include <memory>

using platform::LineNumberArea;
using platform::RichTextBox;

namespace {

// n lines, broken by CR LF.
QString lines(int n) {
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("line %1").arg(i);
    return out.join(QStringLiteral("\r\n"));
}

struct Shown {
    std::unique_ptr<RichTextBox> rtf = std::make_unique<RichTextBox>();
    LineNumberArea* gutter = new LineNumberArea(rtf.get());

    explicit Shown(const QString& text, QSize size = {300, 200}) {
        rtf->resize(size);
        rtf->setText(text);
        rtf->show();
        if (!QTest::qWaitForWindowExposed(rtf.get())) qWarning("text control not exposed");
        QCoreApplication::processEvents();
    }
    // The middle of the row the caret stands on at a document position.
    int rowAt(int docPosition) const {
        QTextCursor c(rtf->document());
        c.setPosition(docPosition);
        return rtf->cursorRect(c).center().y();
    }
    // The offset line n (from 1) starts at: after the break that ends line n - 1.
    int lineOffset(int line) const {
        const QString t = rtf->text();
        int at = 0;
        for (int n = 1; n < line && at < t.size(); ++n) {
            while (at < t.size() && t.at(at) != u'\r' && t.at(at) != u'\n')
                ++at;
            at += t.mid(at, 2) == QLatin1String("\r\n") ? 2 : 1;
        }
        return at;
    }
    int lineStart(int line) const { return rowAt(rtf->toDocPosition(lineOffset(line))); }
    // The row of a line's last character.
    int lineEnd(int line) const { return rowAt(rtf->toDocPosition(lineOffset(line + 1)) - 1); }
};

// A line that wraps in any of the controls here.
QString longLine() {
    return QStringLiteral("word ").repeated(80);
}

// The columns of the gutter's image, in one band of rows, that differ from its background.
QList<int> inkColumns(const QImage& image, int top, int bottom) {
    const QRgb background = image.pixel(0, std::max(0, top));
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = std::max(0, top); y <= std::min(bottom, image.height() - 1); ++y)
            if (image.pixel(x, y) != background) {
                columns << x;
                break;
            }
    return columns;
}

// The document's length each time the text's viewport changes size.
struct ResizeWatch : QObject {
    RichTextBox* rtf;
    QList<int> charactersAtResize;
    explicit ResizeWatch(RichTextBox* box) : rtf(box) { rtf->viewport()->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) charactersAtResize << rtf->document()->characterCount();
        return false;
    }
};

} // namespace

class TestLineNumberArea : public QObject {
    Q_OBJECT

private slots:
    void textMakesRoomForTheGutter_data();
    void textMakesRoomForTheGutter();
    void gutterAddedToAControlOnScreen();
    void numberAtEachFirstRow();
    void numbersFollowScrolling();
    void paintsDigitsBesideFirstRowsOnly();
    void widthFollowsTheDigitsOfTheLineCount_data();
    void widthFollowsTheDigitsOfTheLineCount();
    void repaintsWhereTheNumbersChange_data();
    void repaintsWhereTheNumbersChange();
};

void TestLineNumberArea::textMakesRoomForTheGutter_data() {
    QTest::addColumn<int>("marginTwips");
    // Whether the gutter takes its room from the text, or from the padding right of it.
    QTest::addColumn<bool>("narrowsText");
    QTest::newRow("wrapping at the control's width") << 0 << true;
    QTest::newRow("wrapping width with room beside the gutter") << 1440 << false;
    QTest::newRow("wrapping width wider than the room") << 100000 << true;
}

void TestLineNumberArea::textMakesRoomForTheGutter() {
    QFETCH(int, marginTwips);
    QFETCH(bool, narrowsText);
    Shown s(lines(20));
    s.rtf->setRightMargin(marginTwips);
    for (const QSize size : {QSize(300, 200), QSize(420, 260)}) {
        s.rtf->resize(size);
        QCoreApplication::processEvents();
        const QRect geometry = s.rtf->geometry();
        const int g = s.gutter->areaWidth();
        QVERIFY(g > 0);

        // Shown: the gutter fills the left of the control's inside, the text starts after it.
        const QRect inside = s.rtf->contentsRect();
        QCOMPARE(s.gutter->geometry(), QRect(inside.left(), inside.top(), g, inside.height()));
        QCOMPARE(s.rtf->leftMargin(), g);
        QCOMPARE(s.rtf->viewport()->x(), inside.left() + g);
        const int withGutter = s.rtf->viewport()->width();

        s.gutter->hide();
        QCOMPARE(s.rtf->leftMargin(), 0);
        QCOMPARE(s.rtf->viewport()->x(), inside.left());
        const int without = s.rtf->viewport()->width();
        QCOMPARE(s.rtf->geometry(), geometry);
        QCOMPARE(s.rtf->rightMargin(), marginTwips);
        if (narrowsText) {
            QCOMPARE(withGutter, without - g);
        } else {
            QCOMPARE(withGutter, platform::twips::toPixelsX(marginTwips));
            QCOMPARE(without, withGutter);
        }
        s.gutter->show();
        QCOMPARE(s.rtf->viewport()->width(), withGutter);
    }
}

void TestLineNumberArea::gutterAddedToAControlOnScreen() {
    RichTextBox rtf;
    rtf.resize(300, 200);
    rtf.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rtf));
    auto* gutter = new LineNumberArea(&rtf);
    QVERIFY(gutter->isVisible());
    QCOMPARE(rtf.leftMargin(), gutter->areaWidth());
    QCOMPARE(rtf.viewport()->x(), rtf.contentsRect().left() + gutter->areaWidth());
}

void TestLineNumberArea::numberAtEachFirstRow() {
    // Every break is a line's end, whatever its kind; a wrapped line is one line.
    // Tall enough for every line: the control places lines off screen only roughly.
    Shown s(QStringLiteral("one\r\n") + longLine() + QStringLiteral("\nthree\rfour\r\nfive"),
            {300, 500});
    QCOMPARE(s.rtf->lineCount(), 5);
    for (int line = 1; line <= 5; ++line)
        QCOMPARE(s.gutter->lineNumberAt(s.lineStart(line)), line);
    const int lastRow = s.lineEnd(2);
    QVERIFY(lastRow > s.lineStart(2) + 2 * s.rtf->fontMetrics().height());
    QCOMPARE(s.gutter->lineNumberAt(lastRow), 0);
    QCOMPARE(s.gutter->lineNumberAt((s.lineStart(2) + lastRow) / 2), 0);
    QCOMPARE(s.gutter->lineNumberAt(s.lineStart(5) + s.rtf->fontMetrics().height() * 2), 0);
}

void TestLineNumberArea::numbersFollowScrolling() {
    Shown s(lines(400));
    QScrollBar* bar = s.rtf->verticalScrollBar();
    // The line on the top row, from 1.
    auto topLine = [&] {
        const QTextCursor c = s.rtf->cursorForPosition(QPoint(1, 1));
        return s.rtf->lineAndColumn(c.position()).first + 1;
    };
    int previous = 0;
    for (int value : {bar->maximum() / 3, bar->maximum(), 0}) {
        bar->setValue(value);
        QCoreApplication::processEvents();
        const int first = topLine();
        if (value == 0) QCOMPARE(first, 1);
        if (value > 0) QVERIFY2(first > previous + 3, qPrintable(QString::number(first)));
        QCOMPARE(s.gutter->lineNumberAt(s.lineStart(first)), first);
        QCOMPARE(s.gutter->lineNumberAt(s.lineStart(first + 3)), first + 3);
        previous = first;
    }
    // At the end of the range the last line is on screen.
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    QVERIFY(s.lineStart(400) < s.rtf->viewport()->height());
    QCOMPARE(s.gutter->lineNumberAt(s.lineStart(400)), 400);
    // The wheel over the numbers scrolls the text.
    QWheelEvent wheel(QPointF(2, 10), s.gutter->mapToGlobal(QPointF(2, 10)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(s.gutter, &wheel);
    QVERIFY(s.rtf->verticalScrollBar()->value() > 0);
}

void TestLineNumberArea::paintsDigitsBesideFirstRowsOnly() {
    Shown s(lines(9) + QStringLiteral("\r\n") + longLine(), {300, 500});
    const QImage image = s.gutter->grab().toImage();
    const int h = s.rtf->fontMetrics().height();
    auto band = [&](int line) {
        return inkColumns(image, s.lineStart(line) - h / 3, s.lineStart(line) + h / 3);
    };
    for (int line = 1; line <= 10; ++line)
        QVERIFY2(!band(line).isEmpty(), qPrintable(QString::number(line)));
    // Right-aligned: two digits reach further left than one, and end where it ends.
    QVERIFY(band(10).first() < band(9).first());
    QVERIFY(std::abs(band(10).last() - band(9).last()) <= 2);
    // The wrapped line's later rows, and the room below the last line, stay blank.
    const int lastRow = s.rowAt(s.rtf->document()->characterCount() - 1);
    QVERIFY(lastRow > s.lineStart(10) + h);
    QVERIFY(inkColumns(image, s.lineStart(10) + h, std::min(lastRow + h, image.height() - 1))
                .isEmpty());
}

void TestLineNumberArea::widthFollowsTheDigitsOfTheLineCount_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("change"); // the sign of the change of width
    QTest::newRow("9 to 10, typed") << 9 << 10 << "typed" << 1;
    QTest::newRow("10 to 99, set") << 10 << 99 << "set" << 0;
    QTest::newRow("99 to 100, set") << 99 << 100 << "set" << 1;
    QTest::newRow("100 to 9, set") << 100 << 9 << "set" << -1;
    QTest::newRow("10 to 9, typed backspace") << 10 << 9 << "typed" << -1;
    // Undo brings back the document a whole-text replacement put aside.
    QTest::newRow("9 to 1000, replacement undone") << 9 << 1000 << "undone" << 1;
    QTest::newRow("1000 to 9, replacement undone") << 1000 << 9 << "undone" << -1;
}

void TestLineNumberArea::widthFollowsTheDigitsOfTheLineCount() {
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QString, how);
    QFETCH(int, change);
    Shown s(how == QLatin1String("undone") ? lines(after) : lines(before));
    if (how == QLatin1String("undone")) {
        platform::WholeTextReplacement step(*s.rtf);
        s.rtf->setText(lines(before));
    }
    QCoreApplication::processEvents();
    QCOMPARE(s.rtf->lineCount(), before);
    const int widthBefore = s.gutter->areaWidth();
    const int textBefore = s.rtf->viewport()->width();

    if (how == QLatin1String("set")) {
        // A new width lays out every line the document holds: the gutter takes it while the
        // document is empty, before the new text goes in.
        ResizeWatch watch(s.rtf.get());
        s.rtf->setText(lines(after));
        for (int characters : watch.charactersAtResize)
            QCOMPARE(characters, 1);
        QCOMPARE(watch.charactersAtResize.isEmpty(), change == 0);
    } else if (how == QLatin1String("undone")) {
        s.rtf->undo();
    } else {
        // At the end of the text to add lines, at the start of the last line to join it.
        s.rtf->setFocus();
        s.rtf->setSelStart(after > before ? s.rtf->textLength() : s.lineOffset(before));
        for (int i = before; i < after; ++i)
            QTest::keyClick(s.rtf.get(), Qt::Key_Return);
        for (int i = after; i < before; ++i)
            QTest::keyClick(s.rtf.get(), Qt::Key_Backspace);
    }
    QCoreApplication::processEvents();
    QCOMPARE(s.rtf->lineCount(), after);
    const int widthAfter = s.gutter->areaWidth();
    QCOMPARE((widthAfter > widthBefore) - (widthAfter < widthBefore), change);
    QCOMPARE(s.gutter->width(), widthAfter);
    QCOMPARE(s.rtf->leftMargin(), widthAfter);
    QCOMPARE(s.rtf->viewport()->width(), textBefore - (widthAfter - widthBefore));
    // The same width as a gutter that started with this many lines.
    const Shown fresh(lines(after));
    QCOMPARE(fresh.gutter->areaWidth(), widthAfter);
}

void TestLineNumberArea::repaintsWhereTheNumbersChange_data() {
    QTest::addColumn<QString>("keys");
    // Whether the gutter repaints: -1 where either may be right (a break in lines that do not
    // wrap leaves every row's number where it was).
    QTest::addColumn<int>("repaints");
    QTest::newRow("a letter within a line") << "x" << 0;
    QTest::newRow("a break") << "R" << -1;
    QTest::newRow("a break and its removal") << "RB" << -1;
    QTest::newRow("a word that wraps its line") << QStringLiteral(" word").repeated(30) << 1;
}

// What the gutter shows on screen after edits is what it would paint afresh, and an edit that
// leaves the numbers beside it where they were repaints none of it.
void TestLineNumberArea::repaintsWhereTheNumbersChange() {
    QFETCH(QString, keys);
    QFETCH(int, repaints);
    Shown s(lines(30), {300, 400});
    PaintWatch paints(s.gutter);
    s.rtf->setSelStart(s.lineOffset(4) + 2);
    QCoreApplication::processEvents();
    paints.count = 0;
    // The window paints in which the gutter and the text were painted: the gutter's new numbers
    // go to the screen with the text's edit, not after it.
    struct Frames : QObject {
        QWidget *window, *text, *gutter;
        int frame = 0;
        QSet<int> textIn, gutterIn;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (o == window && e->type() == QEvent::UpdateRequest) ++frame;
            if (e->type() == QEvent::Paint && o == text) textIn << frame;
            if (e->type() == QEvent::Paint && o == gutter) gutterIn << frame;
            return false;
        }
    } frames;
    frames.window = s.rtf->window();
    frames.text = s.rtf->viewport();
    frames.gutter = s.gutter;
    qApp->installEventFilter(&frames);
    for (const QChar k : keys) {
        if (k == u'R')
            QTest::keyClick(s.rtf.get(), Qt::Key_Return);
        else if (k == u'B')
            QTest::keyClick(s.rtf.get(), Qt::Key_Backspace);
        else
            QTest::keyClick(s.rtf.get(), k.toLatin1());
        QCoreApplication::processEvents();
    }
    qApp->removeEventFilter(&frames);
    if (repaints >= 0) QCOMPARE(paints.count > 0, repaints > 0);
    QVERIFY(shownAsPainted(s.gutter));
    QVERIFY2(
        frames.textIn.contains(frames.gutterIn),
        qPrintable(QStringLiteral("the gutter painted in %1 of %2 window paints without the text")
                       .arg((frames.gutterIn - frames.textIn).size())
                       .arg(frames.frame)));
}

NORDIG_TEST_MAIN(TestLineNumberArea)
#include "tst_linenumberarea.moc"
