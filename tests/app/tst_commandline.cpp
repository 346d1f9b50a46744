// The command line: files named on it open as File > Open opens a file, each in its own document
// window, Document 1 taking the first; no template chooser comes up; --help and --version print
// and end. The start-up is run here as the program entry runs it (app/main.cpp): the chooser
// held from before the load step when there are files, then app::OpenFiles.

#include "DeepFolder.h"
#include "TestMain.h"
#include "app/CommandLineFiles.h"
#include "app/ShellSupport.h"
#include "app/SingleInstance.h"
#include "app/Skeleton.h"
#include "app/Version.h"
#include "commands/OpenFile.h"

#include <QAction>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

using namespace shell;

namespace {

// Whether a chooser is on screen, found among the top-level windows.
bool chooserShown() {
    // The list is kept in a variable because topLevelWidgets returns a new one on each call, and
    // begin and end have to come from the same list.
    const QWidgetList tops = QApplication::topLevelWidgets();
    return std::any_of(tops.begin(), tops.end(),
                       [](QWidget* t) { return qobject_cast<frmFrontEdit*>(t) && t->isVisible(); });
}

// What a document window shows of its file.
struct Opened {
    // Two ways of opening a file are compared by comparing two of these. The defaulted operator
    // goes through all the members, so a member added here is compared as well.
    QString caption, path, text;
    QString encoding;
    bool bom = false;
    QList<int> colours;
    bool modified = false;
    bool operator==(const Opened&) const = default;
};

// The values go in by position, in the order in which Opened declares them. The first four are all
// strings, so two of them swapped would still compile.
Opened openedIn(const frmDocument& doc) {
    return {doc.windowTitle(), doc.FilePath,          doc.rtfText->text(), doc.Encoding.name,
            doc.Encoding.bom,  colours(*doc.rtfText), doc.IsModified()};
}

// QCOMPARE finds this by the type of its argument and prints the result when two values differ.
// The text is given by its length alone, to keep the message short.
char* toString(const Opened& o) {
    return QTest::toString(QStringLiteral("caption %1, file %2, %3%4, %5 characters%6")
                               .arg(o.caption, o.path, o.encoding, o.bom ? " with BOM" : "")
                               .arg(o.text.size())
                               .arg(o.modified ? ", modified" : ""));
}

// The program run with the arguments, to its end.
struct Run {
    // The starting values describe a failure. A run that did not start or did not end in time
    // keeps them and so fails the tests that expect a normal exit.
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray out, err;
};

Run runProgram(const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(NORDIG_PROGRAM), args);
    Run r;
    if (!p.waitForStarted(30000) || !p.waitForFinished(60000)) {
        // After a timeout the process is killed and waited for, so that the QProcess is not
        // destroyed while its program still runs.
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitCode();
    r.status = p.exitStatus();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

// Covers the start with files in three steps: the functions that open files in a running main
// window, the making of absolute paths, and the built program itself, run as a process for its
// options. For the first group the order is that of a real start: a Hold on the chooser, then
// startMain, then the files. What File > Open makes of the same file serves as the measure.
class TestCommandLine : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The real path of the temporary folder, with links resolved, since the tests compare whole
    // paths and messages that contain them.
    QString m_root;
    QStringList m_files;
    QString m_unreadable;

    // Starts as the program entry does with these files on its command line.
    std::unique_ptr<frmMain> startWith(const QStringList& files) {
        // The hold has to exist before startMain, which would otherwise bring up the chooser. It
        // lasts to the end of this function, so it covers OpenFiles too and is released when the
        // window is returned.
        std::optional<frmFrontEdit::Hold> noChooser;
        if (!files.isEmpty()) noChooser.emplace();
        auto w = startMain();
        app::OpenFiles(*w, files);
        return w;
    }
    // What File > Open makes of the file, in a window of a main window of its own.
    Opened throughFileOpen(const QString& path, QList<platform::DialogRequest>* messages);

private slots:
    void initTestCase();
    void init() {
        clearSettings();
        closeChooser();
    }
    void cleanup() {
        platform::setDialogResponder({});
        closeChooser();
    }

    void eachFileInItsOwnWindow();
    void noChooser();
    void aChooserOnScreenCloses();
    void unreadableFileIsToldAndTheOthersOpen();
    void unreadableFirstFileLeavesDocument1ToTheNext();
    void startUpFailuresComeAsOneMessage();
    void filesComeInOneByOneWhileTheWindowTakesKeys();
    void aClosedWindowTakesNoMoreFiles_data();
    void aClosedWindowTakesNoMoreFiles();
    void document1TakesAFileOnlyWhileUntouched_data();
    void document1TakesAFileOnlyWhileUntouched();
    void withoutFilesTheChooserComes();
    void fileToBeIsANewDocument_data();
    void fileToBeIsANewDocument();
    void relativePathsBecomeAbsolute();
    void relativePathsFromAFolderTooDeepOrGone();
    void helpAndVersion_data();
    void helpAndVersion();
    void wrongOptionFails();
};

void TestCommandLine::initTestCase() {
    m_root = QDir(m_dir.path()).canonicalPath();
    writeFile(m_root + "/page.html",
              "<html>\r\n<!-- one -->\r\n<p class=\"x\">caf\xc3\xa9</p>\r\n</html>");
    // UTF-16 with its byte order mark, and Windows-1252: each keeps its encoding.
    QByteArray utf16("\xff\xfe", 2);
    // Writes the low byte first, as the mark ff fe announces: the letter b, 0x62, becomes 62 00.
    for (QChar c : QStringLiteral("<b>wide</b>\r\n"))
        utf16.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    writeFile(m_root + "/wide.htm", utf16);
    // The byte 0xef followed by a plain letter is not valid UTF-8, so this file is taken as
    // Windows-1252. Its lines end in bare line feeds, unlike those of the other two.
    writeFile(m_root + "/latin.txt", "<i>na\xefve</i>\n<u>x</u>\n");
    m_files = {m_root + "/page.html", m_root + "/wide.htm", m_root + "/latin.txt"};
    // A folder in a file's place cannot be read as one.
    m_unreadable = m_root + "/folder.html";
    QVERIFY(QDir(m_root).mkdir("folder.html"));
}

// Builds a second main window, triggers the menu action there and notes the result. The values are
// taken before the window is destroyed, because they are read from its document. The messages
// shown on the way are handed out if the caller asks for them.
Opened TestCommandLine::throughFileOpen(const QString& path,
                                        QList<platform::DialogRequest>* messages) {
    DialogAnswers answers;
    answers.reply = {true, path, {}};
    auto other = startMain(false);
    closeChooser();
    other->findChild<QAction*>("mnuFileOpen")->trigger();
    if (messages) *messages = answers.messages;
    Opened o = openedIn(*other->activeDocument());
    other.reset();
    closeChooser();
    return o;
}

void TestCommandLine::eachFileInItsOwnWindow() {
    // Worked out before the main window under test exists, since throughFileOpen sets up its own
    // dialog answers and closes the chooser as it goes.
    QList<Opened> expected;
    for (const QString& f : m_files)
        expected << throughFileOpen(f, nullptr);
    DialogRecorder dialogs;
    std::optional<frmFrontEdit::Hold> noChooser;
    noChooser.emplace();
    auto w = startMain();
    frmDocument* document1 = w->activeDocument();
    QCOMPARE(w->untouchedStartDocument(), document1);
    app::OpenFiles(*w, m_files);
    noChooser.reset();
    QVERIFY(dialogs.requests.isEmpty());
    const QList<frmDocument*> docs = w->documents();
    // Three files and three windows: Document 1 was used for the first file, so two were added and
    // not three.
    QCOMPARE(docs.size(), 3);
    // Document 1 took the first; the others have windows of their own, the last one active.
    QCOMPARE(docs.first(), document1);
    QCOMPARE(w->activeDocument(), docs.last());
    // Once a file is in it, Document 1 no longer counts as untouched, and a further file would not
    // replace it.
    QCOMPARE(w->untouchedStartDocument(), nullptr);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(openedIn(*docs[i]), expected[i]);
        QCOMPARE(docs[i]->windowTitle(), m_files[i]);
    }
    QCOMPARE(docs[1]->Encoding.name, QString("UTF-16LE"));
    QVERIFY(docs[1]->Encoding.bom);
    // The skeleton it replaced comes back with one Undo, as after File > Open.
    document1->rtfText->undo();
    QCOMPARE(document1->rtfText->text(), app::SkeletonText());
}

// The hold must cover the start and then let go. A chooser that came up late from a queued event
// would be seen after the wait, and one still held back would be missing after File > New.
void TestCommandLine::noChooser() {
    DialogRecorder dialogs;
    auto w = startWith(m_files);
    QVERIFY(!frmFrontEdit::current());
    QVERIFY(!chooserShown());
    // Nor later, once the start-up is over.
    QTest::qWait(100);
    QVERIFY(!chooserShown());
    // The hold ends with the start-up: a document made afterwards shows the chooser again.
    QVERIFY(!frmFrontEdit::Held());
    w->mnuFileNew_Click();
    QVERIFY(frmFrontEdit::current());
}

void TestCommandLine::aChooserOnScreenCloses() {
    // A running instance whose chooser is up, handed files: the chooser goes.
    auto w = startMain();
    QPointer<frmFrontEdit> chooser = frmFrontEdit::current();
    QVERIFY(chooser && chooser->isVisible());
    app::OpenFiles(*w, {m_files.first()});
    QVERIFY(!frmFrontEdit::current());
    QVERIFY(!chooserShown());
    // The chooser being up does not make Document 1 count as used, so the file goes there and no
    // second window appears.
    QCOMPARE(w->documents().size(), 1);
    QCOMPARE(w->activeDocument()->FilePath, m_files.first());
}

void TestCommandLine::unreadableFileIsToldAndTheOthersOpen() {
    // The message of File > Open is recorded first and used as the expected text, so the two ways
    // cannot drift apart in their wording.
    QList<platform::DialogRequest> fileOpenMessages;
    throughFileOpen(m_unreadable, &fileOpenMessages);
    QCOMPARE(fileOpenMessages.size(), 1);
    DialogAnswers answers;
    auto w = startWith({m_files[0], m_unreadable, m_files[1]});
    // The same message as File > Open gives, once.
    QCOMPARE(answers.messages.size(), 1);
    QCOMPARE(answers.messages.first().text, fileOpenMessages.first().text);
    QVERIFY(answers.messages.first().text.startsWith(
        QString("Cannot open the file \"%1\": ").arg(m_unreadable)));
    QCOMPARE(answers.messages.first().icon, int(platform::vbExclamation));
    // No window is left for it.
    QCOMPARE(captions(w->documents()), QStringList({m_files[0], m_files[1]}));
    QVERIFY(!chooserShown());
}

void TestCommandLine::unreadableFirstFileLeavesDocument1ToTheNext() {
    DialogAnswers answers;
    std::optional<frmFrontEdit::Hold> noChooser;
    noChooser.emplace();
    auto w = startMain();
    frmDocument* document1 = w->activeDocument();
    // The first path fails and the second succeeds. Document 1 is still untouched after the
    // failure, so it takes the second file, and the window count stays at one.
    app::OpenFiles(*w, {m_unreadable, m_files[2]});
    QCOMPARE(answers.messages.size(), 1);
    QCOMPARE(w->documents(), QList<frmDocument*>({document1}));
    QCOMPARE(document1->FilePath, m_files[2]);
}

void TestCommandLine::startUpFailuresComeAsOneMessage() {
    // As the program entry opens its command line: what it refused, then what could not be read.
    DialogAnswers answers;
    std::optional<frmFrontEdit::Hold> noChooser;
    noChooser.emplace();
    auto w = startMain();
    // A path below a regular file, so it cannot be opened, but for another reason than the folder.
    // Both must appear in the one message, after the text that was refused beforehand.
    const QString second = m_root + "/page.html/inside.html";
    app::OpenFilesWithOneMessage(*w, {m_unreadable, m_files[0], second},
                                 {"Cannot open the file \"rel.html\": the working folder cannot "
                                  "be found (No such file or directory)"});
    // The files are opened one after another from the event loop. The message can be complete only
    // after the last one, so the test has to wait.
    QVERIFY(waitForOpenedFiles());
    QCOMPARE(answers.messages.size(), 1);
    const QString text = answers.messages.first().text;
    QVERIFY2(text.startsWith("Cannot open the file \"rel.html\""), qPrintable(text));
    for (const QString& p : {m_unreadable, second})
        QVERIFY2(text.contains(QString("Cannot open the file \"%1\": ").arg(p)), qPrintable(text));
    QCOMPARE(answers.messages.first().icon, int(platform::vbExclamation));
    QCOMPARE(captions(w->documents()), QStringList({m_files[0]}));
}

// Shows that opening several files does not block the window. Between the first file and the last
// the test types a key, and that key must reach the document on screen and survive the opening of
// the others.
void TestCommandLine::filesComeInOneByOneWhileTheWindowTakesKeys() {
    DialogAnswers answers;
    std::optional<frmFrontEdit::Hold> noChooser;
    noChooser.emplace();
    auto w = startMain();
    frmDocument* document1 = w->activeDocument();
    bool done = false;
    // The callback runs later and refers to a local variable, so the test must not leave before
    // the opening has ended.
    app::OpenFilesWithOneMessage(*w, m_files, {}, false, [&done] { done = true; });
    // The window is up, and takes events, before the files have opened.
    QVERIFY(w->isVisible());
    QCOMPARE(w->documents().size(), 1);
    QCOMPARE(document1->FilePath, QString());
    // Runs the event loop until the first file is in. At that moment the others are still to come,
    // which the next two checks confirm.
    QTRY_COMPARE(document1->FilePath, m_files[0]);
    QVERIFY(!done);
    QCOMPARE(w->documents().size(), 1);
    // A key typed now goes to the file on screen.
    QCOMPARE(w->activeDocument(), document1);
    QWidget* focus = QApplication::focusWidget();
    QCOMPARE(focus, static_cast<QWidget*>(document1->rtfText));
    const QString before = document1->rtfText->text();
    QTest::keyClick(focus, Qt::Key_Z);
    QVERIFY(waitForOpenedFiles());
    QVERIFY(done);
    QCOMPARE(captions(w->documents()), m_files);
    QCOMPARE(w->activeDocument(), w->documents().last());
    // The caret of an opened file stands at its start, so the typed letter comes before the old
    // text. The later files must neither take the letter nor become modified.
    QCOMPARE(document1->rtfText->text(), "z" + before);
    QVERIFY(document1->IsModified());
    for (frmDocument* d : w->documents().mid(1))
        QVERIFY(!d->IsModified());
    QVERIFY(answers.messages.isEmpty());
}

void TestCommandLine::aClosedWindowTakesNoMoreFiles_data() {
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("command line") << false;
    QTest::newRow("second start") << true;
}

// Closes the window after the first of three files. The remaining two must be dropped without a
// message, yet the callback has to come, since whoever waits for the end would otherwise wait for
// good.
void TestCommandLine::aClosedWindowTakesNoMoreFiles() {
    QFETCH(bool, handedOver);
    DialogAnswers answers;
    std::optional<frmFrontEdit::Hold> noChooser;
    noChooser.emplace();
    auto w = startMain();
    // Watches the signal from before the close, to prove that the window really unloaded and was
    // not just hidden.
    QSignalSpy unloaded(w.get(), &frmMain::unloaded);
    bool done = false;
    app::OpenFilesWithOneMessage(*w, m_files, {}, handedOver, [&done] { done = true; });
    QTRY_COMPARE(w->documents().value(0)->FilePath, m_files[0]);
    w->close();
    QCOMPARE(unloaded.size(), 1);
    QVERIFY(waitForOpenedFiles());
    QVERIFY(done);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w->documents().isEmpty());
    // Nor does a hand-over bring it back on screen.
    QVERIFY(!w->isVisible());
    QVERIFY(answers.messages.isEmpty());
}

void TestCommandLine::document1TakesAFileOnlyWhileUntouched_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("typed into") << "type";
    QTest::newRow("saved to a file") << "file";
    QTest::newRow("another document active") << "";
    QTest::newRow("typed, then undone") << "undone";
    QTest::newRow("closed") << "close";
}

// Brings Document 1 into one of several states, puts a second document in front and then opens two
// files. Whether Document 1 takes the first of them depends on its own state and not on its being
// active.
void TestCommandLine::document1TakesAFileOnlyWhileUntouched() {
    QFETCH(QString, change);
    DialogAnswers answers; // Discard for a question
    answers.reply.answer = platform::Answer::Discard;
    auto w = startMain();
    closeChooser();
    QPointer<frmDocument> document1 = w->activeDocument();
    bool untouched = true;
    if (change == "type" || change == "undone") {
        document1->rtfText->setSelStart(0);
        QTest::keyClicks(document1->rtfText, "x");
        QVERIFY(document1->IsModified());
        untouched = false;
        if (change == "undone") {
            document1->rtfText->undo();
            QVERIFY(!document1->IsModified());
            // Undo has brought the text back and the document is unmodified, so there is nothing
            // to lose and it counts as untouched again.
            untouched = true;
        }
    } else if (change == "file") {
        // The text is unchanged here. Belonging to a file is enough to keep another file from
        // replacing it.
        document1->FilePath = m_root + "/saved.html";
        untouched = false;
    } else if (change == "close") {
        document1->CloseWithoutAsking();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        untouched = false;
    }
    w->mnuFileNew_Click(); // Document 2, active
    closeChooser();
    QCOMPARE(w->untouchedStartDocument(), untouched ? document1.data() : nullptr);
    const int before = int(w->documents().size());
    app::OpenFiles(*w, {m_files[0], m_files[1]});
    QVERIFY(answers.messages.isEmpty());
    const QList<frmDocument*> docs = w->documents();
    // With Document 1 untouched there are 2 documents before and 3 after. Typed into, it makes 2
    // become 4; closed, it leaves 1 before and 3 after.
    QCOMPARE(docs.size(), before + (untouched ? 1 : 2));
    QCOMPARE(docs.last()->FilePath, m_files[1]);
    QCOMPARE(w->activeDocument(), docs.last());
    if (untouched)
        QCOMPARE(document1->FilePath, m_files[0]);
    else
        QCOMPARE(docs[docs.size() - 2]->FilePath, m_files[0]);
}

// The counterpart of noChooser: with an empty list no hold is made, and the start goes on as usual
// with one new document.
void TestCommandLine::withoutFilesTheChooserComes() {
    auto w = startWith({});
    QVERIFY(frmFrontEdit::current());
    QVERIFY(chooserShown());
    QCOMPARE(w->documents().size(), 1);
    QCOMPARE(w->activeDocument()->windowTitle(), QString("Document 1"));
}

void TestCommandLine::fileToBeIsANewDocument_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saved"); // whether File > Save can write it
    QTest::newRow("in a folder") << "new.html" << true;
    QTest::newRow("in a folder to be") << "later/new.html" << false;
}

// A name that does not exist yet is no error: the window gets the text of a new document but
// already belongs to the path. The file appears on the first save, not before.
void TestCommandLine::fileToBeIsANewDocument() {
    QFETCH(QString, name);
    QFETCH(bool, saved);
    const QString path = m_root + u'/' + name;
    DialogAnswers answers;
    auto w = startWith({path, m_files[0]});
    QVERIFY(answers.messages.isEmpty());
    QCOMPARE(captions(w->documents()), QStringList({path, m_files[0]}));
    frmDocument* doc = w->documents().first();
    // The new document's text, its file the one named; nothing written yet.
    QCOMPARE(doc->FilePath, path);
    QCOMPARE(doc->rtfText->text(), app::SkeletonText());
    QVERIFY(!doc->IsModified());
    QVERIFY(!QFile::exists(path));
    // Save writes it there, as for a file that was opened: no Save As.
    w->activateDocument(*doc);
    doc->rtfText->setSelStart(0);
    QTest::keyClicks(doc->rtfText, "x");
    w->findChild<QAction*>("mnuFileSave")->trigger();
    QVERIFY(answers.requests.isEmpty());
    if (saved) {
        QVERIFY(answers.messages.isEmpty());
        QVERIFY(fileBytes(path).startsWith("x"));
        QVERIFY(!doc->IsModified());
    } else {
        // The folder is missing, so saving fails with a message. The document must stay modified,
        // or it could later be closed without a question and the text lost.
        QCOMPARE(answers.messages.size(), 1);
        QVERIFY(answers.messages.first().text.startsWith("Cannot save the file"));
        QVERIFY(doc->IsModified());
    }
}

void TestCommandLine::relativePathsBecomeAbsolute() {
    // Going up from sub is resolved in the text of the path; no folder sub is made for it. A path
    // that is absolute already is passed on as it is.
    QCOMPARE(app::AbsolutePaths({"page.html", "sub/../wide.htm", "/abs/x.html", ""}, m_root),
             QStringList({m_root + "/page.html", m_root + "/wide.htm", "/abs/x.html"}));
    QCOMPARE(app::AbsolutePaths({"a.html"}), QStringList({QDir::current().filePath("a.html")}));
}

void TestCommandLine::relativePathsFromAFolderTooDeepOrGone() {
    {
        // Deeper than PATH_MAX: the whole path, which then cannot be opened and says so.
        DeepFolder deep(m_root);
        // A path of this length is refused by the system calls, so the folder is entered through a
        // descriptor and not by its name.
        QVERIFY(deep.path.size() > PATH_MAX);
        const int fd = deep.open();
        QVERIFY(fd >= 0);
        QStringList refused;
        QStringList paths;
        {
            InFolder in(fd);
            paths = app::AbsolutePaths({"deep.html"}, {}, &refused);
        }
        ::close(fd);
        QCOMPARE(paths, QStringList({deep.path + "/deep.html"}));
        QVERIFY(refused.isEmpty());
        DialogAnswers answers;
        auto w = startWith(paths);
        QCOMPARE(answers.messages.size(), 1);
        QVERIFY(answers.messages.first().text.startsWith("Cannot open the file \"" + m_root));
        // The failed file has left Document 1 as it was, ready for another.
        QCOMPARE(w->untouchedStartDocument(), w->documents().first());
    }
    // A folder deleted while it was the working directory: refused, with a message.
    const QString gone = m_root + "/gone";
    QVERIFY(QDir(m_root).mkdir("gone"));
    // The descriptor is opened while the folder still has a name. It stays valid after the
    // removal, which is how the process can stand in a folder that is gone.
    const int fd = ::open(QFile::encodeName(gone).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(fd >= 0);
    QStringList refused;
    QStringList paths;
    {
        InFolder in(fd);
        QVERIFY(QDir(m_root).rmdir("gone"));
        paths = app::AbsolutePaths({"gone.html", "/abs/x.html"}, {}, &refused);
    }
    ::close(fd);
    // The absolute path needs no working folder and gets through, while the relative one is moved
    // to the refused messages.
    QCOMPARE(paths, QStringList({"/abs/x.html"}));
    QCOMPARE(refused.size(), 1);
    QVERIFY2(refused.first().startsWith("Cannot open the file \"gone.html\": the working folder "
                                        "cannot be found"),
             qPrintable(refused.first()));
}

void TestCommandLine::helpAndVersion_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("display");
    QTest::addColumn<QString>("expected");
    const QString version = QStringLiteral("NordigHTML " NORDIG_VERSION "\n");
    QTest::newRow("--version") << QStringList{"--version"} << true << version;
    QTest::newRow("-v") << QStringList{"-v"} << true << version;
    // Without a display a graphical start would fail, so this row shows that the option is
    // answered before one is needed.
    QTest::newRow("--version without a display") << QStringList{"--version"} << false << version;
    QTest::newRow("--help") << QStringList{"--help"} << true << "help";
    // The file name beside the option does not matter: the help is printed and the program ends.
    QTest::newRow("-h with files") << QStringList{"-h", "page.html"} << true << "help";
    QTest::newRow("--help without a display") << QStringList{"--help"} << false << "help";
}

void TestCommandLine::helpAndVersion() {
    QFETCH(QStringList, args);
    QFETCH(bool, display);
    QFETCH(QString, expected);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (display) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        // Takes away the variables through which Qt would find a platform or a display, whatever
        // the surroundings of the test have set.
        for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(v));
    }
    const Run r = runProgram(args, env);
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 0);
    const QString out = QString::fromLocal8Bit(r.out);
    // The word help in the table is a mark, not the expected output. The help text is checked by
    // its main parts, so its wording may change.
    if (expected != "help") {
        QCOMPARE(out, expected);
        return;
    }
    QVERIFY2(out.startsWith("Usage: "), qPrintable(out));
    QVERIFY2(out.contains("[FILE...]"), qPrintable(out));
    for (const char* option : {"--help", "--version"})
        QVERIFY2(out.contains(QString::fromLatin1(option)), qPrintable(out));
}

// An unknown option must end in an orderly way: a normal exit with code 1, and the option named on
// the error output.
void TestCommandLine::wrongOptionFails() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const Run r = runProgram({"--no-such-option"}, env);
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("no-such-option"), r.err.constData());
}

NORDIG_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
