// Recent files: the last eight opened or saved, newest first, in a settings section of their own,
// listed in the File menu with number access keys, opened as File > Open opens, and a file that
// has gone taken off the list with a message.

#include "../app/ShellSupport.h"
#include "TestMain.h"
#include "commands/RecentFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <sys/inotify.h>
#include <unistd.h>

using commands::RecentFiles;

namespace {

// Counts the times the settings file is written, as the kernel sees it: each write puts a new
// copy in place under the file's name. (Closing after writing would also count the store's
// reopening of the file it has just written.)
class StoreWrites {
public:
    StoreWrites() {
        const QFileInfo file(
            QSettings(QStringLiteral("NordigHTML"), QStringLiteral("NordigHTML")).fileName());
        m_name = file.fileName().toLocal8Bit();
        QDir().mkpath(file.absolutePath());
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            inotify_add_watch(m_fd, file.absolutePath().toLocal8Bit().constData(),
                              IN_MOVED_TO | IN_CREATE);
    }
    ~StoreWrites() {
        if (m_fd >= 0) close(m_fd);
    }
    bool watching() const { return m_fd >= 0; }
    int count() {
        alignas(inotify_event) char buf[4096];
        ssize_t n;
        while ((n = read(m_fd, buf, sizeof buf)) > 0)
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len && m_name == e->name) ++m_count;
                p += sizeof(inotify_event) + e->len;
            }
        return m_count;
    }

private:
    int m_fd = -1;
    int m_count = 0;
    QByteArray m_name;
};

} // namespace

class TestRecentFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root;

    QString makeFile(const QString& name, const QByteArray& bytes = "<p>x</p>\r\n");
    static QList<QAction*> entries(frmMain& w);

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void orderAndLimit();
    void keptInASectionOfTheirOwn();
    void openAndSaveAddToTheMenu();
    void anEntryOpensItsFile();
    void aFileThatHasGoneIsDropped();
    void openingAFileWritesTheStoreOnce();
};

void TestRecentFiles::initTestCase() {
    m_root = QDir(m_dir.path()).canonicalPath();
}

void TestRecentFiles::init() {
    shell::clearSettings();
}

void TestRecentFiles::cleanup() {
    shell::closeChooser();
    platform::setDialogResponder({});
}

QString TestRecentFiles::makeFile(const QString& name, const QByteArray& bytes) {
    const QString path = m_root + u'/' + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
}

QList<QAction*> TestRecentFiles::entries(frmMain& w) {
    auto* file = w.findChild<QMenu*>("mnuFile");
    emit file->aboutToShow();
    QList<QAction*> out;
    for (QAction* a : file->actions())
        if (a->objectName() == QLatin1String("mnuFileMRU") && a->isVisible()) out << a;
    return out;
}

void TestRecentFiles::orderAndLimit() {
    QCOMPARE(RecentFiles::list(), QStringList());
    for (int i = 1; i <= 10; ++i)
        RecentFiles::add(m_root + QStringLiteral("/f%1.html").arg(i));
    QStringList expected;
    for (int i = 10; i >= 3; --i)
        expected << m_root + QStringLiteral("/f%1.html").arg(i);
    QCOMPARE(RecentFiles::list(), expected);
    // Again: to the top, once.
    RecentFiles::add(m_root + "/f5.html");
    QCOMPARE(RecentFiles::list().first(), m_root + "/f5.html");
    QCOMPARE(RecentFiles::list().count(m_root + "/f5.html"), 1);
    QCOMPARE(RecentFiles::list().size(), 8);
    // The same file however it is written.
    RecentFiles::add(m_root + "/sub/../f9.html");
    QCOMPARE(RecentFiles::list().first(), m_root + "/f9.html");
    QCOMPARE(RecentFiles::list().size(), 8);
    RecentFiles::remove(m_root + "/f9.html");
    QCOMPARE(RecentFiles::list().size(), 7);
    QVERIFY(!RecentFiles::list().contains(m_root + "/f9.html"));
}

void TestRecentFiles::keptInASectionOfTheirOwn() {
    shell::storeGeometry(1000, 1000, 6500, 6500);
    RecentFiles::add(m_root + "/a.html");
    QSettings s(QStringLiteral("NordigHTML"), QStringLiteral("NordigHTML"));
    QCOMPARE(s.value("RecentFiles/File1").toString(), m_root + "/a.html");
    s.beginGroup("Settings");
    QCOMPARE(s.childKeys().size(), 4); // the geometry keeps its section to itself
}

void TestRecentFiles::openAndSaveAddToTheMenu() {
    const QString a = makeFile("a.html"), b = makeFile("b & c.html");
    auto w = shell::startMain();
    shell::closeChooser();
    QVERIFY(entries(*w).isEmpty());
    QVERIFY(!w->findChild<QAction*>("mnuFileBar5")->isVisible());
    shell::DialogAnswers answers;
    answers.reply = {true, a, {}};
    w->mnuFileOpen_Click();
    answers.reply = {true, b, {}};
    w->mnuFileNew_Click();
    w->mnuFileOpen_Click();
    // A save puts its file first too.
    w->activeDocument()->rtfText->setSelStart(0);
    QTest::keyClicks(w->activeDocument()->rtfText, "x");
    w->mnuFileSave_Click();
    QList<QAction*> list = entries(*w);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0)->text(), QStringLiteral("&1 %1").arg(QString(b).replace("&", "&&")));
    QCOMPARE(list.at(1)->text(), QStringLiteral("&2 %1").arg(a));
    QVERIFY(w->findChild<QAction*>("mnuFileBar5")->isVisible());
    // Shown again, the menu is not doubled.
    QCOMPARE(entries(*w).size(), 2);
}

void TestRecentFiles::anEntryOpensItsFile() {
    const QString a = makeFile("open-me.html", "<b>recent</b>\r\n");
    RecentFiles::add(a);
    auto w = shell::startMain();
    shell::closeChooser();
    entries(*w).first()->trigger();
    QCOMPARE(w->activeDocument()->rtfText->text(), QString("<b>recent</b>\r\n"));
    QCOMPARE(w->activeDocument()->windowTitle(), a);
    QVERIFY(!w->activeDocument()->IsModified());
    // With no window open it makes one, as File > Open does.
    w->activeDocument()->CloseWithoutAsking();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w->activeDocument());
    entries(*w).first()->trigger();
    QVERIFY(w->activeDocument());
    QCOMPARE(w->activeDocument()->windowTitle(), a);
}

void TestRecentFiles::aFileThatHasGoneIsDropped() {
    const QString kept = makeFile("kept.html");
    const QString gone = makeFile("gone.html");
    RecentFiles::add(kept);
    RecentFiles::add(gone);
    QVERIFY(QFile::remove(gone));
    auto w = shell::startMain();
    shell::closeChooser();
    shell::DialogAnswers answers;
    const QString before = w->activeDocument()->rtfText->text();
    entries(*w).first()->trigger();
    QCOMPARE(answers.messages.size(), 1);
    QVERIFY(answers.messages.first().text.contains(gone));
    QCOMPARE(w->activeDocument()->rtfText->text(), before);
    QCOMPARE(RecentFiles::list(), QStringList{kept});
    QCOMPARE(entries(*w).size(), 1);
}

void TestRecentFiles::openingAFileWritesTheStoreOnce() {
    // A full list, so that every entry has something to write.
    for (int i = 1; i <= RecentFiles::Max; ++i)
        RecentFiles::add(makeFile(QStringLiteral("full%1.html").arg(i)));
    const QString a = makeFile("once.html");
    auto w = shell::startMain();
    shell::closeChooser();
    shell::DialogAnswers answers;
    answers.reply = {true, a, {}};
    StoreWrites writes;
    QVERIFY(writes.watching());
    w->mnuFileOpen_Click();
    QCOMPARE(w->activeDocument()->windowTitle(), a);
    QCOMPARE(RecentFiles::list().first(), a);
    QCOMPARE(writes.count(), 1);
}

NORDIG_TEST_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
