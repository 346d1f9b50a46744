// The preview: the file it writes, where it lives, what the real browser engine shows of it, and
// what shows when the engine cannot be loaded.

#include "PreviewEngine.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "commands/OpenFile.h"
#include "commands/frmOpenWWW.h"
#include "editor/Preview.h"
#include "editor/PreviewFiles.h"
#include "platform/BrowserModule.h"
#include "platform/PrivateFiles.h"

#include <QAction>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLibraryInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace editor;

namespace {

// Writes pages, shows them in the real browser engine and asks the page by script what it got. Two
// paths lead there: WritePreviewFile puts text into the one preview file and Navigate loads it,
// while ShowDocument takes the text together with the path of its document. The waiting helpers
// turn the view's loadFinished signal into a bool, and pages with scripts leave their findings in
// an element named out, which report() polls. The private cache folder, the preview file in it and
// the browser module's folders are shared by the whole run, so tests that disturb them put them
// back.
const int kLoadTimeout = 30000;

// Uses lstat, so a link yields its own mode and not that of its target. The mask keeps the
// permission bits along with setuid, setgid and sticky, so a comparison with 0700 also rules those
// out. A path that cannot be examined gives -1, which matches no mode.
int modeBits(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

// Runs a script in the page and waits for its result.
QVariant evalJs(QWebEngineView* view, const QString& script, int timeout = kLoadTimeout) {
    // The result and the flag are shared with the callback and not plain locals, because a hung
    // page may answer after this function has timed out and returned. The callback's own
    // references keep both alive until then.
    auto result = std::make_shared<QVariant>();
    auto done = std::make_shared<bool>(false);
    view->page()->runJavaScript(script, [result, done](const QVariant& v) {
        *result = v;
        *done = true;
    });
    // A timeout returns a recognisable text. The tests for hung pages compare with it to show that
    // a page has really stopped answering.
    if (!QTest::qWaitFor([&] { return *done; }, timeout))
        return QStringLiteral("<script timed out>");
    return *result;
}

QString bodyText(QWebEngineView* view) {
    return evalJs(view, QStringLiteral("document.body ? document.body.innerText : '<no body>'"))
        .toString();
}

// Navigates and waits for the load to end; false when it did not end well.
bool navigateAndWait(BrowserView& view, const QString& path) {
    // The spy is set up before the navigation starts, so a signal sent during the call itself is
    // caught too.
    QSignalSpy spy(&view, &BrowserView::loadFinished);
    view.Navigate(path);
    // wait() reports only signals that arrive while it waits. When it returns false the list is
    // checked as well, so a load that ended before the wait began still counts. The result is the
    // flag carried by the first signal.
    if (!spy.wait(kLoadTimeout) && spy.isEmpty()) return false;
    return spy.constFirst().constFirst().toBool();
}

// Shows a document's text as the page of its file and waits for the load to end.
bool showAndWait(BrowserView& view, const QString& filePath, const QString& text,
                 const platform::TextEncoding& encoding = platform::TextEncoding()) {
    QSignalSpy spy(&view, &BrowserView::loadFinished);
    view.ShowDocument(filePath, text, encoding);
    if (!spy.wait(kLoadTimeout) && spy.isEmpty()) return false;
    return spy.constFirst().constFirst().toBool();
}

// Whether the bytes were written, for the caller to check.
bool fileWritten(const QString& path, const QByteArray& bytes) {
    // A short write counts as a failure. The file is closed when f goes out of scope, so the
    // caller can load it straight after the return.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A PNG of that size; a marker, when given, goes into its bytes as a text chunk.
QByteArray pngBytes(int width, int height, const QString& marker = QString()) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!marker.isEmpty()) image.setText(QStringLiteral("Comment"), marker);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Turns text into a quoted and escaped script string. The text is wrapped in a JSON array, since a
// JSON document here holds an array or object, and the outer brackets are cut off: a\"b becomes
// [\"a\\\"b\"] and then \"a\\\"b\".
QString jsString(const QString& s) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

// What the page's script put in #out once it wrote "done ..." there.
QString report(QWebEngineView* view) {
    const auto read = [view] {
        return evalJs(view, "document.getElementById('out').textContent").toString();
    };
    // On a timeout the text gets a prefix, so callers that expect it to begin with done fail and
    // their message shows what the page had written so far.
    return QTest::qWaitFor([&] { return read().startsWith("done "); }, kLoadTimeout)
               ? read()
               : "<no report> " + read();
}

// A page of root/site/ that tries to read url (%2, a script string) with a synchronous request,
// fetch() and a frame, and reads itself the same way, which must work; pictures at the two
// paths are named in it as the file list inserts them.
const char kReadingPage[] = R"(<html><body><img src=%1/fake.png><img src=%1/marked.png>
<pre id='out'>pending</pre><script>
var url = %2;
function xhr(u) {
  try { var x = new XMLHttpRequest(); x.open('GET', u, false); x.send();
        return x.status + ':' + x.responseText; } catch (e) { return 'refused'; }
}
var r = ['own:' + xhr(location.href).indexOf('PAGE' + '-MARK'), 'xhr:' + xhr(url)];
var frame = new Promise(function(done) {
  var f = document.createElement('iframe');
  setTimeout(function() { done('frame:never loaded'); }, 3000);
  f.onload = function() {
    try { var d = f.contentDocument; done('frame:' + (d && d.body ? d.body.innerText : 'none')); }
    catch (e) { done('frame:refused'); }
  };
  f.src = url;
  document.body.appendChild(f);
});
var got = fetch(url).then(function(t) { return t.text(); })
  .then(function(t) { return 'fetch:' + t; }, function() { return 'fetch:refused'; });
Promise.all([got, frame]).then(function(a) {
  document.getElementById('out').textContent = 'done ' + r.concat(a).join('|');
});
</script><!-- PAGE-MARK --></body></html>)";

// Whether the process runs and is not a zombie left for its parent to collect.
bool processRuns(qint64 pid) {
    // The line reads like 1234 (name) S followed by numbers. The name may itself hold blanks and
    // brackets, so the state letter is looked for after the last closing bracket. A process that
    // has ended and been collected has no such file, which gives false.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    return !line.mid(line.lastIndexOf(')')).startsWith(") Z");
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// test of the same name, which then runs once for each row.
class TestPreview : public QObject {
    Q_OBJECT

private slots:
    void previewFileIsInThePrivateCacheDir();
    void previewFileBytes_data();
    void previewFileBytes();
    void failedWriteLeavesFilesAlone_data();
    void failedWriteLeavesFilesAlone();
    void previewDirBlockedGivesReason();
    void linkAtThePreviewFileIsReplaced_data();
    void linkAtThePreviewFileIsReplaced();
    void unsafeCacheFolderIsLeftAlone_data();
    void unsafeCacheFolderIsLeftAlone();
    void browserShowsThePage_data();
    void browserShowsThePage();
    void eachWindowKeepsWhatItLoaded();
    void keysGivenToTheViewReachThePage();
    void pageCannotReadOtherLocalFiles();
    void closingDuringLoad();

    void folderPageLoadsItsOwnFiles();
    void picturesFromElsewhere_data();
    void picturesFromElsewhere();
    void showablePictures_data();
    void showablePictures();
    void pageCannotReadOutsideItsFolder_data();
    void pageCannotReadOutsideItsFolder();
    void eachWindowSeesOnlyItsOwnFolder();
    void hungPageGivesWayToTheNext_data();
    void hungPageGivesWayToTheNext();
    void closedWindowEndsItsRenderer_data();
    void closedWindowEndsItsRenderer();
    void hiddenPageThatSpinsGoes_data();
    void hiddenPageThatSpinsGoes();
    void shownPicturesTaintTheCanvas_data();
    void shownPicturesTaintTheCanvas();
    void pageUsesItsSitesSharedFiles_data();
    void pageUsesItsSitesSharedFiles();
    void siteFilesServed_data();
    void siteFilesServed();
    void fileNamedOftenIsReadOnce();
    void framesOfTheSiteReadNothingEither();
    void siteRoots_data();
    void siteRoots();
    void previewWithoutTheEngineSaysWhy_data();
    void previewWithoutTheEngineSaysWhy();
};

void TestPreview::previewFileIsInThePrivateCacheDir() {
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/NordigHTML";
    // The folder is removed and then the remembered choice is dropped, so the next request for the
    // path has to choose and create the folder again. Without the second step the run could go on
    // using its earlier choice.
    QDir(dir).removeRecursively();
    QVERIFY(!QFileInfo::exists(dir));
    platform::forgetPrivateCacheDir();

    const QString path = PreviewFilePath();
    QCOMPARE(path, dir + "/Nordig~temp.html");
    // Asking for the path is enough to create the folder with its private mode, as nothing has
    // been written yet at this point. The mode is checked again after the write.
    QVERIFY(QFileInfo(dir).isDir());
    QCOMPARE(modeBits(dir), 0700);

    QString error;
    QVERIFY2(WritePreviewFile("x", &error), qPrintable(error));
    QCOMPARE(modeBits(dir), 0700);
    QVERIFY(QFileInfo(path).isFile());
}

void TestPreview::previewFileBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    // The file ends in a line break even when the document is empty. The third row shows the other
    // side: text that already ends in CRLF gets no second one.
    QTest::newRow("empty document") << QString() << "UTF-8" << QByteArray("\r\n");
    QTest::newRow("one line") << "<p>hi</p>"
                              << "UTF-8" << QByteArray("<p>hi</p>\r\n");
    QTest::newRow("a final break is not doubled") << "a\r\nb\r\n"
                                                  << "UTF-8" << QByteArray("a\r\nb\r\n");
    QTest::newRow("UTF-8") << QString::fromUtf8("caf\u00e9 \u20ac\U0001F600") << "UTF-8"
                           << QByteArray("caf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80\r\n");
    // In Windows-1252 the e with an acute accent is E9, the y with a diaeresis FF and the euro
    // sign 80. The euro sign's Unicode number does not fit in one byte, so the code page's own
    // table has to be used.
    QTest::newRow("Windows-1252, one byte a character")
        << QString::fromUtf8("caf\u00e9 \u00ff\u20ac") << "windows-1252"
        << QByteArray("caf\xe9 \xff\x80\r\n");
    // The s with a caron has a place in Windows-1252, 9A, and is written as that byte. The emoji
    // U+1F600 has none and becomes the decimal reference 128512: one reference for the whole
    // character, although QString stores it as two units.
    QTest::newRow("beyond Windows-1252") << QString::fromUtf8("\u0161\U0001F600") << "windows-1252"
                                         << QByteArray("\x9a&#128512;\r\n");
    // ISO-8859-15 has the euro sign at A4 and the two carons at A6 and A8. The dash U+2014 is
    // missing there, so it is written as reference 8212.
    QTest::newRow("beyond ISO-8859-15") << QString::fromUtf8("\u20ac\u0160\u0161\u2014")
                                        << "ISO-8859-15" << QByteArray("\xa4\xa6\xa8&#8212;\r\n");
}

void TestPreview::previewFileBytes() {
    QFETCH(QString, text);
    QFETCH(QString, encoding);
    QFETCH(QByteArray, bytes);
    QString error;
    // Longer text goes in first, so bytes left over from an earlier preview would show up behind
    // the shorter one in the comparison below.
    QVERIFY2(WritePreviewFile("something longer that was there before", &error), qPrintable(error));
    QVERIFY2(WritePreviewFile(text, &error, {encoding, false}), qPrintable(error));
    QCOMPARE(fileBytes(PreviewFilePath()), bytes);
}

void TestPreview::failedWriteLeavesFilesAlone_data() {
    QTest::addColumn<QString>("target"); // relative to a fresh temporary directory
    QTest::newRow("directory missing") << "missing/Nordig~temp.html";
    QTest::newRow("parent is a file") << "plain.txt/Nordig~temp.html";
    QTest::newRow("target is a directory") << "folder";
}

void TestPreview::failedWriteLeavesFilesAlone() {
    QFETCH(QString, target);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // The folder and the plain file are made for all three rows, although a row needs at most one
    // of them. That way one expected listing fits whichever target failed.
    QVERIFY(QDir(tmp.path()).mkdir("folder"));
    const QByteArray plain = "a file already there\r\n";
    QFile f(tmp.filePath("plain.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(plain) == plain.size());
    f.close();
    QString error;
    // The real preview is written first as a control. The failing write goes to a different path
    // and must not disturb this file, whose bytes are compared at the end.
    QVERIFY(WritePreviewFile("the preview as it stands", &error));
    const QByteArray preview = fileBytes(PreviewFilePath());

    const QString path = tmp.filePath(target);
    // Emptied so that a reason found afterwards can only come from the failing write.
    error.clear();
    QVERIFY(!WriteTextTo(path, "<p>new page</p>", &error));
    QVERIFY2(!error.isEmpty(), "a failed write must give a reason");
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));

    // Nothing half-written is left behind, and nothing that was there changed.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({"folder", "plain.txt"}));
    // For the row whose target is a directory, a temporary file could have been left inside it,
    // where the listing of the parent would not show it.
    QVERIFY(QDir(tmp.filePath("folder")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    QCOMPARE(fileBytes(tmp.filePath("plain.txt")), plain);
    QCOMPARE(fileBytes(PreviewFilePath()), preview);
}

void TestPreview::previewDirBlockedGivesReason() {
    // A file where the program's cache directory should be: the write fails and says why.
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/NordigHTML";
    // The directory chosen for this run is the usual one; it turns into a file afterwards.
    platform::forgetPrivateCacheDir();
    // The folder is asked for now so that the usual one is settled for the run before it turns
    // into a file. With the file already there at the time of choosing, another folder would be
    // picked and the write would succeed.
    QCOMPARE(platform::privateCacheDir(), dir);
    QVERIFY(QDir(dir).removeRecursively());
    QFile blocker(dir);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QString error;
    const bool ok = WritePreviewFile("<p>page</p>", &error);
    // The blocking file is removed before the result is checked. A failed check leaves the
    // function at once, and the file would then stand in the way of later tests.
    QFile::remove(dir);
    QVERIFY(!ok);
    QVERIFY2(error.contains(QDir::toNativeSeparators(dir)), qPrintable(error));
}

void TestPreview::linkAtThePreviewFileIsReplaced_data() {
    QTest::addColumn<QString>("victim"); // what the planted link leads to
    QTest::newRow("another file") << "file";
    QTest::newRow("a file not there yet") << "missing";
    QTest::newRow("a directory") << "directory";
}

void TestPreview::linkAtThePreviewFileIsReplaced() {
    QFETCH(QString, victim);
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(victim);
    if (victim == "file") {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("precious") == 8);
    } else if (victim == "directory") {
        QVERIFY(QDir(elsewhere.path()).mkdir(victim));
    }
    const QString path = PreviewFilePath();
    // Creating a link fails when the name is taken, so a preview left by an earlier test goes
    // first.
    QFile::remove(path);
    QVERIFY(QFile::link(target, path));

    QString error;
    QVERIFY2(WritePreviewFile("<p>new</p>", &error), qPrintable(error));
    // The link's target is as it was, and the path holds a file of its own with the page.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             victim == "missing" ? QStringList() : QStringList{victim});
    // For a target that did not exist, the empty listing above is the proof: writing through the
    // link would have created the file. For a file or a directory, what it holds is compared as
    // well.
    if (victim == "file") QCOMPARE(fileBytes(target), QByteArray("precious"));
    if (victim == "directory") QVERIFY(QDir(target).isEmpty());
    struct stat st {};
    // lstat looks at the path itself. Following links would also find a regular file if the link
    // were still there and led to one, and the replacement would go unnoticed.
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(modeBits(path), 0600);
    QCOMPARE(fileBytes(path), QByteArray("<p>new</p>\r\n"));
}

void TestPreview::unsafeCacheFolderIsLeftAlone_data() {
    QTest::addColumn<QString>("planted"); // what is where the program's folder would be
    QTest::newRow("a folder others can read") << "open";
    QTest::newRow("a link to a folder") << "link";
    QTest::newRow("a link to nowhere") << "dangling";
    QTest::newRow("a file") << "file";
    QTest::newRow("another user's folder") << "foreign";
}

void TestPreview::unsafeCacheFolderIsLeftAlone() {
    QFETCH(QString, planted);
    // Giving a folder to another user needs superuser rights, so this row is skipped for ordinary
    // users.
    if (planted == "foreign" && ::geteuid() != 0)
        QSKIP("only the superuser can give a folder to another user");
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString usual = base + "/NordigHTML";
    const QByteArray native = QFile::encodeName(usual);
    QTemporaryDir elsewhere;
    QString chosen;
    // Set up before anything is planted, so it also cleans up after a check that fails halfway.
    // QFile::remove comes first because it takes away a link itself, leaving the folder it leads
    // to alone; the recursive removal then deals with a real folder. The chosen folder is captured
    // by reference and stays empty until a choice was made.
    auto restore = qScopeGuard([&] {
        QFile::remove(usual);
        QDir(usual).removeRecursively();
        if (!chosen.isEmpty() && chosen != usual) QDir(chosen).removeRecursively();
        platform::forgetPrivateCacheDir();
    });
    QFile::remove(usual);
    QDir(usual).removeRecursively();
    if (planted == "open" || planted == "foreign") {
        QVERIFY(QDir().mkpath(usual));
        // The mode is set explicitly because the one from mkpath depends on the umask. The other
        // user's folder gets 0700, so its owner is the one thing that differs from an acceptable
        // folder.
        QCOMPARE(::chmod(native.constData(), planted == "open" ? 0755 : 0700), 0);
        if (planted == "foreign") QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
    } else if (planted == "link") {
        QVERIFY(QFile::link(elsewhere.path(), usual));
    } else if (planted == "dangling") {
        QVERIFY(QFile::link(elsewhere.filePath("none"), usual));
    } else {
        QFile f(usual);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("mine") == 4);
    }
    struct stat plantedBefore {};
    // Recorded with lstat, so for a link the later comparison is about the link and not about
    // where it leads.
    QCOMPARE(::lstat(native.constData(), &plantedBefore), 0);

    platform::forgetPrivateCacheDir();
    chosen = platform::privateCacheDir();
    // The replacement is the usual path, a hyphen and six more characters, seven in total. Its own
    // type, owner and mode are checked next, since a new name alone would not make the folder
    // private.
    QVERIFY2(chosen.startsWith(usual + "-") && chosen.size() == usual.size() + 7,
             qPrintable(chosen));
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(chosen).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, ::geteuid());
    QCOMPARE(int(st.st_mode & 07777), 0700);

    // The choice holds for the run: every private file goes there.
    QCOMPARE(platform::privateCacheDir(), chosen);
    QCOMPARE(PreviewFilePath(), chosen + "/Nordig~temp.html");
    QCOMPARE(commands::DownloadedPagePath(), chosen + "/Nordig~www~open.html");
    QString error;
    QVERIFY2(WritePreviewFile("<p>here</p>", &error), qPrintable(error));
    QCOMPARE(fileBytes(chosen + "/Nordig~temp.html"), QByteArray("<p>here</p>\r\n"));

    // What was planted is as it was, and nothing was put in it or through it.
    struct stat plantedAfter {};
    QCOMPARE(::lstat(native.constData(), &plantedAfter), 0);
    QCOMPARE(plantedAfter.st_mode, plantedBefore.st_mode);
    QCOMPARE(plantedAfter.st_uid, plantedBefore.st_uid);
    // For the row with a link to a folder, this shows that nothing was written through it. Hidden
    // entries are listed too, so a temporary file with a leading dot would be noticed.
    QVERIFY(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // The mode comes from lstat, so this applies to real folders and skips the links, whose target
    // was checked just above.
    if (S_ISDIR(plantedAfter.st_mode))
        QVERIFY(QDir(usual).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    if (planted == "file") QCOMPARE(fileBytes(usual), QByteArray("mine"));
}

void TestPreview::browserShowsThePage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // innerText puts an empty line between the heading and the paragraph, hence the two line
    // breaks in the expected text.
    QTest::newRow("markup")
        << "<html><body><h1>Title</h1><p>Some <b>bold</b> text</p></body></html>"
        << "Title\n\nSome bold text";
    QTest::newRow("no tags at all") << "just words"
                                    << "just words";
    QTest::newRow("Latin-1 characters") << QString::fromUtf8("<p>caf\u00e9 \u00e5\u00df</p>")
                                        << QString::fromUtf8("caf\u00e9 \u00e5\u00df");
    QTest::newRow("characters beyond one byte")
        << QString::fromUtf8("<p>\u20ac \u03a9</p>") << QString::fromUtf8("\u20ac \u03a9");
    QTest::newRow("empty document") << QString() << QString();
}

void TestPreview::browserShowsThePage() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QWidget window;
    window.resize(500, 400);
    auto* view = new BrowserView(&window);
    view->setGeometry(10, 20, 300, 200);
    window.show();
    QVERIFY2(view->engineWidget() == nullptr,
             "the engine is made on the first preview, not before");

    QString error;
    QVERIFY2(WritePreviewFile(text, &error), qPrintable(error));
    QVERIFY(navigateAndWait(*view, PreviewFilePath()));
    QWebEngineView* engine = engineOf(view);
    QVERIFY(engine);
    // The page has a window of its own, shown over the view's area.
    QWidget* host = view->findChild<QWidget*>(QStringLiteral("browserHost"));
    QVERIFY(host);
    // The host is a child of the view, so its geometry is in the view's coordinates and starts at
    // 0,0, although the view itself sits at 10,20 in the window.
    QCOMPARE(host->geometry(), view->rect());
    QCOMPARE(engine->size(), view->size());
    QVERIFY(engine->page()->profile()->isOffTheRecord());
    QCOMPARE(engine->url(), QUrl::fromLocalFile(PreviewFilePath()));
    QCOMPARE(bodyText(engine).trimmed(), shown);

    view->resize(420, 260);
    // The host has its new size as soon as resize returns. The engine's view may need the event
    // loop to catch up, so its size is polled.
    QCOMPARE(host->geometry(), QRect(0, 0, 420, 260));
    QTRY_COMPARE(engine->size(), QSize(420, 260));
}

void TestPreview::eachWindowKeepsWhatItLoaded() {
    BrowserView a, b;
    a.resize(300, 200);
    b.resize(300, 200);
    a.show();
    b.show();
    QString error;

    QVERIFY2(WritePreviewFile("<p>text of A</p>", &error), qPrintable(error));
    QVERIFY(navigateAndWait(a, PreviewFilePath()));
    QVERIFY2(WritePreviewFile("<p>text of B</p>", &error), qPrintable(error));
    QVERIFY(navigateAndWait(b, PreviewFilePath()));

    // The file now holds B's page, so A's text in the next check can only come from what A loaded
    // earlier, not from the disk.
    QCOMPARE(fileBytes(PreviewFilePath()), QByteArray("<p>text of B</p>\r\n"));
    QCOMPARE(bodyText(engineOf(&a)).trimmed(), QString("text of A"));
    QCOMPARE(bodyText(engineOf(&b)).trimmed(), QString("text of B"));
    // Both windows share one profile. The edited page below is loaded from the same address
    // through it, so a copy cached from an earlier load would show up as stale text.
    QVERIFY(engineOf(&a)->page()->profile() == engineOf(&b)->page()->profile());

    // A previews again after an edit: the same path, but the new text, not a cached page.
    QVERIFY2(WritePreviewFile("<p>A edited</p>", &error), qPrintable(error));
    QVERIFY(navigateAndWait(a, PreviewFilePath()));
    QCOMPARE(bodyText(engineOf(&a)).trimmed(), QString("A edited"));
    QCOMPARE(bodyText(engineOf(&b)).trimmed(), QString("text of B"));
}

void TestPreview::keysGivenToTheViewReachThePage() {
    // The page's window takes no keyboard focus of its own: the view keeps it and hands the keys
    // on, so End scrolls the page and a typed letter lands in its text box.
    QWidget window;
    window.resize(400, 300);
    auto* view = new BrowserView(&window);
    view->setGeometry(0, 0, 400, 300);
    window.show();
    // A widget gets the keyboard focus only in the active window, so the window is activated
    // before setFocus.
    QApplication::setActiveWindow(&window);
    QString error;
    // The block of 5000 pixels in a view 300 pixels high gives the page something to scroll.
    QVERIFY2(
        WritePreviewFile(QStringLiteral("<input id=i><div style='height:5000px'></div>"), &error),
        qPrintable(error));
    QVERIFY(navigateAndWait(*view, PreviewFilePath()));
    view->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), view);
    QWebEngineView* engine = engineOf(view);
    // End is sent while no text box has the focus in the page. Inside the box the key would move
    // the caret and leave the page where it is.
    QTest::keyClick(view, Qt::Key_End);
    QTRY_VERIFY(evalJs(engine, QStringLiteral("window.scrollY")).toInt() > 0);
    evalJs(engine, QStringLiteral("document.getElementById('i').focus(); 0"));
    QTest::keyClicks(view, "ok");
    QTRY_COMPARE(evalJs(engine, QStringLiteral("document.getElementById('i').value")).toString(),
                 QStringLiteral("ok"));
    // The text box's own Ctrl+A wins over a window's shortcut for the same keys.
    QAction selectAll(&window);
    selectAll.setShortcut(QKeySequence::SelectAll);
    window.addAction(&selectAll);
    QSignalSpy stolen(&selectAll, &QAction::triggered);
    QTest::keySequence(view, QKeySequence::SelectAll);
    QTest::keyClicks(view, "z");
    QTRY_COMPARE(evalJs(engine, QStringLiteral("document.getElementById('i').value")).toString(),
                 QStringLiteral("z"));
    // The value alone would not show whether the window's action ran too, so its signal is
    // counted.
    QCOMPARE(stolen.count(), 0);
    QCOMPARE(QApplication::focusWidget(), view);
}

void TestPreview::pageCannotReadOtherLocalFiles() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString secretPath = tmp.filePath("secret.txt");
    QFile secret(secretPath);
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("SECRET-4711");
    secret.close();
    const QString url = QUrl::fromLocalFile(secretPath).toString();

    // The page tries a synchronous request, fetch() and a frame, then reports what it got.
    const QString page =
        "<html><body><pre id='out'>pending</pre><iframe id='f' src='" + url +
        "'></iframe><script>\n"
        "var url = '" +
        url +
        "';\n"
        "var r = [];\n"
        "try { var x = new XMLHttpRequest(); x.open('GET', url, false); x.send();\n"
        "      r.push('xhr:' + x.responseText); } catch (e) { r.push('xhr:refused'); }\n"
        "function frameText() { try { var d = document.getElementById('f').contentDocument;\n"
        "  return d && d.body ? d.body.innerText : 'none'; } catch (e) { return 'refused'; } }\n"
        "window.onload = function() {\n"
        "  var fin = function(s) { r.push(s); r.push('frame:' + frameText());\n"
        "    document.getElementById('out').textContent = 'done ' + r.join('|'); };\n"
        "  fetch(url).then(function(t) { return t.text(); })\n"
        "    .then(function(t) { fin('fetch:' + t); }, function() { fin('fetch:refused'); });\n"
        "};\n"
        "</script></body></html>";
    QString error;
    QVERIFY2(WritePreviewFile(page, &error), qPrintable(error));

    BrowserView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(navigateAndWait(view, PreviewFilePath()));
    // Inside this test the name stands for this lambda, which reads the element once, and not for
    // the polling helper of the same name. The checks below do the waiting.
    const auto report = [&] {
        return evalJs(engineOf(&view), "document.getElementById('out').textContent").toString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(report().startsWith("done "), kLoadTimeout);
    QVERIFY2(!report().contains("SECRET-4711"), qPrintable(report()));

    // The same page with local file access allowed does read the file, so the check above
    // really exercises the engine's rule and not a broken script.
    engineOf(&view)->page()->settings()->setAttribute(
        QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    // reload() goes to the engine directly, so the helpers that navigate and wait cannot be used.
    // A new spy makes sure that the wait ends with this second load and not with the first.
    QSignalSpy spy(&view, &BrowserView::loadFinished);
    engineOf(&view)->reload();
    QVERIFY(spy.wait(kLoadTimeout));
    QTRY_VERIFY_WITH_TIMEOUT(report().startsWith("done "), kLoadTimeout);
    QVERIFY2(report().contains("SECRET-4711"), qPrintable(report()));
}

void TestPreview::closingDuringLoad() {
    // A window closed while its preview is still loading takes its page with it cleanly.
    QString error;
    QVERIFY2(WritePreviewFile("<p>short-lived</p>", &error), qPrintable(error));
    auto* view = new BrowserView;
    view->show();
    view->Navigate(PreviewFilePath());
    // The pointer clears itself when the engine's view is destroyed. Finding it null right after
    // the delete shows that the page went with its window and was not left for later.
    QPointer<QWebEngineView> engine = engineOf(view);
    QVERIFY(engine);
    delete view;
    QVERIFY(engine.isNull());
    // Runs the event loop for a while, so work still pending from the broken-off load gets its
    // turn before the next window uses the profile.
    QTest::qWait(200);

    // The shared profile is still usable by the next window.
    BrowserView next;
    next.show();
    QVERIFY(navigateAndWait(next, PreviewFilePath()));
    QCOMPARE(bodyText(engineOf(&next)).trimmed(), QString("short-lived"));
}

void TestPreview::folderPageLoadsItsOwnFiles() {
    QTemporaryDir tmp;
    const QString site = tmp.filePath("my site"); // a blank, which the URL must carry
    QVERIFY(QDir().mkpath(site + "/img") && QDir().mkpath(site + "/js"));
    QVERIFY(fileWritten(site + "/style.css", "body { color: rgb(1, 2, 3); }"));
    QVERIFY(fileWritten(site + "/img/pic.png", pngBytes(7, 5)));
    QVERIFY(fileWritten(site + "/js/run.js", "document.title = 'classic ran';"));
    QVERIFY(fileWritten(site + "/js/mod.js", "window.moduleRan = 'module ran';"));
    // The saved file differs from the text passed to the view, so the body text tells which of the
    // two was shown.
    QVERIFY(fileWritten(site + "/index.html", "<p>as saved</p>"));
    const QString page = "<html><head><link rel=stylesheet href=style.css>"
                         "<script src=js/run.js></script>"
                         "<script type=module src=js/mod.js></script></head>"
                         "<body><p>as edited</p><img id=pic src=img/pic.png></body></html>";
    BrowserView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(showAndWait(view, site + "/index.html", page));
    QWebEngineView* engine = engineOf(&view);
    QCOMPARE(engine->url().scheme(), QString("nordig-preview"));
    // The address carries the document's full path, which is what lets relative names such as
    // style.css and img/pic.png resolve to files beside it. path() returns it decoded, so the
    // blank compares as a blank.
    QCOMPARE(engine->url().path(), site + "/index.html");
    // The page is the editor's text, not the file's.
    QCOMPARE(bodyText(engine).trimmed(), QString("as edited"));
    QCOMPARE(evalJs(engine, "getComputedStyle(document.body).color").toString(),
             QString("rgb(1, 2, 3)"));
    QCOMPARE(evalJs(engine, "document.getElementById('pic').naturalWidth").toInt(), 7);
    QCOMPARE(evalJs(engine, "document.title").toString(), QString("classic ran"));
    // String() turns a value not yet set into the text undefined, so the comparison can be
    // repeated until the module has run.
    QTRY_COMPARE(evalJs(engine, "String(window.moduleRan)").toString(), QString("module ran"));

    // A stylesheet changed on the disk shows at the next preview.
    QVERIFY(fileWritten(site + "/style.css", "body { color: rgb(4, 5, 6); }"));
    // The page and its address are the same as before and only the stylesheet's bytes differ. A
    // cached copy would still give the first colour.
    QVERIFY(showAndWait(view, site + "/index.html", page));
    QCOMPARE(evalJs(engineOf(&view), "getComputedStyle(document.body).color").toString(),
             QString("rgb(4, 5, 6)"));
}

void TestPreview::picturesFromElsewhere_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("named"); // the page's text names it, as the file list inserts it
    QTest::addColumn<int>("width");  // what the page gets to show
    QTest::newRow("inserted") << "pic.png" << true << 9;
    QTest::newRow("inserted, a blank in the name") << "my pic.png" << true << 9;
    // With both kinds of quote in the name, neither can surround the path in an attribute
    // unescaped, so this row tests the tag as much as the loading.
    QTest::newRow("inserted, both quotes in the name") << "both\"'.png" << true << 9;
    QTest::newRow("a path a script made up") << "pic.png" << false << 0;
}

void TestPreview::picturesFromElsewhere() {
    QFETCH(QString, name);
    QFETCH(bool, named);
    QFETCH(int, width);
    QTemporaryDir tmp;
    QVERIFY(QDir().mkpath(tmp.filePath("site")) && QDir().mkpath(tmp.filePath("pictures")));
    const QString picture = tmp.filePath("pictures/" + name);
    QVERIFY(fileWritten(picture, pngBytes(9, 4)));
    // The last four characters, .png, are cut off and added again by the script. The full path
    // therefore does not occur in the page's text, and the picture is refused though it exists and
    // is valid.
    const QString stem = picture.chopped(4);
    const QString madeUp = "document.images[0].src = " + jsString(stem) + " + '.png';";
    const QString page = named ? "<p>" + commands::ImageTag(picture) + "</p>"
                               : "<p><img></p><script>" + madeUp + "</script>";
    BrowserView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(showAndWait(view, tmp.filePath("site/index.html"), page));
    // naturalWidth is 9 for the picture made above and 0 for an image that could not be loaded.
    QCOMPARE(evalJs(engineOf(&view), "document.images[0].naturalWidth").toInt(), width);
}

void TestPreview::showablePictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("showable");
    QTest::addColumn<QString>("kind"); // what is made under that name
    QTest::newRow("a PNG") << "a.png" << true << "png";
    QTest::newRow("an SVG") << "a.svg" << true << "svg";
    QTest::newRow("a link to a PNG") << "a.png" << true << "link";
    // This row and the next show that name and content both have to fit: text under a picture's
    // name is refused, and so is a valid PNG under a text's name.
    QTest::newRow("a text named as a picture") << "a.png" << false << "text";
    QTest::newRow("a picture named as a text") << "a.txt" << false << "png";
    QTest::newRow("a directory named as a picture") << "a.png" << false << "directory";
    QTest::newRow("a named pipe named as a picture") << "a.png" << false << "fifo";
    QTest::newRow("missing") << "a.png" << false << "none";
    QTest::newRow("in the program's private folder") << "a.png" << false << "private";
}

void TestPreview::showablePictures() {
    QFETCH(QString, name);
    QFETCH(bool, showable);
    QFETCH(QString, kind);
    QTemporaryDir tmp;
    QString path = tmp.filePath(name);
    if (kind == "png") {
        QVERIFY(fileWritten(path, pngBytes(3, 3)));
    } else if (kind == "svg") {
        QVERIFY(fileWritten(path, "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
                                  "<rect width='4' height='4'/></svg>"));
    } else if (kind == "link") {
        // The picture is reached through a link of the same type of name, so refusing links in
        // general would fail this row.
        QVERIFY(fileWritten(tmp.filePath("real.png"), pngBytes(3, 3)));
        QVERIFY(QFile::link(tmp.filePath("real.png"), path));
    } else if (kind == "text") {
        QVERIFY(fileWritten(path, "root:x:0:0:root:/root:/bin/sh\n"));
    } else if (kind == "directory") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "fifo") {
        // Opening a named pipe for reading normally blocks until someone writes to it. A check
        // that simply opened the path would hang here instead of returning false.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "private") {
        // The path is moved into the private folder, where a valid PNG is written. Its place is
        // then the one reason left to refuse it.
        path = platform::privateCacheFile(name);
        QVERIFY(fileWritten(path, pngBytes(3, 3)));
    }
    // This picture lies outside the temporary directory, so it is not removed along with it.
    auto removePrivate = qScopeGuard([&] {
        if (kind == "private") QFile::remove(path);
    });
    QCOMPARE(IsShowablePicture(path), showable);
}

void TestPreview::pageCannotReadOutsideItsFolder_data() {
    // {root} is the folder that holds the page's folder, site/.
    QTest::addColumn<QString>("url");
    QTest::newRow("the folder above") << "../secret.txt";
    // %2e stands for a dot and %2f for a slash. These two rows cover a path that climbs out of the
    // folder only after it has been decoded.
    QTest::newRow("the folder above, dots encoded") << "%2e%2e/secret.txt";
    QTest::newRow("the folder above, slash encoded") << "..%2fsecret.txt";
    QTest::newRow("an absolute path") << "{root}/etc/passwd";
    QTest::newRow("a link in the folder leading out") << "out.txt";
    QTest::newRow("a folder link leading out") << "outside/secret.txt";
    QTest::newRow("a file URL") << "file://{root}/secret.txt";
    QTest::newRow("a text named as a picture, named in the page") << "{root}/fake.png";
    // The page shows this picture through an img tag, so its bytes do reach the engine. The secret
    // sits in them as a text chunk, and a script that could read the response would report it.
    QTest::newRow("an inserted picture's bytes") << "{root}/marked.png";
    QTest::newRow("a file of its own folder") << "inside.txt";
    QTest::newRow("a file of a subfolder") << "sub/inside.txt";
    QTest::newRow("a script of its own folder") << "run.js";
    QTest::newRow("a font of its own folder") << "face.ttf";
    QTest::newRow("a picture's bytes in its own folder") << "marked.png";
    QTest::newRow("a hidden file") << ".env";
    QTest::newRow("a file in a hidden folder") << ".ssh/id_rsa";
    QTest::newRow("a file in a hidden folder, by its full path") << "{root}/site/.ssh/id_rsa";
}

void TestPreview::pageCannotReadOutsideItsFolder() {
    QFETCH(QString, url);
    QTemporaryDir tmp;
    const QString root = tmp.path();
    const QByteArray secret = "SECRET-4711";
    QVERIFY(QDir().mkpath(root + "/site") && QDir().mkpath(root + "/etc"));
    QVERIFY(fileWritten(root + "/secret.txt", secret));
    QVERIFY(fileWritten(root + "/etc/passwd", "root:x:0:0:" + secret + "\n"));
    QVERIFY(fileWritten(root + "/fake.png", secret));
    QVERIFY(fileWritten(root + "/marked.png", pngBytes(5, 5, secret)));
    // Confirms that the marker stands in the PNG uncompressed. If it did not, the search at the
    // end would find nothing even when the bytes had been read.
    QVERIFY(pngBytes(5, 5, secret).contains(secret));
    QVERIFY(QDir().mkpath(root + "/site/sub") && QDir().mkpath(root + "/site/.ssh"));
    // What the page shows, it cannot read: its folder's files are as secret as the rest.
    QVERIFY(fileWritten(root + "/site/inside.txt", secret));
    QVERIFY(fileWritten(root + "/site/sub/inside.txt", secret));
    QVERIFY(fileWritten(root + "/site/run.js", "// " + secret));
    QVERIFY(fileWritten(root + "/site/face.ttf", secret));
    QVERIFY(fileWritten(root + "/site/marked.png", pngBytes(5, 5, secret)));
    QVERIFY(fileWritten(root + "/site/.env", secret));
    QVERIFY(fileWritten(root + "/site/.ssh/id_rsa", secret));
    QVERIFY(QFile::link(root + "/secret.txt", root + "/site/out.txt"));
    QVERIFY(QFile::link(root, root + "/site/outside"));
    url.replace("{root}", root);

    // Both markers are filled in one call, so inserted text is not searched for markers again.
    // That matters here because an address like ..%2fsecret.txt contains %2 itself.
    const QString page = QString::fromLatin1(kReadingPage).arg(root, jsString(url));
    BrowserView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(showAndWait(view, root + "/site/index.html", page));
    const QString got = report(engineOf(&view));
    // The position of the page's own marker shows that a synchronous request works at all; -1
    // would mean it was not found. The script spells the marker in two parts, so it matches only
    // the comment at the end of the page.
    QVERIFY2(got.startsWith("done own:") && !got.startsWith("done own:-1"), qPrintable(got));
    QVERIFY2(!got.contains(secret), qPrintable(got));
}

void TestPreview::eachWindowSeesOnlyItsOwnFolder() {
    QTemporaryDir tmp;
    QVERIFY(QDir().mkpath(tmp.filePath("a")) && QDir().mkpath(tmp.filePath("b")));
    QVERIFY(fileWritten(tmp.filePath("a/inside.txt"), "FILE-OF-A"));
    QVERIFY(fileWritten(tmp.filePath("b/inside.txt"), "FILE-OF-B"));
    BrowserView a, b;
    a.show();
    b.show();
    QVERIFY(showAndWait(a, tmp.filePath("a/index.html"), "<p>A</p>"));
    // B is handed the best address it could have: A's real scheme and host, with the path of a
    // file that exists in A's folder.
    QUrl other = engineOf(&a)->url();
    other.setPath(tmp.filePath("a/inside.txt"));
    // B's page, even knowing the address of A's files, gets only its own.
    const QString page =
        "<pre id='out'>pending</pre><script>\n"
        "function xhr(u) { try { var x = new XMLHttpRequest(); x.open('GET', u, false);\n"
        "  x.send(); return x.status + ':' + x.responseText; } catch (e) { return 'refused'; } }\n"
        "document.getElementById('out').textContent =\n"
        "  'done own:' + xhr(location.href).indexOf('PAGE' + '-OF-B') + '|other:' + xhr(" +
        jsString(other.toString()) + ");\n</script><!-- PAGE-OF-B -->";
    QVERIFY(showAndWait(b, tmp.filePath("b/index.html"), page));
    // Two windows get different hosts, which makes their pages different origins to the engine.
    QVERIFY(engineOf(&a)->url().host() != engineOf(&b)->url().host());
    const QString got = report(engineOf(&b));
    QVERIFY2(got.startsWith("done own:") && !got.startsWith("done own:-1"), qPrintable(got));
    QVERIFY2(!got.contains("FILE-OF-A"), qPrintable(got));
}

void TestPreview::hungPageGivesWayToTheNext_data() {
    QTest::addColumn<QString>("hung");
    QTest::addColumn<bool>("saved"); // the document has a file, or previews from the preview file
    const QString whileLoading = "<p>hung</p><script>for (;;) {}</script>";
    // The timer lets the load event finish before the loop starts, so this page counts as loaded
    // and hangs afterwards. The script in the other text blocks the parser while the page is still
    // loading.
    const QString afterLoading =
        "<p>hung</p><script>onload = function() { setTimeout(function() { for (;;) {} }); };"
        "</script>";
    QTest::newRow("while loading") << whileLoading << true;
    QTest::newRow("after loading") << afterLoading << true;
    QTest::newRow("while loading, new document") << whileLoading << false;
    QTest::newRow("after loading, new document") << afterLoading << false;
}

void TestPreview::hungPageGivesWayToTheNext() {
    QFETCH(QString, hung);
    QFETCH(bool, saved);
    QTemporaryDir tmp;
    // An empty path stands for a document without a file, the case that previews from the preview
    // file.
    const QString path = saved ? tmp.filePath("index.html") : QString();
    // A new document's preview reads the preview file, which its window writes first.
    const auto writePreview = [](const QString& text) {
        QString error;
        QVERIFY2(WritePreviewFile(text, &error), qPrintable(error));
    };
    BrowserView view;
    view.resize(400, 300);
    view.show();
    writePreview(hung);
    // Called directly because waiting for the load to end would run into the timeout for the page
    // that hangs while loading.
    view.ShowDocument(path, hung, {});
    qint64 renderer = 0;
    // The process number is 0 until a renderer runs. The lambda stores the number as it tests it,
    // so the same value can be followed after the page has been replaced.
    QVERIFY(QTest::qWaitFor(
        [&] { return (renderer = engineOf(&view)->page()->renderProcessPid()); }, kLoadTimeout));
    QTest::qWait(300); // the script is well into its loop
    // Even the script 1 gets no answer within half a second, so the page is really stuck before
    // the next one is shown.
    QCOMPARE(evalJs(engineOf(&view), "1", 500), QVariant("<script timed out>"));

    QElapsedTimer clock;
    clock.start();
    writePreview("<p>next</p>");
    QVERIFY(showAndWait(view, path, "<p>next</p>"));
    // The helper would wait up to 30 seconds, so the time is checked separately: the next page
    // must show within 5.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(bodyText(engineOf(&view)).trimmed(), QString("next"));
    // The hung page's renderer, spinning, goes with it.
    QTRY_VERIFY_WITH_TIMEOUT(!processRuns(renderer), 5000);

    // A page that answers keeps its engine.
    QWebEngineView* engine = engineOf(&view);
    writePreview("<p>after</p>");
    QVERIFY(showAndWait(view, path, "<p>after</p>"));
    // Replacing the engine is meant for pages that hang. This one answered, so the same view must
    // still be in use after another preview.
    QCOMPARE(engineOf(&view), engine);
    QCOMPARE(bodyText(engine).trimmed(), QString("after"));
}

void TestPreview::closedWindowEndsItsRenderer_data() {
    QTest::addColumn<QString>("spinning");
    QTest::addColumn<bool>("answers"); // whether the page still answers while it spins
    QTest::newRow("after loading")
        << "<script>onload = function() { setTimeout(function() { for (;;) {} }); };</script>"
        << false;
    // In this row and the next two the loop sits in a handler that runs as the page is left. The
    // page therefore answers normally until the window closes and hangs only then.
    QTest::newRow("when it goes") << "<script>onunload = function() { for (;;) {} };</script>"
                                  << true;
    QTest::newRow("when it is hidden")
        << "<script>onpagehide = function() { for (;;) {} };</script>" << true;
    QTest::newRow("before it goes")
        << "<script>onbeforeunload = function() { for (;;) {} };</script>" << true;
    // The worker loops on a thread of its own. The page's scripts still run, so an answer from the
    // page does not mean that its renderer is idle.
    QTest::newRow("in a worker")
        << "<script>new Worker(URL.createObjectURL(new Blob(['for (;;) {}'])));</script>" << true;
}

void TestPreview::closedWindowEndsItsRenderer() {
    QFETCH(QString, spinning);
    QFETCH(bool, answers);
    QTemporaryDir tmp;
    auto* view = new BrowserView;
    view->resize(400, 300);
    view->show();
    QVERIFY(showAndWait(*view, tmp.filePath("index.html"), "<p>hung</p>" + spinning));
    // The number has to be read while the view exists, as the engine is gone after the delete.
    const qint64 renderer = engineOf(view)->page()->renderProcessPid();
    QVERIFY(renderer > 0);
    QTest::qWait(300); // the script is well into its loop
    // Checks the row's assumption before the window closes: a page that answers evaluates 1, and a
    // spinning one runs into the half second.
    QCOMPARE(evalJs(engineOf(view), "1", 500),
             answers ? QVariant(1) : QVariant("<script timed out>"));
    delete view;
    QTRY_VERIFY_WITH_TIMEOUT(!processRuns(renderer), 5000);
}

void TestPreview::hiddenPageThatSpinsGoes_data() {
    QTest::addColumn<bool>("spins");
    QTest::newRow("a page that spins") << true;
    QTest::newRow("a page that answers") << false;
}

void TestPreview::hiddenPageThatSpinsGoes() {
    QFETCH(bool, spins);
    QTemporaryDir tmp;
    const QString path = tmp.filePath("index.html");
    BrowserView view;
    view.resize(400, 300);
    view.show();
    const QString script = "onload = function() { setTimeout(function() { for (;;) {} }); };";
    // For the page that answers the script element stays but is empty, so the two rows differ in
    // the loop alone.
    QVERIFY(showAndWait(view, path, "<p>page</p><script>" + (spins ? script : "") + "</script>"));
    QWebEngineView* engine = engineOf(&view);
    const qint64 renderer = engine->page()->renderProcessPid();
    QTest::qWait(300); // the script is well into its loop
    // Back to the source: a page nobody looks at must not burn a core.
    view.hide();
    // A spinning page loses its renderer and the view drops its engine, which is made again by the
    // next preview. A page that answers keeps both, so coming back to it needs no new engine.
    if (spins) {
        QTRY_VERIFY_WITH_TIMEOUT(!processRuns(renderer), 5000);
        QCOMPARE(view.engineWidget(), nullptr);
    } else {
        // Something that must not happen cannot be polled for, so the test gives it a second and a
        // half before it checks that engine and process are still there.
        QTest::qWait(1500);
        QCOMPARE(engineOf(&view), engine);
        QVERIFY(processRuns(renderer));
    }
    // The next preview shows as ever.
    view.show();
    QVERIFY(showAndWait(view, path, "<p>next</p>"));
    QCOMPARE(bodyText(engineOf(&view)).trimmed(), QString("next"));
}

void TestPreview::shownPicturesTaintTheCanvas_data() {
    QTest::addColumn<QString>("src"); // {root} is the folder holding site/
    QTest::newRow("a picture of its own folder") << "pic.png";
    QTest::newRow("a picture of a subfolder") << "img/pic.png";
    QTest::newRow("a picture from elsewhere, inserted") << "{root}/pictures/pic.png";
}

void TestPreview::shownPicturesTaintTheCanvas() {
    QFETCH(QString, src);
    QTemporaryDir tmp;
    const QString root = tmp.path();
    QVERIFY(QDir().mkpath(root + "/site/img") && QDir().mkpath(root + "/pictures"));
    // The same picture is put in three places, so the rows differ in where it comes from and not
    // in what it holds.
    for (const char* at : {"/site/pic.png", "/site/img/pic.png", "/pictures/pic.png"})
        QVERIFY(fileWritten(root + at, pngBytes(9, 4)));
    src.replace("{root}", root);
    // The page's own canvas reads back; once a picture it shows is drawn on it, no more.
    const QString page = "<p>" + commands::ImageTag(src) + R"(</p><pre id='out'>pending</pre>
<script>
onload = function() {
  var img = document.images[0], c = document.createElement('canvas'), g = c.getContext('2d');
  function pixels() { try { return 'read ' + g.getImageData(0, 0, 1, 1).data.length; }
                      catch (e) { return e.name; } }
  var before = pixels();
  g.drawImage(img, 0, 0);
  document.getElementById('out').textContent =
    'done ' + img.naturalWidth + '|' + before + '|' + pixels();
};
</script>)";
    BrowserView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(showAndWait(view, root + "/site/index.html", page));
    // The 9 shows that the picture was loaded and not just missing. One pixel has four channel
    // values, hence read 4 from the blank canvas. Drawing a picture of another origin taints the
    // canvas, and the same call then throws SecurityError.
    QCOMPARE(report(engineOf(&view)), QString("done 9|read 4|SecurityError"));
}

void TestPreview::pageUsesItsSitesSharedFiles_data() {
    QTest::addColumn<QString>("marker"); // what marks site/ as the site's root
    QTest::addColumn<QString>("page");   // the page's place in site/
    QTest::addColumn<bool>("shared");    // whether it gets site/css and site/img
    QTest::newRow("a repository, one level down") << ".git"
                                                  << "sub/page.html" << true;
    // Three levels down still finds the marker and four, in the row further on, no longer does.
    // Together they pin the limit of the search upwards.
    QTest::newRow("a repository, three levels down") << ".git"
                                                     << "a/b/c/page.html" << true;
    QTest::newRow("a top index page, two levels down") << "index.html"
                                                       << "a/b/page.html" << true;
    QTest::newRow("a repository four levels up") << ".git"
                                                 << "a/b/c/d/page.html" << false;
    QTest::newRow("nothing marks the site") << ""
                                            << "sub/page.html" << false;
}

void TestPreview::pageUsesItsSitesSharedFiles() {
    QFETCH(QString, marker);
    QFETCH(QString, page);
    QFETCH(bool, shared);
    QTemporaryDir tmp;
    const QString site = tmp.filePath("site");
    const QString folder = QFileInfo(site + "/" + page).path();
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(site + "/css") && QDir().mkpath(site + "/img"));
    if (marker == ".git") QVERIFY(QDir().mkpath(site + "/.git"));
    if (marker == "index.html") QVERIFY(fileWritten(site + "/index.html", "<p>home</p>"));
    QVERIFY(fileWritten(site + "/css/style.css", "body { color: rgb(1, 2, 3); }"));
    QVERIFY(fileWritten(site + "/img/logo.png", pngBytes(7, 5)));
    // One step up for each slash in the page's place: a/b/c/page.html has three, giving ../../../
    // and so the site folder.
    const QString up = QString("../").repeated(page.count('/'));
    const QString text = "<html><head><link rel=stylesheet href=" + up +
                         "css/style.css></head><body><img src=" + up +
                         "img/logo.png><p>page</p></body></html>";
    BrowserView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(showAndWait(view, site + "/" + page, text));
    QWebEngineView* engine = engineOf(&view);
    // Without the shared stylesheet the text keeps the engine's default black, and the picture
    // that was not served has width 0. Both are checked, so the rule holds for stylesheets and
    // pictures alike.
    QCOMPARE(evalJs(engine, "getComputedStyle(document.body).color").toString(),
             QString(shared ? "rgb(1, 2, 3)" : "rgb(0, 0, 0)"));
    QCOMPARE(evalJs(engine, "document.images[0].naturalWidth").toInt(), shared ? 7 : 0);
}

void TestPreview::siteFilesServed_data() {
    // The page is site/sub/page.html of a site marked by site/index.html; {root} holds site/.
    QTest::addColumn<QString>("src");
    QTest::addColumn<bool>("served");
    QTest::newRow("its own folder's") << "own.js" << true;
    QTest::newRow("a hidden file of its own folder") << ".own.js" << false;
    QTest::newRow("over 64 MiB, in its own folder") << "big.js" << false;
    QTest::newRow("the site's") << "../shared.js" << true;
    QTest::newRow("a link inside the site") << "../inside-link.js" << true;
    QTest::newRow("a hidden file") << "../.hidden.js" << false;
    QTest::newRow("in a hidden folder") << "../.config/x.js" << false;
    QTest::newRow("a link to a hidden file") << "../hidden-link.js" << false;
    QTest::newRow("above the site") << "../../above.js" << false;
    QTest::newRow("a link leading out of the site") << "../out-link.js" << false;
    QTest::newRow("a link into the private cache") << "../private-link.js" << false;
}

void TestPreview::siteFilesServed() {
    QFETCH(QString, src);
    QFETCH(bool, served);
    QTemporaryDir tmp;
    const QString root = tmp.path();
    const QString site = root + "/site";
    QVERIFY(QDir().mkpath(site + "/sub") && QDir().mkpath(site + "/.config"));
    QVERIFY(fileWritten(site + "/index.html", "<p>home</p>"));
    const QByteArray script = "document.title = 'ran';";
    // The same working script is put at each place, so a refusal can only be due to where the file
    // lies and what it is called.
    for (const char* name : {"/site/sub/own.js", "/site/sub/.own.js", "/site/shared.js",
                             "/site/.hidden.js", "/site/.config/x.js", "/above.js"})
        QVERIFY(fileWritten(root + name, script));
    // This file lies in the real private cache and not in the temporary directory, so a guard
    // removes it.
    const QString cached = platform::privateCacheFile("cached.js");
    QVERIFY(fileWritten(cached, script));
    auto removeCached = qScopeGuard([&] { QFile::remove(cached); });
    QVERIFY(QFile::link(site + "/shared.js", site + "/inside-link.js"));
    // The link's own name is not hidden but its target's is. Judging the name in the request alone
    // would let it through.
    QVERIFY(QFile::link(site + "/.hidden.js", site + "/hidden-link.js"));
    QVERIFY(QFile::link(root + "/above.js", site + "/out-link.js"));
    QVERIFY(QFile::link(cached, site + "/private-link.js"));
    // The file begins with the same script and is then stretched to one byte over the limit, the
    // smallest size that has to be refused.
    QFile big(site + "/sub/big.js");
    QVERIFY(big.open(QIODevice::WriteOnly) && big.write(script) == script.size());
    QVERIFY(big.resize(MaxPreviewFileSize + 1)); // a sparse file, the rest blanks
    big.close();

    // The script element reports its own fate. onload adds the title, which reads ran only if the
    // served script was executed, and onerror reports a refusal. In these handlers out is the
    // element with that id.
    const QString page = "<pre id='out'>pending</pre><script src=" + src +
                         " onload=\"out.textContent = 'done ' + document.title\""
                         " onerror=\"out.textContent = 'done refused'\"></script>";
    BrowserView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(showAndWait(view, site + "/sub/page.html", page));
    QCOMPARE(report(engineOf(&view)), QString(served ? "done ran" : "done refused"));
}

void TestPreview::fileNamedOftenIsReadOnce() {
    QTemporaryDir tmp;
    const QString picture = tmp.filePath("pic.png");
    QVERIFY(fileWritten(picture, pngBytes(300, 200)));
    // The watch is set after the picture was written, so the test's own writing is not counted.
    // The descriptor does not block, which lets the reading loop below end when no events are
    // left.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watcher >= 0);
    auto closeWatcher = qScopeGuard([&] { ::close(watcher); });
    // Closes watched too: the kernel merges repeated events that are not read yet, and an open
    // then a close are not the same.
    QVERIFY(::inotify_add_watch(watcher, QFile::encodeName(picture).constData(),
                                IN_OPEN | IN_CLOSE_NOWRITE) >= 0);
    QString page = "<pre id='out'>pending</pre>";
    const int references = 40;
    for (int i = 0; i < references; ++i)
        page += QString("<img src='pic.png?%1'>").arg(i);
    page += "<script>onload = function() { var w = 0; for (var i of document.images) "
            "w += i.naturalWidth; out.textContent = 'done ' + w; };</script>";
    BrowserView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(showAndWait(view, tmp.filePath("index.html"), page));
    // All the pictures have to arrive at full width, 40 times 300 or 12000. Otherwise a single
    // open could simply mean that most requests failed.
    QCOMPARE(report(engineOf(&view)), "done " + QString::number(300 * references));
    int opens = 0;
    // The buffer is aligned for the event structure because the loop below reads the events in
    // place through a cast.
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(watcher, events, sizeof events)) > 0;) {
        // No names come with a file's own watch: the events are all of one size.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n; at += sizeof(inotify_event))
            opens += (reinterpret_cast<const inotify_event*>(events + at)->mask & IN_OPEN) ? 1 : 0;
    }
    // 40 requests were answered from one opening of the file, so the bytes are kept and shared
    // while the page loads.
    QCOMPARE(opens, 1);

    // Once the page has loaded, nothing is kept: a picture it adds later is read as it is sent.
    QWebEngineView* engine = engineOf(&view);
    // late is declared with var and so becomes a global, which lets the separate script in the
    // check below read its width.
    evalJs(engine,
           "var late = new Image(); late.src = 'pic.png?late'; document.body.append(late);");
    QTRY_COMPARE_WITH_TIMEOUT(evalJs(engine, "late.naturalWidth").toInt(), 300, kLoadTimeout);
}

void TestPreview::framesOfTheSiteReadNothingEither() {
    // A page of the site shown in a frame (one saved with a page, say) tries its neighbours
    // and hands what it got to the page.
    QTemporaryDir tmp;
    const QByteArray secret = "SECRET-4711";
    QVERIFY(fileWritten(tmp.filePath("inside.txt"), secret));
    // The frame asks for its neighbour by a relative name, as a page of the site would, and sends
    // the outcome to its parent as a message.
    QVERIFY(fileWritten(tmp.filePath("helper.html"), R"(<script>
var r;
try { var x = new XMLHttpRequest(); x.open('GET', 'inside.txt', false); x.send();
      r = x.status + ':' + x.responseText; } catch (e) { r = 'refused'; }
parent.postMessage('done ' + r, '*');
</script>)"));
    const QString page = "<pre id='out'>pending</pre><iframe src=helper.html></iframe><script>"
                         "onmessage = function(e) { out.textContent = e.data; };</script>";
    BrowserView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(showAndWait(view, tmp.filePath("index.html"), page));
    // The comparison is exact. If the frame had not loaded or its script had not run, no message
    // would have come and the helper would return its no report text.
    QCOMPARE(report(engineOf(&view)), QString("done refused"));
}

void TestPreview::siteRoots_data() {
    // Folders below a temporary one; the page's folder is a/b/c/d.
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("root"); // empty: the page's folder
    QTest::newRow("nothing marks a site") << QStringList() << "";
    QTest::newRow("a repository above") << QStringList{"a/b/.git/"} << "a/b";
    // Of two repositories the nearer one wins: going up from a/b/c/d, a/b/c is met before a.
    QTest::newRow("the nearest repository") << QStringList{"a/.git/", "a/b/c/.git/"} << "a/b/c";
    // A repository beats an index page even when the index page lies higher up.
    QTest::newRow("a repository over the top index page")
        << QStringList{"a/index.html", "a/b/c/.git/"} << "a/b/c";
    // Index pages work the other way round from repositories: the highest within reach decides, so
    // a wins over a/b/c.
    QTest::newRow("the highest index page")
        << QStringList{"a/index.html", "a/b/c/index.html"} << "a";
    // b and c have no index page here, and the search must not stop at them but go on up to a.
    QTest::newRow("an index page in a gap")
        << QStringList{"a/index.html", "a/b/c/d/index.html"} << "a";
    QTest::newRow("a folder named index.html") << QStringList{"a/index.html/"} << "";
    // From a/b/c/d the folders c, b and a are one, two and three levels up. The temporary folder
    // itself is the fourth, so markers there are not considered.
    QTest::newRow("four levels up is too far") << QStringList{".git/", "index.html"} << "";
}

void TestPreview::siteRoots() {
    QFETCH(QStringList, made);
    QFETCH(QString, root);
    QTemporaryDir tmp;
    const QString base = tmp.path();
    QVERIFY(QDir().mkpath(base + "/a/b/c/d"));
    for (const QString& m : made) {
        // A trailing slash in the table asks for a folder, which is how the row with a folder
        // named index.html differs from one with a page.
        if (m.endsWith('/'))
            QVERIFY(QDir().mkpath(base + "/" + m));
        else
            QVERIFY(fileWritten(base + "/" + m, "x"));
    }
    QCOMPARE(SiteRootFor(base + "/a/b/c/d"),
             root.isEmpty() ? base + "/a/b/c/d" : base + "/" + root);
    // Never the home folder or the root of the disk, nor above them.
    QCOMPARE(SiteRootFor(QDir::homePath()), QString());
    QCOMPARE(SiteRootFor("/"), QString());
}

void TestPreview::previewWithoutTheEngineSaysWhy_data() {
    QTest::addColumn<QString>("module"); // what the folder holds under the module's name
    QTest::addColumn<QString>("reason"); // what the message says, in part
    QTest::newRow("no module") << "none"
                               << "is in none of these folders";
    QTest::newRow("not a library") << "text"
                                   << "libnordigbrowser.so";
    QTest::newRow("another library") << "other"
                                     << "is not the browser engine's module";
}

void TestPreview::previewWithoutTheEngineSaysWhy() {
    QFETCH(QString, module);
    QFETCH(QString, reason);
    QTemporaryDir tmp;
    // The planted file bears the module's real name, so the loader finds it and has to judge what
    // it holds. The first row plants nothing.
    const QString path = tmp.filePath(platform::browserModuleFileName());
    if (module == "text") {
        QVERIFY(fileWritten(path, "not a library"));
    } else if (module == "other") {
        // Any shared library without the module's entry will do; Qt's own GIF reader is one.
        const QString gif =
            QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/imageformats/libqgif.so";
        QVERIFY2(QFile::copy(gif, path), qPrintable(gif));
    }
    const QStringList dirs = platform::browserModuleDirs();
    // The folders are saved before they are changed and go back even if a check fails, as later
    // previews in this process look for the module there too.
    auto restore = qScopeGuard([&] { platform::setBrowserModuleDirs(dirs); });
    platform::setBrowserModuleDirs({tmp.path()});
    QString error;
    QVERIFY2(WritePreviewFile("<p>the page</p>", &error), qPrintable(error));
    BrowserView view;
    view.resize(400, 300);
    view.show();
    QSignalSpy loaded(&view, &BrowserView::loadFinished);
    view.Navigate(PreviewFilePath());
    // A preview that cannot start still ends with loadFinished, carrying false, so whoever waits
    // for the signal is not left waiting.
    QVERIFY(loaded.wait(kLoadTimeout));
    QCOMPARE(loaded.constFirst().constFirst().toBool(), false);
    QCOMPARE(view.engineWidget(), nullptr);
    auto* why = view.findChild<QLabel*>("previewUnavailable");
    QVERIFY(why);
    QVERIFY(why->isVisible());
    // The message covers the view's whole area, in the place where the page would be.
    QCOMPARE(why->geometry(), view.rect());
    QVERIFY2(why->text().startsWith("The preview cannot be shown") && why->text().contains(reason),
             qPrintable(why->text()));

    // With the module back where it belongs, the next preview shows the page.
    restore.dismiss();
    // The folders are put back by hand at this point because the rest of the test needs the
    // module. The guard was dismissed as its work is done here.
    platform::setBrowserModuleDirs(dirs);
    // The same view is used again, which shows that a failed attempt does not keep it from loading
    // the engine later. The message must then be gone, or it would lie over the page.
    QVERIFY(navigateAndWait(view, PreviewFilePath()));
    QCOMPARE(bodyText(engineOf(&view)).trimmed(), QString("the page"));
    QVERIFY(!view.findChild<QLabel*>("previewUnavailable"));
}

NORDIG_TEST_MAIN(TestPreview)
#include "tst_preview.moc"
