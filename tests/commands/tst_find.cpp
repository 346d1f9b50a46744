// Find: the match from the caret with or without the letter case, as a whole word, backwards,
// round the ends of the text and over line breaks; the find dialog, F3 and Shift+F3, and the
// status bar's notes.

#include "../app/ShellSupport.h"
#include "TestHost.h"
#include "TestMain.h"
#include "commands/FindText.h"
#include "commands/frmFind.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

using commands::FindInText;
using commands::FindOptions;
using commands::FindResult;

// Checks searching at three levels: FindInText() on plain strings, FindInActiveDocument() with its
// selection and status bar notes, and the find dialog with its repeat keys. init() gives each test
// either a light TestHost or a full main window, and host() and rtf() hide which one is in use.
// Positions are character offsets in which a CR LF break counts as two. The last search outlives
// the dialog and the window, so the test that needs an empty search history has to be the first
// slot.
class TestFind : public QObject {
    Q_OBJECT

    // Only the tests of the main window's menus, keys and caret panel build one; the others
    // work on a host of their own.
    std::unique_ptr<frmMain> m_main;
    std::unique_ptr<TestHost> m_host;
    // Exactly one of the two pointers is set by init(). The cast gives both branches of the
    // conditional the common type MainWindowHost.
    MainWindowHost& host() { return m_main ? static_cast<MainWindowHost&>(*m_main) : *m_host; }
    platform::RichTextBox* rtf() { return host().activeDocument()->rtfText; }

private slots:
    void init();
    void cleanup();
    void againKeyBeforeAnySearchShowsTheDialog(); // first: nothing searched yet in this process
    void cases_data();
    void cases();
    void dialogFindsAndSelects();
    void againKeysRepeatTheLastSearch();
    void notesInTheStatusBar();
    void notesGiveWayToTheCaret_data();
    void notesGiveWayToTheCaret();
    void selectionFillsTheBox();
};

void TestFind::init() {
    shell::clearSettings();
    // These names must match the slots letter for letter. A listed test has a null m_main and an
    // unlisted one a null m_host, so a test that changes its host must change its entry here too.
    static const QStringList ownHost = {"cases", "notesInTheStatusBar", "selectionFillsTheBox"};
    if (ownHost.contains(QString::fromLatin1(QTest::currentTestFunction()))) {
        m_host = std::make_unique<TestHost>();
        m_host->NewDocument();
        return;
    }
    m_main = shell::startMain();
    shell::closeChooser();
}

void TestFind::cleanup() {
    // The dialog is closed while the host it was shown for still exists.
    if (frmFind* f = frmFind::current()) f->close();
    m_main.reset();
    m_host.reset();
    shell::closeChooser();
}

void TestFind::againKeyBeforeAnySearchShowsTheDialog() {
    // With nothing to repeat, the command must open the dialog and leave the selection empty.
    m_main->findChild<QAction*>("mnuFindNext")->trigger();
    QVERIFY(frmFind::current());
    QCOMPARE(rtf()->selLength(), 0);
}

void TestFind::cases_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("start"); // -1: none
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("wrapped");
    // The words start at 0, 6, 12 and 18, and the text is 24 characters long; the expected
    // positions below follow from that.
    const QString t = "Table table TABLE tables";
    QTest::newRow("any case") << t << "table" << 1 << false << false << false << 6 << 5 << false;
    QTest::newRow("match case") << t << "TABLE" << 0 << true << false << false << 12 << 5 << false;
    // A forward search accepts a match that starts exactly at the caret, here 6.
    QTest::newRow("at the caret counts")
        << t << "table" << 6 << true << false << false << 6 << 5 << false;
    // From 13 the third word has already begun and the fourth goes on with an s, so the search
    // wraps round to 0.
    QTest::newRow("whole word leaves out tables")
        << t << "table" << 13 << false << true << false << 0 << 5 << true;
    // The third word holds these letters at 13, one before the caret, so the match is the one at
    // 19 inside the last word.
    QTest::newRow("part of a word")
        << t << "able" << 14 << false << false << false << 19 << 4 << false;
    QTest::newRow("wraps to the start")
        << t << "Table" << 1 << true << false << false << 0 << 5 << true;
    // Backwards, a match may end exactly at the caret: the word from 6 to 11 counts when the caret
    // is at 11.
    QTest::newRow("previous ends before the caret")
        << t << "table" << 11 << false << false << true << 6 << 5 << false;
    // No match ends by 3, so the search goes on from the end and takes the first five letters of
    // the last word, at 18.
    QTest::newRow("previous wraps to the end")
        << t << "table" << 3 << false << false << true << 18 << 5 << true;
    QTest::newRow("previous whole word")
        << t << "table" << 24 << false << true << true << 12 << 5 << false;
    // A failed search reports no wrap, although the whole text was looked through.
    QTest::newRow("no match") << t << "chair" << 0 << false << false << false << -1 << 0 << false;
    QTest::newRow("empty text to find")
        << t << "" << 0 << false << false << false << -1 << 0 << false;
    QTest::newRow("on a later line") << "<p>\r\n<b>x</b>\r\n<b>"
                                     << "<B>" << 1 << false << false << false << 5 << 3 << false;
    // The length is that of the text matched, not of the text asked for: 4 for the closing tag, 1
    // for the lone LF and 3 for the opening tag make 8, while the needle has 9.
    QTest::newRow("across a line break, any kind")
        << "a</p>\n<p>b"
        << "</p>\r\n<p>" << 0 << false << false << false << 1 << 8 << false;
    // The reverse case: a needle of 8 characters with a lone LF matches 9 in the text. A caller
    // that selected the needle's length would be one short.
    QTest::newRow("across a crlf break")
        << "x</p>\r\n<p>"
        << "</p>\n<p>" << 0 << false << false << false << 1 << 9 << false;
    // The angle brackets on both sides count as word ends.
    QTest::newRow("whole word next to markup")
        << "<b>word</b>words"
        << "word" << 0 << false << true << false << 3 << 4 << false;
    // The first word ends in an accented letter that is not taken for a plain e, so the match is
    // the second word, at 5.
    QTest::newRow("accented letters join words") << QString::fromUtf8("caf\u00e9 cafe") << "cafe"
                                                 << 0 << false << true << false << 5 << 4 << false;
}

void TestFind::cases() {
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(int, from);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(bool, backwards);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(bool, wrapped);
    FindOptions o;
    o.matchCase = matchCase;
    o.wholeWord = wholeWord;
    o.backwards = backwards;
    const FindResult r = FindInText(text, needle, from, o);
    QCOMPARE(r.start, start);
    // The length has no meaning without a match and is not compared then.
    if (start >= 0) QCOMPARE(r.length, length);
    QCOMPARE(r.wrapped, wrapped);
}

void TestFind::dialogFindsAndSelects() {
    // The skeleton, then many lines, then a word far below the first screen.
    QString text = rtf()->text();
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("<p>line %1</p>\r\n").arg(i);
    text += QStringLiteral("<p>needle</p>\r\n");
    rtf()->setText(text);
    rtf()->setSelStart(0);
    m_main->findChild<QAction*>("mnuFind")->trigger();
    frmFind* f = frmFind::current();
    QVERIFY(f);
    QCOMPARE(m_main->findChild<QAction*>("mnuFind")->shortcut(), QKeySequence(QKeySequence::Find));
    auto* box = f->findChild<QLineEdit*>("txtFind");
    QCOMPARE(f->focusWidget(), box);
    // Typed in capitals, to show that the letter case is ignored unless the box is ticked.
    QTest::keyClicks(box, "NEEDLE");
    QTest::keyClick(box, Qt::Key_Return); // Find Next is the default button
    // The index in the string equals the caret position only if the editor counts each CR LF as
    // two characters. Over 400 lines any other count would be far off.
    const int at = int(text.indexOf("needle"));
    QCOMPARE(rtf()->selStart(), at);
    QCOMPARE(rtf()->selText(), QString("needle"));
    // Brought into view.
    QVERIFY(rtf()->viewport()->rect().contains(rtf()->cursorRect()));
    // Match case finds nothing now; the selection stays.
    f->findChild<QCheckBox*>("chkMatchCase")->setChecked(true);
    QTest::mouseClick(f->findChild<QPushButton*>("cmdFindNext"), Qt::LeftButton);
    QCOMPARE(rtf()->selStart(), at);
    // Previous from the match goes to the one before.
    f->findChild<QCheckBox*>("chkMatchCase")->setChecked(false);
    // This text occurs once, just above the selected word, so only a backward search reaches it
    // without wrapping.
    box->setText("line 399");
    QTest::mouseClick(f->findChild<QPushButton*>("cmdFindPrevious"), Qt::LeftButton);
    QCOMPARE(rtf()->selText(), QString("line 399"));
    QVERIFY(rtf()->selStart() < at);
}

void TestFind::againKeysRepeatTheLastSearch() {
    // The three matches are at 2, 6 and 10.
    rtf()->setText("a x b x c x");
    rtf()->setSelStart(0);
    frmFind::ShowFind(m_main.get());
    frmFind::current()->findChild<QLineEdit*>("txtFind")->setText("x");
    frmFind::current()->cmdFindNext_Click();
    QCOMPARE(rtf()->selStart(), 2);
    // The repeat keys must work from the remembered text, without the dialog.
    frmFind::current()->close();
    QAction* next = m_main->findChild<QAction*>("mnuFindNext");
    QAction* previous = m_main->findChild<QAction*>("findPreviousKey");
    QCOMPARE(next->shortcut(), QKeySequence(Qt::Key_F3));
    QCOMPARE(previous->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    // The match at 2 is still selected, and the search has to start behind it; starting at 2 would
    // find the same match again.
    next->trigger();
    QCOMPARE(rtf()->selStart(), 6);
    next->trigger();
    QCOMPARE(rtf()->selStart(), 10);
    // Going back from the match at 10 must start at its beginning. From its end at 11 the same
    // match would count again.
    previous->trigger();
    QCOMPARE(rtf()->selStart(), 6);
    // From the caret: moved elsewhere, F3 goes on from there.
    rtf()->setSelStart(7);
    // The step before went backwards, yet this command goes forward: the direction belongs to the
    // key and is not remembered.
    next->trigger();
    QCOMPARE(rtf()->selStart(), 10);
}

void TestFind::notesInTheStatusBar() {
    rtf()->setText("one two one");
    // The matches are at 0 and 8. From 5 the second is reached directly, so no note appears; the
    // next search wraps to 0 and the backward one from there wraps to 8.
    rtf()->setSelStart(5);
    QVERIFY(commands::FindInActiveDocument(*m_host, "one", {}));
    QCOMPARE(rtf()->selStart(), 8);
    QVERIFY(m_host->bar->currentMessage().isEmpty());
    QVERIFY(commands::FindInActiveDocument(*m_host, "one", {}));
    QCOMPARE(rtf()->selStart(), 0);
    QVERIFY(m_host->bar->currentMessage().contains("start"));
    FindOptions back;
    back.backwards = true;
    QVERIFY(commands::FindInActiveDocument(*m_host, "one", back));
    QCOMPARE(rtf()->selStart(), 8);
    QVERIFY(m_host->bar->currentMessage().contains("end"));
    QVERIFY(!commands::FindInActiveDocument(*m_host, "three", {}));
    QCOMPARE(rtf()->selStart(), 8); // the selection stays
    QVERIFY(m_host->bar->currentMessage().contains("\"three\" was not found"));
    // With no document open nothing happens.
    m_host->activeDocument()->CloseWithoutAsking();
    // No event loop runs here, so deletions put off with deleteLater() must be carried out by hand
    // before the host is without a document.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!commands::FindInActiveDocument(*m_host, "one", {}));
}

void TestFind::notesGiveWayToTheCaret_data() {
    QTest::addColumn<QString>("then");
    QTest::newRow("a few seconds pass") << "wait";
    QTest::newRow("a key moves the caret") << "key";
    QTest::newRow("a click moves the caret") << "click";
}

void TestFind::notesGiveWayToTheCaret() {
    QFETCH(QString, then);
    // The window has to be on screen, since isVisible() is false for every child of a hidden one.
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    auto* panel = m_main->sbStatusBar()->findChild<QLabel*>("sbStatusBarPanel1");
    QStatusBar* bar = m_main->sbStatusBar();
    rtf()->setText("one two one");
    // One past the start of the last match, so that it no longer counts and the search wraps to 0
    // with a note.
    rtf()->setSelStart(9);
    QVERIFY(commands::FindInActiveDocument(*m_main, "one", {}));
    QVERIFY(bar->currentMessage().contains("start"));
    // A temporary status bar message hides the ordinary panels while it shows.
    QVERIFY(!panel->isVisible());
    if (then == "key") {
        // After a key or a click the note must be gone at once; the longer wait further down is
        // for the row that does nothing.
        QTest::keyClick(rtf(), Qt::Key_Right);
        QVERIFY(bar->currentMessage().isEmpty());
    } else if (then == "click") {
        QTest::mouseClick(rtf()->viewport(), Qt::LeftButton, {},
                          rtf()->cursorRect(rtf()->textCursor()).center() + QPoint(40, 0));
        QVERIFY(bar->currentMessage().isEmpty());
    }
    QTRY_VERIFY_WITH_TIMEOUT(bar->currentMessage().isEmpty(), 8000);
    QVERIFY(panel->isVisible());
    const auto [line, column] = rtf()->lineAndColumn(rtf()->textCursor().position());
    QTRY_COMPARE(panel->text(),
                 QStringLiteral("Ln %1, Col %2    UTF-8").arg(line + 1).arg(column + 1));
}

void TestFind::selectionFillsTheBox() {
    rtf()->setText("pick <em>this</em>\r\nnot\r\nthat");
    // Offsets 9 to 12 are the word inside the tag. It must arrive in the box already selected, so
    // that typing replaces it.
    rtf()->setSelStart(9);
    rtf()->setSelLength(4);
    frmFind::ShowFind(m_host.get());
    auto* box = frmFind::current()->findChild<QLineEdit*>("txtFind");
    QCOMPARE(box->text(), QString("this"));
    QCOMPARE(box->selectedText(), QString("this"));
    // A selection over lines is not what anyone searches for.
    rtf()->setSelStart(14);
    // From 14 the ten characters run over the first line break. The box keeps its old text, and
    // box stays usable only because the same dialog is shown again.
    rtf()->setSelLength(10);
    frmFind::ShowFind(m_host.get());
    QCOMPARE(box->text(), QString("this"));
}

NORDIG_TEST_MAIN(TestFind)
#include "tst_find.moc"
