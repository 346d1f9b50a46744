// Formatting: lines re-indented by the nesting of the elements, with only the white space at
// their start changed, as a pure function over a table of pages (with every kind of line break,
// twice, and over every range of lines), and as Tools > Format Document, Format Selection and
// Ctrl+Shift+I on a real document window: one undo step, fresh colours, the caret kept.

#include "../app/ShellSupport.h"
#include "TestMain.h"
#include "app/Skeleton.h"
#include "colour/ColorCode.h"
#include "editor/Formatting.h"
#include "editor/Indentation.h"
#include "platform/RichTextBox.h"

#include <QAction>
#include <QDir>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// A page written one line a string, joined with LF.
QString page(std::initializer_list<const char*> lines) {
    QStringList out;
    for (const char* l : lines)
        out << QString::fromUtf8(l);
    // No break follows the last string, so a page ends in a line break only when its last string
    // is empty, as in the last row of formats_data().
    return out.join(u'\n');
}

// Empty parts are kept, so joining the result with the same brk gives back the exact text, and a
// break at the end yields one more, empty line. CRLF has to be passed whole: splitting such a text
// at LF would leave a CR at the end of the lines.
QStringList splitLines(const QString& text, const QString& brk) {
    return text.split(brk);
}

} // namespace

// Qt Test calls init() and cleanup() around each test and around each data row, so each starts on
// a new main window with an empty document, and nothing may be carried from one row to the next in
// the control.
class TestFormatting : public QObject {
    Q_OBJECT

    std::unique_ptr<frmMain> main;
    // Borrowed, like rtf: both are taken from the window that main owns, set anew by init(), and
    // must not be used once cleanup() has reset main.
    frmDocument* doc = nullptr;
    platform::RichTextBox* rtf = nullptr;

    // The order matters. The history starts after the text is set and coloured, so neither counts
    // as an undo step, and a test can expect that one Undo brings it back exactly here with
    // nothing further to undo.
    void setPage(const QString& text) {
        rtf->setText(text);
        main->ColorDocument();
        rtf->startHistory();
    }
    // QVERIFY returns from this helper alone: an unknown name marks the test failed and spares the
    // null pointer, but the calling test still goes on to its next check.
    void trigger(const char* name) {
        QAction* a = main->findChild<QAction*>(QString::fromLatin1(name));
        QVERIFY(a);
        a->trigger();
    }
    // The colours a fresh colouring pass gives the text in the control.
    QList<int> freshColours() {
        // A second control is coloured from nothing, so the one under test keeps its own colours.
        // The result is the measure for the colours that formatting leaves behind, wherever it
        // repainted just part of the page.
        platform::RichTextBox other;
        other.setText(rtf->text());
        ColorCode::ColorDocument(other, nullptr);
        return shell::colours(other);
    }

private slots:
    void init();
    void cleanup();
    void formats_data();
    void formats();
    void pagesOfTheProgramAreFormattedAlready();
    void selectedLines_data();
    void selectedLines();
    void offsetsFollowTheirCharacters();
    void formatDocumentIsOneUndoStep();
    void aFormattedPageIsLeftAlone();
    void formatSelectionByTheKey_data();
    void formatSelectionByTheKey();
    void unitComesFromThePageOrTheOptions();
    void theViewStaysWhereItWas();
    void foldedLinesAreFormattedAndShown();
};

void TestFormatting::init() {
    shell::clearSettings();
    // The colouring state, the palette and the chosen unit live outside the window, so a new
    // window alone would not undo what an earlier test did to them. They are reset before the
    // window starts and reads them.
    ColorCode::ColorState = {};
    ColorCode::ResetPalette();
    editor::SetChosenIndentUnit(QString());
    main = shell::startMain();
    shell::closeChooser();
    doc = main->activeDocument();
    // A failed check in init() keeps the test itself from running, which is why the tests use doc
    // and rtf without a null check.
    QVERIFY(doc);
    rtf = doc->rtfText;
    rtf->setText(QString());
    rtf->setFocus();
}

void TestFormatting::cleanup() {
    // unitComesFromThePageOrTheOptions() sets this unit. Emptying it here and not at the end of
    // that test also works when a failed check makes the test return early.
    editor::SetChosenIndentUnit(QString());
    main.reset();
    shell::closeChooser();
}

// Rows are written with LF, which formats() exchanges for the other breaks. Text and expected need
// the same number of lines, since they are compared line by line too, and expected must itself be
// a page that formatting leaves alone.
void TestFormatting::formats_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString two = QStringLiteral("  ");
    // Each open element adds one unit: ul stands at level 1 with 2 spaces, li at level 2 with 4.
    // An end tag that begins its line stands at the level of its start tag.
    QTest::newRow("nesting") << two << page({"<div>", "<ul>", "<li>a</li>", "</ul>", "</div>"})
                             << page({"<div>", "  <ul>", "    <li>a</li>", "  </ul>", "</div>"});
    // The old white space isn't measured or converted. Four spaces, two tabs and a mix of both
    // give way to 0, 1 and 0 units, by the nesting alone.
    QTest::newRow("old indentation replaced")
        << two << page({"    <div>", "\t\t<p>x</p>", " \t </div>"})
        << page({"<div>", "  <p>x</p>", "</div>"});
    QTest::newRow("text lines") << two << page({"<p>", "some text", "   more", "</p>"})
                                << page({"<p>", "  some text", "  more", "</p>"});
    // Three elements are open before the fourth line. The three end tags at its start are taken
    // off before the line is placed, so it goes from level 3 to level 0.
    QTest::newRow("end tags at a line's start go out")
        << two << page({"<div>", "<div>", "<p>x", "</p></div></div>", "<p>y</p>"})
        << page({"<div>", "  <div>", "    <p>x", "</p></div></div>", "<p>y</p>"});
    // Just the end tags at the start of a line move that line. The li end tag brings it from level
    // 2 to 1, so 2 spaces; the li opened later on the same line counts from the next line on.
    QTest::newRow("end tag then start tag")
        << two << page({"<ul>", "<li>a", "</li><li>b", "</li>", "</ul>"})
        << page({"<ul>", "  <li>a", "  </li><li>b", "  </li>", "</ul>"});
    // Void elements such as br, img and hr open no level, with or without the slash and in either
    // case of letters. For a name that isn't void, as x-icon, the slash is what keeps the level
    // unchanged.
    QTest::newRow("void and self-closed")
        << two << page({"<div>", "<br>", "<IMG src=x>", "<x-icon/>", "<hr/>", "<p>a</p>", "</div>"})
        << page({"<div>", "  <br>", "  <IMG src=x>", "  <x-icon/>", "  <hr/>", "  <p>a</p>",
                 "</div>"});
    QTest::newRow("opened and closed on one line")
        << two << page({"  <p><b>x</b> <i>y</i></p>", "    <p>z</p>"})
        << page({"<p><b>x</b> <i>y</i></p>", "<p>z</p>"});
    QTest::newRow("two opened on one line")
        << two << page({"<div><section>", "x", "</section></div>"})
        << page({"<div><section>", "    x", "</section></div>"});
    // Head and body stand at the same column as html, yet each adds a level for its own content,
    // so title and p get one unit and not two.
    QTest::newRow("html adds no level")
        << two
        << page({"<html>", "<head>", "<title>t</title>", "</head>", "<body>", "<p>x</p>", "</body>",
                 "</html>"})
        << page({"<html>", "<head>", "  <title>t</title>", "</head>", "<body>", "  <p>x</p>",
                 "</body>", "</html>"});
    // A new li closes the open one of its own list, so "two" stays at 2 spaces. The inner list
    // lies within that open li, hence 4 and 6 spaces. The end tag of a list also closes an li left
    // open in it, which brings "three" back to 2 and the last line to 0.
    QTest::newRow("li ends an open li")
        << two
        << page({"<ul>", "<li>one", "<li>two", "<ul>", "<li>inner", "</ul>", "<li>three", "</ul>",
                 "<p>after"})
        << page({"<ul>", "  <li>one", "  <li>two", "    <ul>", "      <li>inner", "    </ul>",
                 "  <li>three", "</ul>", "<p>after"});
    // A td ends the td before it, and a tr ends both the open cell and its row. The table's end
    // tag closes th, tr and table at once, from level 3 to 0, so the x after it has no
    // indentation.
    QTest::newRow("table rows and cells")
        << two << page({"<table>", "<tr>", "<td>a", "<td>b", "<tr>", "<th>c", "</table>", "x"})
        << page({"<table>", "  <tr>", "    <td>a", "    <td>b", "  <tr>", "    <th>c", "</table>",
                 "x"});
    // The same rule for other elements whose end tag may be left out: dd ends dt, option ends
    // option, and an open p is ended by another p and also by a div, so the last three lines stay
    // at level 0.
    QTest::newRow("dt, dd, option, p")
        << two
        << page({"<dl>", "<dt>term", "<dd>definition", "</dl>", "<select>", "<option>a",
                 "<option>b", "</select>", "<p>one", "<p>two", "<div>x</div>"})
        << page({"<dl>", "  <dt>term", "  <dd>definition", "</dl>", "<select>", "  <option>a",
                 "  <option>b", "</select>", "<p>one", "<p>two", "<div>x</div>"});
    // White space shows in a pre, so a line that begins inside one is left as it is, trailing
    // spaces and the line of the end tag included. The line with the start tag begins outside and
    // is indented.
    QTest::newRow("pre kept byte for byte")
        << two
        << page({"<div>", "<pre>", "  keep", "\tthis   ", "    </pre>", "<p>x</p>", "</div>"})
        << page({"<div>", "  <pre>", "  keep", "\tthis   ", "    </pre>", "  <p>x</p>", "</div>"});
    // The b opened and closed inside the pre leaves no level behind, and the end tag in capitals
    // still ends the pre: the p after it is formatted again, at level 0.
    QTest::newRow("tags inside pre") << two << page({"<pre><b>x", "   y</b>", " </PRE>", "  <p>"})
                                     << page({"<pre><b>x", "   y</b>", " </PRE>", "<p>"});
    QTest::newRow("textarea kept")
        << two << page({"<form>", "<textarea>", " line one", "</textarea>", "</form>"})
        << page({"<form>", "  <textarea>", " line one", "</textarea>", "</form>"});
    // The less-than sign and the quoted div are script text and open no element. Were that div
    // counted, style would stand at 4 spaces and not at 2.
    QTest::newRow("script and style kept")
        << two
        << page({"<head>", "<script>", "if (a < b) {", "    x = \"<div>\";", "}", "</script>",
                 "<style>", "  p { }", "</style>", "</head>"})
        << page({"<head>", "  <script>", "if (a < b) {", "    x = \"<div>\";", "}", "</script>",
                 "  <style>", "  p { }", "</style>", "</head>"});
    // A script that ends on its own line must leave the next line open to formatting; p gets its 2
    // spaces as usual.
    QTest::newRow("script on one line")
        << two << page({"<div>", "<script src=a.js></script>", "<p>x</p>", "</div>"})
        << page({"<div>", "  <script src=a.js></script>", "  <p>x</p>", "</div>"});
    // Lines that begin inside a comment are kept, the one with the closing arrow among them. A div
    // named in a comment opens no level, so p stays at 2 spaces.
    QTest::newRow("comments") << two
                              << page({"<div>", "<!-- a note", "   kept as it is", "  -->",
                                       "<!-- <div> -->", "<p>x</p>", "</div>"})
                              << page({"<div>", "  <!-- a note", "   kept as it is", "  -->",
                                       "  <!-- <div> -->", "  <p>x</p>", "</div>"});
    // Server code is skipped whole: the brace it opens adds no level, and the lines that begin
    // within a block, its closing line too, stay as they were.
    QTest::newRow("server blocks")
        << two << page({"<div>", "<% if (x) { %>", "<p>x</p>", "<%", "  y = 1", "%>", "</div>"})
        << page({"<div>", "  <% if (x) { %>", "  <p>x</p>", "  <%", "  y = 1", "%>", "</div>"});
    // The quotes and the greater-than sign inside the server block end neither the attribute's
    // value nor the tag. The a is one start tag, and the link text follows one unit in.
    QTest::newRow("server block in a value")
        << two << page({"<a href=\"<%= url \"x>\" %>\">", "link</a>"})
        << page({"<a href=\"<%= url \"x>\" %>\">", "  link</a>"});
    QTest::newRow("processing block and cdata")
        << two << page({"<div>", "<?php", " echo 1;", "?>", "<![CDATA[", " x", "]]>", "</div>"})
        << page({"<div>", "  <?php", " echo 1;", "?>", "  <![CDATA[", " x", "]]>", "</div>"});
    // A line that begins inside a tag, between attributes, goes one unit deeper than the tag: img
    // stands at 2 spaces and its attributes at 4. The p isn't open until its tag ends, and its end
    // tag returns to 2.
    QTest::newRow("attributes on continuation lines")
        << two
        << page({"<div>", "<img", "src=\"a.png\"", "          alt=\"x\">", "<p", "class=\"y\">text",
                 "</p>", "</div>"})
        << page({"<div>", "  <img", "    src=\"a.png\"", "    alt=\"x\">", "  <p",
                 "    class=\"y\">text", "  </p>", "</div>"});
    // The white space before "two" belongs to the value of title, so changing it would change the
    // page. That line is kept, while the div still opens its level for the p.
    QTest::newRow("value across lines kept")
        << two << page({"<div title=\"one", "   two\">", "<p>x</p></div>"})
        << page({"<div title=\"one", "   two\">", "  <p>x</p></div>"});
    // A line of white space alone ends up empty at whatever level it stands, so formatting leaves
    // no trailing blanks.
    QTest::newRow("blank lines emptied")
        << two << page({"<div>", "   ", "<p>x</p>", "\t", "</div>"})
        << page({"<div>", "", "  <p>x</p>", "", "</div>"});
    // An end tag with no open element of its name closes nothing. It is placed as content of the
    // div, and the div stays open for the p after it.
    QTest::newRow("stray end tag") << two << page({"<div>", "</span>", "<p>x</p>", "</div>"})
                                   << page({"<div>", "  </span>", "  <p>x</p>", "</div>"});
    // A less-than sign followed by a blank starts no tag, and the doctype opens no level, so body
    // stays at 0 and its text gets one unit.
    QTest::newRow("doctype and a lone <")
        << two << page({"<!DOCTYPE html>", "<body>", "text < 3 & 4 > 2", "</body>"})
        << page({"<!DOCTYPE html>", "<body>", "  text < 3 & 4 > 2", "</body>"});
    QTest::newRow("names in any case")
        << two << page({"<DIV>", "<P>x</p>", "</Div>"}) << page({"<DIV>", "  <P>x</p>", "</Div>"});
    QTest::newRow("custom element") << two << page({"<my-card>", "<span>x</span>", "</my-card>"})
                                    << page({"<my-card>", "  <span>x</span>", "</my-card>"});
    QTest::newRow("tab unit") << QStringLiteral("\t")
                              << page({"<div>", "<p>", "x", "</p>", "</div>"})
                              << page({"<div>", "\t<p>", "\t\tx", "\t</p>", "</div>"});
    QTest::newRow("four spaces unit")
        << QStringLiteral("    ") << page({"<div>", "<p>", "x", "</p>", "</div>"})
        << page({"<div>", "    <p>", "        x", "    </p>", "</div>"});
    QTest::newRow("a line break at the end")
        << two << page({"<div>", "x", "</div>", ""}) << page({"<div>", "  x", "</div>", ""});
}

void TestFormatting::formats() {
    QFETCH(QString, unit);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // U+2029 is the character Qt's text documents use between paragraphs, so text taken straight
    // from a document has to work as well as text from a file.
    for (const QString& brk : {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r"),
                               QString(QChar(0x2029))}) {
        const QString in = QString(text).replace(u'\n', brk);
        const QString want = QString(expected).replace(u'\n', brk);
        QCOMPARE(editor::FormatIndentation(in, unit), want);
        // Formatting a formatted page changes nothing.
        QCOMPARE(editor::FormatIndentation(want, unit), want);
        // A range of lines becomes what formatting the whole page makes of it, and the other
        // lines stay as they were.
        const QStringList inLines = splitLines(in, brk);
        // Indexed below with the line numbers of inLines, so a row whose two pages differ in their
        // number of lines can't be used.
        const QStringList wantLines = splitLines(want, brk);
        for (int first = 0; first < inLines.size(); ++first)
            for (int last = first; last < inLines.size(); ++last) {
                // First and last are both included and count from 0. In the row "nesting" the
                // range 1 to 1 gives ul its 2 spaces and leaves the other four lines alone: the
                // div above still counts for the nesting, though it lies outside the range. Five
                // lines make 15 such ranges.
                QStringList lines = inLines;
                for (int l = first; l <= last; ++l)
                    lines[l] = wantLines[l];
                QCOMPARE(editor::FormatIndentation(in, unit, first, last), lines.join(brk));
            }
    }
    // Each line break keeps its kind, with several kinds in one page.
    QStringList inLines = text.split(u'\n');
    QStringList wantLines = expected.split(u'\n');
    const QString kinds[] = {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r")};
    QString in = inLines[0], want = wantLines[0];
    for (int l = 1; l < inLines.size(); ++l) {
        in += kinds[l % 3] + inLines[l];
        want += kinds[l % 3] + wantLines[l];
    }
    QCOMPARE(editor::FormatIndentation(in, unit), want);
}

void TestFormatting::pagesOfTheProgramAreFormattedAlready() {
    QDir dir(QStringLiteral(NORDIG_SOURCE_DIR "/templates"));
    const QStringList files = dir.entryList({QStringLiteral("*.html")});
    // entryList() is empty for a folder that can't be read as well, and without this check the
    // test would then pass on the skeleton alone.
    QVERIFY(!files.isEmpty());
    QStringList texts{app::SkeletonText()};
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        // Opened without the text flag, so CRLF isn't turned into LF on reading and the breaks are
        // compared as they are in the file.
        QVERIFY(f.open(QIODevice::ReadOnly));
        texts << QString::fromUtf8(f.readAll());
    }
    // The unit is found from each page itself, so pages with different steps can pass, as long as
    // each keeps to its own.
    for (const QString& text : texts)
        QCOMPARE(editor::FormatIndentation(text, editor::IndentUnit(QStringView(text))), text);
}

void TestFormatting::selectedLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // The lines start at offsets 0, 4, 8 and 11, and the text ends at 13. CRLF counts as two
    // characters, LF as one.
    const QString t = QStringLiteral("ab\r\ncd\r\nef\ngh");
    QTest::newRow("caret") << t << 5 << 0 << 1 << 1;
    QTest::newRow("inside a line") << t << 4 << 1 << 1 << 1;
    QTest::newRow("across lines") << t << 1 << 8 << 0 << 2;
    QTest::newRow("to a line's start") << t << 0 << 8 << 0 << 1;
    QTest::newRow("to the end") << t << 9 << 4 << 2 << 3;
    QTest::newRow("a line break only") << t << 2 << 2 << 0 << 0;
}

void TestFormatting::selectedLines() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, first);
    QFETCH(int, last);
    const editor::LineSpan span = editor::SelectedLines(text, start, length);
    QCOMPARE(span.first, first);
    QCOMPARE(span.last, last);
}

void TestFormatting::offsetsFollowTheirCharacters() {
    const QString before = QStringLiteral("<div>\r\n      <p>x</p>\r\n<b>\r\n</div>");
    const QString after = editor::FormatIndentation(before, QStringLiteral("  "));
    QCOMPARE(after, QStringLiteral("<div>\r\n  <p>x</p>\r\n  <b>\r\n</div>"));
    // Every character outside the indentation keeps its place relative to its line's text.
    for (int i = 0; i <= before.size(); ++i) {
        const int to = editor::MapIndentedOffset(before, after, i);
        QVERIFY(to >= 0 && to <= after.size());
        // Blanks are left out because four of the six old ones have no counterpart. The b shows
        // why line starts need care: its '<' at 23 had no indentation, and 19, the new start of
        // that line, now holds a blank, so it has to move past the indentation to 21.
        if (i < before.size() && before.at(i) != u' ') QCOMPARE(after.at(to), before.at(i));
    }
    QCOMPARE(editor::MapIndentedOffset(before, after, 7), 7);  // at the line's start
    // The old indentation runs from 7 to 13, the new one from 7 to 9. Offset 10 is three blanks
    // in, more than are left, so it stops at the end of the new indentation.
    QCOMPARE(editor::MapIndentedOffset(before, after, 10), 9); // inside the old indentation
    QCOMPARE(editor::MapIndentedOffset(before, after, int(before.size())), int(after.size()));
    QCOMPARE(editor::LineStartOffset(after, 2), int(after.indexOf(QStringLiteral("  <b>"))));
}

void TestFormatting::formatDocumentIsOneUndoStep() {
    const QString before = QStringLiteral("<div class=a>\r\n<p>one</p>\r\n<!-- two -->\r\n"
                                          "<script>\r\nx < 1\r\n</script>\r\n</div>\r\n");
    const QString after = QStringLiteral("<div class=a>\r\n  <p>one</p>\r\n  <!-- two -->\r\n"
                                         "  <script>\r\nx < 1\r\n</script>\r\n</div>\r\n");
    setPage(before);
    const QList<int> colours = shell::colours(*rtf);
    QVERIFY(!doc->IsModified());
    // Two spaces are put in before this character and none in the line above, so it moves from 18
    // to 20.
    const int caret = int(before.indexOf(QStringLiteral("one")));
    rtf->setSelStart(caret);
    QAction* item = main->findChild<QAction*>(QStringLiteral("mnuToolsFormatDocument"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Format Document"));
    item->trigger();
    QCOMPARE(rtf->text(), after);
    // Coloured as a fresh pass colours it, comment and script included.
    QCOMPARE(shell::colours(*rtf), freshColours());
    // A fixed colour is checked too, since two passes that both overlooked the comment would still
    // agree with each other.
    QCOMPARE(rtf->colorAt(int(after.indexOf(QStringLiteral("two")))),
             ColorCode::CommentColor.toInt());
    // The caret stays on its character.
    QCOMPARE(rtf->selStart(), int(after.indexOf(QStringLiteral("one"))));
    QVERIFY(doc->IsModified());
    // One Undo brings back the text and its colours, and the unmodified state.
    QTest::keySequence(rtf, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(rtf->text(), before);
    QCOMPARE(shell::colours(*rtf), colours);
    QVERIFY(!doc->IsModified());
    // Nothing is left to undo after one step, so the new text, its colours and the caret's move
    // were not recorded apart.
    QVERIFY(!rtf->isUndoAvailable());
    QTest::keySequence(rtf, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(rtf->text(), after);
}

void TestFormatting::aFormattedPageIsLeftAlone() {
    const QString text = QStringLiteral("<ul>\r\n  <li>a\r\n  <li>b\r\n</ul>\r\n");
    setPage(text);
    const QList<int> colours = shell::colours(*rtf);
    // Offset 9 lies inside the first li tag. With nothing selected, Format Selection takes the
    // whole document, so both items go over the full page and must still leave no undo step and no
    // modified mark.
    rtf->setSelStart(9);
    for (const char* item : {"mnuToolsFormatDocument", "mnuToolsFormatSelection"}) {
        trigger(item);
        QCOMPARE(rtf->text(), text);
        QCOMPARE(shell::colours(*rtf), colours);
        QCOMPARE(rtf->selStart(), 9);
        QVERIFY(!rtf->isUndoAvailable());
        QVERIFY(!doc->IsModified());
    }
}

void TestFormatting::formatSelectionByTheKey_data() {
    QTest::addColumn<bool>("aids");
    QTest::newRow("plain editor") << false;
    QTest::newRow("typing aids on") << true; // their key handlers leave the key to the menu
}

void TestFormatting::formatSelectionByTheKey() {
    QFETCH(bool, aids);
    doc->Editing.closeTags = doc->Editing.autoIndent = doc->Editing.completion = aids;
    const QKeySequence key(Qt::CTRL | Qt::SHIFT | Qt::Key_I);
    // The key is Format Selection's, and no other command's.
    QAction* item = main->findChild<QAction*>(QStringLiteral("mnuToolsFormatSelection"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Format Selection"));
    QCOMPARE(item->shortcut(), key);
    // Each action that holds the key adds one. With two holders Qt finds the shortcut ambiguous
    // and triggers neither.
    int holders = 0;
    for (QAction* a : main->findChildren<QAction*>())
        holders += a->shortcuts().contains(key);
    QCOMPARE(holders, 1);

    const QString before = QStringLiteral("<div>\r\n<ul>\r\n<li>a</li>\r\n<li>b</li>\r\n</ul>\r\n"
                                          "<p>c</p>\r\n</div>");
    setPage(before);
    // A menu's shortcut is matched in the active window, so the key is sent once the window is
    // active and the editor has the focus.
    QApplication::setActiveWindow(main.get());
    QTRY_VERIFY(rtf->hasFocus());
    // From inside line 2 down into line 3, by keys: lines 2 and 3 only, at their levels.
    rtf->setSelStart(int(before.indexOf(QStringLiteral("a</li>"))));
    QTest::keyClick(rtf, Qt::Key_Down, Qt::ShiftModifier);
    const QString selected = rtf->selText();
    QVERIFY(selected.contains(QStringLiteral("\r\n")));
    QTest::keySequence(rtf, key);
    // The ul stays at column 0, being outside the selection, but it counts for the levels: li is
    // at level 2. The page has no indentation to take a unit from and none is chosen, so the step
    // is two spaces and each li gets four.
    const QString lines = QStringLiteral("<div>\r\n<ul>\r\n    <li>a</li>\r\n    <li>b</li>\r\n"
                                         "</ul>\r\n<p>c</p>\r\n</div>");
    QCOMPARE(rtf->text(), lines);
    // The selection stays on its characters.
    QCOMPARE(rtf->selText(),
             QString(selected).replace(QStringLiteral("\r\n"), QStringLiteral("\r\n    ")));
    // The part that was formatted must be coloured as if the whole page had been coloured again.
    QCOMPARE(shell::colours(*rtf), freshColours());
    QTest::keySequence(rtf, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(rtf->text(), before);
    // With nothing selected, the whole document.
    rtf->setSelStart(0);
    QTest::keySequence(rtf, key);
    QCOMPARE(rtf->text(), QStringLiteral("<div>\r\n  <ul>\r\n    <li>a</li>\r\n    <li>b</li>\r\n"
                                         "  </ul>\r\n  <p>c</p>\r\n</div>"));
    QTest::keySequence(rtf, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(rtf->text(), before);
}

void TestFormatting::unitComesFromThePageOrTheOptions() {
    // The page's own step of spaces.
    const QString text = QStringLiteral("<div>\r\n    <p>\r\nx\r\n</p>\r\n</div>");
    // The p stands 4 spaces in at level 1, which makes the unit 4 spaces, so the x at level 2 gets
    // 8.
    setPage(text);
    trigger("mnuToolsFormatDocument");
    QCOMPARE(rtf->text(), QStringLiteral("<div>\r\n    <p>\r\n        x\r\n    </p>\r\n</div>"));
    // The unit chosen in the options.
    setPage(text);
    // The choice wins over the page's own four spaces. It is given by the option's name, and not
    // as the tab character itself.
    editor::SetChosenIndentUnit(QStringLiteral("Tab"));
    trigger("mnuToolsFormatDocument");
    QCOMPARE(rtf->text(), QStringLiteral("<div>\r\n\t<p>\r\n\t\tx\r\n\t</p>\r\n</div>"));
}

void TestFormatting::theViewStaysWhereItWas() {
    QString text = QStringLiteral("<div>\r\n");
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("<p>line %1</p>\r\n").arg(i);
    text += QStringLiteral("</div>\r\n");
    setPage(text);
    const int caret = int(text.indexOf(QStringLiteral("line 200")));
    rtf->setSelStart(caret);
    QScrollBar* bar = rtf->verticalScrollBar();
    // The caret's line a third of the way down.
    QTRY_VERIFY(rtf->viewport()->rect().contains(rtf->cursorRect()));
    // The distance in pixels is divided by the height of a line, because this scroll bar counts in
    // lines.
    bar->setValue(bar->value() + (rtf->cursorRect().center().y() - rtf->viewport()->height() / 3) /
                                     rtf->cursorRect().height());
    const QRect caretRect = rtf->cursorRect();
    QVERIFY(rtf->viewport()->rect().contains(caretRect));
    // Without this the page could be at its top, where a view that jumps back to the start would
    // go unnoticed.
    QVERIFY(bar->value() > 0);
    trigger("mnuToolsFormatDocument");
    QCOMPARE(rtf->text().mid(rtf->selStart(), 8), QStringLiteral("line 200"));
    // Just the height is compared: the caret moves right by the 2 new spaces of its line, and its
    // offset grows by 402, for the 201 indented lines up to and including its own.
    QCOMPARE(rtf->cursorRect().y(), caretRect.y());
}

void TestFormatting::foldedLinesAreFormattedAndShown() {
    const QString before =
        QStringLiteral("<div>\r\n<ul>\r\n<li>a</li>\r\n</ul>\r\n</div>\r\n<p>x</p>");
    setPage(before);
    trigger("mnuViewFoldAll");
    // At least one line has to be hidden here, or the check after formatting that each line is
    // visible would prove nothing.
    bool hidden = false;
    for (QTextBlock b = rtf->document()->begin(); b.isValid(); b = b.next())
        hidden |= !b.isVisible();
    QVERIFY(hidden);
    trigger("mnuToolsFormatDocument");
    QCOMPARE(rtf->text(),
             QStringLiteral("<div>\r\n  <ul>\r\n    <li>a</li>\r\n  </ul>\r\n</div>\r\n<p>x</p>"));
    for (QTextBlock b = rtf->document()->begin(); b.isValid(); b = b.next())
        QVERIFY(b.isVisible());
    // Undo has to work on the text although the folds were opened in between.
    QTest::keySequence(rtf, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(rtf->text(), before);
}

NORDIG_TEST_MAIN(TestFormatting)
#include "tst_formatting.moc"
