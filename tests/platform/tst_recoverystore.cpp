// Recovery copies in their folder: the format read back unit for unit and damaged copies refused,
// which copies count as left over, and the writer that works off the user-interface thread.

#include "TestFiles.h"
#include "TestMain.h"
#include "platform/RecoveryStore.h"

#include <QCoreApplication>
#include <QLockFile>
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

NORDIG_TEST_MAIN(TestRecoveryStore)
#include "tst_recoverystore.moc"
