// The drive, directory and file lists, and the rich-text reader the control's file load uses.

#include "TestMain.h"
#include "platform/FileLists.h"
#include "platform/RichTextBox.h"
#include "platform/Rtf.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace platform;

namespace {

// Opening for writing empties an existing file, so a second call on the same path replaces its
// content. The bytes reach the disk when f closes on return. A failed QVERIFY here leaves only
// this helper; the calling test records the failure but runs on.
void touch(const QString& path, const QByteArray& bytes = {}) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The full path of each row in row order, read from the item's UserRole data; texts() reads what
// the row displays.
QStringList paths(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->data(Qt::UserRole).toString();
    return out;
}

QStringList texts(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

} // namespace

// Qt Test runs each private slot as a test; one ending in _data fills the table that its namesake
// then runs through once per row.
class TestFileLists : public QObject {
    Q_OBJECT

private slots:
    void joinAddsOneSeparator_data();
    void joinAddsOneSeparator();
    void directoryListShowsAncestorsAndSubdirectories();
    void fileListLeavesOutHiddenFiles();
    void fileListFollowsItsFolder();
    void driveListHoldsTheRoot();
    void rtf_data();
    void rtf();
    void loadFileShowsRtfColours();
};

void TestFileLists::joinAddsOneSeparator_data() {
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("a volume's root") << "/"
                                     << "page.html"
                                     << "/page.html";
    QTest::newRow("a directory") << "/srv/web"
                                 << "page.html"
                                 << "/srv/web/page.html";
    // The directory already ends in a separator, as the root does, so none may be added.
    QTest::newRow("a mount point as listed") << "/media/usb/"
                                             << "a"
                                             << "/media/usb/a";
}

void TestFileLists::joinAddsOneSeparator() {
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(joinPath(dir, name), path);
}

void TestFileLists::directoryListShowsAncestorsAndSubdirectories() {
    QTemporaryDir tmp;
    // Expected paths are compared as strings, so symbolic links in the temporary folder's path are
    // resolved first.
    const QString root = QDir(tmp.path()).canonicalPath();
    QVERIFY(QDir(root).mkpath("web/b-images"));
    QVERIFY(QDir(root).mkpath("web/A-pages"));
    QVERIFY(QDir(root).mkpath("web/.hidden"));
    DirListBox dirs;
    QVERIFY(dirs.setPath(root + "/web"));
    QCOMPARE(dirs.path(), root + "/web");
    const QStringList shown = paths(dirs);
    // The root first, then every ancestor down to the directory, then its subdirectories.
    QCOMPARE(shown.first(), QString("/"));
    // The last three rows must be web, A-pages and b-images; a row for .hidden after web would
    // push web out of this place.
    QCOMPARE(shown.at(shown.size() - 3), root + "/web");
    QCOMPARE(shown.mid(shown.size() - 2),
             QStringList({root + "/web/A-pages", root + "/web/b-images"}));
    QCOMPARE(dirs.currentItem()->data(Qt::UserRole).toString(), root + "/web");

    // A double-click opens an entry and reports the change; a parent as well.
    QSignalSpy changed(&dirs, &DirListBox::Change);
    const int sub = int(shown.indexOf(root + "/web/b-images"));
    QTest::mouseDClick(dirs.viewport(), Qt::LeftButton, {},
                       dirs.visualItemRect(dirs.item(sub)).center());
    if (changed.isEmpty()) // the offscreen view may not lay out items: drive the signal instead
        emit dirs.itemDoubleClicked(dirs.item(sub));
    // Exactly one report, whichever way the double-click was delivered: the signal is emitted by
    // hand only when the mouse click reported nothing.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(dirs.path(), root + "/web/b-images");
    // The row is looked up afresh because opening b-images changed the list. This entry lies two
    // levels up, so any ancestor can be opened directly, not just the nearest.
    emit dirs.itemDoubleClicked(dirs.item(int(paths(dirs).indexOf(root))));
    QCOMPARE(dirs.path(), root);
    QCOMPARE(changed.count(), 2);

    // A directory that cannot be listed changes nothing.
    QVERIFY(!dirs.setPath(root + "/missing"));
    QCOMPARE(dirs.path(), root);
}

void TestFileLists::fileListLeavesOutHiddenFiles() {
    QTemporaryDir tmp;
    const QString root = QDir(tmp.path()).canonicalPath();
    touch(root + "/b.html");
    touch(root + "/A.gif");
    touch(root + "/.hidden");
    QVERIFY(QDir(root).mkdir("sub"));
    FileListBox files;
    QVERIFY(files.setPath(root));
    // The folder "sub" is left out as well as the hidden file, and the order is by name, not by
    // creation.
    QCOMPARE(texts(files), QStringList({"A.gif", "b.html"}));
    QCOMPARE(files.fileName(), QString());
    files.setFileName("b.html");
    QCOMPARE(files.fileName(), QString("b.html"));
    QVERIFY(!files.setPath(root + "/missing"));
    QCOMPARE(files.path(), root);
    QCOMPARE(files.count(), 2);
}

void TestFileLists::fileListFollowsItsFolder() {
    QTemporaryDir tmp;
    const QString root = QDir(tmp.path()).canonicalPath();
    touch(root + "/a.html");
    touch(root + "/b.html");
    FileListBox files;
    QVERIFY(files.setPath(root));
    files.setFileName("b.html");
    touch(root + "/saved.html");
    // News of a folder change arrives through the event loop, so the comparison is retried while
    // events run instead of being made once.
    QTRY_COMPARE(texts(files), QStringList({"a.html", "b.html", "saved.html"}));
    QCOMPARE(files.fileName(), QString("b.html")); // the selection stays
    QVERIFY(QFile::rename(root + "/a.html", root + "/c.html"));
    QTRY_COMPARE(texts(files), QStringList({"b.html", "c.html", "saved.html"}));
    QVERIFY(QFile::remove(root + "/saved.html"));
    QTRY_COMPARE(texts(files), QStringList({"b.html", "c.html"}));
    // Another folder: the old one is no longer followed.
    QTemporaryDir other;
    QVERIFY(files.setPath(other.path()));
    touch(root + "/late.html");
    // The list is already empty, so a retried comparison would pass at once. The fixed wait gives
    // a stray notice from the old folder time to arrive and show up.
    QTest::qWait(200);
    QCOMPARE(texts(files), QStringList());
}

void TestFileLists::driveListHoldsTheRoot() {
    DriveListBox drives;
    QVERIFY(drives.findText("/") >= 0);
    drives.setDrive(QDir::currentPath());
    QVERIFY(QDir::currentPath().startsWith(drives.drive()));
    // For the drive that holds the working directory, the start is that directory itself, not the
    // top of the drive.
    QCOMPARE(DriveListBox::startDirectory(drives.drive()), QDir::currentPath());
}

void TestFileLists::rtf_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colours"); // from-to:colour number, comma separated
    // The empty entry before the first semicolon is number 0, the default colour; 1 is red and 2
    // is navy. Colour numbers hold red in the lowest byte, then green, then blue, so red is 255
    // and navy is 128 * 65536 = 8388608.
    const QByteArray table = "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}";
    QTest::newRow("paragraphs") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}a\\par b}")
                                << "a\r\nb"
                                << "";
    // The end of a run is exclusive: x is at 0, "red" covers 1 to 3 and "navy" 4 to 7. The default
    // colour makes no run, so x and z appear in none.
    QTest::newRow("colours from the table")
        << ("{\\rtf1" + table + "x\\cf1 red\\cf2 navy\\cf0 z}") << "xrednavyz"
        << "1-4:255,4-8:8388608";
    // Closing the group brings back the colour from before it, so s is uncoloured without a \cf0.
    QTest::newRow("plain resets the colour")
        << ("{\\rtf1" + table + "{\\cf1 r}s\\cf1 t\\plain u}") << "rstu"
        << "0-1:255,2-3:255";
    QTest::newRow("escapes and hex bytes") << QByteArray("{\\rtf1 \\{a\\}\\\\\\'e9\\~\\tab x}")
                                           << QString::fromUtf16(u"{a}\\\u00e9\u00a0\tx") << "";
    QTest::newRow("unicode with its fallback dropped")
        << QByteArray("{\\rtf1\\uc1 a\\u8212?b\\u-3913\\'3fc}")
        << QString::fromUtf16(u"a\u2014b\uf0b7c") << "";
    // The title is skipped too, although its group carries no \* mark.
    QTest::newRow("unknown optional destinations skipped")
        << QByteArray("{\\rtf1{\\*\\generator Writer;}{\\info{\\title T}}text}") << "text"
        << "";
}

void TestFileLists::rtf() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(QString, colours);
    QVERIFY(isRtf(rtf));
    const RtfText r = readRtf(rtf);
    QCOMPARE(r.text, text);
    // The runs are joined into one string, so a missing, extra or misplaced run fails the same
    // comparison.
    QStringList runs;
    for (const RtfText::Run& run : r.colors)
        runs << QString("%1-%2:%3").arg(run.from).arg(run.to).arg(run.color);
    QCOMPARE(runs.join(','), colours);
}

void TestFileLists::loadFileShowsRtfColours() {
    QTemporaryDir tmp;
    const QString path = tmp.filePath("note.rtf");
    touch(path, "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}a\\cf1 b\\par c}");
    RichTextBox rtf;
    QVERIFY(rtf.loadFile(path));
    QCOMPARE(rtf.text(), QString("ab\r\nc"));
    // One entry per offset of "ab\r\nc": the paragraph break takes two offsets, and both carry the
    // red that is in force when it is read.
    const QList<int> expected = {0, 255, 255, 255, 255};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(rtf.colorAt(i), expected.at(i));
    // Loading must leave nothing to undo, or Undo could take the user back to before the file was
    // loaded.
    QVERIFY(!rtf.document()->isUndoAvailable());
    // Anything else comes in byte for byte.
    touch(path, "{\\notrtf}\r\n\xe9");
    QVERIFY(rtf.loadFile(path));
    // Latin-1 maps each byte to the character of the same number, so the lone byte E9 is expected
    // as U+00E9.
    QCOMPARE(rtf.text(), QString::fromLatin1("{\\notrtf}\r\n\xe9"));
}

NORDIG_TEST_MAIN(TestFileLists)
#include "tst_filelists.moc"
