// Start-up with the coloured skeleton and the chooser, the browser engine left for the first
// preview, the commands that make documents from the skeleton, the refresh commands, and the
// chooser's "Open Existing" hand-over.

#include "TestMain.h"
#include "app/ShellSupport.h"
#include "app/Skeleton.h"
#include "colour/ColorCode.h"
#include "editor/Preview.h"
#include "platform/ProgressBar.h"
#include "platform/RichTextBox.h"

#include <QAction>
#include <QOpenGLContext>
#include <QPushButton>
#include <QSignalSpy>

using namespace shell;

namespace {
// Fixed numbers, not reads of ColorCode: a palette that comes up wrong fails the comparison
// instead of moving the expected colours with it.
constexpr int Black = 0, Tag = 10485760, Comment = 8421440;

// The colours a whole-document pass gives a text of plain tags and comments.
QList<int> expectedColours(const QString& t) {
    // Text outside tags keeps this fill. Attribute values get no colour of their own here, so the
    // helper suits only texts without attributes.
    QList<int> out(t.size(), Black);
    int i = 0;
    // The text must close each tag and comment, because the scan resumes just past the end it
    // found.
    while ((i = int(t.indexOf('<', i))) >= 0) {
        // A comment opens with "<!-" and closes with "->", so a ">" inside it does not end it. In
        // "x <b>y</b> <!-- c --> z" the comment starts at 11, "->" is found at 19, and end is 20,
        // the offset of the ">".
        const bool comment = t.mid(i, 3) == "<!-";
        const int end = comment ? int(t.indexOf("->", i)) + 1 : int(t.indexOf('>', i));
        for (int k = i; k <= end; ++k)
            out[k] = comment ? Comment : Tag;
        i = end + 1;
    }
    return out;
}

// Writes the bytes as given, so a test controls encoding and line breaks. A short write aborts the
// run like a failed open, and the file is closed by the time the caller has the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
    return f.fileName();
}

// Answers every dialog by choosing path, and records what was asked.
void chooseFileInDialogs(const QString& path, QList<platform::DialogRequest>* requests = nullptr) {
    // The path is copied into the responder, but the list is held by pointer and must outlive any
    // dialog that may still be answered.
    platform::setDialogResponder([path, requests](const platform::DialogRequest& q) {
        if (requests) *requests << q;
        platform::DialogReply r;
        r.accepted = true;
        r.fileName = path;
        return r;
    });
}

// Whether the browser engine's library is mapped into this process.
bool engineLoaded() {
    // Linux lists a process's mapped files here. If the list cannot be opened the answer is false,
    // the same as for an engine that is not loaded.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

void pressButton(QWidget* parent, const char* name) {
    auto* b = parent->findChild<QPushButton*>(name);
    // A missing button fails the test, but QVERIFY2 returns from this helper only, so the calling
    // test carries on with its next line.
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row. Settings, typing state and the chooser live
    // outside the main window a test makes, so they would otherwise carry over.
    void init() {
        clearSettings();
        ColorCode::ColorState = {};
        closeChooser();
    }
    void cleanup() {
        // Runs after a failed test too. The responder may refer to locals of the test that has
        // just returned, so it must not stay installed.
        platform::setDialogResponder({});
        closeChooser();
    }
    void startsWithTheColouredSkeletonAndTheChooser();
    void typingAfterStartUpIsBlack();
    void browserEngineWaitsForTheFirstPreview();
    void documentsFromTheSkeleton_data();
    void documentsFromTheSkeleton();
    void refreshCommandsRecolour_data();
    void refreshCommandsRecolour();
    void openExistingFillsTheActiveDocument();
    void openExistingWithNoDocumentMakesOne();
    void openExistingCancelled();
};

void TestStartup::startsWithTheColouredSkeletonAndTheChooser() {
    auto w = startMain();
    QCOMPARE(w->documents().size(), 1);
    frmDocument* doc = w->activeDocument();
    QCOMPARE(doc->windowTitle(), QString("Document 1"));
    QCOMPARE(w->windowTitle(), QString("Nordig HTML: Untitled"));
    platform::RichTextBox& rtf = *doc->rtfText;
    QCOMPARE(rtf.text(), app::SkeletonText());
    // The comparison above follows any change to SkeletonText(); the literal length catches a
    // change to the skeleton itself.
    QCOMPARE(rtf.textLength(), 210);
    QCOMPARE(colours(rtf), expectedColours(app::SkeletonText()));
    QCOMPARE(rtf.selStart(), 0);
    QCOMPARE(rtf.selLength(), 0);
    QVERIFY(rtf.isVisible());
    QCOMPARE(rtf.focusPolicy(), Qt::StrongFocus);
    QVERIFY(!doc->PrgBar->isVisible());
    QCOMPARE(ColorCode::DefaultColor, QString("0"));
    // Qt returns null only when every override cursor that was set has been restored, so start-up
    // leaves no cursor behind.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // The one chooser, above the main window.
    frmFrontEdit* chooser = frmFrontEdit::current();
    QVERIFY(chooser);
    QVERIFY(chooser->isVisible());
    // Above the main window, as a window of its own (under the main window's own dialogs,
    // which a window kept above everything would hide).
    QVERIFY(!(chooser->windowFlags() & Qt::WindowStaysOnTopHint));
    // A widget has a window handle only once its native window exists, so this is checked before
    // the handle is dereferenced.
    QVERIFY(chooser->windowHandle());
    QCOMPARE(chooser->windowHandle()->transientParent(), w->windowHandle());
    const QWidgetList tops = QApplication::topLevelWidgets();
    QCOMPARE(
        std::count_if(tops.begin(), tops.end(),
                      [](QWidget* t) { return qobject_cast<frmFrontEdit*>(t) && t->isVisible(); }),
        1);
}

void TestStartup::typingAfterStartUpIsBlack() {
    auto w = startMain();
    closeChooser();
    platform::RichTextBox* rtf = w->activeDocument()->rtfText;
    rtf->setFocus();
    // The 8 is the six characters of "<body>" plus the two of the line break, CR and LF.
    const int body = int(app::SkeletonText().indexOf("<body>")) + 8; // the line after <body>
    rtf->setSelStart(body);
    QTest::keyClicks(rtf, "Hi");
    QCOMPARE(rtf->textRange(body, 2), QString("Hi"));
    QCOMPARE(rtf->colorAt(body), Black);
    QCOMPARE(rtf->colorAt(body + 1), Black);
}

// No earlier test in this process may open a preview, or the library would already be mapped when
// the first checks run.
void TestStartup::browserEngineWaitsForTheFirstPreview() {
    auto w = startMain();
    closeChooser();
    QVERIFY(!engineLoaded());
    // Nor is the OpenGL context the engine shares made: making it loads the driver.
    QCOMPARE(QOpenGLContext::globalShareContext(), nullptr);
    QVERIFY(!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    frmDocument* doc = w->activeDocument();
    // The spy is attached before the toggle so that a load finishing during the call is recorded
    // too.
    QSignalSpy loaded(doc->View, &editor::BrowserView::loadFinished);
    doc->TogglePreview();
    // wait() reports only a signal that arrives while it is waiting; the second test accepts a
    // load that had finished before.
    QVERIFY(loaded.wait(30000) || !loaded.isEmpty());
    QCOMPARE(loaded.constFirst().constFirst().toBool(), true);
    QVERIFY(engineLoaded());
    QVERIFY(QOpenGLContext::globalShareContext());
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
}

// "skeleton" says whether the command fills the new document with the skeleton. File > New gives
// an empty one.
void TestStartup::documentsFromTheSkeleton_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("skeleton");
    QTest::newRow("toolbar New") << "New" << true;
    QTest::newRow("Window > New Window") << "mnuWindowNewWindow" << true;
    QTest::newRow("File > New") << "mnuFileNew" << false;
}

void TestStartup::documentsFromTheSkeleton() {
    QFETCH(QString, command);
    QFETCH(bool, skeleton);
    auto w = startMain();
    closeChooser();
    // "New" is the key of a toolbar button; the other rows give the object name of a menu action.
    QAction* action =
        command == "New" ? w->toolbarButton(command) : w->findChild<QAction*>(command);
    QVERIFY(action);
    action->trigger();
    frmDocument* doc = w->activeDocument();
    // Start-up has already made Document 1, so the command's own document is the second.
    QCOMPARE(doc->windowTitle(), QString("Document 2"));
    const QString text = skeleton ? app::SkeletonText() : QString();
    QCOMPARE(doc->rtfText->text(), text);
    QCOMPARE(colours(*doc->rtfText), expectedColours(text));
    QCOMPARE(doc->rtfText->selStart(), 0);
    // Every new document window brings the chooser back.
    QVERIFY(frmFrontEdit::current());
}

void TestStartup::refreshCommandsRecolour_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("View > Refresh") << "mnuViewRefresh";
    QTest::newRow("toolbar RefreshCol") << "RefreshCol";
}

void TestStartup::refreshCommandsRecolour() {
    QFETCH(QString, command);
    auto w = startMain();
    closeChooser();
    platform::RichTextBox* rtf = w->activeDocument()->rtfText;
    const QString text = "x <b>y</b> <!-- c --> z";
    rtf->setText(text);
    // The caret is moved off 0 so that finding it at 0 afterwards shows the refresh put it there.
    rtf->setSelStart(5);
    // A default colour other than black serves two checks: plain text must still come out black,
    // and the refresh must leave this value alone.
    ColorCode::DefaultColor = "128";
    QAction* action =
        command == "RefreshCol" ? w->toolbarButton(command) : w->findChild<QAction*>(command);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(colours(*rtf), expectedColours(text));
    QCOMPARE(rtf->selStart(), 0);
    QCOMPARE(ColorCode::DefaultColor, QString("128")); // the palette is not reset
}

void TestStartup::openExistingFillsTheActiveDocument() {
    QTemporaryDir dir;
    // \xe9 is one Latin-1 byte and not valid UTF-8 here, so the text matches below only if the
    // file is read as a single-byte encoding.
    const QString path = writeFile(dir, "page.htm", "<p>caf\xe9</p>\r\n<!-- n -->\r\n");
    auto w = startMain();
    // With a second document open, the test can tell the active one, which must be filled, from
    // the first, which must keep its skeleton.
    w->NewDocument();
    frmDocument* doc = w->activeDocument();
    QList<platform::DialogRequest> requests;
    chooseFileInDialogs(path, &requests);
    frmFrontEdit* chooser = frmFrontEdit::current();
    QVERIFY(chooser);
    // The responder answers during the click, so the file is already loaded when the call returns.
    pressButton(chooser, "Command2");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().kind, platform::DialogRequest::Open);
    const QString text = QString::fromLatin1("<p>caf\xe9</p>\r\n<!-- n -->\r\n");
    QCOMPARE(doc->rtfText->text(), text);
    QCOMPARE(colours(*doc->rtfText), expectedColours(text));
    QCOMPARE(doc->windowTitle(), path);
    QCOMPARE(w->windowTitle(), "Nordig HTML: " + path);
    QCOMPARE(w->documents().at(0)->rtfText->text(), app::SkeletonText());
    QCOMPARE(frmFrontEdit::current(), nullptr);
}

void TestStartup::openExistingWithNoDocumentMakesOne() {
    QTemporaryDir dir;
    const QString path = writeFile(dir, "notes.txt", "plain");
    auto w = startMain();
    // Closing the start-up document leaves the chooser with no document to fill, so opening a file
    // has to create one.
    w->findChild<QAction*>("mnuFileClose")->trigger();
    QVERIFY(w->documents().isEmpty());
    chooseFileInDialogs(path);
    pressButton(frmFrontEdit::current(), "Command2");
    QCOMPARE(w->documents().size(), 1);
    QCOMPARE(w->activeDocument()->rtfText->text(), QString("plain"));
    QCOMPARE(w->activeDocument()->windowTitle(), path);
}

void TestStartup::openExistingCancelled() {
    auto w = startMain();
    int messages = 0;
    // A default reply stands for a cancelled dialog. Message boxes are counted because cancelling
    // must not bring one up.
    platform::setDialogResponder([&](const platform::DialogRequest& q) {
        messages += q.kind == platform::DialogRequest::Message;
        return platform::DialogReply{};
    });
    frmFrontEdit* chooser = frmFrontEdit::current();
    pressButton(chooser, "Command2");
    // The same chooser object must still be there, not a new one opened in its place.
    QCOMPARE(frmFrontEdit::current(), chooser);
    QVERIFY(chooser->isVisible());
    QCOMPARE(messages, 0);
    QCOMPARE(w->activeDocument()->rtfText->text(), app::SkeletonText());
    QCOMPARE(w->activeDocument()->windowTitle(), QString("Document 1"));
}

NORDIG_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
