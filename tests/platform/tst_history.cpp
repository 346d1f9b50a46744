// The text control's history: whole-text replacements as single steps of Undo and Redo, with the
// replaced text's colours and its own history coming back, and the mark of unsaved changes.

#include "TestMain.h"
#include "platform/RichTextBox.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

using platform::RichTextBox;
using platform::WholeTextReplacement;

namespace {

constexpr int Blue = 10485760, Red = 128;

void paint(RichTextBox& rtf, int from, int length, int colour) {
    rtf.setSelStart(from);
    rtf.setSelLength(length);
    rtf.setSelColor(colour);
    rtf.setSelStart(0);
}

// A colouring pass over a range, as the colouring code makes them.
void pass(RichTextBox& rtf, int from, int length, int colour) {
    rtf.setColoring(true);
    paint(rtf, from, length, colour);
    rtf.setColoring(false);
}

QList<int> colours(const RichTextBox& rtf) {
    QList<int> out;
    for (int i = 0; i < rtf.textLength(); ++i)
        out << rtf.colorAt(i);
    return out;
}

void typeAt(RichTextBox& rtf, int offset, const QString& keys) {
    rtf.setSelStart(offset);
    QTest::keyClicks(&rtf, keys);
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void replacementIsOneStep();
    void typingAfterUndoingAReplacementDropsItsRedo();
    void redoAfterUndoingAReplacementRedoesIt();
    void keysAndContextMenuReachPastAReplacement();
    void replacementsNestAndKeepTheirKinds();
    void replacedPagesKeepTheirOwnBreakKinds();
    void onlySoManyReplacementsAreKept();
    void coloursAreNoUnsavedChange();
    void modifiedMarkFollowsTheHistory();
    void markedModifiedStaysSoUntilSaved();
    void signals_();
    void replacementKeepsTheCaretOfTheText();
    void undoGivesRemovedTextItsOwnColours();
    void noEditSplitsASurrogatePair_data();
    void noEditSplitsASurrogatePair();
    void undoKeepsOnlyTheLatestSteps();
    void droppedStepsGiveBackTheirText();
};

void TestHistory::replacementIsOneStep() {
    RichTextBox rtf;
    rtf.show();
    rtf.setText("<a>");
    pass(rtf, 0, 3, Blue);
    QVERIFY(!rtf.isTextModified());
    typeAt(rtf, 3, "x");
    const QString typed = rtf.text();
    const QList<int> typedColours = colours(rtf);
    QVERIFY(rtf.isTextModified());
    {
        WholeTextReplacement step(rtf);
        rtf.setText(QString());
        rtf.setText("<b>new</b>");
        pass(rtf, 0, 3, Red);
        pass(rtf, 6, 4, Red);
    }
    const QList<int> newColours = colours(rtf);
    QCOMPARE(newColours.first(), Red);
    QVERIFY(rtf.isTextModified());
    QVERIFY(rtf.isUndoAvailable());

    rtf.undo();
    QCOMPARE(rtf.text(), typed);
    QCOMPARE(colours(rtf), typedColours);
    QVERIFY(rtf.colorsInStep());
    QVERIFY(rtf.isTextModified());
    rtf.undo(); // the typed x, in the replaced text's own history
    QCOMPARE(rtf.text(), QString("<a>"));
    QVERIFY(!rtf.isTextModified());
    rtf.redo();
    rtf.redo();
    QCOMPARE(rtf.text(), QString("<b>new</b>"));
    QCOMPARE(colours(rtf), newColours);
    QVERIFY(rtf.isTextModified());
    QVERIFY(!rtf.isRedoAvailable());
    // The replacement's own edits come after it.
    typeAt(rtf, 0, "y");
    rtf.undo();
    QCOMPARE(rtf.text(), QString("<b>new</b>"));
    rtf.undo();
    QCOMPARE(rtf.text(), typed);
}

void TestHistory::typingAfterUndoingAReplacementDropsItsRedo() {
    RichTextBox rtf;
    rtf.show();
    rtf.setText("old");
    {
        WholeTextReplacement step(rtf);
        rtf.setText("new");
    }
    rtf.undo();
    QCOMPARE(rtf.text(), QString("old"));
    QVERIFY(rtf.isRedoAvailable());
    typeAt(rtf, 3, "!");
    QVERIFY(!rtf.isRedoAvailable());
    rtf.redo();
    QCOMPARE(rtf.text(), QString("old!"));
}

void TestHistory::redoAfterUndoingAReplacementRedoesIt() {
    // Steps undone before the replacement were left behind by it.
    RichTextBox rtf;
    rtf.show();
    rtf.setText("a");
    typeAt(rtf, 1, "x");
    rtf.undo();
    QCOMPARE(rtf.text(), QString("a"));
    {
        WholeTextReplacement step(rtf);
        rtf.setText("b");
    }
    rtf.undo();
    QCOMPARE(rtf.text(), QString("a"));
    rtf.redo();
    QCOMPARE(rtf.text(), QString("b"));
    QVERIFY(!rtf.isRedoAvailable());
}

void TestHistory::keysAndContextMenuReachPastAReplacement() {
    RichTextBox rtf;
    rtf.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rtf));
    rtf.setText("first");
    {
        WholeTextReplacement step(rtf);
        rtf.setText("second");
    }
    QTest::keyClick(&rtf, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rtf.text(), QString("first"));
    QTest::keyClick(&rtf, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(rtf.text(), QString("second"));
    QTest::keyClick(&rtf, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(rtf.text(), QString("second")); // nothing more to redo

    // The context menu's Undo is the control's own.
    QTimer::singleShot(0, &rtf, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("edit-undo")) {
                QVERIFY(a->isEnabled());
                a->trigger();
            }
        menu->close();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                rtf.viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(rtf.viewport(), &menuEvent);
    QCOMPARE(rtf.text(), QString("first"));
}

void TestHistory::replacementsNestAndKeepTheirKinds() {
    RichTextBox rtf;
    const QString mixed = "a\rb\nc\r\nd";
    rtf.setText(mixed);
    {
        WholeTextReplacement outer(rtf);
        {
            WholeTextReplacement inner(rtf);
            rtf.setText("x\ny");
        }
        QVERIFY(rtf.isUndoAvailable());
        rtf.setText("z\r\nw"); // still the same replacement
    }
    QCOMPARE(rtf.text(), QString("z\r\nw"));
    rtf.undo();
    QCOMPARE(rtf.text(), mixed);
    QCOMPARE(rtf.textLength(), int(mixed.size()));
    for (int i = 0; i < mixed.size(); ++i)
        QCOMPARE(rtf.charAt(i), mixed.at(i));
    QVERIFY(!rtf.isUndoAvailable());
    // Setting the text outside a replacement starts afresh: nothing to undo into.
    rtf.redo();
    rtf.setText("fresh");
    QVERIFY(!rtf.isUndoAvailable());
    QVERIFY(!rtf.isRedoAvailable());
    QVERIFY(!rtf.isTextModified());
}

void TestHistory::replacedPagesKeepTheirOwnBreakKinds() {
    // Each page keeps the breaks it came with, the ones of its less common kind included, and a
    // typed break takes the kind of the page it is typed into.
    RichTextBox rtf;
    rtf.show();
    const QString lf = "a\nb\nc\r\nd";
    const QString crlf = "x\r\ny\r\nz\nw";
    rtf.setText(lf);
    {
        WholeTextReplacement step(rtf);
        rtf.setText(crlf);
    }
    rtf.setSelStart(1);
    QTest::keyClick(&rtf, Qt::Key_Return);
    QCOMPARE(rtf.text(), QString("x\r\n\r\ny\r\nz\nw"));
    rtf.undo();
    rtf.undo();
    QCOMPARE(rtf.text(), lf);
    rtf.setSelStart(1);
    QTest::keyClick(&rtf, Qt::Key_Return);
    QCOMPARE(rtf.text(), QString("a\n\nb\nc\r\nd"));
    rtf.undo();
    QCOMPARE(rtf.text(), lf);
    {
        WholeTextReplacement step(rtf);
        rtf.setText(crlf);
    }
    rtf.undo();
    rtf.redo();
    QCOMPARE(rtf.text(), crlf);
    QCOMPARE(rtf.textLength(), int(crlf.size()));
}

void TestHistory::onlySoManyReplacementsAreKept() {
    RichTextBox rtf;
    rtf.setText("0");
    for (int i = 1; i <= 10; ++i) {
        WholeTextReplacement step(rtf);
        rtf.setText(QString::number(i));
    }
    int undone = 0;
    while (rtf.isUndoAvailable()) {
        rtf.undo();
        ++undone;
    }
    QCOMPARE(undone, 8);
    QCOMPARE(rtf.text(), QString("2"));
    for (int i = 0; i < 8; ++i)
        rtf.redo();
    QCOMPARE(rtf.text(), QString("10"));
}

void TestHistory::coloursAreNoUnsavedChange() {
    RichTextBox rtf;
    rtf.show();
    rtf.setText("<p>text</p>");
    pass(rtf, 0, 3, Blue);
    paint(rtf, 3, 4, Red);
    QVERIFY(!rtf.isTextModified());
    rtf.undo();
    QVERIFY(!rtf.isTextModified());
    QCOMPARE(rtf.colorAt(3), 0);
    rtf.undo();
    QVERIFY(!rtf.isTextModified());
    QCOMPARE(rtf.colorAt(0), 0);
    rtf.redo();
    rtf.redo();
    QCOMPARE(rtf.colorAt(3), Red);
    QVERIFY(!rtf.isTextModified());
    // A pass that changes text is a change.
    rtf.setColoring(true);
    rtf.setSelStart(0);
    rtf.setSelText("<b>");
    rtf.setColoring(false);
    QVERIFY(rtf.isTextModified());
}

void TestHistory::modifiedMarkFollowsTheHistory() {
    RichTextBox rtf;
    rtf.show();
    rtf.setText("a");
    typeAt(rtf, 1, "b");
    QVERIFY(rtf.isTextModified());
    rtf.setTextUnmodified(); // saved as "ab"
    QVERIFY(!rtf.isTextModified());
    QTest::keyClick(&rtf, Qt::Key_Return);
    typeAt(rtf, rtf.textLength(), "c");
    QVERIFY(rtf.isTextModified());
    while (rtf.text() != QLatin1String("ab"))
        rtf.undo();
    QVERIFY(!rtf.isTextModified());
    rtf.undo();
    QCOMPARE(rtf.text(), QString("a"));
    QVERIFY(rtf.isTextModified());
    rtf.redo();
    QVERIFY(!rtf.isTextModified());
    // A new edit after undoing past the saved text leaves it out of reach.
    rtf.undo();
    typeAt(rtf, 1, "z");
    rtf.undo();
    QCOMPARE(rtf.text(), QString("a"));
    QVERIFY(rtf.isTextModified());
    // A replacement counts as a change until it is saved; saving it and undoing it back to
    // the text before is a change too.
    rtf.setText("start");
    {
        WholeTextReplacement step(rtf);
        rtf.setText("loaded");
    }
    QVERIFY(rtf.isTextModified());
    rtf.setTextUnmodified();
    rtf.undo();
    QCOMPARE(rtf.text(), QString("start"));
    QVERIFY(rtf.isTextModified());
    rtf.redo();
    QVERIFY(!rtf.isTextModified());
}

void TestHistory::markedModifiedStaysSoUntilSaved() {
    RichTextBox rtf;
    rtf.show();
    rtf.setText("kept");
    QSignalSpy modified(&rtf, &RichTextBox::textModifiedChanged);
    rtf.setTextModified();
    QVERIFY(rtf.isTextModified());
    QCOMPARE(modified.size(), 1);
    // No step of the history is the saved text: undoing every edit and colour leaves the mark.
    typeAt(rtf, 4, "x");
    pass(rtf, 0, 2, Blue);
    while (rtf.isUndoAvailable())
        rtf.undo();
    QCOMPARE(rtf.text(), QString("kept"));
    QVERIFY(rtf.isTextModified());
    rtf.redo();
    QVERIFY(rtf.isTextModified());
    QCOMPARE(modified.size(), 1);
    rtf.setTextUnmodified();
    QVERIFY(!rtf.isTextModified());
    rtf.undo();
    QVERIFY(rtf.isTextModified());
}

void TestHistory::signals_() {
    RichTextBox rtf;
    rtf.show();
    rtf.setText("a");
    QSignalSpy modified(&rtf, &RichTextBox::textModifiedChanged);
    QSignalSpy edited(&rtf, &RichTextBox::textEdited);
    typeAt(rtf, 1, "bc");
    QCOMPARE(modified.size(), 1);
    QCOMPARE(modified.first().first().toBool(), true);
    QCOMPARE(edited.size(), 2);
    pass(rtf, 0, 1, Blue);
    QCOMPARE(edited.size(), 2); // colours are not text
    rtf.undo();                 // the colours
    rtf.undo();                 // the typing
    QCOMPARE(rtf.text(), QString("a"));
    QCOMPARE(modified.size(), 2);
    QCOMPARE(modified.last().first().toBool(), false);
    QVERIFY(edited.size() >= 3);
}

void TestHistory::replacementKeepsTheCaretOfTheText() {
    RichTextBox rtf;
    rtf.resize(200, 100);
    rtf.show();
    rtf.setText("0123456789");
    rtf.setSelStart(4);
    rtf.setSelLength(3);
    {
        WholeTextReplacement step(rtf);
        rtf.setText("other");
        rtf.setSelStart(2);
    }
    rtf.undo();
    QCOMPARE(rtf.selStart(), 4);
    QCOMPARE(rtf.selLength(), 3);
    rtf.redo();
    QCOMPARE(rtf.selStart(), 2);
}

// Undo puts back what an edit removed in that text's colours, not in those of other text an
// undo removed at the same place just before.
void TestHistory::undoGivesRemovedTextItsOwnColours() {
    RichTextBox rtf;
    rtf.show();
    rtf.setText("a\r\nb");
    paint(rtf, 0, 4, Red);
    rtf.setSelStart(3);
    QTest::keyClick(&rtf, Qt::Key_Backspace);
    rtf.setSelColor(Blue);
    QTest::keyClicks(&rtf, "\"");
    QCOMPARE(rtf.text(), QString("a\"b"));
    rtf.undo();
    rtf.undo();
    QCOMPARE(rtf.text(), QString("a\r\nb"));
    QCOMPARE(colours(rtf), QList<int>({Red, Red, Red, Red}));
}

void TestHistory::noEditSplitsASurrogatePair_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("cut"); // what a cut of the selection takes
    QTest::newRow("ending inside the pair") << 0 << 2 << QString::fromUtf8("a\U0001F600");
    QTest::newRow("starting inside the pair") << 2 << 2 << QString::fromUtf8("\U0001F600");
    QTest::newRow("a caret inside the pair") << 2 << 0 << QString();
}

// A selection set by offsets takes in or leaves out a character beyond U+FFFF whole; Cut, Undo
// and Backspace after it never leave half of one behind.
void TestHistory::noEditSplitsASurrogatePair() {
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, cut);
    RichTextBox rtf;
    rtf.show();
    const QString text = QString::fromUtf8("a\U0001F600b");
    rtf.setText(text);
    rtf.setSelStart(start);
    rtf.setSelLength(length);
    QCOMPARE(rtf.selText(), cut);
    rtf.setSelText(QString());
    rtf.undo();
    QCOMPARE(rtf.text(), text);
    QTest::keyClick(&rtf, Qt::Key_Backspace);
    const QString left = rtf.text();
    for (qsizetype i = 0; i < left.size(); ++i) {
        QVERIFY(!left.at(i).isHighSurrogate() ||
                (i + 1 < left.size() && left.at(i + 1).isLowSurrogate()));
        QVERIFY(!left.at(i).isLowSurrogate() || (i > 0 && left.at(i - 1).isHighSurrogate()));
    }
}

void TestHistory::undoKeepsOnlyTheLatestSteps() {
    RichTextBox rtf;
    rtf.show();
    rtf.setText("old page");
    {
        WholeTextReplacement step(rtf);
        rtf.setText(QString());
    }
    constexpr int Limit = 40, Steps = 3 * Limit;
    rtf.setUndoLimit(Limit);
    // Each step adds a letter at the end: a typed key, or an edit of the control's own with
    // the letter painted in a colour other than the one it takes from the letter before (a
    // colour step tied to the edit).
    int mostCommands = 0;
    for (int i = 0; i < Steps; ++i) {
        const int before = rtf.document()->availableUndoSteps();
        const QString letter(QChar('a' + i % 26));
        if (i % 3 == 2) {
            typeAt(rtf, rtf.textLength(), letter);
        } else {
            rtf.setSelStart(rtf.textLength());
            rtf.setSelText(letter);
            const int end = rtf.textLength();
            paint(rtf, end - 1, 1, end > 1 && rtf.colorAt(end - 2) == Blue ? Red : Blue);
        }
        QCoreApplication::processEvents(); // the action ends
        mostCommands = std::max(mostCommands, rtf.document()->availableUndoSteps() - before);
        if (i == 2) {
            rtf.setTextUnmodified();
            rtf.document()->setModified(false);
        }
    }
    const QString all = rtf.text();
    const QList<int> allColours = colours(rtf);
    QCOMPARE(all.size(), Steps);
    // What the history holds stays bounded.
    QVERIFY2(rtf.document()->availableUndoSteps() <= mostCommands * (Limit + Limit / 2),
             qPrintable(QString::number(rtf.document()->availableUndoSteps())));

    // The latest steps undo exactly, each tied pair as one; the oldest are gone, and with them
    // the saved text and the text the replacement put aside.
    int undone = 0;
    while (rtf.isUndoAvailable()) {
        rtf.undo();
        ++undone;
        QCOMPARE(rtf.text(), all.left(Steps - undone));
        QCOMPARE(colours(rtf), allColours.mid(0, Steps - undone));
        QVERIFY(rtf.isTextModified());
        QVERIFY(rtf.document()->isModified());
        QVERIFY(undone <= Limit + Limit / 2);
    }
    QVERIFY2(undone >= Limit, qPrintable(QString::number(undone)));
    QVERIFY(rtf.colorsInStep());

    // Redo takes all of it forward again.
    for (int i = 0; i < undone; ++i) {
        QVERIFY(rtf.isRedoAvailable());
        rtf.redo();
        QVERIFY(rtf.isTextModified());
    }
    QVERIFY(!rtf.isRedoAvailable());
    QCOMPARE(rtf.text(), all);
    QCOMPARE(colours(rtf), allColours);

    // A save point among the kept steps is still reached, by the control and the document.
    rtf.setTextUnmodified();
    rtf.document()->setModified(false);
    for (int i = 0; i < 3; ++i)
        rtf.undo();
    QVERIFY(rtf.isTextModified());
    QVERIFY(rtf.document()->isModified());
    for (int i = 0; i < 3; ++i)
        rtf.redo();
    QVERIFY(!rtf.isTextModified());
    QVERIFY(!rtf.document()->isModified());
}

void TestHistory::droppedStepsGiveBackTheirText() {
    RichTextBox rtf;
    rtf.show();
    constexpr int Limit = 20, Steps = 10 * Limit, Length = 500;
    rtf.setUndoLimit(Limit);
    // Each step replaces the whole text, of two lines: what it removes is kept for its Undo
    // alone.
    const auto textOf = [](int step) {
        const QString half(Length / 2, QChar('a' + step % 26));
        return half + "\r\n" + half + QString::number(step);
    };
    for (int i = 0; i < Steps; ++i) {
        rtf.setSelStart(0);
        rtf.setSelLength(rtf.textLength());
        rtf.setSelText(textOf(i));
        QCoreApplication::processEvents();
        // The latest steps undo and redo exactly, whenever the history was last cut back.
        for (int back = 1; back <= std::min(i, 3); ++back) {
            rtf.undo();
            QCOMPARE(rtf.text(), textOf(i - back));
        }
        for (int back = std::min(i, 3) - 1; back >= 0; --back) {
            rtf.redo();
            QCOMPARE(rtf.text(), textOf(i - back));
        }
    }
    const qsizetype held = platform::bufferedCharacters(rtf.document());
    QVERIFY2(held <= 4 * (Length + 3) * (Limit + Limit / 2), qPrintable(QString::number(held)));
    int undone = 0;
    while (rtf.isUndoAvailable()) {
        rtf.undo();
        ++undone;
        QCOMPARE(rtf.text(), textOf(Steps - 1 - undone));
    }
    QVERIFY(undone >= Limit);
    while (rtf.isRedoAvailable())
        rtf.redo();
    QCOMPARE(rtf.text(), textOf(Steps - 1));
}

NORDIG_TEST_MAIN(TestHistory)
#include "tst_history.moc"
