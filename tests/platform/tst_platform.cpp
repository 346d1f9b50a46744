// The platform layer's small parts: settings store, common dialogs and their test seam, twips,
// and the file reader and writer.

#include "TestFiles.h"
#include "TestMain.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/Twips.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

namespace {

// Uses lstat, so for a symbolic link this reports the link's own mode and not the target's. The -1
// for a failed call can match no real mode, so a missing file fails the comparison.
int modeBits(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    // The mask drops the file type and keeps the permission, set-id and sticky bits: st_mode
    // 0100640 becomes 0640.
    return int(st.st_mode & 07777);
}

// Expected messages are built from the C library's own text at run time, so the rows that use this
// hold whatever wording or language the system has.
QString systemReason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// Hidden and System matter here: they bring in dot files, sockets and dangling links, so a stray
// temporary file shows up when a listing from before a write is compared with one from after.
// Sorting by name makes two listings comparable with ==.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// A file of that size with nothing written: the blocks are never allocated.
bool sparseFile(const QString& path, qint64 size) {
    QFile f(path);
    // Growing an empty file with resize leaves a hole that reads back as zero bytes, which
    // readOnlyRegularFiles relies on for its expected content.
    return f.open(QIODevice::WriteOnly) && f.resize(size);
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, and a slot ending in
// _data supplies the rows for the slot of the same name. Files go into a QTemporaryDir made per
// test, while the dialog responder, the umask and the file-size limit belong to the whole process,
// so tests that change them put them back.
class TestPlatform : public QObject {
    Q_OBJECT

private slots:
    void settingsNumbers_data();
    void settingsNumbers();
    void settingsLiveInTheNamedStore();
    void dialogsThroughTheSeam();
    void questionBoxButtons_data();
    void questionBoxButtons();
    void messagesStaySmall_data();
    void messagesStaySmall();
    void printerDialog();
    void qtFilter_data();
    void qtFilter();
    void twipsConversion();
    void readTextLines_data();
    void readTextLines();
    void readOnlyRegularFiles_data();
    void readOnlyRegularFiles();
    void writeReplacesWholeOrNothing();
    void failedWriteNamesTheReason_data();
    void failedWriteNamesTheReason();
    void writeKeepsPermissions_data();
    void writeKeepsPermissions();
    void writeThroughLinks_data();
    void writeThroughLinks();
};

void TestPlatform::settingsNumbers_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<float>("expected");
    QTest::newRow("whole") << "1000" << 1000.0f;
    QTest::newRow("fraction") << "1234.5" << 1234.5f;
    QTest::newRow("negative") << "-120" << -120.0f;
    // Text that does not parse gives the default that settingsNumbers passes, 6500.
    QTest::newRow("not a number") << "wide" << 6500.0f;
    QTest::newRow("empty") << "" << 6500.0f;
    // Qt's number parsing accepts "inf" as a valid float, so this row needs a check for finite
    // values and not just for a failed parse.
    QTest::newRow("infinite") << "inf" << 6500.0f;
}

void TestPlatform::settingsNumbers() {
    QFETCH(QString, stored);
    QFETCH(float, expected);
    // Each row overwrites the same key, so no row depends on what an earlier one stored.
    SaveSetting("NordigHTML", "Settings", "MainWidth", stored);
    QCOMPARE(GetSettingNumber("NordigHTML", "Settings", "MainWidth", 6500), expected);
}

void TestPlatform::settingsLiveInTheNamedStore() {
    SaveSettingNumber("NordigHTML", "Settings", "MainLeft", 1000);
    SaveSettingNumber("NordigHTML", "Settings", "MainTop", 1234.5f);
    // Opening the store directly, and not through GetSetting, pins down the organisation, the
    // application and the "Settings/MainLeft" key layout that saved settings depend on.
    QSettings s("NordigHTML", "NordigHTML");
    // A whole number is stored without a decimal point: 1000.0f becomes "1000", while 1234.5f
    // keeps its fraction.
    QCOMPARE(s.value("Settings/MainLeft").toString(), QString("1000"));
    QCOMPARE(s.value("Settings/MainTop").toString(), QString("1234.5"));
    QCOMPARE(singleToText(6495), QString("6495"));
    QCOMPARE(GetSettingNumber("NordigHTML", "Settings", "Absent", 1000), 1000.0f);
}

void TestPlatform::dialogsThroughTheSeam() {
    QList<DialogRequest> seen;
    DialogReply reply;
    // The responder captures reply by reference, so changing reply further down changes the next
    // answer without installing a new responder.
    setDialogResponder([&](const DialogRequest& q) {
        seen << q;
        return reply;
    });
    CommonDialog dlg;
    dlg.DialogTitle = "Open";
    dlg.Filter = "All Files (*.*)|*.*";
    dlg.FileName = "old";
    // Cancel with CancelError off: a normal return with an empty name.
    QCOMPARE(dlg.ShowOpen(), 0);
    QCOMPARE(dlg.FileName, QString());
    QCOMPARE(seen.last().kind, DialogRequest::Open);
    QCOMPARE(seen.last().title, QString("Open"));
    QCOMPARE(seen.last().filter, QString("All Files (*.*)|*.*"));
    // The request still carries the name set before the call, although the cancelled dialog has
    // since cleared dlg.FileName.
    QCOMPARE(seen.last().fileName, QString("old"));
    // Cancel with CancelError on: the cancel error.
    dlg.CancelError = true;
    QCOMPARE(dlg.ShowSave(), CommonDialog::cdlCancel);
    QCOMPARE(seen.last().kind, DialogRequest::Save);
    QVERIFY(seen.last().cancelError);
    reply.accepted = true;
    reply.fileName = "/tmp/chosen.html";
    QCOMPARE(dlg.ShowOpen(), 0);
    QCOMPARE(dlg.FileName, QString("/tmp/chosen.html"));
    MsgBox("Please Enter The Name of The File", vbInformation, "NordigHTML");
    QCOMPARE(seen.last().kind, DialogRequest::Message);
    QCOMPARE(seen.last().text, QString("Please Enter The Name of The File"));
    QCOMPARE(seen.last().title, QString("NordigHTML"));
    QCOMPARE(seen.last().icon, int(vbInformation));
    // An empty function removes the responder. It has to go before the function returns, because
    // the lambda refers to locals of this test.
    setDialogResponder({});
    QVERIFY(!hasDialogResponder());
}

void TestPlatform::questionBoxButtons_data() {
    QTest::addColumn<QString>("click"); // the button clicked; none: Escape
    QTest::addColumn<int>("answer");
    QTest::newRow("restore") << "Restore" << int(Answer::Restore);
    QTest::newRow("discard") << "Discard" << int(Answer::Discard);
    QTest::newRow("escape takes the default") << QString() << int(Answer::Restore);
}

// Ask blocks until the box closes, so the box is driven from a timer that fires inside its modal
// event loop. What the timer saw is kept in locals and checked after Ask returns.
void TestPlatform::questionBoxButtons() {
    QFETCH(QString, click);
    QFETCH(int, answer);
    // The box itself, without the seam: every answer has its button, the default takes Enter.
    QStringList shown;
    QString defaultText;
    QTimer answerer;
    answerer.start(10);
    connect(&answerer, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The first ticks can come before the box is the active modal widget; the timer then
        // simply tries again 10 ms later.
        if (!box) return;
        // Stopped before any key or click, so no later tick handles the box a second time while it
        // is closing.
        answerer.stop();
        // The ampersand that marks a button's keyboard shortcut is stripped, so the rows can name
        // buttons by their plain text.
        for (QAbstractButton* b : box->buttons())
            shown << b->text().remove(u'&');
        if (box->defaultButton()) defaultText = box->defaultButton()->text().remove(u'&');
        if (click.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove(u'&') == click) b->click();
    });
    const Answer a =
        Ask("Restore them?", "NordigHTML", {Answer::Restore, Answer::Discard}, Answer::Restore);
    QCOMPARE(int(a), answer);
    // Button order depends on the platform's dialog layout, so the names are sorted before they
    // are compared.
    shown.sort();
    QCOMPARE(shown, (QStringList{"Discard", "Restore"}));
    QCOMPARE(defaultText, QString("Restore"));
}

void TestPlatform::messagesStaySmall_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QString>("shownTitle");
    const QString e = QStringLiteral("\u2026");
    const QString path = "/home/u/" + QString(1024 * 1024, u'a') + "/page.html";
    // A shortened line is 99 units, the ellipsis and 99 units, 199 in all. Here head is the 8
    // characters of "/home/u/" and 91 letters, and tail is 89 letters and the 10 characters of
    // "/page.html".
    const QString head = path.left(99), tail = path.right(99);
    QTest::newRow("short: as it is") << "Cannot open \"x\"\n\nNo."
                                     << "NordigHTML"
                                     << "Cannot open \"x\"\n\nNo."
                                     << "NordigHTML";
    // The cut is measured on the whole line and not on the path: the opening words and quote take
    // 22 of the first 99 characters, leaving 77 for the path, and the closing quote and reason
    // take 21 of the last 99.
    QTest::newRow("1 MiB path: its middle goes")
        << "Cannot open the file \"" + path + "\": File name too long"
        << "NordigHTML"
        << ("Cannot open the file \"" + path).left(99) + e +
               (path + "\": File name too long").right(99)
        << "NordigHTML";
    // The limit applies line by line, so the short "ok" between two long lines comes through
    // untouched.
    QTest::newRow("every long line")
        << path + "\nok\n" + path << "T" << head + e + tail + "\nok\n" + head + e + tail << "T";
    QTest::newRow("long caption") << "Save changes?" << path << "Save changes?" << head + e + tail;
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many << QString::number(i);
    // Lines "0" to "28" stay and the ellipsis stands alone as the thirtieth line.
    QTest::newRow("1,000 lines: the first 29")
        << many.join(u'\n') << "T" << QStringList(many.mid(0, 29)).join(u'\n') + "\n" + e << "T";
    // A pair on each side of the cut stays whole: the cuts fall inside pairs.
    const QString pairs = QString(QStringLiteral("\U0001F600")).repeated(101);
    // Each emoji takes two UTF-16 units, so 101 of them make 202. A cut after 99 units would split
    // the fiftieth pair, so each side keeps 98 units, which is 49 whole pairs.
    QTest::newRow("surrogate pairs whole")
        << pairs << "T" << pairs.left(98) + e + pairs.right(98) << "T";
}

void TestPlatform::messagesStaySmall() {
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, shownText);
    QFETCH(QString, shownTitle);
    QList<DialogRequest> seen;
    setDialogResponder([&](const DialogRequest& q) {
        seen << q;
        return DialogReply{};
    });
    // MsgBox and Ask are both sent the same text, and both requests must already be shortened when
    // they reach the responder.
    MsgBox(text, vbExclamation, title);
    Ask(text, title, {Answer::Yes, Answer::No}, Answer::Yes);
    // With the responder gone, the MsgBox call further down opens a real box.
    setDialogResponder({});
    QCOMPARE(seen.size(), 2);
    for (const DialogRequest& q : seen) {
        QCOMPARE(q.text, shownText);
        QCOMPARE(q.title, shownTitle);
    }
    // The box on screen shows the same.
    QString onScreen, captionOnScreen;
    QTimer closer;
    closer.start(10);
    connect(&closer, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        closer.stop();
        // Text and caption are copied out while the box is still open, since done() ends its event
        // loop and lets MsgBox return.
        onScreen = box->text();
        captionOnScreen = box->windowTitle();
        box->done(0);
    });
    MsgBox(text, vbExclamation, title);
    QCOMPARE(onScreen, shownText);
    QCOMPARE(captionOnScreen, shownTitle);
}

void TestPlatform::printerDialog() {
    QTemporaryDir dir;
    DialogReply reply;
    // Starts at a value the test never sets, so the check for 265 proves that the responder was
    // called with the dialog's flags.
    int flags = -1;
    setDialogResponder([&](const DialogRequest& q) {
        flags = q.flags;
        return reply;
    });
    CommonDialog dlg;
    dlg.CancelError = true;
    dlg.Flags = 264 + 1;
    QCOMPARE(dlg.ShowPrinter(), CommonDialog::cdlCancel);
    QCOMPARE(flags, 265);
    // A cancelled dialog leaves no printer behind, so callers have to test printer() before using
    // it.
    QVERIFY(!dlg.printer());
    reply.accepted = true;
    // The reply's file name must turn up as the printer's output file. Nothing is printed here;
    // the directory only supplies a path.
    reply.printToFile = dir.filePath("out.pdf");
    QCOMPARE(dlg.ShowPrinter(), 0);
    QVERIFY(dlg.printer());
    QCOMPARE(dlg.printer()->outputFileName(), dir.filePath("out.pdf"));
    QVERIFY(dlg.printSelectionOnly());
    setDialogResponder({});
}

void TestPlatform::qtFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");
    // The pattern *.* becomes a plain *, because as a glob *.* matches only names with a dot and
    // would hide a file called Makefile.
    QTest::newRow("all files") << "All Files (*.*)|*.*"
                               << "All Files (*.*) (*)";
    // The input alternates description and pattern, split by single bars; Qt wants each pattern in
    // brackets after its description, with ;; between the filters.
    QTest::newRow("three")
        << "HTML Files .htm|*.htm*|HTML Files .html|*.html*|Text Files .txt|*.txt*"
        << "HTML Files .htm (*.htm*);;HTML Files .html (*.html*);;Text Files .txt (*.txt*)";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPlatform::qtFilter() {
    QFETCH(QString, filter);
    QFETCH(QString, qt);
    QCOMPARE(CommonDialog::qtFilter(filter), qt);
}

void TestPlatform::twipsConversion() {
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    // An inch is 1440 twips, so it must convert to the screen's logical dots per inch: 96 pixels
    // at 96 dpi, or 15 twips to the pixel.
    QCOMPARE(twips::toPixelsX(1440), int(std::lround(dpi)));
    QCOMPARE(twips::fromPixelsX(int(std::lround(dpi))), 1440);
    QWidget parent;
    // As a child widget its geometry is relative to the parent, and no window manager can move or
    // resize it.
    QWidget child(&parent);
    // At 96 dpi these are 96, 48, 192 and 96 pixels, all whole, so reading the geometry back gives
    // the same twips.
    twips::place(&child, 1440, 720, 2880, 1440);
    QCOMPARE(twips::geometryOf(&child), QRect(1440, 720, 2880, 1440));
    QCOMPARE(twips::roundHalfToEven(7.5), 8);
    // Tells half-to-even from ordinary rounding, which would give 23; 7.5 gives 8 under either
    // rule.
    QCOMPARE(twips::roundHalfToEven(22.5), 22);
    QCOMPARE(twips::roundHalfToEven(22.4), 22);
}

void TestPlatform::readTextLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("no last terminator") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("lone cr") << QByteArray("a\rb") << QStringList{"a", "b"};
    // A line feed alone ends nothing, so both of them stay in the text and the result is a single
    // line.
    QTest::newRow("lf stays in the line") << QByteArray("a\nb\n") << QStringList{"a\nb\n"};
    QTest::newRow("empty") << QByteArray() << QStringList{};
    // A terminator ends a line and does not separate two: two CRLF pairs give two empty lines,
    // with no third after the last, and an empty file gives none.
    QTest::newRow("empty lines") << QByteArray("\r\n\r\n") << QStringList{"", ""};
    // These bytes are not valid UTF-8; each must come back as the one character with the same
    // value.
    QTest::newRow("high bytes") << QByteArray("\xe9\xff")
                                << QStringList{QString::fromLatin1("\xe9\xff")};
}

void TestPlatform::readTextLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    QFile f(dir.filePath("t.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QStringList read;
    QString error;
    // The namespace is spelled out because this member function has the same name and would hide
    // the one under test.
    QVERIFY(platform::readTextLines(f.fileName(), &read, &error));
    QCOMPARE(read, lines);
    QVERIFY(!platform::readTextLines(dir.filePath("missing"), &read, &error));
    QVERIFY(!error.isEmpty());
}

void TestPlatform::writeReplacesWholeOrNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath("page.html");
    QString error;
    const platform::TextEncoding cp1252 = platform::TextEncoding::windows1252();
    // The text has no line end of its own, yet the file gets a CRLF after it. The accented letter
    // is the single byte 0xE9 in windows-1252.
    QVERIFY(writeTextFile(path, QString::fromLatin1("<p>\xe9</p>"), cp1252, &error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("<p>\xe9</p>\r\n"));
    f.close();
    // Even empty text writes one CRLF, and nothing of the longer page written before may remain
    // after it.
    QVERIFY(writeTextFile(path, "", cp1252, &error));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("\r\n"));
    f.close();
    // Missing parent directories are not created; the write fails and gives a reason.
    QVERIFY(!writeTextFile(dir.filePath("no/such/dir/x.html"), "x", cp1252, &error));
    QVERIFY(!error.isEmpty());
}

void TestPlatform::readOnlyRegularFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // empty: read, with the bytes the file holds
    QTest::newRow("empty file") << "empty"
                                << "";
    QTest::newRow("link to a file") << "link"
                                    << "";
    // The limit is inclusive: a file of exactly MaxFileBytes is still read.
    QTest::newRow("exactly the limit") << "limit"
                                       << "";
    // The size in the message is rounded up. One byte over 64 MiB would otherwise read as 64.0
    // MiB, which does not look like more than 64.
    QTest::newRow("a byte over the limit")
        << "over"
        << "it is 64.1 MiB, more than the 64 MiB a document can have";
    QTest::newRow("directory") << "directory"
                               << "it is a directory, not a regular file";
    QTest::newRow("character device") << "/dev/null"
                                      << "it is a character device, not a regular file";
    QTest::newRow("socket") << "socket"
                            << "it is a socket, not a regular file";
    // The link is followed first, so the message names what it leads to and not the link.
    QTest::newRow("link to a directory") << "dirlink"
                                         << "it is a directory, not a regular file";
    QTest::newRow("missing") << "missing" << systemReason(ENOENT);
}

void TestPlatform::readOnlyRegularFiles() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath(kind);
    QByteArray expected;
    int sock = -1;
    if (kind == "empty") {
        writeFile(path, {});
    } else if (kind == "link") {
        expected = "<p>through the link</p>";
        writeFile(dir.filePath("target.html"), expected);
        QVERIFY(QFile::link("target.html", path));
    } else if (kind == "limit" || kind == "over") {
        // The comparison adds 1 for "over" and 0 for "limit", so one branch makes both files. The
        // expected zero bytes matter only to the "limit" row.
        QVERIFY(sparseFile(path, MaxFileBytes + (kind == "over")));
        expected = QByteArray(MaxFileBytes, '\0');
    } else if (kind == "directory") {
        QVERIFY(QDir(dir.path()).mkdir(kind));
    } else if (kind == "dirlink") {
        QVERIFY(QFile::link(dir.path(), path));
    } else if (kind == "socket") {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        // The path must leave room for a closing nul, which the zeroed addr supplies. A temporary
        // directory with a long name skips the row instead of overrunning sun_path.
        if (size_t(native.size()) >= sizeof addr.sun_path) QSKIP("temporary path too long");
        std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
        sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(sock >= 0);
        // Binding is what creates the socket file at that path.
        QCOMPARE(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    } else if (kind.startsWith('/')) {
        path = kind;
    }
    // A marker value: a refused read must leave the caller's buffer as it was, which the last
    // check confirms.
    QByteArray bytes = "untouched";
    QString error;
    const bool ok = readFileBytes(path, &bytes, &error);
    // Closed before the checks, since a failing QVERIFY returns from the function at once. The
    // socket file itself stays until the directory is removed.
    if (sock >= 0) ::close(sock);
    if (reason.isEmpty()) {
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(bytes.size(), expected.size());
        QVERIFY(bytes == expected);
    } else {
        QVERIFY(!ok);
        QCOMPARE(error, reason);
        QCOMPARE(bytes, QByteArray("untouched"));
    }
}

void TestPlatform::failedWriteNamesTheReason_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("reason"); // a part of the message
    // A file that is there is written into where no new one can be made (tst_fileidentity).
    QTest::newRow("new file in a read-only directory") << "directory" << systemReason(EACCES);
    QTest::newRow("read-only file") << "file" << systemReason(EACCES);
    // The reason is EFBIG because the test imitates a full disk with a file-size limit.
    QTest::newRow("no room") << "room" << systemReason(EFBIG);
    QTest::newRow("a directory in its place") << "folder"
                                              << "it is a directory, not a regular file";
}

void TestPlatform::failedWriteNamesTheReason() {
    QFETCH(QString, block);
    QFETCH(QString, reason);
    // Only these two rows depend on permission bits; the other two run for the superuser as well.
    if ((block == "directory" || block == "file") && ::geteuid() == 0)
        QSKIP("permissions do not stop the superuser");
    QTemporaryDir dir;
    const QString path = dir.filePath(block == "folder" ? "folder" : "page.html");
    const QByteArray old = "<p>the old page</p>\r\n";
    if (block == "folder")
        QVERIFY(QDir(dir.path()).mkdir("folder"));
    else if (block != "directory")
        writeFile(path, old);
    // Taken after the setup and before the write, so any temporary file a failed write leaves
    // behind shows as a difference.
    const QStringList before = entries(dir.path());
    // Far more than the file-size limit set below.
    const QByteArray content(64 * 1024, 'n');
    QString error;
    bool ok = true;
    if (block == "room") {
        // The process may not make files larger than 1000 bytes: the write fails part-way as on
        // a full disk, with the system's reason rather than a signal.
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged
        // process can raise the soft one again afterwards.
        small.rlim_cur = 1000;
        // By default SIGXFSZ ends the process. It has to be ignored before the limit drops; the
        // write then fails with EFBIG and can be reported.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is only stored here and checked at the end, so no failing check can return
        // while the limit is still in force.
        ok = writeFileBytes(path, content, &error);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    } else {
        // Mode 0500 keeps the directory readable and searchable but allows no new entry in it;
        // 0400 makes the file itself read-only.
        const int mode = block == "directory" ? 0500 : 0400;
        // For the "folder" row, path is the directory standing in the file's place, so that
        // directory gets the file mode; the reason expected is still its type and not its
        // permissions.
        const QString locked = block == "directory" ? dir.path() : path;
        QCOMPARE(::chmod(QFile::encodeName(locked).constData(), mode_t(mode)), 0);
        ok = writeFileBytes(path, content, &error);
        ::chmod(QFile::encodeName(locked).constData(), block == "directory" ? 0700 : 0600);
    }
    QVERIFY(!ok);
    QVERIFY2(error.contains(reason), qPrintable(error));
    // "Unknown error" is what strerror gives for a number that is no real error code, so this
    // catches a reason built from a wrong or lost errno.
    QVERIFY2(!error.contains("Unknown error"), qPrintable(error));
    // The old file is as it was and nothing half-written is left beside it.
    QCOMPARE(entries(dir.path()), before);
    // Both excluded rows have no old page to compare with.
    if (block != "folder" && block != "directory") QCOMPARE(fileBytes(path), old);
}

void TestPlatform::writeKeepsPermissions_data() {
    QTest::addColumn<int>("existing"); // -1: no file there yet
    QTest::addColumn<int>("umaskBits");
    QTest::addColumn<int>("expected");
    QTest::newRow("private file") << 0600 << 022 << 0600;
    // The umask is chosen to expose a replacement file that takes default permissions: under 077
    // it would come out as 0600 and not 0640.
    QTest::newRow("group may read") << 0640 << 077 << 0640;
    QTest::newRow("everyone may read") << 0644 << 077 << 0644;
    QTest::newRow("executable script") << 0750 << 022 << 0750;
    // With no file to copy permissions from, the mode is 0666 less the umask: 0666 without 022 is
    // 0644, without 077 it is 0600, and without 002 it is 0664.
    QTest::newRow("new file, umask 022") << -1 << 022 << 0644;
    QTest::newRow("new file, umask 077") << -1 << 077 << 0600;
    QTest::newRow("new file, umask 002") << -1 << 002 << 0664;
}

void TestPlatform::writeKeepsPermissions() {
    QFETCH(int, existing);
    QFETCH(int, umaskBits);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("page.html");
    if (existing >= 0) {
        writeFile(path, "old");
        // Set explicitly, because the mode a new file starts with depends on the umask the tests
        // were started under.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(existing)), 0);
    }
    // The umask belongs to the whole process, so it is put back straight after the write, before a
    // failing check can leave the function.
    const mode_t savedMask = ::umask(mode_t(umaskBits));
    QString error;
    const bool ok = writeFileBytes(path, "<p>new</p>", &error);
    ::umask(savedMask);
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(fileBytes(path), QByteArray("<p>new</p>"));
    // Compared as octal text so that a failure prints 640 and not 416.
    QCOMPARE(QString::number(modeBits(path), 8), QString::number(expected, 8));
}

void TestPlatform::writeThroughLinks_data() {
    QTest::addColumn<QString>("link");   // what the document's link says
    QTest::addColumn<QString>("target"); // the file that gets the bytes, relative to the folder
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("relative link") << "site/page.html"
                                   << "site/page.html" << true;
    // %1 stands for the temporary directory, whose name is known only once the test runs.
    QTest::newRow("absolute link") << "%1/site/page.html"
                                   << "site/page.html" << true;
    // Two steps to follow: doc.html leads to hop.html, which leads to site/page.html. The bytes
    // must land in the last one, with both links left in place.
    QTest::newRow("link to a link") << "hop.html"
                                    << "site/page.html" << true;
    // The link dangles until the write, which must create the file it names and not replace the
    // link.
    QTest::newRow("link to a file not made yet") << "site/new.html"
                                                 << "site/new.html" << false;
}

void TestPlatform::writeThroughLinks() {
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(bool, targetExists);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("site"));
    if (targetExists) {
        writeFile(dir.filePath(target), "old");
        QCOMPARE(::chmod(QFile::encodeName(dir.filePath(target)).constData(), 0640), 0);
    }
    // Made in every row, though only one goes through it. Its target is relative to the folder the
    // link lies in.
    QVERIFY(QFile::link("site/page.html", dir.filePath("hop.html")));
    // Replaced before the link is made, so the same string serves later as the expected link text.
    link.replace("%1", dir.path());
    const QString doc = dir.filePath("doc.html");
    QCOMPARE(::symlink(QFile::encodeName(link).constData(), QFile::encodeName(doc).constData()), 0);
    const QStringList before = entries(dir.path());

    QString error;
    QVERIFY2(writeFileBytes(doc, "<p>new</p>", &error), qPrintable(error));
    // The link is still the same link; the file it leads to has the bytes and its permissions.
    char says[4096] = {};
    // readlink adds no closing nul and returns -1 on failure. The count gives the length, and a
    // failure becomes an empty name that cannot equal the link.
    const ssize_t n = ::readlink(QFile::encodeName(doc).constData(), says, sizeof says - 1);
    QCOMPARE(QFile::decodeName(QByteArray(says, int(qMax<ssize_t>(n, 0)))), link);
    QCOMPARE(fileBytes(dir.filePath(target)), QByteArray("<p>new</p>"));
    QVERIFY(!QFileInfo(dir.filePath(target)).isSymLink());
    // A newly created target gets its mode from the umask, so only a target that was there before
    // has a known one.
    if (targetExists) QCOMPARE(modeBits(dir.filePath(target)), 0640);
    QCOMPARE(entries(dir.path()), before);
    // The listing of the top folder does not look inside site, so this separately checks that the
    // target is alone there, with no temporary file beside it.
    QCOMPARE(entries(dir.filePath("site")), QStringList{QFileInfo(target).fileName()});
}

NORDIG_TEST_MAIN(TestPlatform)
#include "tst_platform.moc"
