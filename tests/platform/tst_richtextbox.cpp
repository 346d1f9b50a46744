// The rich text control: CR LF offsets, the selection and colour rules, and its key events.

#include "EditKeys.h"
#include "TestMain.h"
#include "platform/KeyCodes.h"
#include "platform/RichTextBox.h"
#include "platform/TextCodec.h"
#include "platform/Twips.h"

#include <QClipboard>
#include <QRandomGenerator>
#include <QTextDocument>

using platform::RichTextBox;

namespace {
// Colours are packed with red in the low byte, green in the next and blue above that. Blue is
// 0xA00000, Purple is 0x800080 and Red is 0x000080, so swapping the byte order would turn Red into
// Blue's channel.
constexpr int Blue = 10485760, Purple = 8388736, Red = 128;
} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data fills the table its
// partner runs through once per row. Each test builds its own RichTextBox, so they share no
// control; the clipboard is shared, and tests that paste from it set it first. Offsets here count
// CR LF as two characters, while positions in the QTextDocument count that break as one.
class TestRichTextBox : public QObject {
    Q_OBJECT

private slots:
    // Marks are kept per layer and shown together through extraSelections(), so the test checks
    // both the joint list and the layer's own list after one layer is emptied.
    void marksOfOneLayerLeaveTheOthers() {
        platform::RichTextBox rtf;
        rtf.setText(QStringLiteral("<p>one two</p>"));
        // Builds a wavy underline from one document position to another. The anchor goes down at
        // from and the cursor is dragged to to; with no line break in this text, positions and
        // offsets agree, so 3 to 6 is "one" and 7 to 10 is "two".
        auto mark = [&](int from, int to) {
            QTextEdit::ExtraSelection m;
            m.cursor = QTextCursor(rtf.document());
            m.cursor.setPosition(from);
            m.cursor.setPosition(to, QTextCursor::KeepAnchor);
            m.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            return m;
        };
        using L = platform::RichTextBox::MarkLayer;
        rtf.setMarks(L::Problems, {mark(0, 3)});
        rtf.setMarks(L::Spelling, {mark(3, 6), mark(7, 10)});
        QCOMPARE(rtf.extraSelections().size(), 3);
        // An empty list clears this layer only: three marks shown become two, both from Spelling.
        rtf.setMarks(L::Problems, {});
        QCOMPARE(rtf.extraSelections().size(), 2);
        QCOMPARE(rtf.marks(L::Spelling).size(), 2);
        QVERIFY(rtf.marks(L::Problems).isEmpty());
        // Marks follow the text they are on.
        rtf.setSelStart(0);
        rtf.setSelText(QStringLiteral("xx"));
        // With Problems empty, the first mark shown is the spelling mark that began at 3. Two
        // characters inserted at offset 0 push its cursor to 5, without setMarks being called
        // again.
        QCOMPARE(rtf.extraSelections().first().cursor.selectionStart(), 5);
    }
    void inputMethodTouchesOnlyItsOwnText_data();
    void inputMethodTouchesOnlyItsOwnText();
    void loneCrAndLfBroughtTogetherAreOneBreak_data();
    void loneCrAndLfBroughtTogetherAreOneBreak();
    void textRoundTrip_data();
    void textRoundTrip();
    void offsets_data();
    void offsets();
    void findAndRange();
    void selTextTakesColourOfFirstReplacedCharacter();
    void typingColour();
    void selColorOfMixedSelection();
    void coloringSwitchIsOneEdit();
    void keyEvents_data();
    void keyEvents();
    void keyCodeZeroSuppressesOwnAction();
    void keyAsciiZeroSwallows();
    void characterKeysOverrideShortcuts_data();
    void characterKeysOverrideShortcuts();
    void bytesSurviveLoadAndEncode();
    void wrapMarginAtAnyWidth();
    void lineBreakKindsSurviveEditing_data();
    void lineBreakKindsSurviveEditing();
    void pasteTakesTheDocumentsBreaks_data();
    void pasteTakesTheDocumentsBreaks();
    void randomBreaksMatchAModel();
    void coloursFollowEdits_data();
    void coloursFollowEdits();
    void coloursMatchAModelThroughRandomEdits();
    void randomKeysAndUndoKeepColoursInStep();
    void undoAndRedoGiveColoursBack();
    void coloursReachTheScreen();
    void typedKeysLineShowsItsColours();
};

// The blocks column is the line count expected, which is one more than the number of breaks. A CR
// directly before an LF is one break, but an LF before a CR is two, so "a\n\rb" gives three lines.
void TestRichTextBox::textRoundTrip_data() {
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    QTest::addColumn<int>("blocks");
    QTest::newRow("crlf") << "a\r\nb"
                          << "a\r\nb" << 2;
    QTest::newRow("lone cr is a line break") << "a\rb"
                                             << "a\rb" << 2;
    QTest::newRow("lone lf shows as a break, reads back as lf") << "a\nb"
                                                                << "a\nb" << 2;
    QTest::newRow("mostly lf") << "a\nb\nc\r\nd\n"
                               << "a\nb\nc\r\nd\n"
                               << 5;
    QTest::newRow("mostly crlf") << "a\r\nb\nc\r\nd\r\n"
                                 << "a\r\nb\nc\r\nd\r\n"
                                 << 5;
    QTest::newRow("trailing crlf") << "x\r\n"
                                   << "x\r\n"
                                   << 2;
    // Pairing must be greedy from the left: the first CR stands alone, the second joins the LF
    // after it, and the last LF stands alone. That is three breaks and four lines.
    QTest::newRow("cr then lf pair then lf") << "\r\r\n\n"
                                             << "\r\r\n\n"
                                             << 4;
    QTest::newRow("lf then cr is two breaks") << "a\n\rb"
                                              << "a\n\rb" << 3;
    QTest::newRow("mostly cr") << "a\rb\rc\r\nd\re\nf"
                               << "a\rb\rc\r\nd\re\nf" << 6;
    QTest::newRow("paragraph separator keeps its kind")
        << QString::fromUtf16(u"a\u2029b\r\nc") << QString::fromUtf16(u"a\u2029b\r\nc") << 3;
    // U+FDD0 and U+FDD1 are the characters QTextDocument uses inside for the start and end of a
    // frame. In set text they have to count as line breaks and read back as themselves.
    QTest::newRow("frame markers keep their kinds")
        << QString::fromUtf16(u"\ufdd0a\ufdd1b\ufdd1")
        << QString::fromUtf16(u"\ufdd0a\ufdd1b\ufdd1") << 4;
    QTest::newRow("mostly paragraph separators")
        << QString::fromUtf16(u"a\u2029b\u2029c\nd\u2029\re")
        << QString::fromUtf16(u"a\u2029b\u2029c\nd\u2029\re") << 6;
    // The breaks are CR LF, CR, CR, U+2029, CR, U+FDD0, CR, U+FDD1 and the last LF: nine breaks,
    // ten lines. A CR before a one-wide kind other than LF must not be merged with it.
    QTest::newRow("every kind, cr before each one-wide kind")
        << QString::fromUtf16(u"\r\n\r\r\u2029\r\ufdd0\r\ufdd1x\n")
        << QString::fromUtf16(u"\r\n\r\r\u2029\r\ufdd0\r\ufdd1x\n") << 10;
    // QTextDocument::toPlainText turns U+00A0 into an ordinary space, so text read through it
    // alone would not pass this row.
    QTest::newRow("nbsp kept") << QString::fromUtf16(u"a\u00a0b") << QString::fromUtf16(u"a\u00a0b")
                               << 1;
    QTest::newRow("empty") << ""
                           << "" << 1;
}

// Reads the same text back through each of the control's ways in: whole, by character, by range
// and by search. They must agree on offsets, so a break that is one character in the document
// still takes two offsets when it is CR LF.
void TestRichTextBox::textRoundTrip() {
    QFETCH(QString, written);
    QFETCH(QString, read);
    QFETCH(int, blocks);
    RichTextBox rtf;
    rtf.setText(written);
    QCOMPARE(rtf.text(), read);
    QCOMPARE(rtf.textLength(), int(read.size()));
    QCOMPARE(rtf.lineCount(), blocks);
    // From i = 1 on, the range asks for more than is left after i, so this also checks that
    // textRange stops at the end as QString::mid does.
    for (int i = 0; i < read.size(); ++i) {
        QCOMPARE(rtf.charAt(i), read.at(i));
        QCOMPARE(rtf.textRange(i, int(read.size())), read.mid(i));
        QCOMPARE(rtf.find(read.at(i), 0), int(read.indexOf(read.at(i))));
    }
    // One past the last character is a legal question and gives the null QChar. For the empty row
    // this is the only charAt call.
    QCOMPARE(rtf.charAt(int(read.size())), QChar());
    // Setting what was read gives the same text again.
    rtf.setText(rtf.text());
    QCOMPARE(rtf.text(), read);
    // A new line makes the control read the breaks' kinds from the document itself.
    rtf.setSelStart(0);
    // The inserted text takes offsets 0 to 2, so the old text must start unchanged at 3. The new
    // break is CR LF whatever kinds follow it, which makes the breaks' kinds shift by one line.
    rtf.setSelText("x\r\n");
    QCOMPARE(rtf.text(), "x\r\n" + read);
    QCOMPARE(rtf.textRange(3, int(read.size())), read);
}

// The set and length columns are what the test passes in; start and selected are what the control
// must settle on. They differ where the request falls inside a CR LF or past the end.
void TestRichTextBox::offsets_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("selected");
    QTest::newRow("after crlf") << "ab\r\ncd" << 4 << 2 << 4 << "cd";
    QTest::newRow("on cr") << "ab\r\ncd" << 2 << 2 << 2 << "\r\n";
    // In "ab\r\ncd" offset 3 lies between CR at 2 and LF at 3. The caret moves forward to 4, so a
    // length of 1 then selects "c" and not the LF.
    QTest::newRow("between cr and lf goes after the break") << "ab\r\ncd" << 3 << 1 << 4 << "c";
    QTest::newRow("across breaks") << "a\r\nb\r\nc" << 0 << 7 << 0 << "a\r\nb\r\nc";
    // Offset 1 plus length 3 ends at 4, between the CR at 3 and the LF at 4. The end moves to 5 to
    // take the whole break, so selLength() reads back 4 although 3 was set.
    QTest::newRow("a selection never splits a line break")
        << "a\nb\r\nc" << 1 << 3 << 1 << "\nb\r\n";
    // The start stops at 3, the text's length, and the selection asked for from there has nothing
    // to take.
    QTest::newRow("past the end clamps") << "abc" << 9 << 5 << 3 << "";
    QTest::newRow("length past the end clamps") << "abc" << 1 << 9 << 1 << "bc";
}

void TestRichTextBox::offsets() {
    QFETCH(QString, text);
    QFETCH(int, set);
    QFETCH(int, length);
    QFETCH(int, start);
    QFETCH(QString, selected);
    RichTextBox rtf;
    rtf.setText(text);
    // Start comes before length: setting the start drops any selection, as the check for a zero
    // length below shows, so the two calls can't be swapped.
    rtf.setSelStart(set);
    QCOMPARE(rtf.selStart(), start);
    QCOMPARE(rtf.selLength(), 0);
    rtf.setSelLength(length);
    QCOMPARE(rtf.selStart(), start);
    QCOMPARE(rtf.selText(), selected);
    QCOMPARE(rtf.selLength(), int(selected.size()));
}

// QString::indexOf and QString::mid over the plain string serve as the model. The text mixes CR LF
// and lone LF so that a search which miscounts either kind gives a wrong offset after the first
// break.
void TestRichTextBox::findAndRange() {
    RichTextBox rtf;
    const QString t = "<a>\r\nxy\nz<b\r\n>-\r\n->";
    rtf.setText(t);
    for (const QString needle : {"<", ">", "->", "<b", "z", "-"})
        for (int from = 0; from <= t.size(); ++from) {
            // With an end bound, only the start of a match has to lie before it. The match for
            // "->" starts at 17 and ends at 19, so an end of 18 still finds it and an end of 17
            // gives -1. End runs to one past the text's length to cover bounds too large.
            const int at = int(t.indexOf(needle, from));
            QCOMPARE(rtf.find(needle, from), at);
            // A bounded search finds only what starts before its end.
            for (int end = from; end <= t.size() + 1; ++end)
                QCOMPARE(rtf.findBefore(needle, from, end), at >= 0 && at < end ? at : -1);
        }
    // A needle may itself hold a line break: here the break at 15 and the dash after it on the
    // next line.
    QCOMPARE(rtf.find("\r\n-", 0), int(t.indexOf("\r\n-")));
    for (int from = 0; from < t.size(); ++from)
        for (int len = 0; from + len <= t.size(); ++len)
            QCOMPARE(rtf.textRange(from, len), t.mid(from, len));
    // Searches see edits at once.
    rtf.setSelStart(0);
    rtf.setSelText("<q>");
    QCOMPARE(rtf.find(">", 0), 2);
}

// The new text takes one colour throughout, from the first character it replaces, even when the
// selection held several. With nothing selected, the typing colour set by setSelColor decides.
void TestRichTextBox::selTextTakesColourOfFirstReplacedCharacter() {
    RichTextBox rtf;
    rtf.setText("abcd");
    rtf.setSelStart(1);
    rtf.setSelLength(1);
    rtf.setSelColor(Blue);
    rtf.setSelStart(2);
    rtf.setSelLength(1);
    rtf.setSelColor(Red);
    // Select "bc": blue first, red second.
    rtf.setSelStart(1);
    rtf.setSelLength(2);
    rtf.setSelText("XYZ");
    QCOMPARE(rtf.text(), QString("aXYZd"));
    // The caret ends after the inserted text with nothing selected: start 1 plus three characters
    // is 4.
    QCOMPARE(rtf.selStart(), 4);
    QCOMPARE(rtf.selLength(), 0);
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(rtf.colorAt(i), Blue);
    // The character after the replaced range keeps its own colour, here 0, which was never
    // painted.
    QCOMPARE(rtf.colorAt(4), 0);
    // Replacing an empty selection takes the typing colour.
    rtf.setSelStart(5);
    rtf.setSelColor(Purple);
    // Six characters go in at offset 5. CR and LF take 8 and 9, so "q" on the new line is at 10
    // and the caret at 11; both lines get the typing colour.
    rtf.setSelText("<p>\r\nq");
    QCOMPARE(rtf.text(), QString("aXYZd<p>\r\nq"));
    QCOMPARE(rtf.colorAt(5), Purple);
    QCOMPARE(rtf.colorAt(10), Purple);
    QCOMPARE(rtf.selStart(), 11);
}

// Three sources of colour for typed text, in order: a colour set with nothing selected, then the
// colour of the character before the caret. The set colour lasts until it is used or the caret
// moves.
void TestRichTextBox::typingColour() {
    RichTextBox rtf;
    rtf.show();
    rtf.setFocus();
    QTest::keyClicks(&rtf, "ab");
    rtf.setSelColor(Blue); // empty selection: the next typed character
    QCOMPARE(rtf.selColor(), std::optional<int>(Blue));
    QTest::keyClicks(&rtf, "cd");
    QCOMPARE(rtf.text(), QString("abcd"));
    QCOMPARE(rtf.colorAt(1), 0);
    QCOMPARE(rtf.colorAt(2), Blue);
    QCOMPARE(rtf.colorAt(3), Blue); // typing goes on in the colour of the character before
    // Moving the caret drops a typing colour that was not used.
    rtf.setSelColor(Red);
    // The caret already stands at 4 after "abcd", so it goes to 1 first to make a real move. Red
    // is then forgotten, and the Enter and the "e" take Blue from "d".
    rtf.setSelStart(1);
    rtf.setSelStart(4);
    QTest::keyClick(&rtf, Qt::Key_Return);
    QTest::keyClicks(&rtf, "e");
    QCOMPARE(rtf.text(), QString("abcd\r\ne"));
    // "abcd" fills 0 to 3 and CR LF takes 4 and 5, so "e" is at 6. The colour carries over the new
    // line.
    QCOMPARE(rtf.colorAt(6), Blue);
}

// selColor() gives no value only when the selected characters differ in colour. Unpainted text has
// a real colour, 0, so callers must tell an empty optional from one that holds 0.
void TestRichTextBox::selColorOfMixedSelection() {
    RichTextBox rtf;
    rtf.setText("ab\r\ncd");
    rtf.setSelStart(1);
    rtf.setSelLength(1);
    rtf.setSelColor(Blue);
    rtf.setSelStart(0);
    rtf.setSelLength(2);
    // "a" is 0 and "b" is Blue, so there is no single answer.
    QCOMPARE(rtf.selColor(), std::nullopt);
    rtf.setSelStart(1);
    rtf.setSelLength(1);
    QCOMPARE(rtf.selColor(), std::optional<int>(Blue));
    rtf.setSelStart(4);
    rtf.setSelLength(2);
    QCOMPARE(rtf.selColor(), std::optional<int>(0));
}

// Between setColoring(true) and the matching setColoring(false), the selection is only a tool for
// painting: no onSelChange is sent, and the paints become one undo step. Calls nest, and the pass
// ends with the outermost one.
void TestRichTextBox::coloringSwitchIsOneEdit() {
    RichTextBox rtf;
    rtf.setText("<a>x<b>y<c>");
    // The tags stand at 0, 4 and 8, each three long, with "x" at 3 and "y" at 7. The selection on
    // "x" is what the test wants to find again after the pass.
    rtf.setSelStart(3);
    rtf.setSelLength(1);
    int selChanges = 0;
    rtf.onSelChange = [&] { ++selChanges; };
    const int undoBefore = rtf.document()->availableUndoSteps();
    rtf.setColoring(true);
    for (int at : {0, 4, 8}) {
        rtf.setSelStart(at);
        rtf.setSelLength(3);
        rtf.setSelColor(Blue);
    }
    rtf.setColoring(true); // a nested pass
    rtf.setSelStart(4);
    rtf.setSelLength(1);
    rtf.setSelColor(Red); // a later paint wins over an earlier one
    // Ends only the inner pass, so coloring() must still be true and the paints so far stay part
    // of the outer one.
    rtf.setColoring(false);
    QVERIFY(rtf.coloring());
    // Puts the selection back where it was before the pass. The user's selection is thus the same
    // at both ends, and no change may be reported even though it moved several times between.
    rtf.setSelStart(3);
    rtf.setSelLength(1);
    rtf.setColoring(false);
    QVERIFY(!rtf.coloring());
    QCOMPARE(selChanges, 0);
    QCOMPARE(rtf.selStart(), 3);
    QCOMPARE(rtf.selLength(), 1);
    // One entry for each of the eleven characters. Index 4 is Red because the nested paint came
    // after the Blue one that covered 4 to 6.
    const QList<int> expected = {Blue, Blue, Blue, 0, Red, Blue, Blue, 0, Blue, Blue, Blue};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(rtf.colorAt(i), expected.at(i));
    // A second identical pass changes nothing and records nothing.
    const int commands = rtf.document()->availableUndoSteps();
    QVERIFY(commands > undoBefore);
    // Offsets 0 to 2 are Blue already. A pass that recorded this anyway would give the user an
    // Undo that visibly does nothing.
    rtf.setColoring(true);
    rtf.setSelStart(0);
    rtf.setSelLength(3);
    rtf.setSelColor(Blue);
    rtf.setColoring(false);
    QCOMPARE(rtf.document()->availableUndoSteps(), commands);
    // One undo takes the whole pass back.
    rtf.document()->undo();
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(rtf.colorAt(i), 0);
    QCOMPARE(rtf.text(), QString("<a>x<b>y<c>"));
    // Once the pass is undone nothing is left to undo, so setText itself is not an undo step.
    QVERIFY(!rtf.document()->isUndoAvailable());
}

// The code column is the key code the hooks must get, and shift is a mask: 1 for Shift, 2 for
// Ctrl, 4 for Alt, so Ctrl+Alt gives 6. The typed column is the text the key leaves in the
// control.
void TestRichTextBox::keyEvents_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QString>("typed");
    QTest::newRow("ctrl+1") << int(Qt::Key_1) << int(Qt::ControlModifier) << 49 << 2 << "";
    // With Shift held, Qt names the key by its symbol, Key_Exclam. The hook must still get 49, the
    // code of the "1" key, with Shift told only through the mask.
    QTest::newRow("ctrl+shift+1 as shifted symbol")
        << int(Qt::Key_Exclam) << int(Qt::ControlModifier | Qt::ShiftModifier) << 49 << 3 << "";
    // Only the keypad flag tells this key from the "1" in the top row; the code becomes 97 and the
    // mask stays 2, since the keypad flag has no bit there.
    QTest::newRow("keypad 1") << int(Qt::Key_1) << int(Qt::ControlModifier | Qt::KeypadModifier)
                              << 97 << 2 << "";
    QTest::newRow("ctrl+alt+6") << int(Qt::Key_6) << int(Qt::ControlModifier | Qt::AltModifier)
                                << 54 << 6 << "";
    QTest::newRow("enter") << int(Qt::Key_Return) << 0 << 13 << 0 << "\r\n";
    QTest::newRow("shift+enter is a line break too")
        << int(Qt::Key_Return) << int(Qt::ShiftModifier) << 13 << 1 << "\r\n";
    QTest::newRow("ctrl+space gives a blank")
        << int(Qt::Key_Space) << int(Qt::ControlModifier) << 32 << 2 << " ";
    // Pressing Ctrl by itself already counts Ctrl as held in its own key-down, so the mask is 2
    // although the event is sent with no modifiers.
    QTest::newRow("ctrl alone") << int(Qt::Key_Control) << 0 << 17 << 2 << "";
    QTest::newRow("v") << int(Qt::Key_V) << 0 << 86 << 0 << "v";
}

// Records what the three hooks are given for one key click. Key-down and key-up lists hold pairs
// of code and mask, so two entries make one event.
void TestRichTextBox::keyEvents() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    QFETCH(int, shift);
    QFETCH(QString, typed);
    RichTextBox rtf;
    rtf.show();
    QList<int> downs, presses, ups;
    // The key-down and key-press hooks take their first argument by reference because a handler
    // may change it; this one only records. Key-up takes it by value, as the action is over by
    // then.
    rtf.onKeyDown = [&](int& k, int s) { downs << k << s; };
    rtf.onKeyPress = [&](int& a) { presses << a; };
    rtf.onKeyUp = [&](int k, int s) { ups << k << s; };
    const QString text = typed == "\r\n" ? QString("\r") : typed;
    QTest::keyClick(&rtf, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Modifier keys go down first; the key itself is the last key-down.
    QCOMPARE(downs.mid(downs.size() - 2), (QList<int>{code, shift}));
    // The key is released before its modifiers, so its code comes first in the key-up list.
    // value() gives 0 on an empty list, which makes a lost event fail the comparison and not stop
    // the run with an assertion.
    QCOMPARE(ups.value(0), code);
    QCOMPARE(rtf.text(), typed);
    // A key that types nothing must not reach onKeyPress. Enter reaches it once, as 13, although
    // two characters end up in the text.
    if (typed.isEmpty())
        QVERIFY(presses.isEmpty());
    else
        QCOMPARE(presses, (QList<int>{typed == "\r\n" ? 13 : int(typed.at(0).unicode())}));
}

// Setting the code to 0 in onKeyDown cancels what the control would do itself, such as pasting,
// but not the character the key makes. Cancelling that is the job of onKeyPress.
void TestRichTextBox::keyCodeZeroSuppressesOwnAction() {
    QApplication::clipboard()->setText("pasted");
    RichTextBox rtf;
    rtf.show();
    rtf.setText("ab");
    rtf.setSelStart(2);
    // V is cancelled only with Ctrl, so a plain "v" could still be typed; Return is cancelled with
    // any modifiers, to show below that its character arrives all the same.
    rtf.onKeyDown = [](int& k, int s) {
        if (k == platform::vbKeyV && (s & platform::CtrlMask)) k = 0;
        if (k == platform::vbKeyReturn) k = 0;
    };
    QTest::keyClick(&rtf, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(rtf.text(), QString("ab"));
    // A consumed key that produces a character still delivers it.
    QTest::keyClick(&rtf, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(rtf.text(), QString("ab\r\n"));
    // Without the hook the control pastes on its own.
    rtf.onKeyDown = nullptr;
    QTest::keyClick(&rtf, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(rtf.text(), QString("ab\r\npasted"));
}

// Setting the character to 0 in onKeyPress drops that one character. The keys around it are
// untouched, so "axb" leaves "ab".
void TestRichTextBox::keyAsciiZeroSwallows() {
    RichTextBox rtf;
    rtf.show();
    rtf.onKeyPress = [](int& a) {
        if (a == 'x') a = 0;
    };
    QTest::keyClicks(&rtf, "axb");
    QCOMPARE(rtf.text(), QString("ab"));
}

// The same key is both a window shortcut and possible text. The control claims it when it would
// type a character: plain or with Shift, and only while editable. With Alt, or for a function key,
// the shortcut wins and nothing is typed.
void TestRichTextBox::characterKeysOverrideShortcuts_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("triggers");
    QTest::addColumn<QString>("typed");
    QTest::newRow("a letter") << int(Qt::Key_X) << 0 << false << false << "x";
    QTest::newRow("a shifted letter")
        << int(Qt::Key_X) << int(Qt::ShiftModifier) << false << false << "X";
    QTest::newRow("a letter, read-only") << int(Qt::Key_X) << 0 << true << true << "";
    QTest::newRow("Alt and a letter")
        << int(Qt::Key_X) << int(Qt::AltModifier) << false << true << "";
    QTest::newRow("a function key") << int(Qt::Key_F5) << 0 << false << true << "";
}

void TestRichTextBox::characterKeysOverrideShortcuts() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, readOnly);
    QFETCH(bool, triggers);
    QFETCH(QString, typed);
    // The window owns the control through the parent pointer and deletes it at the end of the
    // test. The action lives on the stack after the window, so it is destroyed first and takes
    // itself off the window.
    QWidget window;
    auto* rtf = new RichTextBox(&window);
    QAction action(&window);
    action.setShortcut(
        QKeySequence(QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key(key))));
    window.addAction(&action);
    int triggered = 0;
    connect(&action, &QAction::triggered, this, [&] { ++triggered; });
    rtf->setReadOnly(readOnly);
    window.show();
    window.activateWindow();
    // A shortcut with Qt's default context fires only in the active window. Without this wait, the
    // rows that expect a trigger could fail for lack of activation.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    rtf->setFocus();
    const Qt::KeyboardModifiers held(modifiers);
    // The character form of keyClick sends text along with the key, so the case must be picked
    // here: "X" with Shift, "x" otherwise. F5 has no character and goes by its key.
    if (key == Qt::Key_X)
        QTest::keyClick(rtf, held & Qt::ShiftModifier ? 'X' : 'x', held);
    else
        QTest::keyClick(rtf, Qt::Key(key), held);
    QCOMPARE(triggered, triggers ? 1 : 0);
    QCOMPARE(rtf->text(), typed);
}

// Loads a file holding each of the 256 byte values and encodes the text again; the bytes must be
// the same. This includes NUL and the five values Windows-1252 leaves undefined, such as 0x81,
// which a plain decoder may replace for good.
void TestRichTextBox::bytesSurviveLoadAndEncode() {
    QTemporaryDir dir;
    QByteArray bytes;
    // Every byte value, CR as part of a CR LF.
    for (int i = 0; i < 256; ++i)
        bytes += i == '\r' ? QByteArray("\r\n") : QByteArray(1, char(i));
    bytes += "\r\nend\n";
    const QString path = dir.filePath("all.bin");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    RichTextBox rtf;
    platform::TextEncoding encoding;
    QVERIFY(rtf.loadFile(path, nullptr, &encoding));
    // The encoding found by the load has to be the one used to write back, so the test checks it
    // before relying on it for the comparison.
    QCOMPARE(encoding, platform::TextEncoding::windows1252());
    QCOMPARE(platform::encodeText(rtf.text(), encoding), bytes);
    QString error;
    // A load that fails returns false, fills the message and leaves the text as it was, so a
    // missing file can't cost the user the open document.
    QVERIFY(!rtf.loadFile(dir.filePath("missing"), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(platform::encodeText(rtf.text(), encoding), bytes);
}

void TestRichTextBox::wrapMarginAtAnyWidth() {
    // Narrow controls with wrapped text once relayouted forever; they must settle at any width.
    RichTextBox rtf;
    rtf.setText("Notes Library ... and a longer line that wraps in a narrow control");
    rtf.show();
    for (int w = 60; w >= 0; --w) {
        // The margin shrinks with the control and is cut off at 0 where the width in twips is
        // below 400. The loop thus covers small margins, a margin of 0 and, at the end, a control
        // of no width.
        rtf.setRightMargin(std::max(0, platform::twips::fromPixelsX(w) - 400));
        rtf.resize(w, 57);
        // Runs the layout work one width has set off before the next is tried; otherwise the steps
        // would blend into one and the widths between would go untested.
        QCoreApplication::processEvents();
    }
    // With 400 pixels there is more room than 1440 twips, one inch, so the margin and not the
    // control decides the text's width. Comparing through toPixelsX keeps this free of the
    // screen's resolution.
    rtf.setRightMargin(1440);
    rtf.resize(400, 100);
    QCoreApplication::processEvents();
    QCOMPARE(rtf.viewport()->width(), platform::twips::toPixelsX(1440));
}

namespace {

// Each character's colour as a letter: b Blue, r Red, p Purple, . colour 0.
QString colourLetters(const RichTextBox& rtf) {
    QString out;
    for (int i = 0; i < rtf.textLength(); ++i) {
        const int c = rtf.colorAt(i);
        out += c == Blue ? u'b' : c == Red ? u'r' : c == Purple ? u'p' : c == 0 ? u'.' : u'?';
    }
    return out;
}

// Paints offsets from up to, but not including, to. The range stays selected afterwards, so
// callers set the selection they need next. When from equals to, no text is painted and the call
// sets the typing colour.
void paintOffsets(RichTextBox& rtf, int from, int to, int colour) {
    rtf.setSelStart(from);
    rtf.setSelLength(to - from);
    rtf.setSelColor(colour);
}

} // namespace

// Enter types the kind of break found nearest before the caret, or after it if there is none
// before. Breaks that were not edited must keep their kinds, and undo must bring back the kind as
// well as the line.
void TestRichTextBox::lineBreakKindsSurviveEditing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys"); // R Enter, B Backspace, D Delete, U undo, P paste "x\ny"
    QTest::addColumn<QString>("expected");
    QTest::newRow("enter inside an lf line") << "ab\ncd" << 1 << "R"
                                             << "a\nb\ncd";
    QTest::newRow("enter on an empty line after lf") << "a\n\nb" << 2 << "R"
                                                     << "a\n\n\nb";
    QTest::newRow("enter at the end of an lf line") << "ab\ncd" << 2 << "R"
                                                    << "ab\n\ncd";
    // The caret is between "c" and "d", after a CR. The second Enter sees the CR the first one
    // typed, so both are CR.
    QTest::newRow("enter in a cr document") << "ab\rcd\re" << 4 << "RR"
                                            << "ab\rc\r\rd\re";
    QTest::newRow("enter follows the break before, not after") << "ab\rcd\r\ne" << 4 << "R"
                                                               << "ab\rc\rd\r\ne";
    // U+2029 ends a line but is not a break Enter would type. The search passes over it, at offset
    // 4, and takes the CR LF at 1.
    QTest::newRow("enter after a paragraph separator takes the crlf before it")
        << QString::fromUtf16(u"a\r\nb\u2029c") << 5 << "R"
        << QString::fromUtf16(u"a\r\nb\u2029\r\nc");
    QTest::newRow("undo an enter in a cr document") << "ab\rcd" << 1 << "RU"
                                                    << "ab\rcd";
    QTest::newRow("backspace over lf") << "a\nb\r\nc" << 2 << "B"
                                       << "ab\r\nc";
    // The caret stands before the CR at offset 3; one Delete removes both characters, and the LF
    // at 1 stays an LF.
    QTest::newRow("delete the crlf") << "a\nb\r\nc" << 3 << "D"
                                     << "a\nbc";
    QTest::newRow("undo an enter") << "ab\ncd" << 1 << "RU"
                                   << "ab\ncd";
    QTest::newRow("undo a backspace over lf") << "a\nb" << 2 << "BU"
                                              << "a\nb";
    QTest::newRow("backspace over a paragraph separator")
        << QString::fromUtf16(u"a\u2029b\nc") << 2 << "B"
        << "ab\nc";
    QTest::newRow("paste lf text into crlf text") << "a\r\nb" << 1 << "P"
                                                  << "ax\r\ny\r\nb";
    QTest::newRow("paste lf text into cr text") << "a\rb" << 3 << "P"
                                                << "a\rbx\ry";
    QTest::newRow("type after the last lf") << "a\n"
                                            << 2 << "R"
                                            << "a\n\n";
}

void TestRichTextBox::lineBreakKindsSurviveEditing() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    RichTextBox rtf;
    rtf.show();
    rtf.setText(text);
    rtf.setSelStart(caret);
    // Only the rows with "P" read the clipboard, but it is set for each row so that the result
    // can't depend on an earlier test.
    QApplication::clipboard()->setText("x\ny");
    typeKeys(rtf, keys);
    QCOMPARE(rtf.text(), expected);
    QCOMPARE(rtf.textLength(), int(expected.size()));
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(rtf.charAt(i), expected.at(i));
    // Runs up to the length itself, where the range is empty. The search for LF must answer by the
    // text's real breaks: in "ab\rcd" it finds nothing, though the document breaks the line there.
    for (int i = 0; i <= expected.size(); ++i) {
        QCOMPARE(rtf.textRange(i, int(expected.size())), expected.mid(i));
        QCOMPARE(rtf.find("\n", i) >= 0, expected.indexOf('\n', i) >= 0);
    }
}

// CR LF, CR and LF in pasted text all become the one kind the document uses at that place: the
// nearest before the selection, else after it, else CR LF. Other line-ending characters go in as
// they are.
void TestRichTextBox::pasteTakesTheDocumentsBreaks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("lineBreak"); // lineBreakAt(selStart)
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lf document") << "a\nb\nc" << 2 << 0 << "\n"
                                 << "x\r\ny\rz\nw"
                                 << "a\nx\ny\nz\nwb\nc";
    QTest::newRow("crlf document") << "a\r\nb" << 3 << 0 << "\r\n"
                                   << "x\ny\r"
                                   << "a\r\nx\r\ny\r\nb";
    QTest::newRow("cr document") << "a\rb\rc" << 2 << 0 << "\r"
                                 << "x\r\ny\n\n"
                                 << "a\rx\ry\r\rb\rc";
    QTest::newRow("no break: crlf") << "ab" << 1 << 0 << "\r\n"
                                    << "x\ny\rz"
                                    << "ax\r\ny\r\nzb";
    QTest::newRow("first line of an lf document: the break after") << "ab\ncd" << 1 << 0 << "\n"
                                                                   << "x\r\ny"
                                                                   << "ax\nyb\ncd";
    QTest::newRow("the break before wins") << "a\rb\nc" << 2 << 0 << "\r"
                                           << "x\ny"
                                           << "a\rx\ryb\nc";
    // The selection covers "b", CR LF and "c". lineBreakAt(1) looks at the text as it stands and
    // answers CR LF, but the paste removes that break, so it goes by the LF that remains after it.
    QTest::newRow("selection spanning a break: the break after it")
        << "ab\r\ncd\nef" << 1 << 4 << "\r\n"
        << "x\r\ny"
        << "ax\nyd\nef";
    QTest::newRow("selection after a break: the break before it") << "a\rbc\r\nd" << 3 << 3 << "\r"
                                                                  << "x\ny"
                                                                  << "a\rbx\ryd";
    QTest::newRow("paragraph separators are passed over and kept")
        << QString::fromUtf16(u"a\u2029b\nc") << 2 << 0 << "\n"
        << QString::fromUtf16(u"x\u2029y\rz") << QString::fromUtf16(u"a\u2029x\u2029y\nzb\nc");
    // A frame marker is not a break the paste can copy, so the text counts as having none and CR
    // LF is used.
    QTest::newRow("only frame markers: crlf") << QString::fromUtf16(u"a\ufdd0b") << 3 << 0 << "\r\n"
                                              << "x\n"
                                              << QString::fromUtf16(u"a\ufdd0bx\r\n");
    QTest::newRow("no line break pasted") << "a\nb" << 0 << 1 << "\n"
                                          << "xy"
                                          << "xy\nb";
}

// pasteText is setSelText with the document's breaks: the caret after the text, the colour of
// the text around it, one undo step.
void TestRichTextBox::pasteTakesTheDocumentsBreaks() {
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, lineBreak);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    RichTextBox rtf;
    rtf.setText(text);
    rtf.setSelStart(0);
    rtf.setSelLength(rtf.textLength());
    // With the whole text red beforehand, pasted characters have to come out red too, which the
    // string of "r" letters below checks in one go.
    rtf.setSelColor(Red);
    QCOMPARE(rtf.lineBreakAt(selStart), lineBreak);
    rtf.setSelStart(selStart);
    rtf.setSelLength(selLength);
    rtf.pasteText(pasted);
    QCOMPARE(rtf.text(), expected);
    // Whatever follows the selection is unchanged, so its length measured from the end gives the
    // caret. In the first row the text has 5 characters, 3 of them after offset 2, and the result
    // has 12, so the caret is at 9.
    const int end = int(expected.size() - (text.size() - selStart - selLength));
    QCOMPARE(rtf.selStart(), end);
    QCOMPARE(rtf.selLength(), 0);
    QCOMPARE(colourLetters(rtf), QString(expected.size(), u'r'));
    QVERIFY(rtf.colorsInStep());
    // One undo has to take back the removed selection and the inserted text together, but not the
    // painting before it, which is a step of its own.
    rtf.undo();
    QCOMPARE(rtf.text(), text);
    // Inside a colouring pass the paste goes where the pass's selection is.
    rtf.setSelStart(0);
    rtf.setColoring(true);
    rtf.setSelStart(selStart);
    rtf.setSelLength(selLength);
    rtf.pasteText(pasted);
    QCOMPARE(rtf.selStart(), end);
    rtf.setColoring(false);
    QCOMPARE(rtf.text(), expected);
    QCOMPARE(rtf.selStart(), end);
}

namespace {

// A text as the units an edit takes or gives back: each character, a CR LF pair being one.
QStringList unitsOf(const QString& text) {
    QStringList units;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text.at(i) == u'\r' && text.mid(i + 1, 1) == u"\n" ? 2 : 1;
        units << text.mid(i, n);
        i += n - 1;
    }
    return units;
}

// Counts the six ways a line can end. modelBreak accepts only the first three, because the others
// end a line but are not typed by Enter.
bool isLineBreak(const QString& unit) {
    return unit == u"\r\n" || unit == u"\n" || unit == u"\r" || unit == QChar(0x2029) ||
           unit == QChar(0xfdd0) || unit == QChar(0xfdd1);
}

// The break an edit of units [from, to) types: the nearest CR LF, LF or CR before, else after.
QString modelBreak(const QStringList& units, int from, int to) {
    auto typable = [](const QString& u) { return u == u"\r\n" || u == u"\n" || u == u"\r"; };
    for (int i = from - 1; i >= 0; --i)
        if (typable(units.at(i))) return units.at(i);
    for (int i = to; i < units.size(); ++i)
        if (typable(units.at(i))) return units.at(i);
    return "\r\n";
}

// Adds up the widths of the units before i. With the units a, CR LF and b, unit 2 starts at offset
// 3.
int offsetOfUnit(const QStringList& units, int i) {
    int offset = 0;
    for (int k = 0; k < i; ++k)
        offset += int(units.at(k).size());
    return offset;
}

} // namespace

// Texts drawn from every kind of line break, a few letters and NUL: what the control reads back
// must be the text set, and edits must act on it as on a list of units.
void TestRichTextBox::randomBreaksMatchAModel() {
    QRandomGenerator random(20250611);
    const QStringList alphabet = {"\r",          "\n", "\r\n",        QChar(0x2029),
                                  QChar(0xfdd0), "a",  QChar(0xfdd1), QString(QChar(0)),
                                  "b",           "c"};
    RichTextBox rtf;
    rtf.show();
    // The six extra numbers out of sixteen go to the favourite, giving it 7 chances in 16. Callers
    // pass 0 to 4, which are breaks in the alphabet, so each text leans towards one kind while
    // others still mix in.
    auto draw = [&](int length, int favourite) {
        QString out;
        for (int i = 0; i < length; ++i) {
            const int k = random.bounded(int(alphabet.size()) + 6);
            out += alphabet.at(k < alphabet.size() ? k : favourite);
        }
        return out;
    };
    QString where;
    // The character loop goes one past the end, where a null character is due, and a random range
    // may reach one past the end to check the clamping.
    auto checkReads = [&](const QString& t) {
        QCOMPARE(rtf.text(), t);
        QCOMPARE(rtf.textLength(), int(t.size()));
        for (int i = 0; i <= t.size(); ++i)
            QVERIFY2(rtf.charAt(i) == (i < t.size() ? t.at(i) : QChar()),
                     qPrintable(where + QString(" char %1").arg(i)));
        for (int k = 0; k < 12; ++k) {
            const int from = random.bounded(int(t.size()) + 1);
            const int length = random.bounded(int(t.size()) - from + 2);
            QVERIFY2(rtf.textRange(from, length) == t.mid(from, length),
                     qPrintable(where + QString(" range %1+%2").arg(from).arg(length)));
            const QString needle = alphabet.at(random.bounded(int(alphabet.size())));
            QVERIFY2(rtf.find(needle, from) == int(t.indexOf(needle, from)),
                     qPrintable(where + QString(" find from %1").arg(from)));
        }
    };
    for (int round = 0; round < 40; ++round) {
        const QString original = draw(random.bounded(40), random.bounded(5));
        QStringList units = unitsOf(original);
        where = QString("round %1").arg(round);
        rtf.setText(original);
        checkReads(original);
        for (int step = 0; step < 30; ++step) {
            where = QString("round %1 step %2").arg(round).arg(step);
            const int n = int(units.size());
            const int from = random.bounded(n + 1);
            // One time in three nothing is selected; otherwise up to three units are taken, fewer
            // near the end. Picking whole units means the selection cannot start or end inside a
            // CR LF.
            const int to =
                random.bounded(3) == 0 ? from : from + random.bounded(std::min(n - from, 3) + 1);
            const int start = offsetOfUnit(units, from);
            rtf.setSelStart(start);
            rtf.setSelLength(offsetOfUnit(units, to) - start);
            QCOMPARE(rtf.selStart(), start);
            // The range given is empty because lineBreakAt ignores the selection. An edit at the
            // same place may type another break, as it leaves out what it replaces.
            QCOMPARE(rtf.lineBreakAt(start), modelBreak(units, from, from));
            // The edit replaces units [keep, end) with put.
            QStringList put;
            int keep = from, end = to;
            bool caretAfterPut = true;
            switch (random.bounded(7)) {
            case 0:
                QTest::keyClick(&rtf, 'a');
                put << "a";
                break;
            case 1:
                QTest::keyClick(&rtf, Qt::Key_Backspace);
                // With a selection, Backspace removes just that, and keep stays. With none it
                // takes the whole unit before the caret, and at the start of the text nothing.
                if (from == to && from > 0) keep = from - 1;
                break;
            case 2:
                QTest::keyClick(&rtf, Qt::Key_Delete);
                if (from == to && to < n) end = to + 1;
                break;
            case 3:
                put << modelBreak(units, from, to);
                QTest::keyClick(&rtf, Qt::Key_Return);
                break;
            case 4: {
                const QString pasted = draw(random.bounded(6), random.bounded(5));
                QString converted = pasted;
                // The pairs are folded into LF before the lone CRs; the other way round each CR LF
                // would become two breaks. U+2029 and the frame markers pass through unchanged, as
                // in pasteText.
                converted.replace("\r\n", "\n").replace(u'\r', u'\n');
                converted.replace("\n", modelBreak(units, from, to));
                put = unitsOf(converted);
                rtf.pasteText(pasted);
                break;
            }
            case 5: {
                // Undo and redo give the same text and breaks back.
                const QString before = rtf.text();
                rtf.undo();
                rtf.redo();
                QCOMPARE(rtf.text(), before);
                // Undo followed by redo leaves the text alone, so end is moved to keep and no unit
                // leaves the model, even if a selection was set. The caret is not predicted for
                // this case.
                end = keep;
                caretAfterPut = false;
                break;
            }
            default:
                // setSelText, unlike the paste above, puts the breaks in as given, so the model
                // takes the drawn units without converting them.
                put = unitsOf(draw(random.bounded(4), random.bounded(5)));
                rtf.setSelText(put.join(QString()));
                break;
            }
            units = units.mid(0, keep) + put + units.mid(end);
            // A lone CR that comes to stand before a lone LF makes one CR LF with it; a caret
            // between them goes after it.
            int caret = offsetOfUnit(units, keep + int(put.size()));
            const QString joined = units.join(QString());
            // Deleting "b" from "a\rb\nc" puts the caret at 2, between CR and LF; it moves to 3.
            // The list is then split again so that the new pair is one unit for the next step.
            if (caret > 0 && joined.mid(caret - 1, 2) == u"\r\n") ++caret;
            units = unitsOf(joined);
            int breaks = 0;
            for (const QString& u : units)
                breaks += isLineBreak(u);
            QCOMPARE(rtf.lineCount(), breaks + 1);
            checkReads(units.join(QString()));
            if (caretAfterPut) QCOMPARE(rtf.selStart(), caret);
            QVERIFY(rtf.colorsInStep());
        }
        const QString edited = rtf.text();
        // Undoing as far as possible must give the text back as set, and redoing as far as
        // possible the last edited text, with the kinds of break right in both.
        while (rtf.document()->isUndoAvailable())
            rtf.undo();
        where = QString("round %1 undone").arg(round);
        checkReads(original);
        while (rtf.document()->isRedoAvailable())
            rtf.redo();
        where = QString("round %1 redone").arg(round);
        checkReads(edited);
    }
}

// Paint ranges are offsets with the end left out, and the expected colours have one letter per
// offset, two for a CR LF. The rows cover edits that split, join, remove and insert lines, where
// colours could end up on the wrong line.
void TestRichTextBox::coloursFollowEdits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("paints"); // from-to:colour letter, comma separated
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("keys"); // R Enter, B Backspace, D Delete, x types x, T "x\r\ny"
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("expectedColours");
    QTest::newRow("enter splits a coloured line") << "abcd"
                                                  << "0-4:b" << 2 << 0 << "R"
                                                  << "ab\r\ncd"
                                                  << "bbbbbb";
    QTest::newRow("backspace joins lines, each side keeps its colour")
        << "ab\r\ncd"
        << "0-2:b,4-6:r" << 4 << 0 << "B"
        << "abcd"
        << "bbrr";
    QTest::newRow("typing on the next line leaves this one") << "ab\r\ncd"
                                                             << "0-2:b" << 6 << 0 << "x"
                                                             << "ab\r\ncdx"
                                                             << "bb.....";
    // The selection runs from 1 to 9 and takes the middle line whole. Only "a" in Blue and "f" in
    // Purple are left, and joining their lines must not spread either colour.
    QTest::newRow("delete across lines keeps both ends") << "ab\r\ncd\r\nef"
                                                         << "0-2:b,4-6:r,8-10:p" << 1 << 8 << "D"
                                                         << "af"
                                                         << "bp";
    QTest::newRow("typed over a selection: first replaced character's colour")
        << "ab\r\ncd"
        << "0-1:p,1-6:r" << 0 << 5 << "x"
        << "xd"
        << "pr";
    QTest::newRow("inserted lines take the typing colour") << "ab"
                                                           << "0-2:b" << 1 << 0 << "T"
                                                           << "ax\r\nyb"
                                                           << "bbbbbb";
    // Two CR LF go in at the start, the kind being taken from the first break after the caret. The
    // offsets move by 4, so the red "b" goes from 3 to 7 and the purple "c" from 5 to 9.
    QTest::newRow("lines after an edit keep their colours") << "a\r\nb\nc"
                                                            << "3-4:r,5-6:p" << 0 << 0 << "RR"
                                                            << "\r\n\r\na\r\nb\nc"
                                                            << ".......r.p";
}

void TestRichTextBox::coloursFollowEdits() {
    QFETCH(QString, text);
    QFETCH(QString, paints);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, keys);
    QFETCH(QString, expectedText);
    QFETCH(QString, expectedColours);
    RichTextBox rtf;
    rtf.show();
    rtf.setText(text);
    for (const QString& p : paints.split(u',')) {
        // "0-4:b" splits into 0, 4 and b: the start, the end and the colour's letter.
        const QStringList parts = p.split(QRegularExpression("[-:]"));
        const QChar c = parts.at(2).at(0);
        paintOffsets(rtf, parts.at(0).toInt(), parts.at(1).toInt(),
                     c == u'b'   ? Blue
                     : c == u'r' ? Red
                                 : Purple);
    }
    rtf.setSelStart(selStart);
    rtf.setSelLength(selLength);
    typeKeys(rtf, keys);
    QCOMPARE(rtf.text(), expectedText);
    QCOMPARE(colourLetters(rtf), expectedColours);
    QVERIFY(rtf.colorsInStep());
}

// Paints and replacements of random ranges, checked after every step against a plain list of
// each document character's colour; then everything undone and redone.
void TestRichTextBox::coloursMatchAModelThroughRandomEdits() {
    QRandomGenerator random(20261222);
    RichTextBox rtf;
    const QString original = "<p>one</p>\r\n<a href=x>two</a>\nthree\r\n\r\n<b>four</b>\nend";
    rtf.setText(original);
    // The model counts a line break as the one document character it is.
    std::vector<int> model(rtf.document()->characterCount() - 1, 0);
    const QStringList inserts = {"x", "yz", "p\r\nq", "\r\n", "m\nn"};
    const int colours[] = {Blue, Red, Purple, 0};
    QStringList texts = {rtf.text()};
    for (int step = 0; step < 300; ++step) {
        const int size = int(model.size());
        // Below 16 characters the step replaces one character with "p\r\nq", a gain of two. Larger
        // texts lose at most 12 at a time and get at least one back, so the model holds five or
        // more and the random bounds below stay above zero.
        const bool grow = size < 16; // replacements shrink the text on the whole
        // Start a stops two short of the size, so b reaches size - 1 at the most. The range holds
        // at least one character, and the last character of the text is not replaced.
        const int a = random.bounded(size - 1);
        const int b = grow ? a + 1 : a + 1 + random.bounded(std::min(size - a - 1, 12));
        // a and b count characters of the document, while the control takes offsets, so both ends
        // are converted. The length is the difference of two offsets, not b - a, which would be
        // short by one for each CR LF inside.
        rtf.setSelStart(rtf.toOffset(a));
        rtf.setSelLength(rtf.toOffset(b) - rtf.toOffset(a));
        if (!grow && random.bounded(2) == 0) {
            const int c = colours[random.bounded(4)];
            rtf.setSelColor(c);
            std::fill(model.begin() + a, model.begin() + b, c);
        } else {
            const QString t =
                grow ? inserts.at(2) : inserts.at(random.bounded(int(inserts.size())));
            const int first = model[a];
            rtf.setSelText(t);
            // Turns the string's length into document characters: "p\r\nq" has four in the string
            // and three in the document. No lone CR occurs in this test, so no edit can join two
            // breaks into one.
            const int docLength = int(t.size()) - int(t.count("\r\n"));
            model.erase(model.begin() + a, model.begin() + b);
            model.insert(model.begin() + a, docLength, first);
        }
        texts << rtf.text();
        QVERIFY2(rtf.colorsInStep(), qPrintable(QString("step %1").arg(step)));
        QCOMPARE(int(model.size()), rtf.document()->characterCount() - 1);
        for (int p = 0; p < int(model.size()); ++p)
            QVERIFY2(rtf.colorAt(rtf.toOffset(p)) == model[p],
                     qPrintable(QString("step %1, character %2").arg(step).arg(p)));
    }
    // Undo and redo walk the same texts back and forth, the colours always line for line.
    for (qsizetype i = texts.size() - 1; i > 0 && rtf.document()->isUndoAvailable(); --i) {
        const QString now = rtf.text();
        // Undoing a paint leaves the text the same, so the inner loop goes on until the text
        // differs or nothing is left.
        while (rtf.text() == now && rtf.document()->isUndoAvailable())
            rtf.undo();
        QVERIFY(rtf.colorsInStep());
    }
    QCOMPARE(rtf.text(), original);
    while (rtf.document()->isRedoAvailable()) {
        rtf.redo();
        QVERIFY(rtf.colorsInStep());
    }
    QCOMPARE(rtf.text(), texts.last());
}

// There is no model of the text here. The rule under test is that the stored colours match the
// document after any mix of undo, redo, paint, typing, deleting and caret moves.
void TestRichTextBox::randomKeysAndUndoKeepColoursInStep() {
    QRandomGenerator random(7);
    RichTextBox rtf;
    rtf.resize(300, 200);
    rtf.show();
    rtf.setText("<html>\r\n<body bgcolor=x>\n<p>text</p>\r\n\r\n</body>\n</html>");
    paintOffsets(rtf, 0, rtf.textLength(), Blue);
    const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_A,
                            Qt::Key_Less,   Qt::Key_Left,      Qt::Key_Down};
    for (int step = 0; step < 400; ++step) {
        const int action = random.bounded(10);
        if (action == 0) {
            rtf.undo();
        } else if (action == 1) {
            rtf.redo();
        } else if (action == 2) {
            // The start may be the end of the text, and then the range is empty and only the
            // typing colour is set. The end is capped at the text's length.
            const int from = random.bounded(rtf.textLength() + 1);
            paintOffsets(rtf, from, std::min(rtf.textLength(), from + 5), Red);
        } else {
            // Seven actions in ten press a key. One of three of those first jumps to a random
            // place with up to three characters selected; the others go on from where the caret
            // is, which lets runs of typing build up.
            if (random.bounded(3) == 0) {
                const int at = random.bounded(rtf.textLength() + 1);
                rtf.setSelStart(at);
                rtf.setSelLength(random.bounded(4));
            }
            QTest::keyClick(&rtf, keys[random.bounded(7)]);
        }
        QVERIFY2(rtf.colorsInStep(), qPrintable(QString("step %1").arg(step)));
    }
}

// Each edit removes or replaces coloured text; undoing it brings back the text and its colours,
// and redoing it the edit's own.
void TestRichTextBox::undoAndRedoGiveColoursBack() {
    RichTextBox rtf;
    rtf.show();
    rtf.setText("<a href=x>Home</a>\r\n<b>bold</b> end");
    // The first tag is Blue with its "x", at offset 8, painted Red on top. The other paints cover
    // the two tags on either side of the break, so the edits below cross several colours.
    paintOffsets(rtf, 0, 10, Blue);
    paintOffsets(rtf, 8, 9, Red);
    paintOffsets(rtf, 14, 18, Blue);
    paintOffsets(rtf, 20, 23, Purple);
    QList<QPair<QString, QString>> states = {{rtf.text(), colourLetters(rtf)}};
    // Each state ends an action: the next edit is a step of its own.
    auto keep = [&] {
        QCoreApplication::processEvents();
        states << qMakePair(rtf.text(), colourLetters(rtf));
    };
    // Delete over a line break, Backspace, a typed character in a colour of its own, a
    // replacement by the control's own operation, and a paste of two lines.
    rtf.setSelStart(12);
    // Offsets 12 to 22 run from the middle of "Home" over the CR LF into the second line's tag, so
    // undo must restore colours on two lines.
    rtf.setSelLength(10);
    QTest::keyClick(&rtf, Qt::Key_Delete);
    keep();
    rtf.setSelStart(9);
    QTest::keyClick(&rtf, Qt::Key_Backspace);
    keep();
    rtf.setSelStart(3);
    rtf.setSelColor(Purple);
    QTest::keyClick(&rtf, Qt::Key_Q);
    keep();
    rtf.setSelStart(0);
    rtf.setSelLength(2);
    rtf.setSelText("[]");
    keep();
    rtf.setSelStart(rtf.textLength());
    rtf.setSelText("p\r\nq");
    keep();
    // The last state is the current one, so the walk starts at the one before. Each edit changes
    // the text, so the text tells when a state is reached, however many undo steps lie between;
    // the colours are compared only then.
    for (qsizetype i = states.size() - 2; i >= 0; --i) {
        while (rtf.text() != states.at(i).first && rtf.document()->isUndoAvailable())
            rtf.undo();
        QCOMPARE(rtf.text(), states.at(i).first);
        QCOMPARE(colourLetters(rtf), states.at(i).second);
    }
    for (qsizetype i = 1; i < states.size(); ++i) {
        while (rtf.text() != states.at(i).first && rtf.document()->isRedoAvailable())
            rtf.redo();
        QCOMPARE(rtf.text(), states.at(i).first);
        QCOMPARE(colourLetters(rtf), states.at(i).second);
    }
    QVERIFY(rtf.colorsInStep());
}

// Grabs the drawn control and counts pixels, so it checks what is painted and not only what
// colorAt() stores.
void TestRichTextBox::coloursReachTheScreen() {
    RichTextBox rtf;
    rtf.resize(400, 200);
    rtf.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rtf));
    QString text;
    for (int i = 0; i < 60; ++i)
        text += "MMMMMMMM MMMMMMMM\r\n";
    rtf.setText(text);
    // The control's colours have red in the low byte, while QRgb has blue there. Hence 0x0000ff
    // paints what qRgb(255, 0, 0) looks for.
    constexpr int PureRed = 0x0000ff, PureBlue = 0xff0000;
    auto count = [&rtf](QRgb want) {
        const QImage image = rtf.viewport()->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const QColor w(want);
                // Each channel may be off by up to 59, because smoothed letter edges blend with
                // the background.
                n += std::abs(c.red() - w.red()) < 60 && std::abs(c.green() - w.green()) < 60 &&
                     std::abs(c.blue() - w.blue()) < 60;
            }
        return n;
    };
    QCOMPARE(count(qRgb(255, 0, 0)), 0);
    paintOffsets(rtf, 0, 8, PureRed);
    // Drops the selection paintOffsets leaves behind, as selected text is drawn in highlight
    // colours.
    rtf.setSelStart(0);
    QVERIFY(count(qRgb(255, 0, 0)) > 0);
    // A pass colours lines off screen; they show once scrolled to.
    rtf.setColoring(true);
    // Each line is 17 characters and a CR LF, 19 in all. Going back 19 and stopping 2 short of the
    // end covers the last full line without its break.
    paintOffsets(rtf, rtf.textLength() - 19, rtf.textLength() - 2, PureBlue);
    rtf.setColoring(false);
    QCOMPARE(count(qRgb(0, 0, 255)), 0);
    rtf.setSelStart(rtf.textLength());
    rtf.ensureCursorVisible();
    QVERIFY(count(qRgb(0, 0, 255)) > 0);
    // The view has moved to the end, so the red word at the top must no longer be in the picture.
    QCOMPARE(count(qRgb(255, 0, 0)), 0);
    // Taking the pass back takes its colour off the screen.
    rtf.undo();
    QCOMPARE(count(qRgb(0, 0, 255)), 0);
}

// The colours a line on screen is drawn in, as letters like colourLetters', from its layout.
QString shownLetters(const RichTextBox& rtf, int line) {
    const QTextBlock b = rtf.document()->findBlockByNumber(line);
    QString out(b.length() - 1, u'.');
    for (const QTextLayout::FormatRange& r : b.layout()->formats()) {
        const QColor c = r.format.foreground().color();
        // Packs the drawn colour in the same order as the control's colour numbers, red lowest, so
        // that it can be compared with Blue and Red directly.
        const int n = c.red() | c.green() << 8 | c.blue() << 16;
        // A format range may reach past the text of the block, so the index is also held to the
        // string's size.
        for (int i = r.start; i < r.start + r.length && i < out.size(); ++i)
            out[i] = n == Blue ? u'b' : n == Red ? u'r' : n == 0 ? u'.' : u'?';
    }
    return out;
}

// A key typed into a coloured line on screen, and the paint after it: the line is drawn in its
// colours, the typed character in the colour it took.
void TestRichTextBox::typedKeysLineShowsItsColours() {
    RichTextBox rtf;
    rtf.resize(400, 200);
    rtf.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rtf));
    // Lines of their own: lines longer than a packed block takes.
    const QString line(RichTextBox::PackedCharacters + 10, u'x');
    rtf.setText(line + "\r\n" + line + "\r\n" + line);
    // The first line's length plus its CR LF is where the second line starts. Offsets within the
    // second line are then columns, since it holds no break.
    const int second = line.size() + 2;
    paintOffsets(rtf, second + 2, second + 8, Red);
    paintOffsets(rtf, second + 20, second + line.size(), Blue);
    rtf.setSelStart(0);
    QCoreApplication::processEvents();
    // Makes sure that each line really is a block, which shownLetters and the block number 1 used
    // below depend on.
    QCOMPARE(rtf.document()->blockCount(), 3);
    auto stored = [&rtf, second](int length) {
        QString out;
        for (int i = 0; i < length; ++i) {
            const int c = rtf.colorAt(second + i);
            out += c == Blue ? u'b' : c == Red ? u'r' : c == 0 ? u'.' : u'?';
        }
        return out;
    };
    QCOMPARE(shownLetters(rtf, 1), stored(line.size()));
    // Inside the red run, before the blue one, then twice at the end of the line, in blue.
    const int end = second + line.size() + 3;
    // The two keys in the red run stretch it from 6 to 8 characters and push the blue run from 20
    // to 22. The third key, 20 in, therefore lands in the uncoloured gap.
    for (const int at : {second + 4, second + 5, second + 6 + 2 + 12, end, end + 1}) {
        rtf.setSelStart(at);
        QTest::keyClick(&rtf, Qt::Key_A);
        // repaint() draws at once, where update() would only queue it, so the layout read on the
        // next line is the one just painted.
        rtf.viewport()->repaint();
        QCOMPARE(shownLetters(rtf, 1), stored(rtf.document()->findBlockByNumber(1).length() - 1));
    }
    // Two uncoloured characters, the red run of six grown by two typed ones, then two uncoloured
    // ones again.
    QCOMPARE(stored(12), QStringLiteral("..rrrrrrrr.."));
    // The last two original characters and the two typed after them: text added at the end takes
    // the colour before it.
    QCOMPARE(stored(line.size() + 5).right(4), QStringLiteral("bbbb"));
    // What the paint drew: the line laid out again in its colours.
    QVERIFY(rtf.document()->findBlockByNumber(1).layout()->lineCount() > 0);
}

// In "a\rb\nc" the "b" is at 2, between a lone CR and a lone LF, so each edit here removes or
// replaces it in its own way. The caret expected is past the LF.
void TestRichTextBox::loneCrAndLfBroughtTogetherAreOneBreak_data() {
    QTest::addColumn<QString>("edit"); // B Backspace, D Delete, X Cut, R Return, P paste "d\n"
    QTest::addColumn<int>("from");     // the selection the edit starts from
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");
    QTest::newRow("backspace") << "B" << 3 << 0 << "a\r\nc" << 3;
    QTest::newRow("delete") << "D" << 2 << 0 << "a\r\nc" << 3;
    QTest::newRow("cut") << "X" << 2 << 1 << "a\r\nc" << 3;
    // Enter types a CR, the kind before it, and this CR pairs with the LF that follows "b". The
    // first CR stays alone, so the text still has three lines.
    QTest::newRow("enter typed over it") << "R" << 2 << 1 << "a\r\r\nc" << 4;
    // The LF in the pasted "d\n" becomes CR to match the break before, and that CR then joins the
    // old LF.
    QTest::newRow("paste over it") << "P" << 2 << 1 << "a\rd\r\nc" << 5;
}

// "a\rb\nc" with "b" gone reads back as "a\r\nc", which a file keeps as two lines: the
// control shows two as well, with no place for the caret between CR and LF, and one Undo
// brings "b" back.
void TestRichTextBox::loneCrAndLfBroughtTogetherAreOneBreak() {
    QFETCH(QString, edit);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(QString, expected);
    QFETCH(int, caret);
    RichTextBox rtf;
    rtf.show();
    const QString original = QStringLiteral("a\rb\nc");
    rtf.setText(original);
    rtf.setSelStart(from);
    rtf.setSelLength(length);
    if (edit == u"X")
        QTest::keyClick(&rtf, Qt::Key_X, Qt::ControlModifier);
    else if (edit == u"P")
        rtf.pasteText(QStringLiteral("d\n"));
    else
        typeKeys(rtf, edit);
    QCOMPARE(rtf.text(), expected);
    // CR and LF are counted singly and each pair taken off once: "a\r\r\nc" has 2 + 1 - 1 breaks
    // and so 3 lines.
    const int lines = int(expected.count(u'\r') + expected.count(u'\n') -
                          expected.count(QStringLiteral("\r\n")) + 1);
    QCOMPARE(rtf.lineCount(), lines);
    QCOMPARE(rtf.document()->blockCount() + int(rtf.text().count(QChar(0x2028))), lines);
    QCOMPARE(rtf.selStart(), caret);
    QVERIFY(rtf.colorsInStep());
    // The caret steps over each CR LF at once.
    rtf.setSelStart(0);
    int steps = 0;
    // The second condition ends the loop if the caret gets stuck, so that this shows as a wrong
    // count and not as an endless test.
    for (; rtf.selStart() < rtf.textLength() && steps <= rtf.textLength(); ++steps)
        QTest::keyClick(&rtf, Qt::Key_Right);
    // "a\r\nc" is 4 long with one pair, so 3 presses reach the end.
    QCOMPARE(steps, rtf.textLength() - int(expected.count(QStringLiteral("\r\n"))));
    QTest::keyClick(&rtf, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rtf.text(), original);
    QCOMPARE(rtf.lineCount(), 3);
}

void TestRichTextBox::inputMethodTouchesOnlyItsOwnText_data() {
    QTest::addColumn<QString>("preedit");
    QTest::addColumn<QString>("commit");
    QTest::newRow("a preedit alone") << "e"
                                     << "";
    QTest::newRow("a commit") << "" << QString::fromUtf8("é");
    QTest::newRow("a commit with the next preedit") << "x" << QString::fromUtf8("é");
}

// An input method's preedit changes no colour, and its commit goes in as a typed key does, in
// the typing colour; one Undo takes the commit back and leaves every colour as it was.
void TestRichTextBox::inputMethodTouchesOnlyItsOwnText() {
    QFETCH(QString, preedit);
    QFETCH(QString, commit);
    RichTextBox rtf;
    rtf.show();
    const QString page = QStringLiteral("<p>one\ntwo\nthree</p>");
    rtf.setText(page);
    paintOffsets(rtf, 0, 3, Blue);
    paintOffsets(rtf, 3, 6, Red);
    paintOffsets(rtf, 16, 20, Blue);
    // Keeps each offset's colour before the composition starts, to compare with after the event
    // and again after the undo.
    const QList<int> before = [&] {
        QList<int> out;
        for (int i = 0; i < rtf.textLength(); ++i)
            out << rtf.colorAt(i);
        return out;
    }();
    const int at = 5;
    // Offset 5 is inside the red run. With Purple as the typing colour, a commit that took its
    // neighbour's colour would be noticed.
    rtf.setSelStart(at);
    rtf.setSelColor(Purple);
    QInputMethodEvent e(preedit, {});
    e.setCommitString(commit);
    QApplication::sendEvent(&rtf, &e);
    // text() holds the commit only. The preedit is on show but not yet part of the document, so
    // with a preedit alone the text equals the page.
    QCOMPARE(rtf.text(), page.left(at) + commit + page.mid(at));
    QList<int> expected = before;
    for (qsizetype i = 0; i < commit.size(); ++i)
        expected.insert(at + i, Purple);
    QList<int> now;
    for (int i = 0; i < rtf.textLength(); ++i)
        now << rtf.colorAt(i);
    QCOMPARE(now, expected);
    QVERIFY(rtf.colorsInStep());
    // A preedit alone records no edit, so there is nothing for the undo below to take back.
    if (commit.isEmpty()) return;
    // An event with no preedit and no commit ends the composition that the last row leaves open
    // with "x", so that the undo meets only the commit.
    QInputMethodEvent end;
    QApplication::sendEvent(&rtf, &end);
    rtf.undo();
    QCOMPARE(rtf.text(), page);
    now.clear();
    for (int i = 0; i < rtf.textLength(); ++i)
        now << rtf.colorAt(i);
    QCOMPARE(now, before);
}

// The class has Q_OBJECT inside a .cpp file, so the code moc generates for it must be included
// here, after the class is fully declared.
NORDIG_TEST_MAIN(TestRichTextBox)
#include "tst_richtextbox.moc"
