// Lines as the main window shows them: View > Line Numbers in every document window, and the
// status bar's first panel with the active document's caret line, column and encoding.

#include "TestMain.h"
#include "app/ShellSupport.h"
#include "commands/frmSaveAs.h"
#include "platform/LineNumberArea.h"
#include "platform/RichTextBox.h"

#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>

using namespace shell;

namespace {

// The label is looked up by object name. The pointer may be kept while documents open, switch and
// close: caretPanelFollowsTheActiveWindow reads one pointer throughout.
QLabel* statusPanel(frmMain& w) {
    return w.sbStatusBar()->findChild<QLabel*>("sbStatusBarPanel1");
}

// An item of View > Encoding's Reopen or Save submenu, filled as on opening it.
QAction* encodingItem(frmMain& w, const char* menuName, const QString& label) {
    auto* menu = w.findChild<QMenu*>(QString::fromLatin1(menuName));
    if (!menu) return nullptr;
    // The menu is not popped up here, so the signal is sent by hand to let its handlers fill in
    // the entries before they are searched. Labels must then match exactly.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
        if (a->text() == label) return a;
    return nullptr;
}

} // namespace

// Each case starts its own main window through startMain, puts a caret or an encoding into a
// document and reads the result back from the status panel. The expected text is "Ln x, Col y",
// four spaces and the encoding's label, with lines and columns counted from 1. Most reads use
// QTRY_COMPARE, which keeps running the event loop until the text matches or time runs out, so an
// update may arrive late.
class TestLineView : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lineNumbersInEveryWindow();
    void caretPanel_data();
    void caretPanel();
    void caretPanelFollowsKeysAndEdits();
    void caretPanelFollowsTheActiveWindow();
    void caretPanelShowsTheEncodingCommandsChose();
};

// Qt Test runs this before each data row as well as each plain case, so settings written by one
// row do not reach the next.
void TestLineView::init() {
    clearSettings();
}

// Runs after a failed case too, so a chooser or dialog responder left behind does not disturb the
// following one.
void TestLineView::cleanup() {
    closeChooser();
    platform::setDialogResponder({});
}

// Goes through three states of the menu item: on with two documents, off with the same two, then
// off while a third opens and on again for all three.
void TestLineView::lineNumbersInEveryWindow() {
    auto w = startMain();
    w->NewDocument();
    closeChooser();
    QAction* item = w->findChild<QAction*>("mnuViewLineNumbers");
    QVERIFY(item->isCheckable());
    QVERIFY(item->isChecked());
    // Measurements taken with the gutter shown. They are matched by index with the documents after
    // the switch, which relies on documents() keeping its order.
    struct Seen {
        QRect geometry;
        int textLeft;
        int margin;
    };
    QList<Seen> shown;
    for (frmDocument* doc : w->documents()) {
        QVERIFY(!doc->LineNumbers->isHidden());
        // isVisible() asks more than the line before: the ancestors must be shown too, so the
        // gutter of the window behind counts as well.
        QVERIFY(doc->LineNumbers->isVisible());
        QCOMPARE(doc->rtfText->leftMargin(), doc->LineNumbers->areaWidth());
        shown << Seen{doc->rtfText->geometry(), doc->rtfText->viewport()->x(),
                      doc->rtfText->rightMargin()};
    }

    item->trigger();
    QVERIFY(!item->isChecked());
    const QList<frmDocument*> docs = w->documents();
    // One document from startMain and one from NewDocument. The check also keeps the index into
    // the stored measurements within range.
    QCOMPARE(docs.size(), 2);
    for (int i = 0; i < docs.size(); ++i) {
        frmDocument* doc = docs.at(i);
        QVERIFY(doc->LineNumbers->isHidden());
        QCOMPARE(doc->rtfText->leftMargin(), 0);
        // The text starts where the gutter did; the control and its wrapping width stay.
        QCOMPARE(doc->rtfText->viewport()->x(),
                 shown.at(i).textLeft - doc->LineNumbers->areaWidth());
        QCOMPARE(doc->rtfText->geometry(), shown.at(i).geometry);
        QCOMPARE(doc->rtfText->rightMargin(), shown.at(i).margin);
    }
    // A window opened while the item is off shows none either, until it is on again.
    w->NewDocument();
    closeChooser();
    QVERIFY(w->activeDocument()->LineNumbers->isHidden());
    QCOMPARE(w->activeDocument()->rtfText->leftMargin(), 0);
    item->trigger();
    QVERIFY(item->isChecked());
    for (frmDocument* doc : w->documents()) {
        QVERIFY(doc->LineNumbers->isVisible());
        QCOMPARE(doc->rtfText->leftMargin(), doc->LineNumbers->areaWidth());
    }
}

// Offsets count characters of the text as set, so CR LF takes two and a lone LF takes one. "<p>"
// CR LF fills 0 to 4, "ab" LF 5 to 7 and "cd" CR LF 8 to 11, which puts the wrapped line at 12.
void TestLineView::caretPanel_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("expected");
    // Lines: "<p>" CR LF, "ab" LF, "cd" CR LF, a line that wraps, CR LF, "end".
    const int wrapped = 12;
    // Must equal the length caretPanel builds: 400 repeats of the five characters "abcd ".
    const int wrappedLength = 2000;
    QTest::newRow("start") << 0 << "Ln 1, Col 1";
    QTest::newRow("end of the first line") << 3 << "Ln 1, Col 4";
    QTest::newRow("after a CR LF") << 5 << "Ln 2, Col 1";
    QTest::newRow("before a lone LF") << 7 << "Ln 2, Col 3";
    QTest::newRow("after a lone LF") << 9 << "Ln 3, Col 2";
    QTest::newRow("wrapped line, first row") << wrapped + 4 << "Ln 4, Col 5";
    // Offset 2009 lies 1997 characters into the line, so the column is 1998. Wrapping must change
    // neither number: the line stays 4 and the column goes on counting from the line's start.
    QTest::newRow("wrapped line, a later row")
        << wrapped + wrappedLength - 3 << QStringLiteral("Ln 4, Col %1").arg(wrappedLength - 2);
    // The wrapped line ends at 2012 and its CR LF at 2014, where "end" begins. Offset 2017 is
    // behind its last letter, hence column 4.
    QTest::newRow("end of the text") << wrapped + wrappedLength + 5 << "Ln 5, Col 4";
}

void TestLineView::caretPanel() {
    QFETCH(int, offset);
    QFETCH(QString, expected);
    auto w = startMain();
    closeChooser();
    platform::RichTextBox* rtf = w->activeDocument()->rtfText;
    rtf->setText(QStringLiteral("<p>\r\nab\ncd\r\n") + QStringLiteral("abcd ").repeated(400) +
                 QStringLiteral("\r\nend"));
    rtf->setSelStart(offset);
    QTRY_COMPARE(statusPanel(*w)->text(), expected + QStringLiteral("    UTF-8"));
    // Shows that the text really wraps at this window size. Without wrapping, the expected "Ln 4"
    // would prove nothing about later rows.
    if (QTest::currentDataTag() == QByteArrayLiteral("wrapped line, a later row")) {
        // The caret is on a row of its own below the line's first.
        QTextCursor start = rtf->textCursor();
        // StartOfBlock goes to the start of the whole line; StartOfLine would stop at the start of
        // the current row and compare that row with itself. The cursor is a copy, so the caret
        // stays put.
        start.movePosition(QTextCursor::StartOfBlock);
        QVERIFY(rtf->cursorRect().top() > rtf->cursorRect(start).top());
    }
}

void TestLineView::caretPanelFollowsKeysAndEdits() {
    auto w = startMain();
    closeChooser();
    frmDocument* doc = w->activeDocument();
    doc->rtfText->setText(QStringLiteral("first\r\nsecond\nthird"));
    doc->rtfText->setSelStart(0);
    doc->rtfText->setFocus();
    QLabel* panel = statusPanel(*w);
    QTest::keyClick(doc->rtfText, Qt::Key_Down);
    QTRY_COMPARE(panel->text(), QStringLiteral("Ln 2, Col 1    UTF-8"));
    QTest::keyClick(doc->rtfText, Qt::Key_End);
    // "second" has six letters, and the caret behind the last one is in column 7.
    QTRY_COMPARE(panel->text(), QStringLiteral("Ln 2, Col 7    UTF-8"));
    QTest::keyClick(doc->rtfText, Qt::Key_Return);
    QTRY_COMPARE(panel->text(), QStringLiteral("Ln 3, Col 1    UTF-8"));
    QTest::keyClicks(doc->rtfText, "ab");
    QTRY_COMPARE(panel->text(), QStringLiteral("Ln 3, Col 3    UTF-8"));
    // A break in place of the character before the caret.
    doc->rtfText->setSelStart(doc->rtfText->selStart() - 1);
    doc->rtfText->setSelLength(1);
    doc->rtfText->setSelText(QStringLiteral("\n"));
    QTRY_COMPARE(panel->text(), QStringLiteral("Ln 4, Col 1    UTF-8"));
}

void TestLineView::caretPanelFollowsTheActiveWindow() {
    auto w = startMain();
    frmDocument* first = w->activeDocument();
    first->rtfText->setText(QStringLiteral("a\r\nbc"));
    first->rtfText->setSelStart(4);
    w->NewDocument();
    closeChooser();
    frmDocument* second = w->activeDocument();
    second->rtfText->setText(QStringLiteral("xyz"));
    second->rtfText->setSelStart(2);
    // The two documents now differ in line, column and encoding, so a panel still showing the
    // wrong one cannot pass.
    second->SetEncoding(platform::TextEncoding::windows1252());
    QLabel* panel = statusPanel(*w);
    QTRY_COMPARE(panel->text(), QStringLiteral("Ln 1, Col 3    Windows-1252"));

    w->mdiArea()->setActiveSubWindow(subWindowOf(first));
    QCOMPARE(w->activeDocument(), first);
    QTRY_COMPARE(panel->text(), QStringLiteral("Ln 2, Col 2    UTF-8"));
    // The caret of a window in the background leaves the panel alone.
    second->rtfText->setSelStart(0);
    second->SetEncoding(platform::TextEncoding::utf8(true));
    // A plain wait followed by one comparison, because QTRY_COMPARE would succeed at once on the
    // old text and miss an update that comes late.
    QTest::qWait(20);
    QCOMPARE(panel->text(), QStringLiteral("Ln 2, Col 2    UTF-8"));
    // The changes made in the background appear as soon as their window is active.
    w->mdiArea()->setActiveSubWindow(subWindowOf(second));
    QTRY_COMPARE(panel->text(), QStringLiteral("Ln 1, Col 1    UTF-8 with BOM"));

    // Closing: the window left active shows, and with none left, the panel's caption.
    w->findChild<QAction*>("mnuFileClose")->trigger();
    QTRY_COMPARE(w->activeDocument(), first);
    QTRY_COMPARE(panel->text(), QStringLiteral("Ln 2, Col 2    UTF-8"));
    w->findChild<QAction*>("mnuFileClose")->trigger();
    QTRY_VERIFY(w->documents().isEmpty());
    QTRY_COMPARE(panel->text(), QStringLiteral("Status"));
    w->NewDocument();
    closeChooser();
    QTRY_COMPARE(panel->text(), QStringLiteral("Ln 1, Col 1    UTF-8"));
}

void TestLineView::caretPanelShowsTheEncodingCommandsChose() {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("page.html"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The byte E9 followed by "<" is not valid UTF-8, and the panel is expected to show
        // Windows-1252 after opening. The "<" also ends the hex escape, as it is no hex digit.
        f.write("<p>caf\xe9</p>\r\n");
    }
    DialogAnswers answers;
    auto w = startMain();
    closeChooser();
    // The reply has to be in place before the trigger, because the command asks for the path while
    // trigger() runs. It is emptied afterwards so that later commands do not get the same path.
    answers.reply = {true, path, {}};
    w->findChild<QAction*>("mnuFileOpen")->trigger();
    answers.reply = {};
    QVERIFY(answers.messages.isEmpty());
    frmDocument* doc = w->activeDocument();
    doc->rtfText->setSelStart(6);
    QLabel* panel = statusPanel(*w);
    QTRY_COMPARE(panel->text(), QStringLiteral("Ln 1, Col 7    Windows-1252"));

    encodingItem(*w, "mnuEncodingReopen", QStringLiteral("ISO-8859-15"))->trigger();
    QVERIFY(answers.messages.isEmpty());
    QCOMPARE(doc->Encoding.label(), QStringLiteral("ISO-8859-15"));
    // Only the ending is compared, so the case does not depend on where the caret lands after the
    // file is read again.
    QTRY_VERIFY(panel->text().endsWith(QStringLiteral("    ISO-8859-15")));

    encodingItem(*w, "mnuEncodingSave", QStringLiteral("UTF-16 LE"))->trigger();
    QVERIFY(answers.messages.isEmpty());
    // The document has a file, so choosing a save encoding writes it straight away and leaves
    // nothing unsaved.
    QVERIFY(!doc->IsModified());
    QTRY_VERIFY(panel->text().endsWith(QStringLiteral("    UTF-16 LE")));

    // Without a file, the encoding is the document's at once, while Save As asks for a name.
    w->NewDocument();
    closeChooser();
    encodingItem(*w, "mnuEncodingSave", QStringLiteral("Windows-1252"))->trigger();
    QTRY_COMPARE(panel->text(), QStringLiteral("Ln 1, Col 1    Windows-1252"));
    // Save As does not block: trigger() has returned while its window is still open, so the test
    // has to close it.
    QVERIFY(frmSaveAs::current());
    frmSaveAs::current()->close();
}

// The class with Q_OBJECT lives in this source file, so moc's output has to be included below for
// its meta-object to be linked.
NORDIG_TEST_MAIN(TestLineView)
#include "tst_lineview.moc"
