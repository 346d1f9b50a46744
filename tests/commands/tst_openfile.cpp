// Opening files: File > Open through the open dialog, the file manager's lists, and image
// tags for GIF files.

#include "../app/ShellSupport.h"
#include "TestMain.h"
#include "app/CommandLineFiles.h"
#include "app/DocumentRecovery.h"
#include "app/SingleInstance.h"
#include "colour/ColorCode.h"
#include "commands/OpenFile.h"
#include "commands/RecentFiles.h"
#include "platform/RichTextBox.h"

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using platform::DialogReply;
using platform::DialogRequest;

namespace {

// Opens files in every way the program offers and checks the text, caption, path, modified state
// and undo history of the window that receives them. initTestCase() writes a shared set of files,
// and init() builds a new main window with scripted dialog answers for each data row. openBy()
// turns the name of a way into the real menu, list, dialog or start-up action, so one test body
// can cover them all; doubleClickFile() does the part of the file list. Two guards keep a bad read
// from harming the run: PipeRescue frees a reader stuck on a named pipe, and MemoryCap limits the
// address space.
QAction* action(frmMain& w, const char* name) {
    return w.findChild<QAction*>(QString::fromLatin1(name));
}

// Opens the writing end of a named pipe if the test has not finished by then: a reader stuck
// waiting for a writer is let go, and the test fails instead of hanging.
class PipeRescue {
public:
    // The thread starts inside the initialiser list and sleeps until the destructor reports the
    // end or the time runs out. It takes after by value, because the constructor's arguments are
    // gone by the time it waits.
    PipeRescue(const QString& path, std::chrono::milliseconds after)
        : m_path(QFile::encodeName(path)), m_thread([this, after] {
              std::unique_lock<std::mutex> lock(m_mutex);
              // The predicate covers a finish that comes before the wait begins as well as
              // spurious wake-ups. The result is false only if the time ran out with the test
              // still going.
              if (m_done.wait_for(lock, after, [this] { return m_finished; })) return;
              m_rescued = true;
              // Without O_NONBLOCK this open would itself wait for a reader. With it, the call
              // fails at once if nobody is reading; if a reader is blocked it succeeds, and the
              // close that follows gives that reader the end of the file.
              const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (fd >= 0) ::close(fd);
          }) {}
    // The flag is set under the lock so that the thread cannot miss it between its check and its
    // sleep. The join comes last: a thread still joinable when destroyed would end the program,
    // and this one uses the other members.
    ~PipeRescue() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    PipeRescue(const PipeRescue&) = delete;
    PipeRescue& operator=(const PipeRescue&) = delete;
    // Takes the lock because the thread may be writing the flag at the same moment.
    bool rescued() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_rescued;
    }

private:
    const QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_rescued = false;
    // Must stay the last member. Members are initialised in the order of declaration, and the
    // thread uses all those above as soon as it starts.
    std::thread m_thread;
};

// Caps the address space a little above what the process uses now, so that a reader that
// keeps reading an endless device fails at once instead of exhausting the machine's memory.
class MemoryCap {
public:
    // If the size or the limit cannot be read, or the limit cannot be set, m_set stays false and
    // the test runs without a cap.
    MemoryCap() {
        QFile statm("/proc/self/statm");
        // The first number in statm is the size of the whole address space in pages.
        const qint64 pages =
            statm.open(QIODevice::ReadOnly) ? statm.readAll().split(' ').value(0).toLongLong() : 0;
        if (pages <= 0 || ::getrlimit(RLIMIT_AS, &m_saved) != 0) return;
        rlimit cap = m_saved;
        // The margin is 1 GiB. With 50,000 pages of 4,096 bytes, for example, the cap is
        // 204,800,000 + 1,073,741,824 = 1,278,541,824 bytes.
        const rlim_t wanted = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
        // A soft limit may not exceed the hard one, so a hard limit already below the wanted value
        // is left to do the job.
        if (cap.rlim_max != RLIM_INFINITY && cap.rlim_max < wanted) return;
        // Only the soft limit changes. A lowered hard limit could not be raised again by an
        // ordinary process, and the destructor has to restore the old value.
        cap.rlim_cur = wanted;
        m_set = ::setrlimit(RLIMIT_AS, &cap) == 0;
    }
    ~MemoryCap() {
        if (m_set) ::setrlimit(RLIMIT_AS, &m_saved);
    }
    MemoryCap(const MemoryCap&) = delete;
    MemoryCap& operator=(const MemoryCap&) = delete;

private:
    rlimit m_saved{};
    bool m_set = false;
};

// openBy() compares these strings, and two tests make a row of each. A new entry needs a branch
// there, or its rows end in QFAIL.
const char* const waysOfOpening[] = {"File > Open",   "recent file",  "file list",
                                     "Open Existing", "command line", "second start"};

} // namespace

class TestOpenFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root;
    std::unique_ptr<frmMain> m_main;
    std::unique_ptr<shell::DialogAnswers> m_dialogs;

    platform::RichTextBox* rtf() { return m_main->activeDocument()->rtfText; }
    // Shows the directory in the file manager and double-clicks one of its files.
    void doubleClickFile(const QString& dir, const QString& name);
    // Opens the file one of the ways a file is opened (waysOfOpening).
    void openBy(const QString& way, const QString& path);

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void extension_data();
    void extension();
    void openCommand();
    void openCommandCancelled();
    void openCommandMakesAWindowFirst();
    void openCommandUnreadable();
    void openCommandRefusesNonDocuments_data();
    void openCommandRefusesNonDocuments();
    void fileListReadsText_data();
    void fileListReadsText();
    void fileListInsertsImageTags();
    void pictureTags_data();
    void pictureTags();
    void pictureTagsNearTheDocument_data();
    void pictureTagsNearTheDocument();
    void listsFollowEachOther();
    void unsavedWorkKeepsItsWindow_data();
    void unsavedWorkKeepsItsWindow();
    void unreadableFileOverUnsavedWorkLeavesNoWindow_data();
    void unreadableFileOverUnsavedWorkLeavesNoWindow();
    void aWindowsFirstFileIsWhereItsHistoryStarts_data();
    void aWindowsFirstFileIsWhereItsHistoryStarts();
};

void TestOpenFile::initTestCase() {
    // Symbolic links in the temporary path are resolved once, because the tests compare captions
    // and list paths as plain strings.
    m_root = QDir(m_dir.path()).canonicalPath();
    writeFile(m_root + "/page.html", "<p>one</p>\r\n<b>two</b>");
    writeFile(m_root + "/lf.txt", "a\nb\n");
    writeFile(m_root + "/empty.txt", "");
    writeFile(m_root + "/cr.txt", "x\ry\r\n");
    // The picture files hold a few letters and no image data, so no size can be read from them.
    // The tags expected for them therefore have an empty width and no height.
    writeFile(m_root + "/photo.GIF", "GIF89a");
    writeFile(m_root + "/photo.jpg", "jpg");
    writeFile(m_root + "/photo.bmp", "BM");
    writeFile(m_root + "/Shot.PNG", "png");
    writeFile(m_root + "/a.jpeg", "jpeg");
    writeFile(m_root + "/my photo.webp", "webp");
    writeFile(m_root + "/it\"s.svg", "svg");
    writeFile(m_root + "/both\"'.svg", "svg");
    // This is a second file next to photo.GIF only where file names are case-sensitive.
    writeFile(m_root + "/photo.gif", "GIF89a");
    writeFile(m_root + "/photo.old.gif", "GIF89a");
    QVERIFY(QDir(m_root).mkdir("my.site"));
    writeFile(m_root + "/my.site/readme", "<i>r</i>");
}

void TestOpenFile::init() {
    // The scripted answers are in place before the window starts and are dropped after it is gone.
    m_dialogs = std::make_unique<shell::DialogAnswers>();
    m_main = shell::startMain();
    shell::closeChooser();
}

void TestOpenFile::cleanup() {
    m_main.reset();
    shell::closeChooser();
    m_dialogs.reset();
}

// Drives the lists through their own interface, with no mouse positions involved. Each step is
// checked before the next, so a file missing from the list stops the helper before the double
// click. Such a failure returns from the helper alone, and the caller continues.
void TestOpenFile::doubleClickFile(const QString& dir, const QString& name) {
    QVERIFY(m_main->DirDirectory()->setPath(dir));
    // Called directly, to bring the file list to the new directory before a name is picked in it.
    m_main->DirDirectory_Change();
    platform::FileListBox* files = m_main->filFileName();
    QCOMPARE(files->path(), dir);
    files->setFileName(name);
    QCOMPARE(files->fileName(), name);
    emit files->itemDoubleClicked(files->currentItem());
}

void TestOpenFile::extension_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::newRow("gif") << "/web/photo.gif"
                         << "gif";
    QTest::newRow("upper case kept") << "/web/photo.GIF"
                                     << "GIF";
    QTest::newRow("two dots") << "/web/photo.old.gif"
                              << "gif";
    // The search for the last dot runs over the whole path, so a dotted directory yields an odd
    // extension with a slash in it. It matches no picture type, and the file list then reads such
    // a file as text.
    QTest::newRow("a dot in the directory") << "/my.site/readme"
                                            << "site/readme";
    QTest::newRow("none") << "/web/readme"
                          << "";
}

void TestOpenFile::extension() {
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QCOMPARE(commands::ExtensionOf(path), extension);
}

void TestOpenFile::openCommand() {
    m_dialogs->reply = {true, m_root + "/page.html", {}};
    action(*m_main, "mnuFileOpen")->trigger();
    QCOMPARE(m_dialogs->requests.size(), 1);
    QCOMPARE(m_dialogs->requests.first().kind, DialogRequest::Open);
    QCOMPARE(m_dialogs->requests.first().title, QString("Open"));
    QCOMPARE(m_dialogs->requests.first().filter, QString("All Files (*.*)|*.*"));
    QVERIFY(!m_dialogs->requests.first().cancelError);
    // File > Open adds no line break after the last line, whereas the file list does;
    // fileListReadsText() expects one for the same file.
    QCOMPARE(rtf()->text(), QString("<p>one</p>\r\n<b>two</b>"));
    QCOMPARE(m_main->activeDocument()->windowTitle(), m_root + "/page.html");
    QCOMPARE(m_main->windowTitle(), "Nordig HTML: " + m_root + "/page.html");
    // Coloured, the caret at the start.
    QCOMPARE(rtf()->colorAt(0), ColorCode::TagColor.toInt());
    QCOMPARE(rtf()->selStart(), 0);
}

void TestOpenFile::openCommandCancelled() {
    const QString text = rtf()->text();
    const QString caption = m_main->activeDocument()->windowTitle();
    // A cancel after an earlier open must not open the earlier file again.
    m_dialogs->reply = {true, m_root + "/lf.txt", {}};
    action(*m_main, "mnuFileOpen")->trigger();
    // The first text and caption are put back, so that they would visibly change if the cancelled
    // dialog opened lf.txt a second time.
    rtf()->setText(text);
    m_main->activeDocument()->setWindowTitle(caption);
    // An empty reply counts as Cancel.
    m_dialogs->reply = {};
    action(*m_main, "mnuFileOpen")->trigger();
    QCOMPARE(rtf()->text(), text);
    QCOMPARE(m_main->activeDocument()->windowTitle(), caption);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestOpenFile::openCommandMakesAWindowFirst() {
    m_main->mnuFileClose_Click();
    QCOMPARE(m_main->activeDocument(), nullptr);
    action(*m_main, "mnuFileOpen")->trigger(); // cancelled: the new window stays
    shell::closeChooser();
    QVERIFY(m_main->activeDocument());
    QCOMPARE(rtf()->text(), QString());
}

void TestOpenFile::openCommandUnreadable() {
    const QString text = rtf()->text();
    m_dialogs->reply = {true, m_root + "/missing.html", {}};
    action(*m_main, "mnuFileOpen")->trigger();
    QCOMPARE(m_dialogs->messages.size(), 1);
    // One message that names the path is all that may happen; the window keeps its text.
    QVERIFY(m_dialogs->messages.first().text.contains(m_root + "/missing.html"));
    QCOMPARE(rtf()->text(), text);
}

void TestOpenFile::openCommandRefusesNonDocuments_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("named pipe") << "fifo"
                                << "it is a named pipe, not a regular file";
    QTest::newRow("endless device") << "/dev/zero"
                                    << "it is a character device, not a regular file";
    QTest::newRow("larger than a document can be")
        << "large"
        << "it is 70.0 MiB, more than the 64 MiB a document can have";
}

void TestOpenFile::openCommandRefusesNonDocuments() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath(kind);
    if (kind == "fifo") {
        // Nobody ever writes to this pipe, so a plain blocking open for reading would wait for
        // good.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "large") {
        QFile f(path);
        // Setting the size is enough: 70 * 1024 * 1024 is 73,400,320 bytes, above the limit of 64
        // MiB, and the test writes no data for it.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(70 * 1024 * 1024));
    } else {
        path = kind;
    }
    frmDocument* doc = m_main->activeDocument();
    rtf()->setText("<p>mine</p>");
    // The window is given a text and a path of its own, so that a refused file which still changed
    // either of them would show.
    doc->FilePath = m_root + "/page.html";
    const QString caption = doc->windowTitle();
    m_dialogs->reply = {true, path, {}};
    {
        // The block ends both guards before the checks below. The cap is declared second and so is
        // lifted first, then the rescue thread is joined.
        std::optional<PipeRescue> rescue;
        // Five seconds is far more than a refusal needs. The other two kinds cannot block on a
        // missing writer and get no thread.
        if (kind == "fifo") rescue.emplace(path, std::chrono::seconds(5));
        MemoryCap cap;
        action(*m_main, "mnuFileOpen")->trigger();
        QVERIFY2(!rescue || !rescue->rescued(),
                 "File > Open waited for someone to write to the pipe");
    }
    QCOMPARE(m_dialogs->messages.size(), 1);
    // The whole message is compared, so its wording, the path and the reason for each kind are
    // fixed here.
    QCOMPARE(m_dialogs->messages.first().text,
             QString("Cannot open the file \"%1\": %2").arg(path, reason));
    QCOMPARE(rtf()->text(), QString("<p>mine</p>"));
    QCOMPARE(doc->FilePath, m_root + "/page.html");
    QCOMPARE(doc->windowTitle(), caption);
}

void TestOpenFile::fileListReadsText_data() {
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Each line read is written back with CR LF, so the last one gains a break that the file
    // lacks.
    QTest::newRow("html, last line without a break") << ""
                                                     << "page.html"
                                                     << "<p>one</p>\r\n<b>two</b>\r\n";
    // A lone LF does not end a line for this reader. The whole file is one line, LFs included, and
    // gets a single CR LF at its end.
    QTest::newRow("lf breaks stay inside one line") << ""
                                                    << "lf.txt"
                                                    << "a\nb\n\r\n";
    // No line is read, so no break is added either.
    QTest::newRow("empty file") << ""
                                << "empty.txt"
                                << "";
    // Here the lone CR does end a line: x and y are two lines, each written with CR LF.
    QTest::newRow("cr and cr lf end lines") << ""
                                            << "cr.txt"
                                            << "x\r\ny\r\n";
    // The bmp extension is not among those that insert an image tag, so the file's letters land in
    // the editor.
    QTest::newRow("a bitmap is text") << ""
                                      << "photo.bmp"
                                      << "BM\r\n";
    QTest::newRow("no extension under a dotted directory") << "/my.site"
                                                           << "readme"
                                                           << "<i>r</i>\r\n";
}

void TestOpenFile::fileListReadsText() {
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QFETCH(QString, text);
    // The palette is shared by the whole process. It is reset first to learn the standard tag
    // colour, which the last check expects to be back after the file is read.
    ColorCode::ResetPalette();
    const QString tagColour = ColorCode::TagColor;
    ColorCode::TagColor = QStringLiteral("255"); // the text is read as ReColor does
    doubleClickFile(m_root + dir, name);
    QCOMPARE(rtf()->text(), text);
    // The window now edits the file: its caption is the path, and Save writes there.
    QCOMPARE(m_main->activeDocument()->windowTitle(), m_root + dir + "/" + name);
    QCOMPARE(m_main->activeDocument()->FilePath, m_root + dir + "/" + name);
    // The breaks added while reading must not count as an edit.
    QVERIFY(!m_main->activeDocument()->IsModified());
    QCOMPARE(rtf()->selStart(), 0);
    QCOMPARE(ColorCode::TagColor, tagColour);
}

void TestOpenFile::fileListInsertsImageTags() {
    rtf()->setText("ab");
    rtf()->setSelStart(1);
    doubleClickFile(m_root, "photo.gif");
    const QString tag = "<img src=" + m_root + "/photo.gif width= alt='' Border='' align=''>";
    // The tag goes in at the caret, between the two letters. The width is empty because the file
    // holds no readable picture.
    QCOMPARE(rtf()->text(), "a" + tag + "b");
    QCOMPARE(rtf()->colorAt(1), ColorCode::TagColor.toInt());
    // The pass put the caret at the start, where the second tag goes.
    doubleClickFile(m_root, "photo.old.gif");
    const QString second =
        "<img src=" + m_root + "/photo.old.gif width= alt='' Border='' align=''>";
    QCOMPARE(rtf()->text(), second + "a" + tag + "b");
    // With no document window open nothing happens.
    m_dialogs->reply.answer = platform::Answer::Discard;
    m_main->mnuFileClose_Click();
    // The double click must be harmless without a document and must not make a window for the tag.
    doubleClickFile(m_root, "photo.gif");
    QCOMPARE(m_main->activeDocument(), nullptr);
}

// The value stays bare where it can, takes double quotes for a blank and single quotes for a
// double quote inside, and turns inner double quotes into &quot; when both kinds occur. The bare
// rows rely on a temporary path without blanks or quotes. m_root is already set, since
// initTestCase() runs before any data function.
void TestOpenFile::pictureTags_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("src");
    QTest::newRow("upper-case GIF") << "photo.GIF" << m_root + "/photo.GIF";
    QTest::newRow("jpg") << "photo.jpg" << m_root + "/photo.jpg";
    QTest::newRow("jpeg") << "a.jpeg" << m_root + "/a.jpeg";
    QTest::newRow("upper-case PNG") << "Shot.PNG" << m_root + "/Shot.PNG";
    QTest::newRow("a blank is quoted") << "my photo.webp"
                                       << "\"" + m_root + "/my photo.webp\"";
    QTest::newRow("a double quote in single quotes") << "it\"s.svg"
                                                     << "'" + m_root + "/it\"s.svg'";
    QTest::newRow("both quotes") << "both\"'.svg"
                                 << "\"" + m_root + "/both&quot;'.svg\"";
}

void TestOpenFile::pictureTags() {
    QFETCH(QString, name);
    QFETCH(QString, src);
    rtf()->setText("ab");
    rtf()->setSelStart(1);
    doubleClickFile(m_root, name);
    QCOMPARE(rtf()->text(), "a<img src=" + src + " width= alt='' Border='' align=''>b");
    QVERIFY(m_dialogs->messages.isEmpty());
}

// A picture in or below the folder of a saved document is named relative to that folder; otherwise
// its full path is used. Its size in pixels is filled in if the file can be read.
void TestOpenFile::pictureTagsNearTheDocument_data() {
    QTest::addColumn<QString>("document"); // where the document is saved, empty for none
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tag");
    const QString page = m_root + "/site/index.html";
    const QString rest = " alt='' Border='' align=''>";
    QTest::newRow("in the document's folder") << page << "/site"
                                              << "dot.png"
                                              << "<img src=dot.png width=9 height=4" + rest;
    QTest::newRow("below it, a blank quoted")
        << page << "/site/my img"
        << "wide.png"
        << "<img src=\"my img/wide.png\" width=30 height=2" + rest;
    QTest::newRow("outside it") << page << ""
                                << "up.png"
                                << "<img src=" + m_root + "/up.png width=5 height=7" + rest;
    // As plain text, /site2 begins with /site. A comparison that ignored the separator would take
    // this picture for one inside the document's folder.
    QTest::newRow("a folder whose name starts as the document's")
        << page << "/site2"
        << "near.png"
        << "<img src=" + m_root + "/site2/near.png width=1 height=1" + rest;
    // With no saved file there is no folder to be relative to, so the full path is used even for
    // the picture that gets a short name above.
    QTest::newRow("an unsaved document")
        << ""
        << "/site"
        << "dot.png"
        << "<img src=" + m_root + "/site/dot.png width=9 height=4" + rest;
    // The place is still relative, but with no size to read the width is left empty and the height
    // is dropped.
    QTest::newRow("a picture that cannot be read") << page << "/site"
                                                   << "broken.png"
                                                   << "<img src=broken.png width=" + rest;
}

void TestOpenFile::pictureTagsNearTheDocument() {
    QFETCH(QString, document);
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QFETCH(QString, tag);
    for (const char* folder : {"site", "site/my img", "site2"})
        QVERIFY(QDir().mkpath(m_root + "/" + folder));
    const struct {
        const char* path;
        int width, height;
    } pictures[] = {{"/site/dot.png", 9, 4},
                    {"/site/my img/wide.png", 30, 2},
                    {"/up.png", 5, 7},
                    {"/site2/near.png", 1, 1}};
    // Width and height differ in three of the four pictures, so swapped numbers would be noticed.
    for (const auto& p : pictures) {
        QImage picture(p.width, p.height, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_root + p.path, "PNG"));
    }
    writeFile(m_root + "/site/broken.png", "png");
    writeFile(m_root + "/site/index.html", "ab");
    // Opening the page gives the document its path, from which the folder is taken; the text is
    // replaced just below.
    if (!document.isEmpty())
        QVERIFY(commands::OpenFileInto(*m_main, *m_main->activeDocument(), document));
    rtf()->setText("ab");
    rtf()->setSelStart(1);
    doubleClickFile(m_root + dir, name);
    QCOMPARE(rtf()->text(), "a" + tag + "b");
}

void TestOpenFile::listsFollowEachOther() {
    // The lists start at the working directory; a directory change moves the file list.
    QCOMPARE(m_main->DirDirectory()->path(), QDir::currentPath());
    QCOMPARE(m_main->filFileName()->path(), QDir::currentPath());
    QVERIFY(m_main->DirDirectory()->setPath(m_root + "/my.site"));
    // Emitted by hand, so this also tests that the signal is connected, which doubleClickFile()
    // skips by calling the handler itself.
    emit m_main->DirDirectory()->Change();
    QCOMPARE(m_main->filFileName()->path(), m_root + "/my.site");
    // A drive change opens the drive's start directory in both.
    platform::DriveListBox* drives = m_main->drvDrive();
    const int root = drives->findText("/");
    drives->setCurrentIndex(root);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test sends it.
    emit drives->activated(root);
    const QString start = platform::DriveListBox::startDirectory("/");
    QCOMPARE(m_main->DirDirectory()->path(), start);
    QCOMPARE(m_main->filFileName()->path(), start);
}

// The prepared reply serves the ways that go through the open dialog; the others get the path
// directly. It replaces the whole of m_dialogs->reply and clears it at the end, so an answer the
// caller set before is lost and must be set again.
void TestOpenFile::openBy(const QString& way, const QString& path) {
    m_dialogs->reply = {true, path, {}};
    if (way == "File > Open") {
        action(*m_main, "mnuFileOpen")->trigger();
    } else if (way == "recent file") {
        commands::RecentFiles::add(path);
        commands::OpenRecentFile(*m_main, path);
    } else if (way == "file list") {
        // The list is driven by directory and name, so the path is split in two.
        doubleClickFile(QFileInfo(path).path(), QFileInfo(path).fileName());
    } else if (way == "Open Existing") {
        frmFrontEdit::ShowChooser();
        QTest::mouseClick(frmFrontEdit::current()->findChild<QPushButton*>("Command2"),
                          Qt::LeftButton);
        shell::closeChooser();
    } else if (way == "command line") {
        app::OpenFiles(*m_main, {path});
    } else if (way == "second start") {
        app::OpenHandedOverFiles(*m_main, {path});
        // Files handed over by a second start are opened later and not within the call, so the
        // test has to wait before it looks at the windows.
        QVERIFY(shell::waitForOpenedFiles());
    } else {
        QFAIL(qPrintable("no such way: " + way));
    }
    m_dialogs->reply = {};
}

void TestOpenFile::unsavedWorkKeepsItsWindow_data() {
    QTest::addColumn<QString>("way");
    for (const char* way : waysOfOpening)
        QTest::newRow(way) << way;
}

void TestOpenFile::unsavedWorkKeepsItsWindow() {
    QFETCH(QString, way);
    const QString path = m_root + "/page.html";
    frmDocument* typedIn = m_main->activeDocument();
    rtf()->setSelStart(0);
    // Real key events mark the document as modified, which is what must send the file to another
    // window.
    QTest::keyClicks(rtf(), "typed");
    const QString typed = rtf()->text();
    DocumentRecovery& recovery = m_main->recovery();
    // The recovery copy is written now instead of at its usual time, so that its survival can be
    // checked after the open.
    QVERIFY(recovery.writeAllNow());
    const QString copy = recovery.copyPathOf(*typedIn);
    QVERIFY(QFile::exists(copy));

    openBy(way, path);
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
    // The file has a window of its own, the active one.
    QCOMPARE(m_main->documents().size(), 2);
    frmDocument* opened = m_main->activeDocument();
    QVERIFY(opened != typedIn);
    // Only the beginning is compared, because the file list adds a final line break and File >
    // Open does not.
    QVERIFY(opened->rtfText->text().startsWith("<p>one</p>\r\n<b>two</b>"));
    QCOMPARE(opened->FilePath, path);
    QVERIFY(!opened->IsModified());
    // The typing keeps its window, its mark and its recovery copy, and Exit asks about it.
    QCOMPARE(typedIn->rtfText->text(), typed);
    QCOMPARE(typedIn->DisplayCaption(), QString("Document 1*"));
    QCOMPARE(typedIn->FilePath, QString());
    // Pending recovery work is finished first; otherwise a removal still on its way could come
    // after the check.
    recovery.waitForWrites();
    QVERIFY(QFile::exists(copy));
    // Some ways have already recorded an open dialog. Clearing the list makes the count below
    // cover the closing alone.
    m_dialogs->requests.clear();
    m_dialogs->reply.answer = platform::Answer::Cancel;
    // Cancel must stop the closing. The single request shows that the file's own unmodified window
    // is not asked about.
    QVERIFY(!m_main->close());
    QCOMPARE(m_dialogs->requests.size(), 1);
    QCOMPARE(m_dialogs->requests.first().text, QString("Save changes to Document 1?"));
}

void TestOpenFile::unreadableFileOverUnsavedWorkLeavesNoWindow_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("File > Open") << "File > Open";
    QTest::newRow("recent file") << "recent file";
}

void TestOpenFile::unreadableFileOverUnsavedWorkLeavesNoWindow() {
    QFETCH(QString, way);
    frmDocument* typedIn = m_main->activeDocument();
    rtf()->setSelStart(0);
    QTest::keyClicks(rtf(), "typed");
    const QString typed = rtf()->text();
    // The device exists but is no regular file, so the open is refused after a window for it was
    // called for.
    openBy(way, "/dev/zero");
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY(m_dialogs->messages.first().text.startsWith("Cannot open the file \"/dev/zero\""));
    // The window made for the file went with it.
    QCOMPARE(m_main->documents(), QList<frmDocument*>({typedIn}));
    QCOMPARE(m_main->activeDocument(), typedIn);
    QCOMPARE(rtf()->text(), typed);
    QVERIFY(typedIn->IsModified());
}

void TestOpenFile::aWindowsFirstFileIsWhereItsHistoryStarts_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("window"); // what makes the file's window a new one
    // Together with the rows below, this covers windows made because of unsaved typing, for want
    // of any window, and by File > New.
    for (const char* way : waysOfOpening)
        QTest::addRow("%s, over unsaved typing", way) << way << "typed";
    QTest::newRow("File > Open, no window open") << "File > Open"
                                                 << "none";
    QTest::newRow("recent file, no window open") << "recent file"
                                                 << "none";
    QTest::newRow("File > Open, into File > New's window") << "File > Open"
                                                           << "File > New";
}

void TestOpenFile::aWindowsFirstFileIsWhereItsHistoryStarts() {
    QFETCH(QString, way);
    QFETCH(QString, window);
    const QString path = m_root + "/page.html";
    // Meant for the closing in the "none" rows; openBy() then puts its own reply in place.
    m_dialogs->reply.answer = platform::Answer::Discard;
    if (window == "typed") {
        rtf()->setSelStart(0);
        QTest::keyClicks(rtf(), "typed");
    } else if (window == "none") {
        m_main->mnuFileClose_Click();
        // The closed document is removed by a deferred deletion, which needs this call as no event
        // loop is running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_main->activeDocument());
    } else {
        m_main->mnuFileNew_Click();
        shell::closeChooser();
    }
    openBy(way, path);
    shell::closeChooser();
    frmDocument* doc = m_main->activeDocument();
    QVERIFY(doc);
    // Taken after the open, since the exact text depends on the way: the file list ends it with an
    // added break.
    const QString text = rtf()->text();
    QVERIFY(text.startsWith("<p>one</p>"));
    // Colours are recorded as well as text, because colouring the tags must not become a step that
    // Undo can take back.
    const QList<int> colours = shell::colours(*rtf());
    // Nothing before the file to go back to: Undo leaves the window as the file made it.
    QVERIFY(!rtf()->isUndoAvailable());
    // Undo is run even though none is available, to show that the command itself changes neither
    // text nor colours.
    m_main->mnuEditUndo_Click();
    QCOMPARE(rtf()->text(), text);
    QCOMPARE(shell::colours(*rtf()), colours);
    QCOMPARE(doc->windowTitle(), path);
    QCOMPARE(doc->FilePath, path);
    QVERIFY(!doc->IsModified());
    // Its history starts there: an edit is undone back to the file.
    rtf()->setSelStart(0);
    QTest::keyClicks(rtf(), "x");
    QVERIFY(doc->IsModified());
    // One undo must remove the typed letter and also return the document to its unmodified state,
    // with the file's content as the starting point.
    m_main->mnuEditUndo_Click();
    QCOMPARE(rtf()->text(), text);
    QVERIFY(!doc->IsModified());
}

NORDIG_TEST_MAIN(TestOpenFile)
#include "tst_openfile.moc"
