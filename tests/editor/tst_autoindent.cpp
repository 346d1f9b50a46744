// Return indenting as it splits a line, through real key events on a started main window's
// document, and the page's indent unit.

#include "../app/ShellSupport.h"
#include "TestMain.h"
#include "TypingDocument.h"
#include "colour/ColorCode.h"
#include "editor/Indentation.h"
#include "platform/RichTextBox.h"

// Checks what Return inserts when it splits a line, and how the page's indent unit is found. Most
// tests lay out a text with place(), send a real key press to the editor and compare marked(),
// which shows the caret as "|", with the expected string. IndentUnit() is also called directly, on
// a string and on the editor. doc and rtf point into the window that init() starts, so they hold
// only until cleanup() resets it.
class TestAutoIndent : public QObject {
    Q_OBJECT

    std::unique_ptr<frmMain> main;
    frmDocument* doc = nullptr;
    platform::RichTextBox* rtf = nullptr;

    // The text with "|" where the caret goes (and a second "|" where a selection ends).
    void place(const QString& marked) {
        // For "  a|bc|d" caret is 3 and end is 6, so the text becomes "  abcd" with 6 - 3 - 1 = 2
        // characters selected, "bc". With a single "|" end is -1 and nothing is selected.
        const int caret = int(marked.indexOf(u'|'));
        const int end = int(marked.indexOf(u'|', caret + 1));
        rtf->setText(QString(marked).remove(u'|'));
        rtf->setSelStart(caret);
        if (end > caret) rtf->setSelLength(end - caret - 1);
    }
    QString marked() const { return rtf->text().insert(rtf->selStart(), u'|'); }

private slots:
    void init();
    void cleanup();
    void returnKey_data();
    void returnKey();
    void oneUndoTakesBackTheIndentedBreak();
    void offBreaksOnly_data();
    void offBreaksOnly();
    void indentUnit_data();
    void indentUnit();
    void indentUnitOfALongPage();
};

void TestAutoIndent::init() {
    doc = typing::startDocument(main);
    QVERIFY(doc);
    // startDocument() begins with the editing aids off, so this is the one aid at work and no
    // closing tag or completion mixes into the results.
    doc->Editing.autoIndent = true;
    rtf = doc->rtfText;
    rtf->setFocus();
}

void TestAutoIndent::cleanup() {
    main.reset();
    shell::closeChooser();
}

// The new line repeats the blanks that stand before the caret on its line, and an open block tag
// adds one unit. Between a matching pair the closing tag also moves to a line of its own: "
// <div>|</div>" puts the caret at 2 + 2 = 4 spaces and "</div>" back at 2.
void TestAutoIndent::returnKey_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("after");
    const int none = 0;
    QTest::newRow("spaces kept") << "    abc|" << none << "    abc\r\n    |";
    QTest::newRow("tabs kept") << "\t\tabc|" << none << "\t\tabc\r\n\t\t|";
    QTest::newRow("mixed kept") << "\t  abc|" << none << "\t  abc\r\n\t  |";
    QTest::newRow("line split") << "x\r\n  ab|cd\r\ny" << none << "x\r\n  ab\r\n  |cd\r\ny";
    QTest::newRow("selection replaced") << "  a|bc|d" << none << "  a\r\n  |d";
    // Just the four blanks before the caret are repeated; the fifth moves down with the text and
    // stands after the caret.
    QTest::newRow("caret in the indentation") << "    | abc" << none << "    \r\n    | abc";
    QTest::newRow("no indentation") << "abc|" << none << "abc\r\n|";
    QTest::newRow("line-feed page") << "<p>\n  x|\n</p>" << none << "<p>\n  x\n  |\n</p>";
    // The page's list steps by four, so the unit is four spaces, and the div at two gets a line at
    // 2 + 4 = 6.
    QTest::newRow("block element, unit of the page")
        << "<ul>\r\n    <li>a\r\n        <i>b</i>\r\n</ul>\r\n  <div class=\"a\">|" << none
        << "<ul>\r\n    <li>a\r\n        <i>b</i>\r\n</ul>\r\n  <div class=\"a\">\r\n      |";
    QTest::newRow("block element, tab page") << "<ul>\r\n\t<li>a</li>\r\n</ul>\r\n\t<ul>|" << none
                                             << "<ul>\r\n\t<li>a</li>\r\n</ul>\r\n\t<ul>\r\n\t\t|";
    QTest::newRow("block element, no indented line") << "<table>|" << none << "<table>\r\n  |";
    QTest::newRow("block element, its content after") << "<div>|text" << none << "<div>\r\n  |text";
    QTest::newRow("inline element") << "  <b>|" << none << "  <b>\r\n  |";
    QTest::newRow("void element") << "  <br>|" << none << "  <br>\r\n  |";
    QTest::newRow("self-closed") << "<div/>|" << none << "<div/>\r\n|";
    QTest::newRow("closed on the line") << "<div>a</div>|" << none << "<div>a</div>\r\n|";
    QTest::newRow("between tags") << "  <div>|</div>" << none << "  <div>\r\n    |\r\n  </div>";
    QTest::newRow("between tags, blanks around")
        << "\t<p class=x> | </p>" << none << "\t<p class=x> \r\n\t\t|\r\n\t</p>";
    // An inline tag alone adds no level, but an inline pair around the caret opens up like a
    // block. The names must match: the next row keeps "</i>" on the caret's line.
    QTest::newRow("between inline tags") << "<b>|</b>" << none << "<b>\r\n  |\r\n</b>";
    QTest::newRow("between tags of two names") << "  <b>|</i>" << none << "  <b>\r\n  |</i>";
    QTest::newRow("shift+return as before")
        << "  <div>|</div>" << int(Qt::ShiftModifier) << "  <div><BR>\r\n|</div>";
    QTest::newRow("ctrl+return as before")
        << "  <div>|</div>" << int(Qt::ControlModifier) << "  <div><P>\r\n|</div>";
}

void TestAutoIndent::returnKey() {
    QFETCH(QString, before);
    QFETCH(int, modifiers);
    QFETCH(QString, after);
    place(before);
    QTest::keyClick(rtf, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(marked(), after);
    // marked() shows the caret alone, so a selection left behind has to be checked separately.
    QCOMPARE(rtf->selLength(), 0);
}

void TestAutoIndent::oneUndoTakesBackTheIndentedBreak() {
    place("  <div>|</div>");
    QTest::keyClick(rtf, Qt::Key_Return);
    // This Return put in two breaks and two indentations, and a single Undo must take back the
    // lot.
    QTest::keyClick(rtf, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rtf->text(), QStringLiteral("  <div></div>"));
}

void TestAutoIndent::offBreaksOnly_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("indented line") << "    abc|"
                                   << "    abc\r\n|";
    QTest::newRow("between tags") << "  <div>|</div>"
                                  << "  <div>\r\n|</div>";
    QTest::newRow("block element") << "<ul>|"
                                   << "<ul>\r\n|";
}

void TestAutoIndent::offBreaksOnly() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    doc->Editing = editor::EditingSettings::AllOff();
    place(before);
    QTest::keyClick(rtf, Qt::Key_Return);
    QCOMPARE(marked(), after);
}

void TestAutoIndent::indentUnit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unit");
    QTest::newRow("empty") << ""
                           << "  ";
    QTest::newRow("nothing indented") << "<p>\r\n<p>"
                                      << "  ";
    QTest::newRow("tabs") << "<ul>\n\t<li>\n\t\t<b>\n"
                          << "\t";
    QTest::newRow("four spaces") << "<ul>\r\n    <li>\r\n        <b>\r\n    </li>"
                                 << "    ";
    QTest::newRow("three spaces, one deep") << "a\n   b"
                                            << "   ";
    // The steps inward are 2, 2, 4, 2 and 2, so two wins although as many lines stand at four as
    // at two or six together.
    QTest::newRow("most common step") << "a\n  b\n    c\nd\n    e\n  f\n    g\n      h"
                                      << "  ";
    // The line of three blanks is skipped. If it counted, the steps would be three and then one
    // instead of four.
    QTest::newRow("blank lines say nothing") << "a\n\n   \n    b\n"
                                             << "    ";
    QTest::newRow("more tab lines than space lines") << "a\n\tb\n\tc\n  d"
                                                     << "\t";
}

void TestAutoIndent::indentUnit() {
    QFETCH(QString, text);
    QFETCH(QString, unit);
    QCOMPARE(editor::IndentUnit(text), unit);
    rtf->setText(text);
    QCOMPARE(editor::IndentUnit(*rtf), unit);
}

void TestAutoIndent::indentUnitOfALongPage() {
    // Megabytes of a page indented by three: the samples find it.
    QString page;
    // One round is 44 characters, so the loop stops after 45,455 rounds at 2,000,020.
    while (page.size() < 2'000'000)
        page += QStringLiteral("<div>\r\n   <p>x</p>\r\n      <b>y</b>\r\n</div>\r\n");
    rtf->setText(page);
    QCOMPARE(editor::IndentUnit(*rtf), QStringLiteral("   "));
    place(QStringLiteral("\r\n<section>|").prepend(page));
    QTest::keyClick(rtf, Qt::Key_Return);
    // Compares just the tail of the huge text: ">", the two characters of the break and one unit
    // of three spaces make the six before the caret.
    QCOMPARE(rtf->textRange(rtf->selStart() - 6, 6), QStringLiteral(">\r\n   "));
}

NORDIG_TEST_MAIN(TestAutoIndent)
#include "tst_autoindent.moc"
