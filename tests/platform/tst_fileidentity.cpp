// Saving a document keeps it the same file: its other names, owner, group and mode stay, also
// where a new file cannot be put in its place, and a failed write into it leaves it as it was.

#include "TestFiles.h"
#include "TestMain.h"
#include "platform/PrivateFiles.h"
#include "platform/TextCodec.h"

#include <QDirIterator>

#include <csignal>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

struct Account {
    uid_t uid;
    gid_t gid;
};

// The account the saves run as: the test's own, unless that is the superuser, who ignores the
// permissions these cases are about; then "nobody".
Account ordinaryUser() {
    if (::geteuid() != 0) return {::geteuid(), ::getegid()};
    const passwd* pw = ::getpwnam("nobody");
    const group* gr = ::getgrnam("nogroup");
    const uid_t uid = pw ? pw->pw_uid : 65534;
    return {uid, gr ? gr->gr_gid : pw ? pw->pw_gid : 65534};
}

// For its lifetime the process works as the account (a superuser switches its effective ids
// and drops its groups) with its private cache folder in cacheHome.
class ActingAs {
public:
    ActingAs(const Account& who, const QString& cacheHome) : m_cache(qgetenv("XDG_CACHE_HOME")) {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome));
        forgetPrivateCacheDir();
        if (::geteuid() != 0 || who.uid == 0) return;
        m_groups.resize(::getgroups(0, nullptr));
        ::getgroups(int(m_groups.size()), m_groups.data());
        m_switched =
            ::setgroups(0, nullptr) == 0 && ::setegid(who.gid) == 0 && ::seteuid(who.uid) == 0;
    }
    ~ActingAs() {
        if (::geteuid() != 0 && m_switched) {
            ::seteuid(0);
            ::setegid(0);
            ::setgroups(m_groups.size(), m_groups.data());
        }
        qputenv("XDG_CACHE_HOME", m_cache);
        forgetPrivateCacheDir();
    }
    bool ready(const Account& who) const { return ::geteuid() == who.uid; }

private:
    QByteArray m_cache;
    std::vector<gid_t> m_groups;
    bool m_switched = false;
};

struct stat statOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

bool chownTo(const QString& path, const Account& who) {
    return ::chown(QFile::encodeName(path).constData(), who.uid, who.gid) == 0;
}

bool chmodTo(const QString& path, int mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Copies of old content left anywhere under the folder.
QStringList copiesLeft(const QString& dir) {
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

class TestFileIdentity : public QObject {
    Q_OBJECT

private slots:
    void saveKeepsTheFile_data();
    void saveKeepsTheFile();
    void failedWriteIntoTheFileRestoresIt();
};

void TestFileIdentity::saveKeepsTheFile_data() {
    QTest::addColumn<QString>("saver");     // "user" (ordinaryUser) or "root"
    QTest::addColumn<QString>("fileOwner"); // "saver", or "other": another account
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("folderMode"); // the folder is the saver's
    QTest::addColumn<bool>("secondLink");
    QTest::addColumn<bool>("intoTheFile"); // written into the file, not replaced by a new one
    QTest::newRow("plain file") << "user"
                                << "saver" << 0644 << 0700 << false << false;
    QTest::newRow("file with a second link") << "user"
                                             << "saver" << 0644 << 0700 << true << true;
    QTest::newRow("another user's file in a shared folder")
        << "user"
        << "other" << 0666 << 0777 << false << true;
    QTest::newRow("writable file in a read-only folder")
        << "user"
        << "saver" << 0644 << 0555 << false << true;
    QTest::newRow("superuser saving another user's file")
        << "root"
        << "other" << 0640 << 0700 << false << false;
}

void TestFileIdentity::saveKeepsTheFile() {
    QFETCH(QString, saver);
    QFETCH(QString, fileOwner);
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    QFETCH(bool, secondLink);
    QFETCH(bool, intoTheFile);
    const bool root = ::geteuid() == 0;
    if (!root && (saver == "root" || fileOwner == "other"))
        QSKIP("needs the superuser to make another account's file");
    const Account user = ordinaryUser();
    const Account who = saver == "root" ? Account{0, 0} : user;
    const Account owner = fileOwner == "saver" ? who : saver == "root" ? user : Account{0, 0};

    QTemporaryDir dir;
    QVERIFY(chmodTo(dir.path(), 0755));
    const QString cache = dir.filePath("cache");
    QVERIFY(QDir(dir.path()).mkdir("cache") && chownTo(cache, who) && chmodTo(cache, 0700));
    const QString folder = dir.filePath("site");
    QVERIFY(QDir(dir.path()).mkdir("site") && chownTo(folder, who));
    const QString path = folder + "/page.html";
    const QString other = folder + "/other-name.html";
    writeFile(path, "<p>old</p>");
    QVERIFY(chownTo(path, owner) && chmodTo(path, fileMode));
    if (secondLink) QCOMPARE(::link(qPrintable(path), qPrintable(other)), 0);
    QVERIFY(chmodTo(folder, folderMode));
    const QStringList before = entries(folder);
    const struct stat old = statOf(path);

    QString error;
    bool ok = false;
    {
        ActingAs acting(who, cache);
        QVERIFY(acting.ready(who));
        ok = writeFileBytes(path, "<p>new</p>", &error);
    }
    chmodTo(folder, 0700);
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(fileBytes(path), QByteArray("<p>new</p>"));
    const struct stat now = statOf(path);
    QCOMPARE(now.st_ino == old.st_ino, intoTheFile);
    QCOMPARE(now.st_uid, old.st_uid);
    QCOMPARE(now.st_gid, old.st_gid);
    QCOMPARE(QString::number(now.st_mode & 07777, 8), QString::number(old.st_mode & 07777, 8));
    QCOMPARE(now.st_nlink, old.st_nlink);
    if (secondLink) QCOMPARE(fileBytes(other), QByteArray("<p>new</p>"));
    QCOMPARE(entries(folder), before);
    QCOMPARE(copiesLeft(cache), QStringList());
}

// The file has a second name, so it is written into; the process may make no file larger than
// 1000 bytes, so the new content stops part-way as on a full disk.
void TestFileIdentity::failedWriteIntoTheFileRestoresIt() {
    QTemporaryDir dir;
    const QString cache = dir.filePath("cache");
    QVERIFY(QDir(dir.path()).mkdir("cache") && chmodTo(cache, 0700));
    QVERIFY(QDir(dir.path()).mkdir("site"));
    const QString path = dir.filePath("site/page.html");
    const QString other = dir.filePath("site/other-name.html");
    const QByteArray old = "<p>the old page</p>\r\n";
    writeFile(path, old);
    QCOMPARE(::link(qPrintable(path), qPrintable(other)), 0);
    const ino_t inode = statOf(path).st_ino;

    QString error;
    bool ok = true;
    {
        ActingAs acting({::geteuid(), ::getegid()}, cache);
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 1000;
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        ok = writeFileBytes(path, QByteArray(64 * 1024, 'n'), &error);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    QVERIFY(!ok);
    QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(error));
    QVERIFY2(error.contains("the old content is back"), qPrintable(error));
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(fileBytes(other), old);
    QCOMPARE(statOf(path).st_ino, inode);
    QCOMPARE(entries(dir.filePath("site")), QStringList({"other-name.html", "page.html"}));
    QCOMPARE(copiesLeft(cache), QStringList());
}

NORDIG_TEST_MAIN(TestFileIdentity)
#include "tst_fileidentity.moc"
