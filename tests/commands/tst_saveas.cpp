// The Save As dialog: where it writes, what it writes, and its messages.

#include "../app/ShellSupport.h"
#include "TestMain.h"
#include "commands/frmSaveAs.h"
#include "platform/RichTextBox.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

using platform::DialogRequest;

namespace {} // namespace

// Drives the Save As dialog of a started main window through its menu items and widgets, then
// checks the bytes on disk, the document's path and caption, and the recorded messages. init()
// gives each test a fresh window and a fresh DialogAnswers, while the temporary folder lives as
// long as the test object, so files left by one test are still there for the next. Tests queue an
// answer in m_dialogs->reply before the action that asks and read messages and requests
// afterwards. save() works in whatever folder m_root names at that moment, so a test redirects it
// by changing m_root first.
class TestSaveAs : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Has no closing slash: expected paths are built as m_root + "/" + name and compared as plain
    // strings with what the dialog and the document report.
    QString m_root;
    std::unique_ptr<frmMain> m_main;
    std::unique_ptr<shell::DialogAnswers> m_dialogs;

    // Returns the dialog that is current after the menu item ran, which may be one that was
    // already open.
    frmSaveAs* show(const char* item = "mnuFileSaveAs");
    // Shows the dialog in the temporary directory, types the name and presses OK.
    void save(const QString& name);
    platform::RichTextBox* rtf() { return m_main->activeDocument()->rtfText; }

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each row of a data-driven test too, so rows share
    // no window, only the files in m_root.
    void init();
    void cleanup();

    void dialog();
    void allThreeItemsShowOneDialog();
    void closedIsGoneAtOnce_data();
    void closedIsGoneAtOnce();
    void writes_data();
    void writes();
    void emptyNameAsks();
    void savesTheWindowActiveAtOk();
    void saveAllWritesOneFile();
    void unwritableNameKeepsTheDialog();
    void noDocumentWritesNothing();
    void cancelWritesNothing();
    void saveWritesToTheDocumentsFile();
    void failedSaveKeepsTheMarkAndNamesThePath();
    void startsWhereTheDocumentIs();
    void aFullPathIsUsedAsTyped();
    void replacingAnotherFileAsksFirst_data();
    void replacingAnotherFileAsksFirst();
    void followsTheChosenType_data();
    void followsTheChosenType();
    void aFileOfAnotherTypeKeepsItsName();
};

void TestSaveAs::initTestCase() {
    // The canonical form has symbolic links resolved. A temporary folder reached through a link
    // would otherwise have two spellings, and the string comparisons of paths could fail on a
    // correct save.
    m_root = QDir(m_dir.path()).canonicalPath();
}

void TestSaveAs::init() {
    // The answers are made before the window and released after it in cleanup(), so the window's
    // whole life falls within theirs.
    m_dialogs = std::make_unique<shell::DialogAnswers>();
    m_main = shell::startMain();
    shell::closeChooser();
}

void TestSaveAs::cleanup() {
    // A test that stops at a failed check can leave the dialog open. current() is shared by the
    // whole program, so the next save() would pick up that old dialog instead of showing a new
    // one.
    if (frmSaveAs* d = frmSaveAs::current()) d->close();
    m_main.reset();
    shell::closeChooser();
    m_dialogs.reset();
}

frmSaveAs* TestSaveAs::show(const char* item) {
    m_main->findChild<QAction*>(QString::fromLatin1(item))->trigger();
    return frmSaveAs::current();
}

void TestSaveAs::save(const QString& name) {
    // An open dialog is reused, which lets a test prepare it first: emptyNameAsks() tries twice in
    // one dialog, and followsTheChosenType() picks a type before calling here.
    frmSaveAs* d = frmSaveAs::current() ? frmSaveAs::current() : show();
    // A failed check in a helper returns from the helper alone. The test is marked as failed, but
    // the calling slot goes on with its next line.
    QVERIFY(d);
    auto* dirs = d->findChild<platform::DirListBox*>("DirDirectory");
    QVERIFY(dirs->setPath(m_root));
    // Emitted by hand so that the dialog reacts whether or not setPath() signals by itself. The
    // check below confirms that the file list has followed to the folder.
    emit dirs->Change();
    QCOMPARE(d->findChild<platform::FileListBox*>("filFileName")->path(), m_root);
    auto* box = d->findChild<QLineEdit*>("txtSaveAS");
    // The box may hold the document's own name or the text of an earlier try, which the typed keys
    // could be mixed with. With an empty name no keys follow, so the box stays empty when OK is
    // pressed.
    box->clear();
    QTest::keyClicks(box, name);
    QTest::mouseClick(d->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    // No event loop runs in a test slot, so a deleteLater() would stay pending; this carries it
    // out now. After a save that closes the dialog, d must not be used any more.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestSaveAs::dialog() {
    frmSaveAs* d = show();
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->windowTitle(), QString("Save As ..."));
    QVERIFY(!d->isModal());
    // At 96 dpi a pixel is 15 twips, so the expected size is 5910 / 15 = 394 by 3465 / 15 = 231
    // pixels.
    QCOMPARE_TWIPS(platform::twips::fromPixelsX(d->width()), 5910);
    QCOMPARE_TWIPS(platform::twips::fromPixelsY(d->height()), 3465);
    auto* co = d->findChild<QComboBox*>("Co");
    // The starting text is none of the three items below: it says "Files" and has one space where
    // the first item says "File" and has two. A test that leaves the list alone therefore runs
    // with this text, not with item 0.
    QCOMPARE(co->currentText(), QString("HTML Files (*.html)"));
    QStringList items;
    for (int i = 0; i < co->count(); ++i)
        items << co->itemText(i);
    QCOMPARE(items,
             QStringList({"HTML File  (*.html)", "HTM  File  (*.htm )", "All  Files (*.*   )"}));
    // Holds while nothing has been saved yet. Qt Test runs the slots in the order of their
    // declaration, so this one comes first; after a save the starting folder is a different one,
    // as startsWhereTheDocumentIs() shows.
    QCOMPARE(d->findChild<platform::DirListBox*>("DirDirectory")->path(), QDir::currentPath());
    QCOMPARE(d->findChild<QLabel*>("Label1")->text(), QString("Save As:"));
    const QRect ok = d->findChild<QPushButton*>("cmdOK")->geometry();
    QCOMPARE_TWIPS(platform::twips::fromPixelsX(ok.x()), 2520);
    QCOMPARE_TWIPS(platform::twips::fromPixelsY(ok.y()), 3000);
    for (const char* name : {"drvDrive", "filFileName", "txtSaveAS", "cmdCancel"})
        QVERIFY2(d->findChild<QWidget*>(name), name);
}

void TestSaveAs::allThreeItemsShowOneDialog() {
    // Save brings up the dialog here because the new document has no file yet. For a document with
    // a file it writes straight away, as saveWritesToTheDocumentsFile() checks.
    frmSaveAs* d = show("mnuFileSave");
    d->findChild<QLineEdit*>("txtSaveAS")->setText("kept");
    QCOMPARE(show("mnuFileSaveAs"), d);
    QCOMPARE(show("mnuFileSaveAll"), d);
    QCOMPARE(d->findChild<QLineEdit*>("txtSaveAS")->text(), QString("kept"));
    // A new show after closing starts afresh.
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(frmSaveAs::current(), nullptr);
    QCOMPARE(show()->findChild<QLineEdit*>("txtSaveAS")->text(), QString());
}

void TestSaveAs::closedIsGoneAtOnce_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << "close box";
    QTest::newRow("Escape") << "Escape";
}

// Closed, the dialog is gone before its deferred delete: a show in between starts afresh.
void TestSaveAs::closedIsGoneAtOnce() {
    QFETCH(QString, how);
    // A QPointer turns null if its object is deleted, so the later comparison with the second
    // dialog cannot rest on a stale address.
    QPointer<frmSaveAs> d = show();
    auto* box = d->findChild<QLineEdit*>("txtSaveAS");
    box->setText("typed");
    // The two ways enter differently, one as a key sent to the text box and one as a close request
    // to the window. Both must leave current() null without any deferred delete being run in
    // between.
    if (how == "Escape")
        QTest::keyClick(box, Qt::Key_Escape);
    else
        d->close();
    QCOMPARE(frmSaveAs::current(), nullptr);
    frmSaveAs* again = show();
    QVERIFY(again && again != d);
    QVERIFY(again->isVisible());
    QCOMPARE(again->findChild<QLineEdit*>("txtSaveAS")->text(), QString());
}

// The file is the text plus one line break, unless the text already ends in one. The break added
// is "\r\n", also for an empty document, but a page that uses lone line feeds gets "\n".
void TestSaveAs::writes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("text and a closing break") << "<p>a</p>\r\nb"
                                              << "page.html" << QByteArray("<p>a</p>\r\nb\r\n");
    QTest::newRow("a text ending in a break gains nothing") << "x\r\n"
                                                            << "page.html" << QByteArray("x\r\n");
    QTest::newRow("nor one ending in a lone lf") << "x\n"
                                                 << "lf.html" << QByteArray("x\n");
    QTest::newRow("empty document") << ""
                                    << "empty.html" << QByteArray("\r\n");
    // The single character U+00E9 becomes the two bytes C3 A9 on disk, followed by the page's own
    // line feed, the "a" and the added line feed.
    QTest::newRow("a new document is UTF-8, its lf page gains an lf")
        << QString::fromLatin1("\xe9\na") << "new.txt" << QByteArray("\xc3\xa9\na\n");
}

void TestSaveAs::writes() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    rtf()->setText(text);
    // Two rows write page.html, and the folder outlives a row. A copy left from the first would
    // raise the question about replacing another file.
    QFile::remove(m_root + "/" + name);
    save(name);
    QCOMPARE(frmSaveAs::current(), nullptr);
    QCOMPARE(fileBytes(m_root + "/" + name), file);
    // The document now belongs to the file it was saved to.
    QCOMPARE(m_main->activeDocument()->windowTitle(), m_root + "/" + name);
    QCOMPARE(m_main->activeDocument()->FilePath, m_root + "/" + name);
    // The closing break goes to the file alone; the text in the window stays as it was, so
    // repeated saves do not lengthen it.
    QCOMPARE(rtf()->text(), text);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestSaveAs::emptyNameAsks() {
    save(QString());
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().text, QString("Please Enter The Name of The File"));
    QCOMPARE(m_dialogs->messages.first().title, QString("NordigHTML"));
    QVERIFY(frmSaveAs::current());
    save("after.html"); // the user types a name and tries again
    QCOMPARE(frmSaveAs::current(), nullptr);
    QVERIFY(QFile::exists(m_root + "/after.html"));
}

void TestSaveAs::savesTheWindowActiveAtOk() {
    rtf()->setText("first");
    show();
    // The dialog is not modal, so the active document can change while it is open. rtf() looks up
    // the active document on each call, so "second" goes into the new one, and OK must save that
    // rather than the document active when the dialog was shown.
    m_main->mnuFileNew_Click();
    shell::closeChooser();
    rtf()->setText("second");
    save("active.html");
    QCOMPARE(fileBytes(m_root + "/active.html"), QByteArray("second\r\n"));
    // Saving again under the name replaces the content.
    rtf()->setText("third");
    // The first save made active.html this document's own file, so replacing it needs no answer to
    // a question.
    save("active.html");
    QCOMPARE(fileBytes(m_root + "/active.html"), QByteArray("third\r\n"));
}

void TestSaveAs::saveAllWritesOneFile() {
    for (int i = 0; i < 2; ++i) {
        m_main->mnuFileNew_Click();
        shell::closeChooser();
    }
    QCOMPARE(m_main->documents().size(), 3);
    QDir(m_root).mkdir("all");
    const QString before = m_root;
    // An empty folder of its own makes the listing below show exactly what was written: one file,
    // although three documents are open.
    m_root += "/all";
    rtf()->setText("only");
    show("mnuFileSaveAll");
    save("all.html");
    QCOMPARE(QDir(m_root).entryList(QDir::Files), QStringList({"all.html"}));
    m_root = before;
}

void TestSaveAs::unwritableNameKeepsTheDialog() {
    // The name is joined to the dialog's folder, and since no/such/dir does not exist there the
    // write fails. The message must quote the full joined path, and the dialog stays for another
    // try.
    save("no/such/dir/page.html");
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY(m_dialogs->messages.first().text.contains(m_root + "/no/such/dir/page.html"));
    QVERIFY(frmSaveAs::current());
}

void TestSaveAs::noDocumentWritesNothing() {
    show();
    // Closes the only document while the dialog is open. OK then has nothing to save and just
    // closes the dialog, without a message.
    m_main->mnuFileClose_Click();
    save("none.html");
    QVERIFY(!QFile::exists(m_root + "/none.html"));
    QCOMPARE(frmSaveAs::current(), nullptr);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestSaveAs::cancelWritesNothing() {
    frmSaveAs* d = show();
    d->findChild<QLineEdit*>("txtSaveAS")->setText("cancelled.html");
    QTest::mouseClick(d->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(frmSaveAs::current(), nullptr);
    QVERIFY(!QFile::exists(m_root + "/cancelled.html"));
}

namespace {} // namespace

void TestSaveAs::saveWritesToTheDocumentsFile() {
    const QString path = m_root + "/own.html";
    writeFile(path, "<p>a</p>\r\n");
    m_dialogs->reply = {true, path, {}};
    m_main->mnuFileOpen_Click();
    m_dialogs->reply = {};
    // "<p>a</p>" is 8 characters long, so the caret stands between the closing tag and the line
    // break, and the typed "b" lands before "\r\n".
    rtf()->setSelStart(8);
    QTest::keyClicks(rtf(), "b");
    QVERIFY(m_main->activeDocument()->IsModified());
    QCOMPARE(m_main->findChild<QAction*>("mnuFileSave")->shortcut(), QKeySequence::Save);
    m_main->findChild<QAction*>("mnuFileSave")->trigger();
    QCOMPARE(frmSaveAs::current(), nullptr);
    QCOMPARE(fileBytes(path), QByteArray("<p>a</p>b\r\n"));
    QVERIFY(!m_main->activeDocument()->IsModified());
    // The toolbar's Save does the same.
    QTest::keyClicks(rtf(), "c");
    m_main->toolbarButton("Save")->trigger();
    QCOMPARE(fileBytes(path), QByteArray("<p>a</p>bc\r\n"));
    QVERIFY(m_dialogs->messages.isEmpty());
    QVERIFY(m_dialogs->requests.isEmpty() ||
            m_dialogs->requests.last().kind == DialogRequest::Open);
}

void TestSaveAs::failedSaveKeepsTheMarkAndNamesThePath() {
    // A folder that is a file cannot be written, whoever runs the test.
    writeFile(m_root + "/plain", "x");
    frmDocument* doc = m_main->activeDocument();
    // Setting the path directly makes Save take the document for one that has a file, so it tries
    // to write at once instead of showing the dialog.
    doc->FilePath = m_root + "/plain/page.html";
    QTest::keyClicks(rtf(), "x");
    m_main->mnuFileSave_Click();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY(m_dialogs->messages.first().text.contains(m_root + "/plain/page.html"));
    // "Unknown error" is Qt's text for a device with no error recorded, so the message has to
    // carry the reason of the write that really failed.
    QVERIFY(!m_dialogs->messages.first().text.contains("Unknown error"));
    QVERIFY(doc->IsModified());
    QCOMPARE(fileBytes(m_root + "/plain"), QByteArray("x"));
}

void TestSaveAs::startsWhereTheDocumentIs() {
    QDir(m_root).mkpath("site/sub");
    const QString path = m_root + "/site/sub/index.html";
    writeFile(path, "<p>i</p>\r\n");
    m_dialogs->reply = {true, path, {}};
    m_main->mnuFileOpen_Click();
    m_dialogs->reply = {};
    frmSaveAs* d = show();
    QVERIFY(d);
    QCOMPARE(d->findChild<platform::DirListBox*>("DirDirectory")->path(), m_root + "/site/sub");
    QCOMPARE(d->findChild<platform::FileListBox*>("filFileName")->path(), m_root + "/site/sub");
    auto* box = d->findChild<QLineEdit*>("txtSaveAS");
    QCOMPARE(box->text(), QString("index.html"));
    // The whole name is selected and the box has the focus, so typing replaces the name and Enter
    // accepts it.
    QCOMPARE(box->selectedText(), QString("index.html"));
    QCOMPARE(d->focusWidget(), box);
    // Enter saves, to the document's own file, without a question.
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(frmSaveAs::current(), nullptr);
    QVERIFY(m_dialogs->requests.isEmpty() ||
            m_dialogs->requests.last().kind != DialogRequest::Question);
    // A new document starts in the folder of the last save.
    m_main->mnuFileNew_Click();
    shell::closeChooser();
    d = show();
    QCOMPARE(d->findChild<platform::DirListBox*>("DirDirectory")->path(), m_root + "/site/sub");
    QCOMPARE(d->findChild<QLineEdit*>("txtSaveAS")->text(), QString());
}

void TestSaveAs::aFullPathIsUsedAsTyped() {
    QDir(m_root).mkpath("elsewhere");
    rtf()->setText("full");
    frmSaveAs* d = show();
    auto* dirs = d->findChild<platform::DirListBox*>("DirDirectory");
    // The dialog stands in m_root while the typed path leads elsewhere. Joining the two, as is
    // done for a relative name, would give a path that does not exist and so a message.
    QVERIFY(dirs->setPath(m_root));
    emit dirs->Change();
    d->findChild<QLineEdit*>("txtSaveAS")->setText(m_root + "/elsewhere/full.html");
    QTest::mouseClick(d->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(fileBytes(m_root + "/elsewhere/full.html"), QByteArray("full\r\n"));
    QCOMPARE(m_main->activeDocument()->FilePath, m_root + "/elsewhere/full.html");
}

// Only Yes writes the file. In the other rows the file keeps the bare "old", with no line break
// added, which shows it was not rewritten at all.
void TestSaveAs::replacingAnotherFileAsksFirst_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("yes replaces it") << int(platform::Answer::Yes) << QByteArray("new\r\n");
    QTest::newRow("no keeps it and the dialog") << int(platform::Answer::No) << QByteArray("old");
    QTest::newRow("no answer is no") << int(platform::Answer::None) << QByteArray("old");
}

void TestSaveAs::replacingAnotherFileAsksFirst() {
    QFETCH(int, answer);
    QFETCH(QByteArray, after);
    writeFile(m_root + "/taken.html", "old");
    rtf()->setText("new");
    // Queued before save(), because the question is asked and answered while the click on OK is
    // still being handled.
    m_dialogs->reply.answer = platform::Answer(answer);
    save("taken.html");
    QCOMPARE(m_dialogs->requests.last().kind, DialogRequest::Question);
    QVERIFY(m_dialogs->requests.last().text.contains(m_root + "/taken.html"));
    QCOMPARE(m_dialogs->requests.last().buttons,
             (QList<platform::Answer>{platform::Answer::Yes, platform::Answer::No}));
    QCOMPARE(m_dialogs->requests.last().defaultButton, platform::Answer::No);
    QCOMPARE(fileBytes(m_root + "/taken.html"), after);
    QCOMPARE(frmSaveAs::current() == nullptr, answer == int(platform::Answer::Yes));
}

// The chosen type adds its extension when the last part of the name has none. "page.htm" stays as
// typed under the html type, while "v1.0/page" becomes "v1.0/page.html", since that dot belongs to
// the folder. The listing ignores case, so B.HTML shows under *.html.
void TestSaveAs::followsTheChosenType_data() {
    QTest::addColumn<int>("type"); // an item of the type list; -1: the text it starts with
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("html, as it starts") << -1 << QStringList{"a.html", "B.HTML"} << "page"
                                        << "page.html";
    QTest::newRow("html, a name with an extension of its own")
        << -1 << QStringList{"a.html", "B.HTML"} << "page.htm"
        << "page.htm";
    QTest::newRow("html, a name in a folder with a dot")
        << -1 << QStringList{"a.html", "B.HTML"} << "v1.0/page"
        << "v1.0/page.html";
    QTest::newRow("htm") << 1 << QStringList{"c.htm"} << "page"
                         << "page.htm";
    // The item reads "(*.*   )", yet it must list "noext", which has no dot, and the blanks inside
    // the parentheses must not spoil the match.
    QTest::newRow("all files add nothing")
        << 2 << QStringList{"a.html", "B.HTML", "c.htm", "d.txt", "noext"} << "page"
        << "page";
}

void TestSaveAs::followsTheChosenType() {
    QFETCH(int, type);
    QFETCH(QStringList, listed);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    // A new folder for each row, so the listing holds the five files written here and nothing from
    // other tests. v1.0 has to exist for the row that saves into it.
    QTemporaryDir folder(m_root + "/typesXXXXXX");
    QDir(folder.path()).mkdir("v1.0");
    for (const char* name : {"a.html", "B.HTML", "c.htm", "d.txt", "noext"})
        writeFile(folder.filePath(name), "x");
    const QString before = m_root;
    m_root = folder.path();
    // Puts m_root back even when a failed check leaves the slot early; later tests would otherwise
    // work in a folder that is removed with this row.
    const auto restore = qScopeGuard([&] { m_root = before; });
    rtf()->setText("typed");
    frmSaveAs* d = show();
    if (type >= 0) d->findChild<QComboBox*>("Co")->setCurrentIndex(type);
    auto* dirs = d->findChild<platform::DirListBox*>("DirDirectory");
    QVERIFY(dirs->setPath(m_root));
    emit dirs->Change();
    auto* files = d->findChild<platform::FileListBox*>("filFileName");
    QStringList shown;
    for (int i = 0; i < files->count(); ++i)
        shown << files->item(i)->text();
    QCOMPARE(shown, listed);
    save(typed);
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(fileBytes(folder.filePath(written)), QByteArray("typed\r\n"));
    QCOMPARE(m_main->activeDocument()->FilePath, folder.filePath(written));
}

// A document whose file has no extension is saved again under that name, not a new one.
void TestSaveAs::aFileOfAnotherTypeKeepsItsName() {
    const QString path = m_root + "/README";
    writeFile(path, "old\r\n");
    m_dialogs->reply = {true, path, {}};
    m_main->mnuFileOpen_Click();
    m_dialogs->reply = {};
    rtf()->setText("new");
    frmSaveAs* d = show();
    // Item 2 is the type that adds no extension. With an html type chosen, Enter would turn the
    // name into README.html and leave the document's own file unchanged.
    QCOMPARE(d->findChild<QComboBox*>("Co")->currentIndex(), 2);
    QCOMPARE(d->findChild<platform::FileListBox*>("filFileName")->fileName(), QString("README"));
    QTest::keyClick(d->findChild<QLineEdit*>("txtSaveAS"), Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(fileBytes(path), QByteArray("new\r\n"));
    QVERIFY(!QFile::exists(path + ".html"));
}

NORDIG_TEST_MAIN(TestSaveAs)
#include "tst_saveas.moc"
