// The toolbar's Test With Favorite Browser: which file the desktop's browser is given.

#include "../app/ShellSupport.h"
#include "TestMain.h"
#include "commands/FavoriteBrowser.h"
#include "editor/Preview.h"
#include "platform/DesktopServices.h"
#include "platform/PrivateFiles.h"

#include <QFile>
#include <QTemporaryDir>

using platform::DialogReply;

namespace {} // namespace

// Triggers the toolbar button in a running main window and checks the URL that reaches the
// desktop, using a replacement opener that records each URL and returns m_browserStarts. Qt Test
// runs init() and cleanup() around every data row, so each one starts with a fresh window, an
// empty URL list and no leftover browser copy. A saved, unchanged page must be opened from its own
// file; otherwise the browser must get a separate copy of the editor's text, with a base element
// when the document has a folder and no base of its own. Scripted dialog replies stand in for the
// user, and the recorded messages show whether anything was reported.
class TestFavoriteBrowser : public QObject {
    Q_OBJECT

    std::unique_ptr<frmMain> m_main;
    std::unique_ptr<shell::DialogAnswers> m_dialogs;
    QTemporaryDir m_dir;
    QList<QUrl> m_opened;
    bool m_browserStarts = true;

    frmDocument* doc() { return m_main->activeDocument(); }
    void click() { m_main->toolbarButton(QStringLiteral("Test With Favorite Browser"))->trigger(); }
    // Opens through the real menu handler with a prepared dialog reply, then clears the reply so
    // that a later dialog is not answered with the same path. A failed QCOMPARE here leaves just
    // this helper; the calling test runs on.
    void open(const QString& path) {
        m_dialogs->reply = DialogReply{true, path, {}};
        m_main->mnuFileOpen_Click();
        m_dialogs->reply = {};
        QCOMPARE(doc()->FilePath, path);
    }

private slots:
    void init();
    void cleanup();

    void browserGetsWhatTheEditorShows_data();
    void browserGetsWhatTheEditorShows();
    void nothingWithoutADocument();
    void failuresAreReported_data();
    void failuresAreReported();
};

void TestFavoriteBrowser::init() {
    m_opened.clear();
    m_browserStarts = true;
    // The lambda holds this, so cleanup() must swap it for an empty function when the test ends.
    platform::setUrlOpener([this](const QUrl& url) {
        m_opened << url;
        return m_browserStarts;
    });
    m_dialogs = std::make_unique<shell::DialogAnswers>();
    m_main = shell::startMain();
    shell::closeChooser();
    // The copy has one fixed path, so a file left by an earlier row would break the checks that no
    // copy was made.
    QFile::remove(commands::BrowserCopyPath());
}

void TestFavoriteBrowser::cleanup() {
    // The window goes before the dialog answers it may still use. Left to the destructor the order
    // would be the reverse, because m_dialogs is declared after m_main.
    m_main.reset();
    m_dialogs.reset();
    platform::setUrlOpener({});
}

void TestFavoriteBrowser::browserGetsWhatTheEditorShows_data() {
    QTest::addColumn<QByteArray>("onDisk"); // the document's file, none for a new document
    QTest::addColumn<QString>("typed");     // typed at the start of the file's text, or the
                                            // new document's whole text
    QTest::addColumn<bool>("ownFile");      // the browser is given the document's own file
    QTest::addColumn<QByteArray>("copy");   // otherwise the copy's bytes; {base} is a base
                                            // element of the file's folder
    QTest::newRow("saved, unchanged")
        << QByteArray("<p>saved</p>\r\n") << QString() << true << QByteArray();
    // The one typed character makes the editor differ from the file, which is enough to switch
    // from the file to a copy.
    QTest::newRow("saved, then changed")
        << QByteArray("<p>saved</p>\r\n") << "x" << false << QByteArray("{base}x<p>saved</p>\r\n");
    // The byte e9 must come back as that one byte and not as the two bytes of UTF-8. The file has
    // no final line break, but the copy ends in one.
    QTest::newRow("changed, in the file's encoding")
        << QByteArray("<p>caf\xe9</p>") << "x" << false << QByteArray("{base}x<p>caf\xe9</p>\r\n");
    // The base goes right after the opening head tag, which is matched in upper case and with
    // attributes. The header element must not pass for a head.
    QTest::newRow("changed, with a head")
        << QByteArray("<!DOCTYPE html><html><HEAD lang=en><title>t</title></head><header>") << "x"
        << false
        << QByteArray("x<!DOCTYPE html><html><HEAD lang=en>{base}<title>t</title></head>"
                      "<header>\r\n");
    // Without a head the base follows the doctype. Placed ahead of it, the base would keep the
    // doctype from coming first.
    QTest::newRow("changed, a doctype and no head")
        << QByteArray("<!doctype html>\r\n<header>h</header>") << " " << false
        << QByteArray(" <!doctype html>{base}\r\n<header>h</header>\r\n");
    // A page that names its own base keeps it, so nothing is inserted and the copy is the text
    // alone.
    QTest::newRow("changed, with a base of its own")
        << QByteArray("<head><BASE target=_top href='http://127.0.0.1/'>") << "x" << false
        << QByteArray("x<head><BASE target=_top href='http://127.0.0.1/'>\r\n");
    // A document that was never saved has no folder, so the copy carries no base element.
    QTest::newRow("new document") << QByteArray() << "<p>new</p>" << false
                                  << QByteArray("<p>new</p>\r\n");
}

void TestFavoriteBrowser::browserGetsWhatTheEditorShows() {
    QFETCH(QByteArray, onDisk);
    QFETCH(QString, typed);
    QFETCH(bool, ownFile);
    QFETCH(QByteArray, copy);
    // A folder whose address needs escaping, in the URL and in the attribute.
    const QString folder = m_dir.filePath(QStringLiteral("my \"site\" & more"));
    // The rows share m_dir; mkpath() also succeeds when the folder is already there.
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/page.html");
    // toEncoded() turns blanks and double quotes into %20 and %22 but leaves the ampersand, which
    // the attribute needs as &amp;. The final slash makes relative links resolve inside the folder
    // and not beside it.
    copy.replace("{base}", "<base href=\"" +
                               QUrl::fromLocalFile(folder + "/").toEncoded().replace("&", "&amp;") +
                               "\">");
    if (!onDisk.isEmpty()) {
        writeFile(path, onDisk);
        open(path);
    }
    if (onDisk.isEmpty()) {
        doc()->rtfText->setText(typed);
    } else {
        // For the unchanged row typed is empty, so no key is sent and the document stays as it was
        // opened.
        doc()->rtfText->setSelStart(0);
        QTest::keyClicks(doc()->rtfText, typed);
    }
    const QString text = doc()->rtfText->text();

    click();
    QCOMPARE(m_opened.size(), 1);
    const QUrl url = m_opened.first();
    QVERIFY2(url.isLocalFile(), qPrintable(url.toString()));
    if (ownFile) {
        QCOMPARE(url.toLocalFile(), path);
        QVERIFY2(!QFile::exists(commands::BrowserCopyPath()), "no copy for a saved page");
    } else {
        QCOMPARE(url.toLocalFile(), commands::BrowserCopyPath());
        QCOMPARE(QFileInfo(url.toLocalFile()).path(), platform::privateCacheDir());
        // The copy must not share the preview's file, or one would overwrite the other.
        QVERIFY(url.toLocalFile() != editor::PreviewFilePath());
        QCOMPARE(fileBytes(url.toLocalFile()), copy);
    }
    // Neither the text nor its file is touched, and nothing is asked.
    QCOMPARE(doc()->rtfText->text(), text);
    if (!onDisk.isEmpty()) QCOMPARE(fileBytes(path), onDisk);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestFavoriteBrowser::nothingWithoutADocument() {
    // Closing may ask about unsaved changes; Discard lets the document go.
    m_dialogs->reply.answer = platform::Answer::Discard;
    m_main->mnuFileClose_Click();
    QCOMPARE(doc(), nullptr);
    click();
    QVERIFY(m_opened.isEmpty());
    QVERIFY(m_dialogs->messages.isEmpty());
    QVERIFY(!QFile::exists(commands::BrowserCopyPath()));
}

void TestFavoriteBrowser::failuresAreReported_data() {
    QTest::addColumn<bool>("copyBlocked"); // a directory where the copy goes
    QTest::addColumn<int>("opened");
    QTest::newRow("the browser does not start") << false << 1;
    QTest::newRow("the copy cannot be written") << true << 0;
}

void TestFavoriteBrowser::failuresAreReported() {
    QFETCH(bool, copyBlocked);
    QFETCH(int, opened);
    // The opener refuses in both rows. In the blocked row the expected count of 0 shows that it is
    // not even called once the copy has failed.
    m_browserStarts = false;
    const QString copy = commands::BrowserCopyPath();
    // A directory at the copy's path makes writing a file there fail.
    if (copyBlocked) QVERIFY(QDir().mkpath(copy));
    // QFile::remove() in init() cannot delete a directory, so the blocker is cleared here, even
    // when a check below returns early. In the other row the path is no directory and this does
    // nothing.
    auto removeBlocker = qScopeGuard([copy] { QDir(copy).removeRecursively(); });
    doc()->rtfText->setText(QStringLiteral("<p>page</p>"));

    click();
    QCOMPARE(m_opened.size(), opened);
    QCOMPARE(m_dialogs->messages.size(), 1);
    const platform::DialogRequest& msg = m_dialogs->messages.first();
    // Both failures must name the copy's path, so that the user can find the page or the obstacle.
    QVERIFY2(msg.text.contains(QDir::toNativeSeparators(copy)), qPrintable(msg.text));
    QCOMPARE(msg.title, QStringLiteral("NordigHTML"));
    QCOMPARE(doc()->rtfText->text(), QStringLiteral("<p>page</p>"));
}

NORDIG_TEST_MAIN(TestFavoriteBrowser)
#include "tst_favoritebrowser.moc"
