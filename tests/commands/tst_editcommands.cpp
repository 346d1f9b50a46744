// The toolbar's buttons, Cut/Copy/Paste with colours, printing, and the format buttons' state.

#include "../app/ShellSupport.h"
#include "TestMain.h"
#include "colour/ColorCode.h"
#include "commands/frmSaveAs.h"
#include "platform/RichTextBox.h"

#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>

using platform::DialogReply;
using platform::DialogRequest;

namespace {

// The colour of every character of a printed page but its line breaks.
QList<int> pageColours(const QTextDocument& page) {
    // Gives one colour number per character, in reading order: a run of four characters in one
    // format adds the same number four times. Line breaks separate blocks and belong to no
    // fragment, so they drop out by themselves.
    QList<int> out;
    for (QTextBlock b = page.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Text without a colour of its own counts as black, which makes it comparable with the
            // numbers from the text box.
            const QColor c = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color()
                                                                         : QColor(Qt::black);
            for (int i = 0; i < it.fragment().length(); ++i)
                out << platform::colorNumber(c.red(), c.green(), c.blue());
        }
    return out;
}

} // namespace

// Each test starts a main window of its own and drives it through toolbar actions, menu actions or
// button clicks. Dialogs go to m_dialogs, which keeps the requests and gives back whatever its
// reply holds at that moment. The results are read from the active document's text box and from
// the clipboard.
class TestEditCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<frmMain> m_main;
    // The reply stays in force until a test changes it, and the requests add up over the whole
    // test.
    std::unique_ptr<shell::DialogAnswers> m_dialogs;
    QTemporaryDir m_dir;

    // Looked up afresh on each call, so it follows the active window: after New it is the new
    // document's box. A document must be open, because the pointer is not checked.
    platform::RichTextBox* rtf() { return m_main->activeDocument()->rtfText; }
    // A key that is not on the toolbar fails the test, but the macro returns from this helper
    // only, and the caller goes on with its next line.
    void click(const char* key) {
        QAction* a = m_main->toolbarButton(QString::fromLatin1(key));
        QVERIFY2(a, key);
        a->trigger();
    }
    void menu(const char* name) {
        m_main->findChild<QAction*>(QString::fromLatin1(name))->trigger();
    }
    // A document window holding coloured markup, all of it selected.
    void colouredSelection(const QString& text);

private slots:
    void init();
    void cleanup();

    void tagButtons_data();
    void tagButtons();
    void colorSelector_data();
    void colorSelector();
    void colorSelectorEntryPoints();
    void fileButtons();
    void copyAndPasteKeepColours();
    void clipboardHoldsTextAndMarkup();
    void pasteMarkupTextAndPlainText();
    void cutRemovesTheSelection();
    void print_data();
    void print();
    void printCancelled();
    void formatButtonsFollowTheSelection();
};

// The dialog answers must be in place before the window starts. The clipboard outlives the main
// window, so it is emptied to keep one test's copy out of the next.
void TestEditCommands::init() {
    m_dialogs = std::make_unique<shell::DialogAnswers>();
    m_main = shell::startMain();
    shell::closeChooser();
    QGuiApplication::clipboard()->clear();
}

// The Save As window is closed while the main window still exists, as fileButtons() leaves it
// open. The dialog answers go last, so anything asked during the closing still gets a reply.
void TestEditCommands::cleanup() {
    if (frmSaveAs* d = frmSaveAs::current()) d->close();
    m_main.reset();
    shell::closeChooser();
    m_dialogs.reset();
}

void TestEditCommands::colouredSelection(const QString& text) {
    rtf()->setText(text);
    // The palette is shared state. Resetting it before colouring makes the colours independent of
    // what ran earlier.
    ColorCode::ResetPalette();
    ColorCode::ColorDocument(*rtf(), nullptr);
    rtf()->setSelStart(0);
    // The length counts from the selection's start, so the start is set first.
    rtf()->setSelLength(rtf()->textLength());
}

void TestEditCommands::tagButtons_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("tag");
    QTest::newRow("bold") << "Bold"
                          << "<B> </B>";
    QTest::newRow("italic") << "Italic"
                            << "<I> </I>";
    QTest::newRow("underline") << "Underline"
                               << "<U> </U>";
    QTest::newRow("align left") << "Align Left"
                                << "<DIV Align=\"Left\"> </DIV>";
    QTest::newRow("center is Middle") << "Center"
                                      << "<DIV Align=\"Middle\"> </DIV>";
    QTest::newRow("align right") << "Align Right"
                                 << "<DIV Align=\"Right\"> </DIV>";
}

// Traced for Bold: in "xabcy" the three characters from position 1 are selected. The eight
// characters "<B> </B>" take their place, giving "x<B> </B>y" with the caret at 1 + 8 = 9.
void TestEditCommands::tagButtons() {
    QFETCH(QString, key);
    QFETCH(QString, tag);
    rtf()->setText("xabcy");
    rtf()->setSelStart(1);
    rtf()->setSelLength(3);
    QAction* button = m_main->toolbarButton(key);
    button->trigger();
    // The selection is replaced, not wrapped; the caret stands behind the closing tag.
    QCOMPARE(rtf()->text(), "x" + tag + "y");
    QCOMPARE(rtf()->selStart(), 1 + int(tag.size()));
    QCOMPARE(rtf()->selLength(), 0);
    // No style ever comes of it: the style buttons show not pressed, Align Left pressed.
    for (const char* k : {"Bold", "Italic", "Underline", "Center", "Align Right"})
        QVERIFY2(!m_main->toolbarButton(QString::fromLatin1(k))->isChecked(), k);
    QVERIFY(m_main->toolbarButton("Align Left")->isChecked());
    // With no document window open the button does nothing, its look included.
    m_main->mnuFileClose_Click();
    // Triggering a checkable action flips its mark before any handler runs. An unchanged mark
    // therefore means that it was put back, even with no document to work on.
    const bool was = button->isChecked();
    button->trigger();
    QCOMPARE(button->isChecked(), was);
}

void TestEditCommands::colorSelector_data() {
    // The text with "|" at the caret, the colour the dialog starts from (empty: no value at the
    // caret, so the last colour chosen), and the text after OK.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("after");
    QTest::newRow("at the caret in text") << "<p>|</p>"
                                          << ""
                                          << "<p>#ff8000</p>";
    // The caret stands inside the value, at position 21, and the whole value is replaced, not just
    // the part behind the caret. It starts at 17, so the new code does too, and the caret ends at
    // 17 + 7 = 24.
    QTest::newRow("#rrggbb in an attribute") << "<p style=\"color: #12a|bcd\">"
                                             << "#12abcd"
                                             << "<p style=\"color: #ff8000\">";
    // A caret right behind the last digit still counts as on the value. The short form is widened
    // by doubling each digit, so #abc becomes #aabbcc.
    QTest::newRow("#rgb in an attribute, caret after it") << "<td bgcolor='#abc|'>"
                                                          << "#aabbcc"
                                                          << "<td bgcolor='#ff8000'>";
    // Colour names are found regardless of case.
    QTest::newRow("a colour name in an attribute") << "<font color=\"Na|vy\">"
                                                   << "#000080"
                                                   << "<font color=\"#ff8000\">";
    QTest::newRow("an unquoted value") << "<font color=re|d>"
                                       << "#ff0000"
                                       << "<font color=#ff8000>";
    // A caret right before the first letter counts as well, so a value is recognised from either
    // edge.
    QTest::newRow("in a style element") << "<style>p { color: |teal; }</style>"
                                        << "#008080"
                                        << "<style>p { color: #ff8000; }</style>";
    QTest::newRow("a colour name in the page's text is a word") << "<p>red|</p>"
                                                                << ""
                                                                << "<p>red#ff8000</p>";
    // The text after "#" is not hexadecimal, so nothing is replaced. The code goes in at the caret
    // and splits the word.
    QTest::newRow("a value that is not a colour") << "<a href=\"#sec|tion\">"
                                                  << ""
                                                  << "<a href=\"#sec#ff8000tion\">";
}

void TestEditCommands::colorSelector() {
    QFETCH(QString, before);
    QFETCH(QString, initial);
    QFETCH(QString, after);
    // The marker's index is also the caret's position once the marker is taken out, since just the
    // characters behind it move.
    const int caret = int(before.indexOf(u'|'));
    const QString text = QString(before).remove(u'|');
    rtf()->setText(text);
    ColorCode::ColorDocument(*rtf(), nullptr);
    rtf()->setSelStart(caret);
    const int at = int(after.indexOf(QStringLiteral("#ff8000")));
    // Read before the change. A replaced value and its replacement start at the same position, so
    // this is the old value's colour, which the new code must keep. In the rows that only insert,
    // the number is not used.
    const int valueColour = rtf()->colorAt(at);
    m_dialogs->reply.accepted = true;
    // The reply is in upper case and the expected text in lower case, so the test also covers the
    // conversion.
    m_dialogs->reply.color = QStringLiteral("#FF8000");
    menu("MnuColorEdit");
    QCOMPARE(m_dialogs->requests.size(), 1);
    QCOMPARE(m_dialogs->requests.first().kind, DialogRequest::Color);
    // Without a value at the caret the dialog starts from the colour chosen last, which depends on
    // earlier tests, so that case is not compared.
    if (!initial.isEmpty()) QCOMPARE(m_dialogs->requests.first().color, initial);
    QCOMPARE(rtf()->text(), after);
    QCOMPARE(rtf()->selLength(), 0);
    QCOMPARE(rtf()->selStart(), at + 7);
    // A replaced value keeps its colour; one Undo brings the old text back.
    if (!initial.isEmpty()) {
        for (int i = at; i < at + 7; ++i)
            QCOMPARE(rtf()->colorAt(i), valueColour);
    }
    m_main->mnuEditUndo_Click();
    QCOMPARE(rtf()->text(), text);
}

void TestEditCommands::colorSelectorEntryPoints() {
    rtf()->setText("abc");
    rtf()->setSelStart(1);
    // Cancel changes nothing, from each of the three places it is opened from.
    m_dialogs->reply.accepted = false;
    menu("MnuColorEdit");
    click("Color Editor");
    QTest::mouseClick(m_main->cmdColorEdit(), Qt::LeftButton);
    QCOMPARE(m_dialogs->requests.size(), 3);
    for (const DialogRequest& q : m_dialogs->requests)
        QCOMPARE(q.kind, DialogRequest::Color);
    QCOMPARE(rtf()->text(), QString("abc"));
    // OK from the strip's button and the toolbar's writes at the caret.
    m_dialogs->reply = {};
    m_dialogs->reply.accepted = true;
    m_dialogs->reply.color = QStringLiteral("#010203");
    click("Color Editor");
    // The caret was behind "a" and now stands behind the inserted code. The next insertion follows
    // directly, giving "a#010203#010203bc": a code in plain page text is not a value to be
    // replaced.
    QCOMPARE(rtf()->text(), QString("a#010203bc"));
    QTest::mouseClick(m_main->cmdColorEdit(), Qt::LeftButton);
    QCOMPARE(rtf()->text(), QString("a#010203#010203bc"));
    // The next dialog starts from the colour chosen last.
    QCOMPARE(m_dialogs->requests.last().color, QStringLiteral("#010203"));
    // With no document open nothing is asked.
    m_main->mnuFileClose_Click();
    // Closes whatever windows are left without a question, so that none of them can become the
    // active document.
    while (m_main->activeDocument())
        m_main->activeDocument()->CloseWithoutAsking();
    const int asked = int(m_dialogs->requests.size());
    menu("MnuColorEdit");
    QCOMPARE(int(m_dialogs->requests.size()), asked);
}

void TestEditCommands::fileButtons() {
    click("Open");
    QCOMPARE(m_dialogs->requests.size(), 1);
    QCOMPARE(m_dialogs->requests.last().kind, DialogRequest::Open);
    click("Save");
    // Save brings up the program's own window, which is not one of the noted dialogs. That is why
    // the count goes from 1 to 2 with Print alone.
    QVERIFY(frmSaveAs::current());
    click("Print");
    QCOMPARE(m_dialogs->requests.size(), 2);
    QCOMPARE(m_dialogs->requests.last().kind, DialogRequest::Printer);
    // New makes a coloured skeleton in a new window.
    const int before = int(m_main->documents().size());
    click("New");
    shell::closeChooser();
    QCOMPARE(int(m_main->documents().size()), before + 1);
    // rtf() already means the new window's box here. Unlike the File > New used in
    // copyAndPasteKeepColours(), which gives an empty window, this button fills in a skeleton.
    QVERIFY(rtf()->text().startsWith("<HTML>") || rtf()->text().startsWith("<html>") ||
            rtf()->textLength() > 100);
}

void TestEditCommands::copyAndPasteKeepColours() {
    colouredSelection("<a href=\"x.htm\">Home</a>\r\n<!-- c -->");
    const QString text = rtf()->text();
    const QList<int> coloured = shell::colours(*rtf());
    // With fewer colours in the sample, a paste that lost them could still pass the comparison.
    QVERIFY(QSet<int>(coloured.begin(), coloured.end()).size() >= 3); // tags, values, comments
    click("Copy");
    m_main->mnuFileNew_Click();
    shell::closeChooser();
    QCOMPARE(rtf()->text(), QString());
    const int undoBefore = rtf()->document()->availableUndoSteps();
    // The new window must start without undo steps, or the single Undo at the end would not show
    // that text and colours came in as one step.
    QVERIFY(!rtf()->document()->isUndoAvailable());
    menu("mnuEditPaste");
    QCOMPARE(rtf()->text(), text);
    QCOMPARE(shell::colours(*rtf()), coloured);
    QCOMPARE(rtf()->selStart(), rtf()->textLength());
    // The paste, text and colours, is one step of the undo history.
    QVERIFY(rtf()->document()->availableUndoSteps() > undoBefore);
    rtf()->undo();
    QCOMPARE(rtf()->text(), QString());
    QVERIFY(!rtf()->document()->isUndoAvailable());
}

void TestEditCommands::clipboardHoldsTextAndMarkup() {
    colouredSelection("<b>x</b>\r\ny");
    menu("mnuEditCopy");
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // Another program pasting plain text gets the text itself; the markup travels as RTF.
    QCOMPARE(mime->text(), QString("<b>x</b>\r\ny"));
    const QByteArray rtfData = mime->data("text/rtf");
    QVERIFY(rtfData.startsWith("{\\rtf1"));
    // The colour table is what carries the colours to the other side; without it the RTF would
    // hold bare text.
    QVERIFY(rtfData.contains("\\colortbl"));
    QCOMPARE(rtf()->selRtf().toLatin1(), rtfData);
    // The control's own copy (Ctrl+C with the focus in it) puts the same.
    QGuiApplication::clipboard()->clear();
    // The clipboard was just emptied, so the bytes compared below can only come from this key
    // press.
    rtf()->setFocus();
    QTest::keyClick(rtf(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data("text/rtf"), rtfData);
}

void TestEditCommands::pasteMarkupTextAndPlainText() {
    // Markup left on the clipboard as plain text keeps its colours.
    QGuiApplication::clipboard()->setText("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}a\\cf1 b}");
    // The caret goes between the brackets, so the result shows both the place of insertion and
    // that the text around it stays.
    rtf()->setText("[]");
    rtf()->setSelStart(1);
    menu("mnuEditPaste");
    QCOMPARE(rtf()->text(), QString("[ab]"));
    QCOMPARE(rtf()->colorAt(1), 0);
    // "a" stands before \cf1 and keeps the default colour, 0. "b" takes the table's first entry,
    // red, which is 255 because red sits in the lowest byte of a colour number.
    QCOMPARE(rtf()->colorAt(2), 255);
    // Plain text goes in as it is.
    QGuiApplication::clipboard()->setText("{plain}");
    rtf()->setSelStart(0);
    rtf()->setSelLength(1);
    menu("mnuEditPaste");
    // Only the "[" was selected, and "{plain}" takes its place. An opening brace alone does not
    // make the clipboard text RTF.
    QCOMPARE(rtf()->text(), QString("{plain}ab]"));
    // An empty clipboard removes the selection and inserts nothing.
    QGuiApplication::clipboard()->clear();
    rtf()->setSelStart(0);
    // Selects the seven characters of "{plain}" that the last paste put in.
    rtf()->setSelLength(7);
    click("Paste");
    QCOMPARE(rtf()->text(), QString("ab]"));
}

void TestEditCommands::cutRemovesTheSelection() {
    rtf()->setText("abcd");
    rtf()->setSelStart(1);
    rtf()->setSelLength(2);
    click("Cut");
    QCOMPARE(rtf()->text(), QString("ad"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("bc"));
    menu("mnuEditPaste");
    // Cutting leaves the caret between "a" and "d", so pasting straight away restores the text.
    QCOMPARE(rtf()->text(), QString("abcd"));
    // With no document window open the clipboard commands do nothing.
    m_dialogs->reply.answer = platform::Answer::Discard;
    // The edits have changed the document, so closing may ask about saving. The Discard answer set
    // above lets the window close.
    m_main->mnuFileClose_Click();
    QGuiApplication::clipboard()->setText("kept");
    menu("mnuEditCut");
    menu("mnuEditCopy");
    menu("mnuEditPaste");
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));
}

// The flags asked of the print dialog differ by one: 264 with nothing selected, 265 with a
// selection.
void TestEditCommands::print_data() {
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("printed");
    QTest::newRow("nothing selected: the whole text")
        << 0 << 0 << 264 << "<b>bold</b>\nplain\n<i a=\"v\">x</i>";
    QTest::newRow("a selection: only it") << 3 << 4 << 265 << "bold";
    // The 15 characters are "</b>" (4), CR LF (2), "plain" (5), CR LF (2) and "<i" (2). The
    // printed text has 13, since each CR LF becomes a single line break.
    QTest::newRow("a selection over lines") << 7 << 15 << 265 << "</b>\nplain\n<i";
}

void TestEditCommands::print() {
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(int, flags);
    QFETCH(QString, printed);
    colouredSelection("<b>bold</b>\r\nplain\r\n<i a=\"v\">x</i>");
    // Replaces the selection of the whole text that colouredSelection() left behind with the row's
    // own.
    rtf()->setSelStart(selStart);
    rtf()->setSelLength(selLength);
    const QString pdf = m_dir.filePath(QString("print-%1.pdf").arg(flags));
    m_dialogs->reply = {true, {}, pdf};
    menu("mnuFilePrint");
    QCOMPARE(m_dialogs->requests.size(), 1);
    QCOMPARE(m_dialogs->requests.first().kind, DialogRequest::Printer);
    QCOMPARE(m_dialogs->requests.first().title, QString("Print"));
    QVERIFY(m_dialogs->requests.first().cancelError);
    QCOMPARE(m_dialogs->requests.first().flags, flags);
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file is checked only for its PDF signature. Text and colours are checked on the document
    // that printDocument() builds, which still sees the same selection.
    QVERIFY(f.read(5) == "%PDF-");
    // What goes to the printer: the text, in its colours.
    const std::unique_ptr<QTextDocument> page = rtf()->printDocument();
    QCOMPARE(page->toPlainText(), printed);
    const QTextBlock first = page->begin();
    const QTextCharFormat f0 = first.begin().fragment().charFormat();
    const int c = rtf()->colorAt(selStart);
    // A colour number holds red in its lowest byte, green in the next and blue in the third, so
    // 255 is pure red.
    QCOMPARE(f0.foreground().color(), QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff));
    QList<int> expected;
    // A length of zero means that everything from the start to the end of the text is printed.
    const int end = selLength ? selStart + selLength : rtf()->textLength();
    // CR and LF are left out because pageColours() gives no entry for a line break; otherwise the
    // two lists would drift apart at the first line end.
    for (int i = selStart; i < end; ++i)
        if (rtf()->charAt(i) != u'\r' && rtf()->charAt(i) != u'\n') expected << rtf()->colorAt(i);
    QCOMPARE(pageColours(*page), expected);
}

void TestEditCommands::printCancelled() {
    const QString pdf = m_dir.filePath("cancelled.pdf");
    // A file name is supplied although the dialog is refused, so a command that looked at the name
    // alone would create the file.
    m_dialogs->reply = {false, {}, pdf};
    menu("mnuFilePrint");
    QCOMPARE(m_dialogs->requests.size(), 1);
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(m_dialogs->messages.isEmpty());
    // With no document window open Print asks nothing.
    m_main->mnuFileClose_Click();
    menu("mnuFilePrint");
    QCOMPARE(m_dialogs->requests.size(), 1);
}

void TestEditCommands::formatButtonsFollowTheSelection() {
    rtf()->setText("plain text\r\nmore");
    rtf()->setSelStart(0);
    QAction* left = m_main->toolbarButton("Align Left");
    // The buttons are first put into a state that does not fit the text, so that the update by the
    // caret's move can be seen.
    left->setChecked(false);
    m_main->toolbarButton("Center")->setChecked(true);
    m_main->toolbarButton("Italic")->setChecked(true);
    rtf()->setFocus();
    // Moves the caret from 0 to 1 without selecting anything, which is enough to make the buttons
    // follow.
    QTest::keyClick(rtf(), Qt::Key_Right);
    QVERIFY(left->isChecked());
    for (const char* k : {"Bold", "Italic", "Underline", "Center", "Align Right"})
        QVERIFY2(!m_main->toolbarButton(QString::fromLatin1(k))->isChecked(), k);
    // Bold's own click inserts a tag; the next selection change keeps it not pressed.
    click("Bold");
    QTest::keyClick(rtf(), Qt::Key_Left);
    QVERIFY(!m_main->toolbarButton("Bold")->isChecked());
}

NORDIG_TEST_MAIN(TestEditCommands)
#include "tst_editcommands.moc"
