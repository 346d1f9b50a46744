// The code clipboard's Save and Clear, the snippet tab's Open, and the two library entry windows.

#include "../app/ShellSupport.h"
#include "TestMain.h"
#include "commands/LibraryEntry.h"
#include "platform/RichTextBox.h"
#include "platform/TextCodec.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>

using platform::DialogReply;
using platform::DialogRequest;

namespace {

// Hidden entries are listed too, so comparing the result with an exact list also catches a
// temporary or dot file left beside the expected one.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

// Each test gets a fresh main window and an empty scratch directory. Dialogs are answered by a
// function that notes each request and replies from m_openPath and m_saveReply. A test sets the
// reply, clicks a button, then looks at the notes, the files on disk and the controls.
class TestCodeClipboard : public QObject {
    Q_OBJECT

    QString m_startDir;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The directory's path with symbolic links resolved. Expected paths are built from it, so they
    // have one spelling.
    QString m_root;
    std::unique_ptr<frmMain> m_main;
    // Requests in the order they were asked. Only init() empties the list, so counts add up over
    // the steps of one test.
    QList<DialogRequest> m_requests;
    QString m_openPath; // File > Open answers with this, or cancels when empty
    DialogReply m_saveReply;

    QList<DialogRequest> requests(DialogRequest::Kind kind) const;
    void clickSave(const QString& path);
    void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Looks at direct children only, so the entry windows must be parented to the main window
    // itself. A closed window stays in the list until its deferred deletion has run.
    QList<LibraryEntry*> entryWindows() const {
        return m_main->findChildren<LibraryEntry*>(QString(), Qt::FindDirectChildrenOnly);
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void save_data();
    void save();
    void saveDialogStartsClean();
    void unwritableIsSilent_data();
    void unwritableIsSilent();
    void openButton_data();
    void openButton();
    void entryWindow_data();
    void entryWindow();
    void entryButtonsClose_data();
    void entryButtonsClose();
};

// Runs once, before the first init() changes the current directory, so cleanup() has a place to go
// back to.
void TestCodeClipboard::initTestCase() {
    m_startDir = QDir::currentPath();
}

void TestCodeClipboard::init() {
    // Each test runs in an empty directory of its own, so a stray write would show.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = QDir(m_dir->path()).canonicalPath();
    QVERIFY(QDir::setCurrent(m_root));
    m_requests.clear();
    m_openPath.clear();
    m_saveReply = {};
    // Installed before the main window is made, so a dialog asked for during startup is noted as
    // well. The list is not emptied afterwards, which means a test that expects exactly one
    // request also shows that startup asked for none.
    platform::setDialogResponder([this](const DialogRequest& q) {
        m_requests << q;
        if (q.kind == DialogRequest::Save) return m_saveReply;
        if (q.kind == DialogRequest::Open && !m_openPath.isEmpty())
            return DialogReply{true, m_openPath, {}};
        // Messages and an Open without a path get the default reply. They are still in m_requests,
        // so a test can tell that they were asked.
        return DialogReply{};
    });
    m_main = shell::startMain();
    shell::closeChooser();
}

// The order matters. The window goes first, while the responder can still answer whatever its
// destruction asks. The current directory is restored before m_dir is released, because some
// systems refuse to remove a directory that is in use as the current one.
void TestCodeClipboard::cleanup() {
    m_main.reset();
    shell::closeChooser();
    // Objects given to deleteLater() normally wait for the event loop. Flushing them here keeps
    // them from living on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::setDialogResponder({});
    QDir::setCurrent(m_startDir);
    m_dir.reset();
}

QList<DialogRequest> TestCodeClipboard::requests(DialogRequest::Kind kind) const {
    QList<DialogRequest> out;
    for (const DialogRequest& q : m_requests)
        if (q.kind == kind) out << q;
    return out;
}

// An empty path stands for Cancel. The reply has to be in place before the click, since the dialog
// is asked and answered while the click is being handled.
void TestCodeClipboard::clickSave(const QString& path) {
    m_saveReply = {!path.isEmpty(), path, {}};
    click(m_main->cmdSave());
}

// "existing" is written to the path first, unless it is empty, in which case no file is there
// beforehand. "file" holds the exact bytes expected: lines end in CR LF, and the last line gets
// one as well.
void TestCodeClipboard::save_data() {
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<QString>("typed"); // "\n" stands for the Enter key
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("start text") << false << ""
                                << "notes.txt" << QByteArray()
                                << QByteArray("Notes Library ...\r\n");
    // The typing goes on behind the start text, giving "Notes Library ... more", then Enter, then
    // the tag characters. The tags must reach the file as typed, not be taken as formatting.
    QTest::newRow("typed lines") << false << " more\n<b>x</b>"
                                 << "notes.txt" << QByteArray()
                                 << QByteArray("Notes Library ... more\r\n<b>x</b>\r\n");
    // An empty text still has one line, so the file holds two bytes, CR LF, and is not empty.
    QTest::newRow("clear then save") << true << ""
                                     << "empty.txt" << QByteArray() << QByteArray("\r\n");
    QTest::newRow("cleared and typed") << true << "a\nb"
                                       << "ab.txt" << QByteArray() << QByteArray("a\r\nb\r\n");
    QTest::newRow("no extension is added")
        << false << ""
        << "notes" << QByteArray() << QByteArray("Notes Library ...\r\n");
    // The old content is 27 bytes and the new one 5. If the file were overwritten without being
    // cut short, the old tail would show up in the comparison.
    QTest::newRow("replaces an existing file")
        << true << "new"
        << "old.txt" << QByteArray("a much longer old content\r\n") << QByteArray("new\r\n");
}

void TestCodeClipboard::save() {
    QFETCH(bool, clearFirst);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, file);
    const QString path = m_root + "/" + name;
    if (!existing.isEmpty()) QVERIFY(platform::writeFileBytes(path, existing, nullptr));

    platform::RichTextBox* notes = m_main->txtClib();
    if (clearFirst) {
        click(m_main->cmdClear());
        QCOMPARE(notes->text(), QString());
    }
    notes->setFocus();
    // Puts the caret behind the start text, so the typed characters are appended to it.
    notes->moveCursor(QTextCursor::End);
    // Splitting an empty string gives one empty part, so the rows that type nothing run the loop
    // once and send no key. For "a\nb" the parts are "a" and "b", with Enter pressed before the
    // second.
    const QStringList lines = typed.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) QTest::keyClick(notes, Qt::Key_Return);
        QTest::keyClicks(notes, lines.at(i));
    }
    const QString before = notes->text();

    clickSave(path);
    QCOMPARE(fileBytes(path), file);
    // The exact list shows that the name was taken as given, with no extension added, and that no
    // second file was left.
    QCOMPARE(entries(m_root), QStringList{name});
    // The closing CR LF belongs to the file only; the text in the box must not grow by it.
    QCOMPARE(notes->text(), before);
    QCOMPARE(m_requests.size(), 1); // the save dialog, and no message
    QCOMPARE(m_requests.first().kind, DialogRequest::Save);
}

void TestCodeClipboard::saveDialogStartsClean() {
    // File > Open leaves its title and the opened page's name on the shared dialog.
    const QString page = m_root + "/page.html";
    QVERIFY(platform::writeFileBytes(page, "<p>page</p>\r\n", nullptr));
    m_openPath = page;
    m_main->findChild<QAction*>("mnuFileOpen")->trigger();
    // Makes sure the shared dialog really carries the page's name by now. Without this, finding an
    // empty name in the save request further down would prove nothing.
    QCOMPARE(m_main->dlgCommonDialog.FileName, page);

    clickSave(QString()); // cancelled
    const QList<DialogRequest> saves = requests(DialogRequest::Save);
    QCOMPARE(saves.size(), 1);
    QVERIFY(saves.first().cancelError);
    QCOMPARE(saves.first().filter, QString("Text Files .txt|*.txt*"));
    QCOMPARE(saves.first().title, QString());
    QCOMPARE(saves.first().fileName, QString());
    QVERIFY(requests(DialogRequest::Message).isEmpty());
    // After Cancel the directory holds just the opened page, its bytes are as before, and the
    // notes still show their start text. A save that ignored the refusal would change one of
    // these.
    QCOMPARE(entries(m_root), QStringList{"page.html"});
    QCOMPARE(fileBytes(page), QByteArray("<p>page</p>\r\n"));
    QCOMPARE(m_main->txtClib()->text(), QString("Notes Library ..."));
}

void TestCodeClipboard::unwritableIsSilent_data() {
    QTest::addColumn<QString>("name");
    // The parent directories do not exist and must not be created: the test expects "taken" to be
    // the sole entry afterwards.
    QTest::newRow("missing directory") << "no/such/notes.txt";
    // The test makes a directory of this name, so the path exists but cannot be opened as a file
    // for writing.
    QTest::newRow("a directory") << "taken";
}

void TestCodeClipboard::unwritableIsSilent() {
    QFETCH(QString, name);
    QVERIFY(QDir(m_root).mkdir("taken"));
    clickSave(m_root + "/" + name);
    // The one request is the Save dialog itself, so the failed write brought up no message box.
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests.first().kind, DialogRequest::Save);
    QCOMPARE(entries(m_root), QStringList{"taken"});
    QVERIFY(entries(m_root + "/taken").isEmpty());
    // The next save still works.
    clickSave(m_root + "/ok.txt");
    QCOMPARE(fileBytes(m_root + "/ok.txt"), QByteArray("Notes Library ...\r\n"));
}

// What counts is the text in the box, not how it got there: the first label gives the message
// whether chosen or typed. The match is exact, so "Web search " with a blank behind it gives
// nothing.
void TestCodeClipboard::openButton_data() {
    QTest::addColumn<int>("index"); // entry chosen; -1: typed by hand; -2: left at start
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("shown");
    QTest::newRow("first entry chosen") << 0 << "" << true;
    QTest::newRow("second entry chosen") << 1 << "" << false;
    QTest::newRow("third entry chosen") << 2 << "" << false;
    QTest::newRow("prompt at start") << -2 << "" << false;
    QTest::newRow("first label typed") << -1 << "Web search" << true;
    QTest::newRow("third label typed") << -1 << "Maker's site" << false;
    QTest::newRow("first label and a blank") << -1 << "Web search " << false;
    QTest::newRow("something else") << -1 << "hello" << false;
}

void TestCodeClipboard::openButton() {
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(bool, shown);
    QComboBox* box = m_main->CoSnip();
    m_main->SSTab()->setCurrentWidget(m_main->findChild<QWidget*>("SSTabSnipp"));
    QCOMPARE(box->count(), 3);
    if (index >= 0) {
        box->setCurrentIndex(index);
    } else if (index == -1) {
        // The prompt has to go first, or the keys would be added to it. The comparison after the
        // typing guards against the combo box completing the text to one of its entries.
        box->lineEdit()->clear();
        QTest::keyClicks(box, typed);
        QCOMPARE(box->currentText(), typed);
    }
    click(m_main->Command2());
    const QList<DialogRequest> messages = requests(DialogRequest::Message);
    // Equal sizes mean that each request was a message, so no other kind of dialog was asked for,
    // whether or not the row expects one.
    QCOMPARE(m_requests.size(), messages.size());
    if (!shown) {
        QVERIFY(messages.isEmpty());
        return;
    }
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().text, QString("Web search"));
    QCOMPARE(messages.first().title, QString("NordigHTML"));
    QCOMPARE(messages.first().icon, int(platform::vbNoIcon));
}

// Sizes and places are in twips, 15 to a pixel at 96 dpi, so 8550 by 4290 is 570 by 286 pixels.
// Both labels end at the same x, 2640 + 1695 = 2280 + 2055 = 4335, just short of the name box at
// 4440. Where "centred" is false the position is not checked.
void TestCodeClipboard::entryWindow_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QRect>("labelPlace");
    QTest::addColumn<bool>("centred");
    QTest::newRow("snippet") << "cmdAdd"
                             << "SSTabSnipp"
                             << "frmSnipp"
                             << "Snippet's Library ..." << QSize(8550, 4290)
                             << "Name The Snippet:" << QRect(2640, 360, 1695, 255) << true;
    QTest::newRow("script") << "Command4"
                            << "SSTabJava"
                            << "frmJava"
                            << "Java Script Library ..." << QSize(8535, 4335)
                            << "Name The Java Script:" << QRect(2280, 360, 2055, 255) << false;
}

void TestCodeClipboard::entryWindow() {
    using platform::twips::fromPixelsX;
    using platform::twips::fromPixelsY;
    using platform::twips::geometryOf;
    QFETCH(QString, button);
    QFETCH(QString, tab);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(QString, label);
    QFETCH(QRect, labelPlace);
    QFETCH(bool, centred);

    m_main->SSTab()->setCurrentWidget(m_main->findChild<QWidget*>(tab));
    auto* add = m_main->findChild<QPushButton*>(button);
    click(add);
    QCOMPARE(entryWindows().size(), 1);
    LibraryEntry* d = entryWindows().first();
    QCOMPARE(d->objectName(), window);
    // The geometry is read further down, so the window must be on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QVERIFY(!d->isModal());
    QCOMPARE(d->windowTitle(), caption);
    const Qt::WindowFlags flags = d->windowFlags();
    // Qt::Tool shares bits with the dialog and popup types. The masked type is therefore compared
    // whole; testing for a single bit would let other types through.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(d->minimumSize(), d->maximumSize());
    QCOMPARE_TWIPS(fromPixelsX(d->width()), size.width());
    QCOMPARE_TWIPS(fromPixelsY(d->height()), size.height());
    if (centred) {
        const QPoint off = d->geometry().center() - d->screen()->availableGeometry().center();
        // The limit is on the sum of both offsets in pixels: 25 across and 15 down still passes.
        // Some slack is needed because geometry() leaves out the frame, so a title bar can shift
        // the middle.
        QVERIFY2(off.manhattanLength() <= 40, "not centred on the screen");
    }

    struct Expected {
        const char* name;
        QRect place;
        QString text;
    };
    // The two windows share one layout; only the label's place and text come from the data row.
    const Expected controls[] = {
        {"Picture1", {120, 120, 480, 480}, {}},
        {"lblName", labelPlace, label},
        {"txtName", {4440, 345, 3975, 285}, {}},
        {"Text1", {120, 720, 8295, 3015}, {}},
        {"cmdSave", {4920, 3840, 1695, 375}, "Save"},
        {"cmdDone", {6720, 3840, 1695, 375}, "Cancel"},
    };
    for (const Expected& e : controls) {
        QWidget* c = d->findChild<QWidget*>(e.name);
        // The places are relative to the parent, so a control nested in some other container would
        // make the numbers mean something else.
        QVERIFY2(c && c->parentWidget() == d, e.name);
        QCOMPARE_PLACE(c, e.place.left(), e.place.top(), e.place.width(), e.place.height());
        // Labels, line edits and buttons have a "text" property, but QPlainTextEdit does not and
        // is read through toPlainText(). A label showing a picture gives an empty string.
        QString text = c->property("text").toString();
        if (auto* edit = qobject_cast<QPlainTextEdit*>(c)) text = edit->toPlainText();
        QCOMPARE(text, e.text);
    }
    auto* picture = d->findChild<QLabel*>("Picture1");
    QVERIFY(!picture->pixmap().isNull());
    QVERIFY(d->findChild<QLabel*>("lblName")->font().bold());
    auto* text1 = d->findChild<QPlainTextEdit*>("Text1");
    QCOMPARE(text1->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(text1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // A second click brings the same window to the front and keeps what was typed.
    QTest::keyClicks(d->findChild<QLineEdit*>("txtName"), "kept");
    click(add);
    // The pointer itself is compared, so a new window with the same content would fail.
    QCOMPARE(entryWindows(), QList<LibraryEntry*>{d});
    QCOMPARE(d->findChild<QLineEdit*>("txtName")->text(), QString("kept"));
    // The other library's window opens beside it.
    const char* other = button == "cmdAdd" ? "Command4" : "cmdAdd";
    click(m_main->findChild<QPushButton*>(other));
    QCOMPARE(entryWindows().size(), 2);
}

// Save and Cancel are held to the same outcome in both libraries: the window closes and what was
// typed is dropped.
void TestCodeClipboard::entryButtonsClose_data() {
    QTest::addColumn<QString>("add");
    QTest::addColumn<QString>("button");
    QTest::newRow("snippet Save") << "cmdAdd"
                                  << "cmdSave";
    QTest::newRow("snippet Cancel") << "cmdAdd"
                                    << "cmdDone";
    QTest::newRow("script Save") << "Command4"
                                 << "cmdSave";
    QTest::newRow("script Cancel") << "Command4"
                                   << "cmdDone";
}

void TestCodeClipboard::entryButtonsClose() {
    QFETCH(QString, add);
    QFETCH(QString, button);
    auto* addButton = m_main->findChild<QPushButton*>(add);
    const QStringList snippets = [this] {
        QStringList out;
        for (int i = 0; i < m_main->CoSnip()->count(); ++i)
            out << m_main->CoSnip()->itemText(i);
        return out;
    }();

    click(addButton);
    QCOMPARE(entryWindows().size(), 1);
    LibraryEntry* d = entryWindows().first();
    QTest::keyClicks(d->findChild<QLineEdit*>("txtName"), "name");
    QTest::keyClicks(d->findChild<QPlainTextEdit*>("Text1"), "function f() {}");
    click(d->findChild<QPushButton*>(button));
    // Closing hides the window at once but deletes it later, so d can still be asked here. The
    // next line carries out the deletion, and d must not be used after it.
    QVERIFY(!d->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(entryWindows().isEmpty());

    // Nothing typed went anywhere.
    QCOMPARE(m_main->JavaList()->count(), 0);
    QStringList after;
    for (int i = 0; i < m_main->CoSnip()->count(); ++i)
        after << m_main->CoSnip()->itemText(i);
    QCOMPARE(after, snippets);
    QCOMPARE(m_main->txtClib()->text(), QString("Notes Library ..."));
    QVERIFY(entries(m_root).isEmpty());
    QVERIFY(m_requests.isEmpty());

    // The next showing starts afresh.
    click(addButton);
    // This window was built anew, since the earlier one has been deleted, and so its fields are
    // empty. An entry window that is still open is reused with its text, as entryWindow() checks.
    QCOMPARE(entryWindows().size(), 1);
    QCOMPARE(entryWindows().first()->findChild<QLineEdit*>("txtName")->text(), QString());
    QCOMPARE(entryWindows().first()->findChild<QPlainTextEdit*>("Text1")->toPlainText(), QString());
}

// The class with Q_OBJECT is declared in this .cpp, so the code that moc makes for it has to be
// included here, behind the declaration.
NORDIG_TEST_MAIN(TestCodeClipboard)
#include "tst_codeclipboard.moc"
