// Matching tags and folding in a document window, through real keys, clicks and menu items:
// the tag at the caret and its partner are highlighted, Ctrl+M goes to the partner, typing in a
// tag's name renames its partner in one undo step, and elements of several lines fold and open
// from the gutter, the keys and the View menu, with find, copy and save seeing the whole text.

#include "../app/ShellSupport.h"
#include "TestMain.h"
#include "TypingDocument.h"
#include "colour/ColorCode.h"
#include "commands/DocumentFile.h"
#include "commands/FindText.h"
#include "commands/frmFind.h"
#include "commands/frmReplace.h"
#include "editor/Folding.h"
#include "platform/LineNumberArea.h"
#include "platform/RichTextBox.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>

namespace {

constexpr int Tag = 10485760;

using Spans = QList<std::pair<int, int>>; // offset and length of each highlighted tag

const QString Page = QStringLiteral("<html>\r\n"         // 0
                                    "<body>\r\n"         // 1
                                    "<div id=\"a\">\r\n" // 2
                                    "<p>one</p>\r\n"     // 3
                                    "<p>two</p>\r\n"     // 4
                                    "</div>\r\n"         // 5
                                    "<!-- a\r\n"         // 6
                                    "note -->\r\n"       // 7
                                    "</body>\r\n"        // 8
                                    "</html>");          // 9

} // namespace

class TestMatchFold : public QObject {
    Q_OBJECT

    std::unique_ptr<frmMain> main;
    frmDocument* doc = nullptr;
    platform::RichTextBox* rtf = nullptr;

    // Puts the caret at an offset with a real key: from one before it, Right.
    void caretTo(int offset) {
        if (offset == 0) {
            rtf->setSelStart(1);
            QTest::keyClick(rtf, Qt::Key_Left);
        } else {
            rtf->setSelStart(offset - 1);
            QTest::keyClick(rtf, Qt::Key_Right);
        }
        QCOMPARE(rtf->selStart(), offset);
    }
    Spans marks() const {
        Spans out;
        for (const auto& s : rtf->marks(platform::RichTextBox::MarkLayer::Match)) {
            const int from = rtf->toOffset(s.cursor.selectionStart());
            out << std::pair{from, rtf->toOffset(s.cursor.selectionEnd()) - from};
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    void setPage(const QString& text) {
        rtf->setText(text);
        main->ColorDocument();
        rtf->startHistory();
    }
    int line() const { return rtf->lineAndColumn(rtf->textCursor().position()).first; }
    // Which lines are shown: 1 shown, 0 hidden.
    QString shownLines() const {
        QString out;
        for (int n = 0; n < rtf->lineCount(); ++n) {
            int offset = 0;
            const QString t = rtf->text();
            for (int i = 0; i < n; ++i)
                offset = int(t.indexOf(QStringLiteral("\r\n"), offset)) + 2;
            out += rtf->document()->findBlock(rtf->toDocPosition(offset)).isVisible() ? u'1' : u'0';
        }
        return out;
    }
    int lineOffset(int n) const {
        int offset = 0;
        for (int i = 0; i < n; ++i)
            offset = int(rtf->text().indexOf(QStringLiteral("\r\n"), offset)) + 2;
        return offset;
    }
    void clickMark(int n) {
        QTextCursor c(rtf->document());
        c.setPosition(rtf->toDocPosition(lineOffset(n)));
        const int y = rtf->cursorRect(c).center().y();
        QTest::mouseClick(doc->LineNumbers, Qt::LeftButton, {},
                          QPoint(doc->LineNumbers->width() - 3, y));
    }
    void menu(const char* name) {
        QAction* a = main->findChild<QAction*>(QString::fromLatin1(name));
        QVERIFY(a);
        a->trigger();
    }

private slots:
    void init();
    void cleanup();
    void highlightsTheTagAndItsPartner_data();
    void highlightsTheTagAndItsPartner();
    void goToMatchingTagBothWays();
    void renamesThePartnerAsYouType_data();
    void renamesThePartnerAsYouType();
    void foldsByClickKeysAndMenu();
    void linesShownAgainKeepTheirColours();
    void upAndDownPassOverAFold();
    void findCopyAndSaveSeeTheWholeText();
    void anEditOrFindInsideAFoldOpensIt();
    void gutterMarksTheLinesThatFold();
};

void TestMatchFold::init() {
    doc = typing::startDocument(main);
    QVERIFY(doc);
    rtf = doc->rtfText;
    rtf->setText(QString());
    rtf->setFocus();
}

void TestMatchFold::cleanup() {
    if (frmFind* f = frmFind::current()) f->close();
    main.reset();
    shell::closeChooser();
}

void TestMatchFold::highlightsTheTagAndItsPartner_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<Spans>("expected");
    QTest::newRow("opening") << "<div><p>x</p></div>" << 2 << Spans{{0, 5}, {13, 6}};
    QTest::newRow("closing") << "<div><p>x</p></div>" << 15 << Spans{{0, 5}, {13, 6}};
    QTest::newRow("at the <") << "<div><p>x</p></div>" << 5 << Spans{{5, 3}, {9, 4}};
    QTest::newRow("nested, inner") << "<div><div>a</div></div>" << 7 << Spans{{5, 5}, {11, 6}};
    QTest::newRow("nested, outer") << "<div><div>a</div></div>" << 2 << Spans{{0, 5}, {17, 6}};
    QTest::newRow("nested, outer closing")
        << "<div><div>a</div></div>" << 19 << Spans{{0, 5}, {17, 6}};
    QTest::newRow("attributes") << "<a href=\"x>y\">t</a>" << 4 << Spans{{0, 14}, {15, 4}};
    QTest::newRow("across lines") << "<ul>\r\n<li>a</li>\r\n</ul>" << 1 << Spans{{0, 4}, {18, 5}};
    QTest::newRow("void") << "<br><p>" << 2 << Spans{};
    QTest::newRow("self-closed") << "<div/><div>x</div>" << 2 << Spans{};
    QTest::newRow("unclosed") << "<div><p>x" << 2 << Spans{};
    QTest::newRow("caret outside") << "<b>x</b>" << 3 << Spans{};
    QTest::newRow("comment skipped") << "<div><!-- </div> --></div>" << 2 << Spans{{0, 5}, {20, 6}};
    QTest::newRow("value skipped")
        << "<div title=\"</div>\">x</div>" << 2 << Spans{{0, 20}, {21, 6}};
    QTest::newRow("script skipped")
        << "<div><script>if (a</div>) x</script></div>" << 2 << Spans{{0, 5}, {36, 6}};
    QTest::newRow("server block skipped")
        << "<div><% </div> %></div>" << 2 << Spans{{0, 5}, {17, 6}};
    QTest::newRow("in a comment") << "<!-- <div> --></div>" << 7 << Spans{};
    QTest::newRow("case") << "<DIV>x</div>" << 2 << Spans{{0, 5}, {6, 6}};
}

void TestMatchFold::highlightsTheTagAndItsPartner() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(Spans, expected);
    setPage(text);
    const QString coloured = rtf->text(); // the colouring pass may write a tag's case
    const QList<int> colours = shell::colours(*rtf);
    caretTo(caret);
    QCOMPARE(marks(), expected);
    // Marks only: the text and its colours stay.
    QCOMPARE(rtf->text(), coloured);
    QCOMPARE(shell::colours(*rtf), colours);
    // Out of the tag, the highlight goes.
    QTest::keyClick(rtf, Qt::Key_End, Qt::ControlModifier);
    if (text.endsWith(u'>')) QCOMPARE(marks(), Spans{});
}

void TestMatchFold::goToMatchingTagBothWays() {
    const QString text = QStringLiteral("<ul>\r\n <li><ul><li>a</li></ul></li>\r\n</ul>");
    setPage(text);
    QApplication::setActiveWindow(main.get());
    QTRY_VERIFY(rtf->hasFocus());
    const QKeySequence ctrlM(Qt::CTRL | Qt::Key_M);
    QAction* item = main->findChild<QAction*>(QStringLiteral("mnuEditMatchingTag"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Go to Matching Tag"));
    QCOMPARE(item->shortcut(), ctrlM);
    caretTo(2); // in the outer <ul>
    QTest::keySequence(rtf, ctrlM);
    QCOMPARE(rtf->selStart(), int(text.lastIndexOf(QStringLiteral("</ul>"))));
    QCOMPARE(rtf->selLength(), 0);
    QTest::keySequence(rtf, ctrlM);
    QCOMPARE(rtf->selStart(), 0);
    // The inner list, from its closing tag.
    caretTo(int(text.indexOf(QStringLiteral("</ul>"))) + 2);
    QTest::keySequence(rtf, ctrlM);
    QCOMPARE(rtf->selStart(), int(text.indexOf(QStringLiteral("<ul>"), 1)));
    // Nowhere to go from text: the caret stays.
    caretTo(int(text.indexOf(u'a')));
    QTest::keySequence(rtf, ctrlM);
    QCOMPARE(rtf->selStart(), int(text.indexOf(u'a')));
    QCOMPARE(rtf->text(), text);
}

void TestMatchFold::renamesThePartnerAsYouType_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys"); // B Backspace, D Delete, other characters typed
    QTest::addColumn<QString>("expected");
    QTest::newRow("end of opening name") << "<div><div>a</div></div>" << 4 << "x"
                                         << "<divx><div>a</div></divx>";
    QTest::newRow("inner opening") << "<div><div>a</div></div>" << 7 << "sp"
                                   << "<div><dspiv>a</dspiv></div>";
    QTest::newRow("closing renames opening") << "<div><div>a</div></div>" << 23 - 1 << "s"
                                             << "<divs><div>a</div></divs>";
    QTest::newRow("backspace") << "<span>a</span>" << 5 << "BB"
                               << "<sp>a</sp>";
    QTest::newRow("delete") << "<span>a</span>" << 1 << "D"
                            << "<pan>a</pan>";
    QTest::newRow("attributes stay") << "<b class=\"c\">x</b>" << 2 << "i"
                                     << "<bi class=\"c\">x</bi>";
    QTest::newRow("space ends the name") << "<em>x</em>" << 3 << " "
                                         << "<em >x</em>";
    QTest::newRow("space inside the name renames nothing") << "<em>x</em>" << 2 << " "
                                                           << "<e m>x</em>";
    QTest::newRow("multi-line") << "<ol>\r\n<li>a</li>\r\n</ol>" << 3 << "x"
                                << "<olx>\r\n<li>a</li>\r\n</olx>";
}

void TestMatchFold::renamesThePartnerAsYouType() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    setPage(text);
    caretTo(caret);
    for (const QChar k : keys) {
        if (k == u'B')
            QTest::keyClick(rtf, Qt::Key_Backspace);
        else if (k == u'D')
            QTest::keyClick(rtf, Qt::Key_Delete);
        else
            QTest::keyClick(rtf, k.toLatin1());
    }
    QCOMPARE(rtf->text(), expected);
    // Both names in the tag colour.
    for (int i = 0; i < expected.size(); ++i)
        if (expected.at(i).isLetter() &&
            expected.lastIndexOf(u'<', i) > expected.lastIndexOf(u'>', i) &&
            expected.lastIndexOf(u'=', i) < expected.lastIndexOf(u'<', i))
            QCOMPARE(rtf->colorAt(i), Tag);
    // One Undo for each key takes back both tags.
    for (qsizetype i = 0; i < keys.size(); ++i)
        QTest::keySequence(rtf, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(rtf->text(), text);
    QVERIFY(!rtf->isTextModified());
}

void TestMatchFold::foldsByClickKeysAndMenu() {
    setPage(Page);
    rtf->setTextUnmodified();
    // A click on the mark beside the div folds it; another opens it.
    clickMark(2);
    QCOMPARE(shownLines(), QStringLiteral("1110001111"));
    QCOMPARE(rtf->text(), Page);
    QVERIFY(!rtf->isTextModified());
    clickMark(2);
    QCOMPARE(shownLines(), QStringLiteral("1111111111"));
    // The comment folds too.
    clickMark(6);
    QCOMPARE(shownLines(), QStringLiteral("1111111011"));
    clickMark(6);
    // Ctrl+Shift+[ in a one-line element folds the innermost element of several lines.
    caretTo(lineOffset(3) + 4);
    QTest::keyClick(rtf, Qt::Key_BracketLeft, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(shownLines(), QStringLiteral("1110001111"));
    QCOMPARE(line(), 2); // the caret left the hidden line for the fold's first
    // Again: the body around it.
    QTest::keyClick(rtf, Qt::Key_BraceLeft, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(shownLines(), QStringLiteral("1100000001"));
    QTest::keyClick(rtf, Qt::Key_BracketRight, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(shownLines(), QStringLiteral("1110001111"));
    // Ctrl+Shift+] opens only a fold around the caret.
    QTest::keyClick(rtf, Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(shownLines(), QStringLiteral("1110001111"));
    QTest::keyClick(rtf, Qt::Key_Down);
    QTest::keyClick(rtf, Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(shownLines(), QStringLiteral("1111111111"));
    QCOMPARE(rtf->text(), Page);
    // View > Fold All and Unfold All.
    caretTo(0);
    menu("mnuViewFoldAll");
    QCOMPARE(shownLines(), QStringLiteral("1000000000"));
    QCOMPARE(rtf->folds().size(), size_t(4)); // html, body, div, comment
    menu("mnuViewUnfoldAll");
    QCOMPARE(shownLines(), QStringLiteral("1111111111"));
    QVERIFY(rtf->folds().empty());
    QCOMPARE(rtf->text(), Page);
    QVERIFY(!rtf->isTextModified());
    QVERIFY(rtf->colorsInStep());
}

void TestMatchFold::linesShownAgainKeepTheirColours() {
    setPage(Page);
    rtf->viewport()->repaint();
    clickMark(2);
    rtf->viewport()->repaint();
    clickMark(2);
    // The tags of a line that was hidden are painted in the tag colour again.
    QTextCursor c(rtf->document());
    c.setPosition(rtf->toDocPosition(lineOffset(3)));
    const QRect row = rtf->cursorRect(c);
    const QImage image = rtf->viewport()->grab().toImage();
    int tagPixels = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.blue() > 100 && p.red() < 80 && p.green() < 80) ++tagPixels;
        }
    QVERIFY(tagPixels > 0);
}

void TestMatchFold::upAndDownPassOverAFold() {
    setPage(Page);
    clickMark(2);
    caretTo(lineOffset(1) + 2);
    QTest::keyClick(rtf, Qt::Key_Down);
    QCOMPARE(line(), 2);
    QTest::keyClick(rtf, Qt::Key_Down);
    QCOMPARE(line(), 6);
    QTest::keyClick(rtf, Qt::Key_Up);
    QCOMPARE(line(), 2);
    QCOMPARE(shownLines(), QStringLiteral("1110001111"));
}

void TestMatchFold::findCopyAndSaveSeeTheWholeText() {
    setPage(Page);
    clickMark(1); // the body: lines 2 to 8 hidden
    QCOMPARE(shownLines(), QStringLiteral("1100000001"));
    // Copy of all the text holds the hidden lines.
    QTest::keySequence(rtf, QKeySequence(Qt::CTRL | Qt::Key_A));
    menu("mnuEditCopy");
    QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("<p>two</p>")));
    QCOMPARE(shownLines(), QStringLiteral("1100000001"));
    // Save writes the whole text.
    QTemporaryDir dir;
    doc->FilePath = dir.filePath(QStringLiteral("page.html"));
    QTest::keyClick(rtf, Qt::Key_Home);
    QVERIFY(commands::SaveDocument(*main, *doc));
    QFile f(doc->FilePath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), Page + QStringLiteral("\r\n"));
    QCOMPARE(shownLines(), QStringLiteral("1100000001"));
    QCOMPARE(rtf->text(), Page);
    // Find reaches the hidden lines, and opens the fold it lands in.
    caretTo(0);
    QVERIFY(commands::FindInActiveDocument(*main, QStringLiteral("two"), {}));
    QCOMPARE(rtf->selText(), QStringLiteral("two"));
    QCOMPARE(shownLines(), QStringLiteral("1111111111"));
    // Replace All through its dialog reaches the hidden lines and shows the new text whole.
    clickMark(1);
    QCOMPARE(shownLines(), QStringLiteral("1100000001"));
    frmReplace::ShowReplace(main.get());
    frmReplace* r = frmReplace::current();
    QVERIFY(r);
    r->findChild<QLineEdit*>(QStringLiteral("txtFind"))->setText(QStringLiteral("two"));
    r->findChild<QLineEdit*>(QStringLiteral("txtReplace"))->setText(QStringLiteral("2"));
    QTest::mouseClick(r->findChild<QPushButton*>(QStringLiteral("replace")), Qt::LeftButton);
    QString replaced = Page;
    replaced.replace(QStringLiteral("two"), QStringLiteral("2"));
    QCOMPARE(rtf->text(), replaced);
    QCOMPARE(shownLines(), QStringLiteral("1111111111"));
    r->close();
}

void TestMatchFold::anEditOrFindInsideAFoldOpensIt() {
    setPage(Page);
    clickMark(2);
    // Typing on the first line keeps the fold (in the attribute's value: the name would
    // rename the hidden closing tag, an edit inside the fold).
    caretTo(lineOffset(2) + 9);
    QTest::keyClick(rtf, 'x');
    QCOMPARE(shownLines(), QStringLiteral("1110001111"));
    // Delete at its end takes the break into the hidden lines: the fold opens.
    QTest::keyClick(rtf, Qt::Key_End);
    QTest::keyClick(rtf, Qt::Key_Delete);
    QVERIFY(rtf->folds().empty());
    QCOMPARE(shownLines().count(u'0'), 0);
    QString expected = Page;
    expected.insert(lineOffset(2) + 9, u'x');
    expected.remove(lineOffset(2) + 13, 2); // the break after <div id="xa">
    QCOMPARE(rtf->text(), expected);
    // A replacement of the whole text opens every fold.
    setPage(Page);
    clickMark(1);
    QTest::keySequence(rtf, QKeySequence(Qt::CTRL | Qt::Key_A));
    QTest::keyClick(rtf, 'z');
    QCOMPARE(rtf->text(), QStringLiteral("z"));
    QVERIFY(rtf->folds().empty());
    // Undo brings the text back shown whole.
    QTest::keySequence(rtf, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(rtf->text(), Page);
    QCOMPARE(shownLines().count(u'0'), 0);
}

void TestMatchFold::gutterMarksTheLinesThatFold() {
    setPage(Page);
    // Lines that start an element or comment of several lines have a mark.
    QString marked;
    for (int n = 0; n < 10; ++n)
        marked += doc->Folds->foldableAt(rtf->toDocPosition(lineOffset(n))) ? u'1' : u'0';
    QCOMPARE(marked, QStringLiteral("1110001000"));
    // The gutter is wider by the marks' strip than the numbers need.
    QVERIFY(doc->LineNumbers->areaWidth() >
            doc->LineNumbers->fontMetrics().horizontalAdvance(QStringLiteral("00")));
}

NORDIG_TEST_MAIN(TestMatchFold)
#include "tst_matchfold.moc"
