// The document window's editing keys, typed characters and clicks, driven through real key
// and mouse events on a started main window.

#include "../app/ShellSupport.h"
#include "TestMain.h"
#include "TypingDocument.h"
#include "colour/ColorCode.h"
#include "platform/ProgressBar.h"
#include "platform/RichTextBox.h"

#include <QAction>
#include <QClipboard>
#include <QMdiArea>

namespace {
// As colorAt() gives them. ColorCode::DefaultColor holds the same numbers as decimal text, hence
// QString::number(Tag) below. They are written out here and not read from ColorCode, so a change
// of the default colours shows up in these tests.
constexpr int Black = 0, Tag = 10485760, Value = 8388736, Comment = 8421440;

// One entry for each character offset, with the two characters of a CRLF counted singly, so an
// index into the list is an offset in the text.
QList<int> colours(const platform::RichTextBox& rtf) {
    QList<int> out;
    for (int i = 0; i < rtf.textLength(); ++i)
        out << rtf.colorAt(i);
    return out;
}

using typing::colourLetters;

// Spells out spans of a count and a colour, to be compared with colours(). The counts have to add
// up to the length of the text, as lists of different length are unequal: 8, 7, 1 and 4 make the
// 20 characters of the link typed in typingColoursEachCharacter().
QList<int> run(std::initializer_list<std::pair<int, int>> spans) {
    QList<int> out;
    for (const auto& [count, colour] : spans)
        for (int i = 0; i < count; ++i)
            out << colour;
    return out;
}
} // namespace

// Each test and each data row gets its own window from init(), with an empty, focused editor. The
// tests send events to the control and then compare text, caret and colours.
class TestKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<frmMain> main;
    // Borrowed from the window held by main, as is rtf; both are stale after cleanup() and set
    // again by the next init().
    frmDocument* doc = nullptr;
    platform::RichTextBox* rtf = nullptr;

private slots:
    void init();
    void cleanup();
    void headingKeys_data();
    void headingKeys();
    void headingReplacesSelection();
    void lineBreakKeys_data();
    void lineBreakKeys();
    void nonBreakingSpace();
    void pasteColoursAndPastesOnce_data();
    void pasteColoursAndPastesOnce();
    void typingColoursEachCharacter();
    void controlAloneRefreshesTheCaretColour();
    void mouseDownRefreshesTheCaretColour();
    void colourCases_data();
    void colourCases();
    void emptyReplacementKeepsTheTypingColour();
    void oneUndoTakesBackTheActionAndItsColours_data();
    void oneUndoTakesBackTheActionAndItsColours();
    void oneUndoTakesBackACompletedOpener();
};

void TestKeys::init() {
    // Fills main with the started window and returns its document, so the check below has to come
    // before rtf is read from it.
    doc = typing::startDocument(main);
    QVERIFY(doc);
    rtf = doc->rtfText;
    rtf->setText(QString());
    rtf->setFocus();
}

void TestKeys::cleanup() {
    main.reset();
    shell::closeChooser();
}

// The caret column is 4 where a heading is made, the offset just after a start tag such as H3 with
// its brackets, so that typing goes on between the two tags.
void TestKeys::headingKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::newRow("ctrl+3") << int(Qt::Key_3) << int(Qt::ControlModifier) << "<H3></H3>" << 4;
    QTest::newRow("ctrl+1") << int(Qt::Key_1) << int(Qt::ControlModifier) << "<H1></H1>" << 4;
    QTest::newRow("ctrl+6") << int(Qt::Key_6) << int(Qt::ControlModifier) << "<H6></H6>" << 4;
    // Shift+2 reaches the program as the key "@" on a US keyboard, not as the digit 2, and has to
    // make the same heading.
    QTest::newRow("ctrl+shift+2") << int(Qt::Key_At) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                  << "<H2></H2>" << 4;
    QTest::newRow("ctrl+alt+1") << int(Qt::Key_1) << int(Qt::ControlModifier | Qt::AltModifier)
                                << "<H1></H1>" << 4;
    // Headings go from 1 to 6. Keys outside that range leave the text empty and the caret at 0.
    QTest::newRow("ctrl+7 nothing") << int(Qt::Key_7) << int(Qt::ControlModifier) << "" << 0;
    QTest::newRow("ctrl+0 nothing") << int(Qt::Key_0) << int(Qt::ControlModifier) << "" << 0;
    // The same digit from the number pad carries KeypadModifier, which is enough to make it no
    // heading key.
    QTest::newRow("ctrl+keypad 1 nothing")
        << int(Qt::Key_1) << int(Qt::ControlModifier | Qt::KeypadModifier) << "" << 0;
}

void TestKeys::headingKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QTest::keyClick(rtf, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(rtf->text(), text);
    QCOMPARE(rtf->selStart(), caret);
    QCOMPARE(rtf->selLength(), 0);
    // Rows for keys that do nothing end here; there is no tag whose colour could be checked.
    if (text.isEmpty()) return;
    // Four characters of the start tag and five of the end tag.
    QCOMPARE(colours(*rtf), run({{9, Tag}}));
    // With no tag left open by typing, the next character is black.
    QTest::keyClicks(rtf, "x");
    // The x goes in at offset 4, between two tag characters, and still has to be black: its colour
    // doesn't come from either neighbour.
    QCOMPARE(rtf->text(), text.left(4) + "x" + text.mid(4));
    QCOMPARE(rtf->colorAt(4), Black);
    // The progress bar must be out of sight again, and the editor on show, once the key has been
    // dealt with.
    QVERIFY(!doc->PrgBar->isVisible());
    QVERIFY(rtf->isVisible());
}

void TestKeys::headingReplacesSelection() {
    rtf->setText("abc def");
    rtf->setSelStart(4);
    rtf->setSelLength(3);
    // The selected "def" is replaced and not wrapped in the heading. The caret is at 8: four
    // characters of "abc " and four of the start tag.
    QTest::keyClick(rtf, Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(rtf->text(), QString("abc <H1></H1>"));
    QCOMPARE(rtf->selStart(), 8);
}

// Each caret is the length of what stands before "cd": "ab", then 4 characters for BR with its
// brackets or 3 for P, then 2 for the line break, so 8, 7 and 4.
void TestKeys::lineBreakKeys_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::newRow("shift+enter mid-line") << int(Qt::ShiftModifier) << "ab<BR>\r\ncd" << 8;
    QTest::newRow("ctrl+enter") << int(Qt::ControlModifier) << "ab<P>\r\ncd" << 7;
    // With both modifiers down Ctrl decides, and Shift doesn't turn the tag into BR.
    QTest::newRow("ctrl+shift+enter is a paragraph")
        << int(Qt::ControlModifier | Qt::ShiftModifier) << "ab<P>\r\ncd" << 7;
    QTest::newRow("enter alone") << 0 << "ab\r\ncd" << 4;
}

void TestKeys::lineBreakKeys() {
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, caret);
    rtf->setText("abcd");
    rtf->setSelStart(2);
    QTest::keyClick(rtf, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(rtf->text(), text);
    QCOMPARE(rtf->selStart(), caret);
    const int open = int(text.indexOf('<'));
    // Plain Enter puts in no tag, so indexOf() gives -1 and the colour check is passed over.
    if (open >= 0) {
        const int close = int(text.indexOf('>'));
        for (int i = open; i <= close; ++i)
            QCOMPARE(rtf->colorAt(i), Tag);
    }
    // The caret now stands at the start of the new line. The tag's colour must not carry over to
    // what is typed there.
    QTest::keyClicks(rtf, "z");
    QCOMPARE(rtf->colorAt(caret), Black);
}

void TestKeys::nonBreakingSpace() {
    rtf->setText("<b>xy");
    // This pass paints the three characters of the b tag, so the black found below has to come
    // from the key and not from text that was uncoloured to begin with.
    ColorCode::ColorDocument(*rtf, doc->PrgBar);
    // A selection about to be replaced turns black first; the key's blank follows the entity.
    rtf->setSelStart(1);
    rtf->setSelLength(1);
    QTest::keyClick(rtf, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(rtf->text(), QString("<&nbsp; >xy"));
    // The entity fills offsets 1 to 6 and the blank is at 7. The caret ends at 8, just before the
    // closing bracket of the old tag.
    for (int i = 1; i <= 7; ++i)
        QCOMPARE(rtf->colorAt(i), Black);
    QCOMPARE(rtf->selStart(), 8);
}

void TestKeys::pasteColoursAndPastesOnce_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("hasText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");
    // The editor holds "abcd" with "bc" selected, so each result is "a", the clipboard's text,
    // then "d". The last span counts five black characters: the four of "bold" and the old "d".
    QTest::newRow("tag pasted over a selection")
        << "<B>bold" << true << "a<B>boldd" << run({{1, Black}, {3, Tag}, {5, Black}});
    // Eight tag characters up to the equals sign, three for the value with its quotes, and one for
    // the closing bracket.
    QTest::newRow("value in a pasted tag")
        << "<a href=\"x\">" << true << "a<a href=\"x\">d"
        << run({{1, Black}, {8, Tag}, {3, Value}, {1, Tag}, {1, Black}});
    QTest::newRow("comment") << "<!-- c -->" << true << "a<!-- c -->d"
                             << run({{1, Black}, {10, Comment}, {1, Black}});
    // With an empty clipboard the paste still removes the selection, and "abcd" becomes "ad".
    QTest::newRow("nothing on the clipboard") << "" << false << "ad" << run({{2, Black}});
}

void TestKeys::pasteColoursAndPastesOnce() {
    QFETCH(QString, clipboard);
    QFETCH(bool, hasText);
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    // A cleared clipboard holds no text at all, which is a different case from one that holds a
    // text.
    if (hasText)
        QApplication::clipboard()->setText(clipboard);
    else
        QApplication::clipboard()->clear();
    rtf->setText("abcd");
    rtf->setSelStart(1);
    rtf->setSelLength(2);
    // Edit > Paste has the same shortcut; one press must paste once.
    QAction* menuPaste = main->findChild<QAction*>("mnuEditPaste");
    QVERIFY(menuPaste);
    // The spy tells who handled the key: with a count of 0 the editor did the paste itself. Had
    // the menu's action run as well, the text would be in twice.
    QSignalSpy menuPastes(menuPaste, &QAction::triggered);
    QTest::keyClick(rtf, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(rtf->text(), text);
    QCOMPARE(colours(*rtf), expected);
    QCOMPARE(menuPastes.count(), 0);
    // The caret follows the pasted text, just before the "d" that ends each result; for "ad" that
    // is 1.
    QCOMPARE(rtf->selStart(), int(text.size()) - 1);
}

void TestKeys::typingColoursEachCharacter() {
    QTest::keyClicks(rtf, "<a href=\"x.htm\">Home");
    QCOMPARE(rtf->text(), QString("<a href=\"x.htm\">Home"));
    // The value turns on the quote after the equals sign and off after the second quote, so the
    // closing bracket has the tag's colour again and "Home" is black.
    QCOMPARE(colours(*rtf), run({{8, Tag}, {7, Value}, {1, Tag}, {4, Black}}));
    // "<" then "!" completes the comment opener.
    QTest::keyClicks(rtf, " <!x>y");
    QCOMPARE(rtf->text(), QString("<a href=\"x.htm\">Home <!--x>y"));
    // The first 20 characters are the link from above. Six typed characters gave eight, as "!"
    // brought two dashes with it, and the y after the bracket is out of the comment and black.
    QCOMPARE(colours(*rtf).mid(20), run({{1, Black}, {6, Comment}, {1, Black}}));
}

void TestKeys::controlAloneRefreshesTheCaretColour() {
    rtf->setText("<a href=\"x\">");
    ColorCode::ColorDocument(*rtf, doc->PrgBar);
    rtf->setSelStart(5); // inside the tag: ">" follows, "<" does not
    // Set to a value that is wrong for this place, so the check below passes only if pressing the
    // key sets it anew.
    ColorCode::DefaultColor = "0";
    QTest::keyPress(rtf, Qt::Key_Control);
    QCOMPARE(ColorCode::DefaultColor, QString::number(Tag));
    // The caret moves while the key is down, so the release has to look at the new place: at
    // offset 0 it is outside the tag and the colour is black again.
    rtf->setSelStart(0);
    QTest::keyRelease(rtf, Qt::Key_Control);
    QCOMPARE(ColorCode::DefaultColor, QString("0"));
    QCOMPARE(rtf->text(), QString("<a href=\"x\">"));
    QVERIFY(rtf->hasFocus());
}

void TestKeys::mouseDownRefreshesTheCaretColour() {
    rtf->setText("<b>");
    ColorCode::ColorDocument(*rtf, doc->PrgBar);
    rtf->setSelStart(2);
    ColorCode::DefaultColor = "0";
    // A click at the caret's own place leaves it between "b" and ">".
    const QRect r = rtf->cursorRect();
    // cursorRect() is in the coordinates of the viewport, so the click is sent to the viewport and
    // not to the control around it.
    QTest::mouseClick(rtf->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(rtf->selStart(), 2);
    // The caret hasn't moved, so the change from "0" comes from the mouse press itself and not
    // from a new position.
    QCOMPARE(ColorCode::DefaultColor, QString::number(Tag));
}

void TestKeys::colourCases_data() {
    // text: set and coloured as a whole document, then, when paint is not -1, painted all in
    // that colour; caret: where the keys start; keys: typed, with {^V} Ctrl+V, {^1} Ctrl+1,
    // {paste} Edit > Paste, {bold} the toolbar's Bold, {refresh} View > Refresh, {left} and
    // {right} the arrow keys, {click} a click into the text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("paint");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    // One letter for each character, line breaks included: T for a tag, V for a value, C for a
    // comment, D for the rest. The adjoining strings in a row are one string, split where the
    // inserted text begins or ends.
    QTest::addColumn<QString>("colours");
    // The first line has 8 characters and its break 2, so the caret at 10 stands at the start of
    // the second line, with a black break before it and a tag after it.
    const QString twoLines = "<b>x</b>\r\n</html>";
    // (c1) inserted text takes the colour before it: the line break at the start of a line...
    QTest::newRow("c1 toolbar tag at the start of a line") << twoLines << -1 << 10 << ""
                                                           << "{bold}"
                                                           << "<b>x</b>\r\n<B> </B></html>"
                                                           << "TTTDTTTTDD"
                                                              "DDDDDDDD"
                                                              "TTTTTTT";
    // The same place as in the row before, but reached by a paste: the six new characters are
    // black, after the break, and the html end tag keeps its colour.
    QTest::newRow("c1 pasted text at the start of a line") << twoLines << -1 << 10 << "hello "
                                                           << "{^V}"
                                                           << "<b>x</b>\r\nhello </html>"
                                                           << "TTTDTTTTDD"
                                                              "DDDDDD"
                                                              "TTTTTTT";
    // ...and at the very start, where nothing comes before, the first character's.
    QTest::newRow("c1 at offset 0") << twoLines << -1 << 0 << ""
                                    << "{bold}"
                                    << "<B> </B><b>x</b>\r\n</html>"
                                    << "TTTTTTTT"
                                       "TTTDTTTTDD"
                                       "TTTTTTT";
    // (c2) Ctrl+1 sets black typing; the paste's removal of nothing keeps it.
    QTest::newRow("c2 heading then paste") << "" << -1 << 0 << "hi"
                                           << "{^1}{^V}"
                                           << "<H1>hi</H1>"
                                           << "TTTTDDTTTTT";
    // (c3) a paste starts black outside a tag, in the colour at the caret inside one, and
    // its tags are painted.
    QTest::newRow("c3 paste right after a tag") << "<body>" << -1 << 6 << "hi"
                                                << "{^V}"
                                                << "<body>hi"
                                                << "TTTTTTDD";
    // The menu command must give what Ctrl+V gives in the row before; the two are reached by
    // different ways.
    QTest::newRow("c3 edit > paste right after a tag") << "<body>" << -1 << 6 << "hi"
                                                       << "{paste}"
                                                       << "<body>hi"
                                                       << "TTTTTTDD";
    // The paste begins in black, after which its own tags are painted: 3 tag characters, the black
    // "a", and 4 more.
    QTest::newRow("c3 paste of a tag after a tag") << "<body>" << -1 << 6 << "<i>a</i>"
                                                   << "{^V}"
                                                   << "<body><i>a</i>"
                                                   << "TTTTTT"
                                                      "TTTDTTTT";
    // The caret is at 7, between "href" and the equals sign, so "zz" becomes part of the
    // attribute's name and takes the tag's colour. The unquoted x is a value and the bracket a tag
    // again: ten T, one V, one T.
    QTest::newRow("c3 paste inside a tag") << "<a href=x>" << -1 << 7 << "zz"
                                           << "{^V}"
                                           << "<a hrefzz=x>"
                                           << "TTTTTTTTTTVT";
    // (c4) a refresh paints everything outside tags black first.
    QTest::newRow("c4 refresh repaints outside tags") << "ab<b>cd" << Value << 0 << ""
                                                      << "{refresh}"
                                                      << "ab<b>cd"
                                                      << "DDTTTDD";
    // (c5) the dashes typed after the comment opener retype it.
    QTest::newRow("c5 typing a comment by hand") << "" << -1 << 0 << ""
                                                 << "<!--x>"
                                                 << "<!--x>"
                                                 << "CCCCCC";
    // "!" already put in two dashes. The first two typed ones run over those, and the third is new
    // text, which makes seven characters.
    QTest::newRow("c5 a third dash stays") << "" << -1 << 0 << ""
                                           << "<!---x>"
                                           << "<!---x>"
                                           << "CCCCCCC";
    // One typed dash runs over the first of the two put in, and the x then goes after both, so
    // none is doubled or lost.
    QTest::newRow("c5 one dash") << "" << -1 << 0 << ""
                                 << "<!-x>"
                                 << "<!--x>"
                                 << "CCCCCC";
    QTest::newRow("c5 the opener without dashes") << "" << -1 << 0 << ""
                                                  << "<!x>"
                                                  << "<!--x>"
                                                  << "CCCCCC";
    // Left and Right bring the caret back to where it was, but the move itself ends the retyping:
    // both dashes are now added to the two already there.
    QTest::newRow("c5 a moved caret ends it") << "" << -1 << 0 << ""
                                              << "<!{left}{right}--"
                                              << "<!----"
                                              << "CCCCCC";
    // The "a" goes after the completed opener, and from then on dashes are plain text inside the
    // comment.
    QTest::newRow("c5 another key ends it") << "" << -1 << 0 << ""
                                            << "<!a--"
                                            << "<!--a--"
                                            << "CCCCCCC";
    // The click falls on the caret's own place. Although nothing moves, the next dash is added and
    // not swallowed, which gives three.
    QTest::newRow("c5 a click ends it") << "" << -1 << 0 << ""
                                        << "<!{click}-"
                                        << "<!---"
                                        << "CCCCC";
}

void TestKeys::colourCases() {
    QFETCH(QString, text);
    QFETCH(int, paint);
    QFETCH(int, caret);
    QFETCH(QString, clipboard);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    // This string hides the function colours() of this file for the rest of the test, so the
    // colours are read with colourLetters() at the end.
    QFETCH(QString, colours);
    rtf->setText(text);
    ColorCode::ColorDocument(*rtf, doc->PrgBar);
    // Painting comes after the colouring pass and covers the tags too, so in the refresh row the
    // whole text starts in the colour of a value.
    if (paint >= 0) {
        rtf->setSelStart(0);
        rtf->setSelLength(rtf->textLength());
        rtf->setSelColor(paint);
    }
    rtf->setSelStart(caret);
    QApplication::clipboard()->setText(clipboard);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // A brace opens a token, so it can't be typed as a character itself, and each opening
        // brace in a row needs its closing one.
        if (keys.at(i) != u'{') {
            QTest::keyClick(rtf, keys.at(i).toLatin1());
            continue;
        }
        const qsizetype end = keys.indexOf(u'}', i);
        const QString token = keys.mid(i + 1, end - i - 1);
        // Moves to the closing brace, and the loop's own step then goes on to the character after
        // it.
        i = end;
        if (token == "^V")
            QTest::keyClick(rtf, Qt::Key_V, Qt::ControlModifier);
        else if (token == "^1")
            QTest::keyClick(rtf, Qt::Key_1, Qt::ControlModifier);
        else if (token == "paste")
            main->mnuEditPaste_Click();
        else if (token == "bold")
            main->toolbarButton("Bold")->trigger();
        else if (token == "refresh")
            main->findChild<QAction*>("mnuViewRefresh")->trigger();
        else if (token == "left")
            QTest::keyClick(rtf, Qt::Key_Left);
        else if (token == "right")
            QTest::keyClick(rtf, Qt::Key_Right);
        else if (token == "click")
            QTest::mouseClick(rtf->viewport(), Qt::LeftButton, {}, rtf->cursorRect().center());
        else
            QFAIL(qPrintable("unknown key " + token));
    }
    QCOMPARE(rtf->text(), expected);
    QCOMPARE(colourLetters(*rtf), colours);
}

void TestKeys::emptyReplacementKeepsTheTypingColour() {
    rtf->setText("ab");
    rtf->setSelStart(1);
    // Nothing is selected, so this colours no text but sets the colour for what is put in next at
    // the caret.
    rtf->setSelColor(Value);
    // Putting in nothing over an empty selection must not reset that colour. The x that follows is
    // the proof: it goes in at offset 1 between two black letters and has the colour of a value.
    rtf->setSelText(QString());
    QCOMPARE(rtf->selColor(), std::optional<int>(Value));
    rtf->setSelText("x");
    QCOMPARE(rtf->colorAt(1), Value);
}

void TestKeys::oneUndoTakesBackTheActionAndItsColours_data() {
    // The names have to match those compared in the test, whose last branch takes whatever is
    // left, so a misspelt name would run as Ctrl+Enter.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::newRow("ctrl+v") << "ctrl+v"
                            << "a<B>xb";
    QTest::newRow("paste of rich text") << "rich paste"
                                        << "a<B>b";
    QTest::newRow("ctrl+2") << "ctrl+2"
                            << "a<H2></H2>b";
    QTest::newRow("shift+enter") << "shift+enter"
                                 << "a<BR>\r\nb";
    QTest::newRow("ctrl+enter") << "ctrl+enter"
                                << "a<P>\r\nb";
}

// The colouring an action causes is part of its undo step: one Ctrl+Z takes back the text and
// its colours, one Ctrl+Y puts both back.
void TestKeys::oneUndoTakesBackTheActionAndItsColours() {
    QFETCH(QString, action);
    QFETCH(QString, text);
    rtf->setText("ab");
    rtf->setSelStart(1);
    if (action == u"ctrl+v") {
        QApplication::clipboard()->setText("<B>x");
        QTest::keyClick(rtf, Qt::Key_V, Qt::ControlModifier);
    } else if (action == u"rich paste") {
        // The copied text carries its tag colour along, so this paste brings colours of its own,
        // unlike the plain text in the first branch.
        platform::RichTextBox source;
        source.setText("<B>");
        source.setSelStart(0);
        source.setSelLength(3);
        source.setSelColor(Tag);
        // The clipboard takes ownership of the mime data, so it isn't deleted here.
        QApplication::clipboard()->setMimeData(source.selectionMimeData());
        main->findChild<QAction*>("mnuEditPaste")->trigger();
    } else if (action == u"ctrl+2") {
        QTest::keyClick(rtf, Qt::Key_2, Qt::ControlModifier);
    } else if (action == u"shift+enter") {
        QTest::keyClick(rtf, Qt::Key_Return, Qt::ShiftModifier);
    } else {
        QTest::keyClick(rtf, Qt::Key_Return, Qt::ControlModifier);
    }
    QCOMPARE(rtf->text(), text);
    const QList<int> done = colours(*rtf);
    // In each row offset 1 is the opening bracket of the new tag. If it weren't coloured, the
    // checks below would say nothing about undoing colours.
    QCOMPARE(done.at(1), Tag);
    // A single press. Had the colouring been recorded as a step of its own, this would take back
    // the colours and leave the text in place.
    QTest::keyClick(rtf, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rtf->text(), QString("ab"));
    QCOMPARE(colours(*rtf), run({{2, Black}}));
    QTest::keyClick(rtf, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(rtf->text(), text);
    // Redo restores the recorded colours too, compared with those taken right after the action.
    QCOMPARE(colours(*rtf), done);
}

// "<!" completes to "<!--" and repaints the "<" before it: the repaint and the completion are
// one action, which one Ctrl+Z takes back whole.
void TestKeys::oneUndoTakesBackACompletedOpener() {
    QTest::keyClicks(rtf, "a<");
    // Work that typing has queued is run first, so the colours noted below are the settled ones
    // that Undo has to bring back.
    QCoreApplication::processEvents();
    const QList<int> before = colours(*rtf);
    QCOMPARE(before.at(1), Tag);
    QTest::keyClicks(rtf, "!");
    QCOMPARE(rtf->text(), QString("a<!--"));
    const QList<int> done = colours(*rtf);
    // The bracket was a tag character in "before" and is now part of a comment; this repaint lies
    // outside the text that "!" put in.
    QCOMPARE(done.at(1), Comment);
    // Again lets queued work finish, so that whatever it adds to the history is there before the
    // undo.
    QCoreApplication::processEvents();
    QTest::keyClick(rtf, Qt::Key_Z, Qt::ControlModifier);
    // Undo stops at "a<": the "!" and its two dashes go together, while the two characters typed
    // earlier belong to a step of their own.
    QCOMPARE(rtf->text(), QString("a<"));
    // Includes the bracket's return from the comment's colour to the tag's.
    QCOMPARE(colours(*rtf), before);
    QTest::keyClick(rtf, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(rtf->text(), QString("a<!--"));
    QCOMPARE(colours(*rtf), done);
}

NORDIG_TEST_MAIN(TestKeys)
#include "tst_keys.moc"
