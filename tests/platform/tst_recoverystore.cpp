// Recovery copies in their folder: the format read back unit for unit and damaged copies refused,
// which copies count as left over, the folders that can hold them and the earlier ones still read,
// and the writer that works off the user-interface thread.

#include "TestFiles.h"
#include "TestMain.h"
#include "platform/PrivateFiles.h"
#include "platform/RecoveryStore.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QScopeGuard>
#include <QThreadPool>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// No process ever has this pid: above the largest the kernel hands out.
constexpr qint64 NoSuchPid = 4194305;

RecoveryContent sample(const QString& text = QStringLiteral("<p>kept</p>\r\n")) {
    return {QStringLiteral("/srv/site/index.html"), QStringLiteral("/srv/site/index.html"),
            TextEncoding::windows1252(), text};
}

RecoveryContent readBack(const QString& path) {
    RecoveryContent c;
    QString error;
    if (!readRecoveryFile(path, &c, &error)) c.text = QStringLiteral("<unreadable: %1>").arg(error);
    return c;
}

QStringList fileNames(const QList<LeftOverCopy>& copies) {
    QStringList out;
    for (const LeftOverCopy& c : copies)
        out << QFileInfo(c.file).fileName();
    return out;
}

int modeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

QString own(const char* rest) {
    return QString::number(QCoreApplication::applicationPid()) + QLatin1String(rest);
}

} // namespace

class TestRecoveryStore : public QObject {
    Q_OBJECT
private slots:
    void formatRoundTrip_data();
    void formatRoundTrip();
    void damagedCopiesAreRefused_data();
    void damagedCopiesAreRefused();
    void leftOverCopies();
    void writerKeepsTheNewest();
    void removalDuringAWriteSticks();
    void folderFollowsTheStateHome_data();
    void folderFollowsTheStateHome();
    void unsafeFolders_data();
    void unsafeFolders();
    void earlierFoldersAreOffered();
};

void TestRecoveryStore::formatRoundTrip_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QString>("text");
    QTest::newRow("new document") << QString() << "Document 3"
                                  << "UTF-8" << false << "<html>\r\n</html>\r\n";
    QTest::newRow("every break, letters and an emoji")
        << "/home/u/\u00e9t\u00e9.html"
        << "/home/u/\u00e9t\u00e9.html"
        << "UTF-16LE" << true
        << QString::fromUtf8("a\r\nb\nc\rd\u2029e \u00e9\u00df\u20ac \U0001F600\r\n");
    QTest::newRow("lone surrogate and nul")
        << "/x.htm"
        << "x"
        << "windows-1252" << false << QString(QChar(0xd800)) + QChar(0) + "z";
    QTest::newRow("empty") << QString() << QString() << "UTF-8" << true << QString();
    QTest::newRow("a megabyte") << "/big.html"
                                << "big"
                                << "UTF-8" << false << QString(1 << 20, QChar(0x4e2d));
}

void TestRecoveryStore::formatRoundTrip() {
    QFETCH(QString, path);
    QFETCH(QString, caption);
    QFETCH(QString, encoding);
    QFETCH(bool, bom);
    QFETCH(QString, text);
    const RecoveryContent c{path, caption, {encoding, bom}, text};
    RecoveryContent back;
    QString error;
    QVERIFY2(decodeRecovery(encodeRecovery(c), &back, &error), qPrintable(error));
    QCOMPARE(back.path, c.path);
    QCOMPARE(back.caption, c.caption);
    QCOMPARE(back.encoding, c.encoding);
    QCOMPARE(back.text.size(), c.text.size());
    QVERIFY(back.text == c.text);
}

void TestRecoveryStore::damagedCopiesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray whole = encodeRecovery(sample());
    QByteArray otherVersion = whole;
    otherVersion[4] = 2;
    QTest::newRow("nothing") << QByteArray() << "not a recovery copy";
    QTest::newRow("another file") << QByteArray("<html></html>\r\n") << "not a recovery copy";
    QTest::newRow("another version") << otherVersion << "version 2";
    QTest::newRow("header only") << whole.left(6) << "cut short";
    QTest::newRow("cut in the text") << whole.left(whole.size() - 7) << "cut short";
    QTest::newRow("one byte short") << whole.chopped(1) << "cut short";
    QTest::newRow("bytes after the end") << whole + "x"
                                         << "damaged";
}

void TestRecoveryStore::damagedCopiesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    RecoveryContent c;
    QString error;
    QVERIFY(!decodeRecovery(bytes, &c, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestRecoveryStore::leftOverCopies() {
    QTemporaryDir home;
    const QString dir = home.filePath("recovery");
    RecoveryStore store(dir);
    QVERIFY2(store.isUsable(), qPrintable(store.error()));
    QCOMPARE(modeOf(dir), 0700);
    const QByteArray copy = encodeRecovery(sample());

    // An earlier process with this pid left a copy: a new name skips it, and it is left over.
    writeFile(dir + '/' + own("-1.copy"), copy);
    const QString mine = store.newCopyPath();
    QCOMPARE(QFileInfo(mine).fileName(), own("-2.copy"));
    writeFile(mine, copy);
    // Without a lock in the folder a process counts as ended, running or not (pid 1 runs).
    writeFile(dir + "/1-3.copy", copy);
    // A lock that nobody holds any more: its process has ended, and the lock goes.
    const QString staleLock = dir + QStringLiteral("/instance-%1.lock").arg(NoSuchPid);
    writeFile(dir + QStringLiteral("/%1-1.copy").arg(NoSuchPid), copy);
    {
        QLockFile lock(staleLock);
        QVERIFY(lock.tryLock());
        QFile f(staleLock);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray says = f.readAll();
        says.replace(0, says.indexOf('\n'), QByteArray::number(NoSuchPid));
        lock.unlock();
        writeFile(staleLock, says);
    }
    // Writes the ended process left unfinished go; this process's own may be under way.
    const QString unfinished = dir + QStringLiteral("/.%1-1.copy.AbCd1234").arg(NoSuchPid);
    const QString underWay = dir + "/." + own("-3.copy.AbCd1234");
    writeFile(unfinished, "half written");
    writeFile(underWay, "being written");
    // A damaged copy is still offered, as unreadable; a link or another name is no copy.
    writeFile(dir + "/1-10.copy", copy.left(20));
    writeFile(dir + "/notes.txt", copy);
    QVERIFY(QFile::link(dir + "/1-3.copy", dir + "/1-7.copy"));

    const QList<LeftOverCopy> found = store.leftOver();
    QCOMPARE(fileNames(found), (QStringList{"1-3.copy", "1-10.copy", own("-1.copy"),
                                            QStringLiteral("%1-1.copy").arg(NoSuchPid)}));
    QVERIFY(found.at(0).readable);
    QCOMPARE(found.at(0).content, sample());
    QVERIFY(!found.at(1).readable);
    QVERIFY2(found.at(1).error.contains("cut short"), qPrintable(found.at(1).error));
    QVERIFY(!QFile::exists(staleLock));
    QVERIFY(!QFile::exists(unfinished));
    QVERIFY(QFile::exists(underWay));
    QVERIFY(QFile::exists(dir + "/instance-" + own(".lock")));

    // A copy is never read through a link.
    RecoveryContent c;
    QString error;
    QVERIFY(!readRecoveryFile(dir + "/1-7.copy", &c, &error));
}

void TestRecoveryStore::writerKeepsTheNewest() {
    QTemporaryDir home;
    RecoveryStore store(home.filePath("recovery"));
    QThreadPool pool;
    RecoveryFile file(store, pool);
    const QString big(8 << 20, QChar(u'x'));
    file.write(sample(big));
    file.write(sample("second"));
    file.write(sample("third"));
    pool.waitForDone();
    QCOMPARE(readBack(file.path()).text, QString("third"));
    // Written here and now, the content is not overtaken by a write that was under way.
    file.write(sample(big));
    QVERIFY(file.writeNow(sample("now")));
    pool.waitForDone();
    QCOMPARE(readBack(file.path()).text, QString("now"));
    QCOMPARE(modeOf(file.path()), 0600);
}

void TestRecoveryStore::removalDuringAWriteSticks() {
    QTemporaryDir home;
    RecoveryStore store(home.filePath("recovery"));
    QThreadPool pool;
    RecoveryFile file(store, pool);
    const QString big(8 << 20, QChar(u'y'));
    for (int round = 0; round < 3; ++round) {
        file.write(sample(big));
        file.remove();
        pool.waitForDone();
        QVERIFY(!QFile::exists(file.path()));
        // The removal is done with: the next copy stays.
        file.write(sample("after"));
        pool.waitForDone();
        QCOMPARE(readBack(file.path()).text, QString("after"));
        file.remove();
        QVERIFY(!QFile::exists(file.path()));
    }
}

void TestRecoveryStore::folderFollowsTheStateHome_data() {
    QTest::addColumn<QByteArray>("stateHome"); // "-" for unset
    QTest::addColumn<QString>("folder");       // under the home folder when it starts with "~"
    QTest::newRow("set") << QByteArray("/srv/state") << "/srv/state/NordigHTML/recovery";
    QTest::newRow("set with a trailing slash")
        << QByteArray("/srv/state/") << "/srv/state/NordigHTML/recovery";
    QTest::newRow("unset") << QByteArray("-") << "~/.local/state/NordigHTML/recovery";
    QTest::newRow("empty") << QByteArray("") << "~/.local/state/NordigHTML/recovery";
    QTest::newRow("relative") << QByteArray("state") << "~/.local/state/NordigHTML/recovery";
}

void TestRecoveryStore::folderFollowsTheStateHome() {
    QFETCH(QByteArray, stateHome);
    QFETCH(QString, folder);
    const QByteArray before = qgetenv("XDG_STATE_HOME");
    auto restore = qScopeGuard([&] { qputenv("XDG_STATE_HOME", before); });
    if (stateHome == "-")
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", stateHome);
    if (folder.startsWith(u'~')) folder.replace(0, 1, QDir::homePath());
    QCOMPARE(recoveryDir(), folder);
    QVERIFY(privateDirs().contains(QFileInfo(folder).path()));
}

void TestRecoveryStore::unsafeFolders_data() {
    QTest::addColumn<QString>("at");      // "folder" (recovery) or "parent" (the program's)
    QTest::addColumn<QString>("planted"); // what is there before the store is made
    QTest::addColumn<QString>("refusal"); // why the store cannot be used, or empty
    QTest::newRow("folder open to others") << "folder"
                                           << "open" << QString();
    QTest::newRow("parent open to others") << "parent"
                                           << "open" << QString();
    QTest::newRow("folder of another user") << "folder"
                                            << "foreign"
                                            << "belongs to another user";
    QTest::newRow("parent of another user") << "parent"
                                            << "foreign"
                                            << "belongs to another user";
    QTest::newRow("folder a link") << "folder"
                                   << "link"
                                   << "symbolic link";
    QTest::newRow("parent a link") << "parent"
                                   << "link"
                                   << "symbolic link";
    QTest::newRow("folder a link to nowhere") << "folder"
                                              << "dangling"
                                              << "symbolic link";
}

void TestRecoveryStore::unsafeFolders() {
    QFETCH(QString, at);
    QFETCH(QString, planted);
    QFETCH(QString, refusal);
    if (planted == "foreign" && ::geteuid() != 0)
        QSKIP("only the superuser can give a folder to another user");
    QTemporaryDir home, elsewhere;
    const QString parent = home.filePath("NordigHTML");
    const QString dir = parent + "/recovery";
    const QString target = at == "folder" ? dir : parent;
    const QByteArray native = QFile::encodeName(target);
    if (at == "folder") QVERIFY(QDir().mkpath(parent));
    if (planted == "link" || planted == "dangling") {
        QVERIFY(QFile::link(elsewhere.filePath(planted == "link" ? "" : "none"), target));
    } else {
        QVERIFY(QDir().mkpath(dir));
        QCOMPARE(::chmod(native.constData(), planted == "open" ? 0755 : 0700), 0);
        if (planted == "foreign") QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
    }
    struct stat before {};
    QCOMPARE(::lstat(native.constData(), &before), 0);

    QString copy;
    {
        RecoveryStore store(dir);
        QCOMPARE(store.isUsable(), refusal.isEmpty());
        QThreadPool pool;
        RecoveryFile file(store, pool);
        if (!refusal.isEmpty()) {
            QVERIFY2(store.error().contains(refusal), qPrintable(store.error()));
            QVERIFY2(store.error().contains(target), qPrintable(store.error()));
            QVERIFY(file.path().isEmpty());
            QVERIFY(!file.writeNow(sample()));
            // Left as it was, and nothing written through a link.
            struct stat after {};
            QCOMPARE(::lstat(native.constData(), &after), 0);
            QCOMPARE(after.st_mode, before.st_mode);
            QCOMPARE(after.st_uid, before.st_uid);
            QVERIFY(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
            return;
        }
        // A folder of the user's own is narrowed to owner-only rather than given up.
        QCOMPARE(modeOf(target), 0700);
        QVERIFY(file.writeNow(sample()));
        copy = file.path();
    }
    // The next start finds the copy.
    RecoveryStore next(dir);
    QVERIFY2(next.isUsable(), qPrintable(next.error()));
    const QList<LeftOverCopy> found = next.leftOver();
    QCOMPARE(fileNames(found), QStringList{QFileInfo(copy).fileName()});
    QCOMPARE(found.first().content, sample());
}

void TestRecoveryStore::earlierFoldersAreOffered() {
    QTemporaryDir home, elsewhere;
    const QString dir = home.filePath("state/recovery");
    const QString old = home.filePath("cache/NordigHTML/recovery");
    const QString open = home.filePath("cache/NordigHTML-AbCdEf/recovery");
    const QString linked = home.filePath("cache/NordigHTML-GhIjKl/recovery");
    const QString running = home.filePath("cache/NordigHTML-MnOpQr/recovery");
    for (const QString& d : {old, open, running})
        QVERIFY(QDir().mkpath(d));
    QVERIFY(QDir().mkpath(QFileInfo(linked).path()));
    QVERIFY(QFile::link(elsewhere.path(), linked));
    // As the earlier versions left them: owner-only, or open to others and never written.
    QCOMPARE(::chmod(QFile::encodeName(old).constData(), 0700), 0);
    QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    const QByteArray copy = encodeRecovery(sample());
    const QString oldCopy = old + QStringLiteral("/%1-1.copy").arg(NoSuchPid);
    writeFile(oldCopy, copy);
    writeFile(open + "/1-1.copy", copy);
    writeFile(elsewhere.filePath("1-2.copy"), copy);
    // A copy that is not the user's was not written by the program, wherever it lies.
    const bool root = ::geteuid() == 0;
    if (root) {
        writeFile(old + "/1-3.copy", copy);
        QCOMPARE(::chown(QFile::encodeName(old + "/1-3.copy").constData(), 65534, 65534), 0);
    }
    // An older instance still running with a copy in its folder: its lock there is held.
    RecoveryStore olderInstance(running);
    QVERIFY2(olderInstance.isUsable(), qPrintable(olderInstance.error()));
    writeFile(olderInstance.newCopyPath(), copy);

    RecoveryStore store(dir, {old, open, linked, running});
    QVERIFY2(store.isUsable(), qPrintable(store.error()));
    const QString mine = dir + QStringLiteral("/%1-1.copy").arg(NoSuchPid);
    writeFile(mine, copy);
    const QList<LeftOverCopy> found = store.leftOver();
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).file, mine);
    QCOMPARE(found.at(1).file, oldCopy);
    QCOMPARE(found.at(1).content, sample());
    // Nothing written, nothing narrowed in an earlier folder.
    QCOMPARE(modeOf(open), 0755);

    // Taken over or discarded, the copies go; an earlier folder left empty goes with them at the
    // next look, the running instance's stays.
    QVERIFY(QFile::remove(mine) && QFile::remove(oldCopy));
    if (root) QVERIFY(QFile::remove(old + "/1-3.copy"));
    QCOMPARE(store.leftOver().size(), 0);
    QVERIFY(!QFileInfo::exists(old));
    QVERIFY(QFileInfo::exists(running));
}

NORDIG_TEST_MAIN(TestRecoveryStore)
#include "tst_recoverystore.moc"
