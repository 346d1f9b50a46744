// Closing tags typed for the user, through real key events on a started main window's document:
// ">" ending an opening tag, "</" completed, one Undo for each, and nothing of it while the
// aid is off.

#include "../app/ShellSupport.h"
#include "TestMain.h"
#include "TypingDocument.h"
#include "colour/ColorCode.h"
#include "platform/RichTextBox.h"

namespace {
constexpr int Black = 0, Tag = 10485760, Value = 8388736, Comment = 8421440;

using typing::colourLetters;
} // namespace

// Types into the document's text box with real key events and compares text and caret in one
// string, in which "|" marks the caret: place() reads such a string and marked() writes one.
// init() switches the closing of tags on for each test and row, and the tests that need it off or
// want indentation as well change doc->Editing themselves. Colours are compared as one letter per
// character, with T for a tag, V for a value and D for plain text.
class TestCloseTags : public QObject {
    Q_OBJECT

    std::unique_ptr<frmMain> main;
    // Both pointers refer to widgets of the main window. init() sets them anew each time, and they
    // are not valid once cleanup() has run.
    frmDocument* doc = nullptr;
    platform::RichTextBox* rtf = nullptr;

    // The text with "|" where the caret goes.
    void place(const QString& marked) {
        // The marker's index is taken before it is removed, and so is the caret's offset in the
        // text without it: "<body>|</body>" puts the caret at 6. Without a marker the caret goes
        // to the end, as in the rows with an empty start.
        const int caret = int(marked.indexOf(u'|'));
        rtf->setText(QString(marked).remove(u'|'));
        rtf->setSelStart(caret < 0 ? rtf->textLength() : caret);
    }
    QString marked() const { return rtf->text().insert(rtf->selStart(), u'|'); }

private slots:
    void init();
    void cleanup();
    void typing_data();
    void typing();
    void insertedTagIsColouredAndTypingGoesOnBlack();
    void oneUndoTakesBackTheKeyAndItsInsertion_data();
    void oneUndoTakesBackTheKeyAndItsInsertion();
    void offTypesOnlyTheKeys_data();
    void offTypesOnlyTheKeys();
    void editingKeysInsertAsBefore_data();
    void editingKeysInsertAsBefore();
    void typingAListWithIndentationOn();
};

void TestCloseTags::init() {
    doc = typing::startDocument(main);
    QVERIFY(doc);
    doc->Editing.closeTags = true;
    rtf = doc->rtfText;
    // Starts from an empty text box that has the focus, so a test contains only what it places or
    // types itself.
    rtf->setText(QString());
    rtf->setFocus();
}

void TestCloseTags::cleanup() {
    main.reset();
    shell::closeChooser();
}

// After a typed ">" the caret stays in front of the inserted closing tag, ready for the content;
// after a completed "</" it goes behind the tag. A row whose text only gains the typed keys
// expects no insertion.
void TestCloseTags::typing_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("after");
    // ">" ending an opening tag.
    QTest::newRow("element") << ""
                             << "<div>"
                             << "<div>|</div>";
    // Each ">" adds its own closing tag at the caret: "<ul>|</ul>" first, then the li pair inside
    // it.
    QTest::newRow("nested") << ""
                            << "<ul><li>"
                            << "<ul><li>|</li></ul>";
    QTest::newRow("attributes") << ""
                                << "<a href=\"x\" class=y>"
                                << "<a href=\"x\" class=y>|</a>";
    QTest::newRow("name as written") << ""
                                     << "<DIV>"
                                     << "<DIV>|</DIV>";
    QTest::newRow("in the middle") << "<body>|</body>"
                                   << "<p>"
                                   << "<body><p>|</p></body>";
    QTest::newRow("void") << ""
                          << "<br>"
                          << "<br>|";
    QTest::newRow("void with attributes") << ""
                                          << "<img src=\"a.png\">"
                                          << "<img src=\"a.png\">|";
    QTest::newRow("void in capitals") << ""
                                      << "<HR>"
                                      << "<HR>|";
    QTest::newRow("self-closed") << ""
                                 << "<div/>"
                                 << "<div/>|";
    QTest::newRow("in a comment") << ""
                                  << "<!-- <div>"
                                  << "<!-- <div>|";
    QTest::newRow("after a comment") << "<!-- x -->|"
                                     << "<b>"
                                     << "<!-- x --><b>|</b>";
    // The server script is still open at the caret, so "<b>" in it is part of an expression and
    // not an element.
    QTest::newRow("in a server script") << ""
                                        << "<% if a<b>"
                                        << "<% if a<b>|";
    QTest::newRow("in a script") << "<script>|</script>"
                                 << "a<b>"
                                 << "<script>a<b>|</script>";
    // Inside a quoted value ">" does not end the tag, so there is nothing to close yet. The next
    // row does the same with single quotes.
    QTest::newRow("in a quoted value") << ""
                                       << "<a title=\"<b>"
                                       << "<a title=\"<b>|";
    QTest::newRow("in a single-quoted value") << ""
                                              << "<a title='x>"
                                              << "<a title='x>|";
    QTest::newRow("a text's greater-than") << "a|"
                                           << " > b"
                                           << "a > b|";
    // A closing tag that already follows and is free for the new element is used, so retyping an
    // opening tag does not leave two.
    QTest::newRow("already closed") << "|</div>"
                                    << "<div>"
                                    << "<div>|</div>";
    // The search goes past complete elements: "<p>a</p>" is skipped, and the "</div>" behind it
    // closes the new div.
    QTest::newRow("closed past its content") << "|<p>a</p></div>"
                                             << "<div>"
                                             << "<div>|<p>a</p></div>";
    QTest::newRow("closed past a comment") << "|<!-- </p> --></p>"
                                           << "<p>"
                                           << "<p>|<!-- </p> --></p>";
    // The "</div>" after the caret already belongs to the outer div, so the new one needs its own.
    // A closing tag of the right name is not enough.
    QTest::newRow("in one of its own name") << "<div>|</div>"
                                            << "<div>"
                                            << "<div><div>|</div></div>";
    QTest::newRow("two deep in its own name") << "<div><div>|</div></div>"
                                              << "<div>"
                                              << "<div><div><div>|</div></div></div>";
    // One div is open around the tag being finished, and two closing tags follow. The outer div
    // needs one, the other is free for this tag, and nothing is inserted.
    QTest::newRow("retyped inside one of its name") << "<div><div|</div></div>"
                                                    << ">"
                                                    << "<div><div>|</div></div>";
    QTest::newRow("the parent's closing tag") << "<ul>|</ul>"
                                              << "<li>"
                                              << "<ul><li>|</li></ul>";
    // "</p>" comes first and matches nothing opened after the caret, so the search ends there. The
    // "</div>" behind it does not count, and a new one is inserted.
    QTest::newRow("closed only later on") << "|</p></div>"
                                          << "<div>"
                                          << "<div>|</div></p></div>";
    // "</" completing the nearest open element.
    QTest::newRow("complete") << "<div><p>a</p>|"
                              << "</"
                              << "<div><p>a</p></div>|";
    QTest::newRow("complete the innermost") << "<ul><li>x|"
                                            << "</"
                                            << "<ul><li>x</li>|";
    QTest::newRow("complete as written") << "<DIV>x|"
                                         << "</"
                                         << "<DIV>x</DIV>|";
    // br and img are void and the span closes itself, so none of them is open and the nearest open
    // element is the div.
    QTest::newRow("complete past void and self-closed") << "<div><br><img src=x><span/>|"
                                                        << "</"
                                                        << "<div><br><img src=x><span/></div>|";
    QTest::newRow("complete past a comment") << "<div><!-- <p> </div> -->|"
                                             << "</"
                                             << "<div><!-- <p> </div> --></div>|";
    QTest::newRow("complete past a script") << "<p><script>if (a<b) x = '</p>';</script>|"
                                            << "</"
                                            << "<p><script>if (a<b) x = '</p>';</script></p>|";
    // Inside a script ">" inserts nothing, but "</" does complete the script's own closing tag.
    QTest::newRow("complete a script") << "<script>var a;|"
                                       << "</"
                                       << "<script>var a;</script>|";
    // "</ul>" also ends the two items left open in it. The last item is closed, so ol is the only
    // element still open.
    QTest::newRow("complete past an optional end tag") << "<ul><li>a<li>b</ul><ol><li>c</li>|"
                                                       << "</"
                                                       << "<ul><li>a<li>b</ul><ol><li>c</li></ol>|";
    // With no open element there is no name to fill in, and the typed "</" stays as it is.
    QTest::newRow("nothing open") << "<p>a</p>|"
                                  << "</"
                                  << "<p>a</p></|";
    QTest::newRow("complete not in a comment") << "<div><!-- |"
                                               << "</"
                                               << "<div><!-- </|";
    QTest::newRow("complete not in a value") << "<div><a title=\"|"
                                             << "</"
                                             << "<div><a title=\"</|";
    QTest::newRow("complete not in a server script") << "<div><% |"
                                                     << "</"
                                                     << "<div><% </|";
    QTest::newRow("a slash not after a lesser-than") << "<div>|"
                                                     << "a/"
                                                     << "<div>a/|";
}

void TestCloseTags::typing() {
    QFETCH(QString, before);
    QFETCH(QString, keys);
    QFETCH(QString, after);
    place(before);
    QTest::keyClicks(rtf, keys);
    QCOMPARE(marked(), after);
    // The inserted text must not be left selected, or the next key typed would replace it.
    QCOMPARE(rtf->selLength(), 0);
}

void TestCloseTags::insertedTagIsColouredAndTypingGoesOnBlack() {
    QTest::keyClicks(rtf, "<a href=\"x\">");
    QCOMPARE(marked(), QStringLiteral("<a href=\"x\">|</a>"));
    // Eight T for "<a href=", three V for the quoted value, then T for ">" and the four characters
    // of the inserted "</a>".
    QCOMPARE(colourLetters(*rtf), QStringLiteral("TTTTTTTTVVVTTTTT"));
    // The letter goes in between two tags and must still be plain, not take on the colour of its
    // neighbours.
    QTest::keyClicks(rtf, "t");
    QCOMPARE(colourLetters(*rtf), QStringLiteral("TTTTTTTTVVVTDTTTT"));
    // The completed closing tag is a tag too, and what follows it plain.
    rtf->setSelStart(rtf->textLength());
    // Switched off while "<b>x" is typed, so that the b element stays open and the "</" below has
    // something to complete.
    doc->Editing.closeTags = false;
    QTest::keyClicks(rtf, "<b>x");
    doc->Editing.closeTags = true;
    QTest::keyClicks(rtf, "</");
    QCOMPARE(marked(), QStringLiteral("<a href=\"x\">t</a><b>x</b>|"));
    QTest::keyClicks(rtf, "y");
    // After the 17 letters checked above come TTT for "<b>", D for "x", TTTT for the completed
    // "</b>" and D for the "y" typed behind it.
    QCOMPARE(colourLetters(*rtf), QStringLiteral("TTTTTTTTVVVTDTTTTTTTDTTTTD"));
    QVERIFY(rtf->isVisible());
}

void TestCloseTags::oneUndoTakesBackTheKeyAndItsInsertion_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("undone");
    QTest::newRow("closing tag") << "<div"
                                 << ">"
                                 << "<div|";
    // The "</p>" that remains was inserted when ">" was typed earlier, which is a step of its own.
    // The undo takes back only the "/" and what completed it.
    QTest::newRow("completed closing tag") << "<p>x<"
                                           << "/"
                                           << "<p>x<|</p>";
}

void TestCloseTags::oneUndoTakesBackTheKeyAndItsInsertion() {
    QFETCH(QString, typed);
    QFETCH(QString, last);
    QFETCH(QString, undone);
    QTest::keyClicks(rtf, typed);
    // The last key is typed apart from the rest because it is the one that inserts. A single undo
    // must remove both and leave the keys typed before it alone.
    QTest::keyClicks(rtf, last);
    QTest::keyClick(rtf, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(marked(), undone);
}

void TestCloseTags::offTypesOnlyTheKeys_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("colours");
    QTest::newRow("element") << "<div>x"
                             << "TTTTTD";
    // The unfinished "</" already has the tag's colour, though nothing completes it: three T, D
    // for "x", then two T.
    QTest::newRow("closing tag") << "<p>x</"
                                 << "TTTDTT";
    QTest::newRow("value") << "<a href=\"x\">y"
                           << "TTTTTTTTVVVTD";
}

void TestCloseTags::offTypesOnlyTheKeys() {
    QFETCH(QString, keys);
    QFETCH(QString, colours);
    // Every editing aid is off here, not only the closing tags, so the text must be exactly the
    // keys typed.
    doc->Editing = editor::EditingSettings::AllOff();
    QTest::keyClicks(rtf, keys);
    QCOMPARE(rtf->text(), keys);
    QCOMPARE(colourLetters(*rtf), colours);
}

// The key and its modifiers are stored as plain numbers, and the test casts them back to Qt's
// types.
void TestCloseTags::editingKeysInsertAsBefore_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("after");
    QTest::newRow("ctrl+3") << int(Qt::Key_3) << int(Qt::ControlModifier)
                            << "  <div><H3>|</H3></div>";
    QTest::newRow("shift+return") << int(Qt::Key_Return) << int(Qt::ShiftModifier)
                                  << "  <div><BR>\r\n|</div>";
    QTest::newRow("ctrl+return") << int(Qt::Key_Return) << int(Qt::ControlModifier)
                                 << "  <div><P>\r\n|</div>";
    QTest::newRow("ctrl+space") << int(Qt::Key_Space) << int(Qt::ControlModifier)
                                << "  <div>&nbsp; |</div>";
}

void TestCloseTags::editingKeysInsertAsBefore() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, after);
    // With the closing tags and the indentation on, the editing keys' tags are closed as they
    // always were, and their line breaks are not indented.
    doc->Editing.autoIndent = true;
    // The line starts with two spaces on purpose: if its indentation were carried over, they would
    // appear after the line break in the rows that insert one.
    place("  <div>|</div>");
    QTest::keyClick(rtf, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(marked(), after);
}

void TestCloseTags::typingAListWithIndentationOn() {
    doc->Editing.autoIndent = true;
    QTest::keyClicks(rtf, "<ul>");
    QTest::keyClick(rtf, Qt::Key_Return);
    QTest::keyClicks(rtf, "<li>a");
    // ">" gives "<ul>|</ul>", Return between the two tags puts the caret on an indented line and
    // "</ul>" on the line after it, and "<li>" then brings its own closing tag.
    QCOMPARE(marked(), QStringLiteral("<ul>\r\n  <li>a|</li>\r\n</ul>"));
    // Five characters is the length of "</li>", so the caret moves behind the finished item.
    // Return there starts a new line with the same two spaces.
    rtf->setSelStart(rtf->selStart() + 5);
    QTest::keyClick(rtf, Qt::Key_Return);
    QTest::keyClicks(rtf, "<li>b");
    QCOMPARE(marked(), QStringLiteral("<ul>\r\n  <li>a</li>\r\n  <li>b|</li>\r\n</ul>"));
}

NORDIG_TEST_MAIN(TestCloseTags)
#include "tst_closetags.moc"
