// Nothing typed goes without a word: closing a document or the program with unsaved changes asks
// to save them first, and Cancel keeps every window and text as it was.

#include "TestMain.h"
#include "app/ShellSupport.h"
#include "commands/frmSaveAs.h"

#include <QCloseEvent>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace shell;
using platform::Answer;
using platform::DialogRequest;

namespace {

using Answers = shell::QuestionAnswers;

} // namespace

// Makes documents modified by typing into them, closes them by the different routes and answers
// the question that comes up. The Answers object holds the replies in next and collects the
// questions, so a test can check how many came, in which order and with what text. The files lie
// in one temporary folder shared by all the tests, and are read back from disk to see what was
// really saved.
class TestClosing : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A document window holding a file's text, opened as File > Open does.
    frmDocument* openFile(frmMain& w, const QString& name, const QByteArray& bytes);
    void type(frmDocument* doc, const QString& text);

private slots:
    void init();
    void cleanup();

    void unmodifiedDocumentsCloseSilently();
    void closeAsks_data();
    void closeAsks();
    void closeBoxAndStripButtonAskToo();
    void saveWithoutAFileShowsSaveAsAndKeepsTheWindow();
    void exitAsksForEachInOrder_data();
    void exitAsksForEachInOrder();
};

void TestClosing::init() {
    clearSettings();
}

// A test may end with Save As or the chooser still open, as
// saveWithoutAFileShowsSaveAsAndKeepsTheWindow does on purpose. They are closed here so that the
// next test starts without them.
void TestClosing::cleanup() {
    if (frmSaveAs* d = frmSaveAs::current()) d->close();
    closeChooser();
    platform::setDialogResponder({});
}

// Writes the file, then goes through the menu commands, with a responder that names the file when
// the Open dialog is asked for. New comes first, and Open then fills that new window. The
// responder is removed at the end, so the replies for later questions have to be set up after the
// last call. Returns null if the file could not be written.
frmDocument* TestClosing::openFile(frmMain& w, const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return nullptr;
    f.close();
    platform::setDialogResponder([path](const DialogRequest& r) {
        platform::DialogReply reply;
        if (r.kind == DialogRequest::Open) reply = {true, path, {}};
        return reply;
    });
    w.mnuFileNew_Click();
    w.mnuFileOpen_Click();
    platform::setDialogResponder({});
    return w.activeDocument();
}

// Puts the caret at the end and sends key presses, so the document becomes modified in the way it
// does for a user.
void TestClosing::type(frmDocument* doc, const QString& text) {
    doc->rtfText->setSelStart(doc->rtfText->textLength());
    QTest::keyClicks(doc->rtfText, text);
}

void TestClosing::unmodifiedDocumentsCloseSilently() {
    auto w = startMain();
    closeChooser();
    w->mnuFileNew_Click();
    QVERIFY(openFile(*w, "plain.html", "<p>x</p>\r\n"));
    Answers answers;
    // Document 1 from the start, the one from File > New, and the one made by openFile, whose Open
    // took no window beyond it.
    QCOMPARE(w->documents().size(), 3);
    for (frmDocument* doc : w->documents())
        QVERIFY2(!doc->IsModified(), qPrintable(doc->windowTitle()));
    w->mnuFileClose_Click();
    QCOMPARE(w->documents().size(), 2);
    w->close();
    QVERIFY(answers.questions.isEmpty());
    QVERIFY(w->documents().isEmpty());
}

// The file column is what must be on disk afterwards. Only Save changes it; after Cancel the new
// text exists in the window alone.
void TestClosing::closeAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("save") << int(Answer::Save) << true << QByteArray("<p>x</p>typed\r\n");
    QTest::newRow("discard") << int(Answer::Discard) << true << QByteArray("<p>x</p>\r\n");
    QTest::newRow("cancel") << int(Answer::Cancel) << false << QByteArray("<p>x</p>\r\n");
}

void TestClosing::closeAsks() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QByteArray, file);
    auto w = startMain();
    closeChooser();
    frmDocument* doc = openFile(*w, "edited.html", "<p>x</p>\r\n");
    QVERIFY(doc);
    // The paragraph is 8 characters long, so the caret stands just before the line end and the
    // saved file reads as in the first row of the table.
    doc->rtfText->setSelStart(8);
    QTest::keyClicks(doc->rtfText, "typed");
    QVERIFY(doc->IsModified());
    const QString text = doc->rtfText->text();
    Answers answers;
    answers.next = {Answer(answer)};
    // Goes null when the document is deleted, which is how the test sees that it was closed. The
    // deferred deletes must have run before that is checked.
    QPointer<frmDocument> watch = doc;
    w->mnuFileClose_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(answers.questions.size(), 1);
    const DialogRequest q = answers.questions.first();
    QCOMPARE(q.text, QStringLiteral("Save changes to %1?").arg(m_dir.filePath("edited.html")));
    QCOMPARE(q.buttons, (QList<Answer>{Answer::Save, Answer::Discard, Answer::Cancel}));
    QCOMPARE(q.defaultButton, Answer::Save);
    QCOMPARE(bool(!watch), closed);
    QCOMPARE(fileBytes(m_dir.filePath("edited.html")), file);
    if (!closed) {
        QCOMPARE(w->activeDocument(), doc);
        QCOMPARE(doc->rtfText->text(), text);
        QVERIFY(doc->IsModified());
    }
}

void TestClosing::closeBoxAndStripButtonAskToo() {
    auto w = startMain();
    closeChooser();
    Answers answers;
    frmDocument* doc = w->activeDocument();
    type(doc, "x");
    // Two replies for two attempts: the close box of the window and the button on the strip. Had
    // one of them not asked, the count of questions would be 1.
    answers.next = {Answer::Cancel, Answer::Cancel};
    subWindowOf(doc)->close();
    QTest::mouseClick(w->Command5(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(answers.questions.size(), 2);
    QCOMPARE(w->documents().size(), 1);
    answers.next = {Answer::Discard};
    subWindowOf(doc)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w->documents().isEmpty());
}

// Document 1 has no file yet, so Save cannot finish at once and opens Save As. Until a name is
// given, the text exists nowhere else, so the window must stay and remain modified.
void TestClosing::saveWithoutAFileShowsSaveAsAndKeepsTheWindow() {
    auto w = startMain();
    closeChooser();
    Answers answers;
    frmDocument* doc = w->activeDocument();
    type(doc, "x");
    answers.next = {Answer::Save};
    w->mnuFileClose_Click();
    QCOMPARE(answers.questions.size(), 1);
    QVERIFY(frmSaveAs::current());
    QCOMPARE(w->documents(), QList<frmDocument*>{doc});
    QVERIFY(doc->IsModified());
}

// asked is smaller than the number of modified documents where Cancel ends the round early. In the
// last row the first file stays saved although the program does not end.
void TestClosing::exitAsksForEachInOrder_data() {
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("exits");
    QTest::addColumn<QByteArray>("firstFile");
    QTest::newRow("save, then discard")
        << QList<Answer>{Answer::Save, Answer::Discard} << 2 << true << QByteArray("a1\r\n");
    QTest::newRow("discard both") << QList<Answer>{Answer::Discard, Answer::Discard} << 2 << true
                                  << QByteArray("a\r\n");
    QTest::newRow("cancel at the first")
        << QList<Answer>{Answer::Cancel} << 1 << false << QByteArray("a\r\n");
    QTest::newRow("save the first, cancel at the second")
        << QList<Answer>{Answer::Save, Answer::Cancel} << 2 << false << QByteArray("a1\r\n");
}

void TestClosing::exitAsksForEachInOrder() {
    QFETCH(QList<Answer>, answers);
    QFETCH(int, asked);
    QFETCH(bool, exits);
    QFETCH(QByteArray, firstFile);
    // Gives the stored geometry a known value. The window is moved later on, so if a cancelled
    // exit stored its position, MainLeft would no longer be 1000.
    storeGeometry(1000, 1000, 6500, 6500);
    auto w = startMain();
    closeChooser();
    frmDocument* first = openFile(*w, "first.html", "a\r\n");
    // Stands between the two modified documents and must not be asked about, so the second
    // question is already for second.html.
    frmDocument* untouched = openFile(*w, "untouched.html", "u\r\n");
    frmDocument* second = openFile(*w, "second.html", "b\r\n");
    first->rtfText->setSelStart(1);
    QTest::keyClicks(first->rtfText, "1");
    second->rtfText->setSelStart(1);
    QTest::keyClicks(second->rtfText, "2");
    const int documents = int(w->documents().size());
    w->move(w->pos() + QPoint(40, 40)); // a geometry to store only if the program ends

    Answers replies;
    replies.next = answers;
    QSignalSpy unloaded(w.get(), &frmMain::unloaded);
    w->mnuFileExit_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(int(replies.questions.size()), asked);
    QCOMPARE(replies.questions.first().text,
             QStringLiteral("Save changes to %1?").arg(m_dir.filePath("first.html")));
    if (asked > 1)
        QCOMPARE(replies.questions.at(1).text,
                 QStringLiteral("Save changes to %1?").arg(m_dir.filePath("second.html")));
    QCOMPARE(unloaded.size(), exits ? 1 : 0);
    QCOMPARE(fileBytes(m_dir.filePath("first.html")), firstFile);
    // No row saves the second document, so its file keeps the old text in all of them.
    QCOMPARE(fileBytes(m_dir.filePath("second.html")), QByteArray("b\r\n"));
    if (exits) {
        QVERIFY(w->documents().isEmpty());
        return;
    }
    // Cancel: every window and text as it was, nothing stored.
    QCOMPARE(int(w->documents().size()), documents);
    QCOMPARE(second->rtfText->text(), QString("b2\r\n"));
    QCOMPARE(untouched->rtfText->text(), QString("u\r\n"));
    QVERIFY(second->IsModified());
    QCOMPARE(stored("MainLeft"), QString("1000"));
}

NORDIG_TEST_MAIN(TestClosing)
#include "tst_closing.moc"
