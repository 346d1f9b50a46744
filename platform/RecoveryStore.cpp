#include "platform/RecoveryStore.h"
#include "platform/SystemError.h"

#include "platform/PrivateFiles.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr quint32 Magic = 0x4e485243; // "NHRC"
constexpr quint16 Version = 1;
// A copy holds the text as UTF-16, twice a page's characters; anything far larger is no copy.
constexpr qint64 MaxCopyBytes = 512 * 1024 * 1024;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

void prepare(QDataStream& s) {
    s.setVersion(QDataStream::Qt_6_0);
    // The text goes out as the machine holds it, without swapping every unit.
    s.setByteOrder(QDataStream::LittleEndian);
}

// The folder and the one it is in, so that nobody else can move it away and put another in
// its place.
bool prepareFolder(const QString& dir, QString* error) {
    return ensureOwnPrivateDir(QFileInfo(dir).path(), error) && ensureOwnPrivateDir(dir, error);
}

bool storeCopy(const QString& path, const RecoveryContent& content, QString* error) {
    // The folder is checked on every write: a link or another user's folder put in its place
    // since is refused.
    if (!prepareFolder(QFileInfo(path).path(), error)) return false;
    return writePrivateFile(path, encodeRecovery(content), error);
}

void removeFile(const QString& path) {
    ::unlink(native(path).constData());
}

bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 || errno != ENOENT;
}

QString lockName(qint64 pid) {
    return QStringLiteral("instance-%1.lock").arg(pid);
}

} // namespace

// ---- format ---------------------------------------------------------------------------------

QByteArray encodeRecovery(const RecoveryContent& c) {
    QByteArray bytes;
    bytes.reserve(2 * (c.text.size() + c.path.size() + c.caption.size() + c.encoding.name.size()) +
                  64);
    QDataStream out(&bytes, QIODevice::WriteOnly);
    prepare(out);
    out << Magic << Version << c.path << c.caption << c.encoding.name << c.encoding.bom << c.text;
    return bytes;
}

bool decodeRecovery(const QByteArray& bytes, RecoveryContent* content, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QDataStream in(bytes);
    prepare(in);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != Magic)
        return fail(QStringLiteral("it is not a recovery copy"));
    if (version != Version)
        return fail(QStringLiteral("it is a copy of version %1, which this version cannot read")
                        .arg(version));
    RecoveryContent c;
    in >> c.path >> c.caption >> c.encoding.name >> c.encoding.bom >> c.text;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return fail(QStringLiteral("it is cut short or damaged"));
    *content = std::move(c);
    return true;
}

bool readRecoveryFile(const QString& path, RecoveryContent* content, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const int fd =
        ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(systemReason(errno));
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(systemReason(errno));
    if (!S_ISREG(st.st_mode)) return fail(QStringLiteral("it is not a regular file"));
    if (st.st_size > MaxCopyBytes) return fail(QStringLiteral("it is far too large for a copy"));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return fail(file.errorString());
    return decodeRecovery(bytes, content, error);
}

// ---- the folder and the locks ------------------------------------------------------------

QString recoveryDir() {
    return privateStateDir() + QStringLiteral("/recovery");
}

QStringList earlierRecoveryDirs() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QStringList dirs{base + QStringLiteral("/NordigHTML/recovery")};
    // The fallbacks were named by mkdtemp: the name and six characters.
    for (const QString& name : QDir(base).entryList({QStringLiteral("NordigHTML-??????")},
                                                    QDir::Dirs | QDir::Hidden, QDir::Name))
        dirs << base + u'/' + name + QStringLiteral("/recovery");
    return dirs;
}

RecoveryStore& RecoveryStore::instance() {
    static RecoveryStore store(recoveryDir(), earlierRecoveryDirs());
    // The lock goes with the application object, while the folder is surely still there.
    static const bool released = [] {
        qAddPostRoutine([] { instance().m_lock.reset(); });
        return true;
    }();
    Q_UNUSED(released);
    return store;
}

RecoveryStore::RecoveryStore(const QString& dir, const QStringList& earlierDirs)
    : m_dir(QDir::cleanPath(dir)) {
    for (const QString& d : earlierDirs)
        if (const QString clean = QDir::cleanPath(d); clean != m_dir) m_earlier << clean;
    takeLock();
}

RecoveryStore::~RecoveryStore() = default;

bool RecoveryStore::isUsable() const {
    return m_lock && m_lock->isLocked();
}

void RecoveryStore::takeLock() {
    if (!prepareFolder(m_dir, &m_error)) return;
    const QString path = m_dir + u'/' + lockName(QCoreApplication::applicationPid());
    // A lock with this pid was left by an ended process that had the same pid; QLockFile would
    // take it for this living one. It goes when nobody holds it.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(native(path).constData());
        ::close(fd);
    }
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        m_error = QStringLiteral("cannot take the lock %1").arg(QDir::toNativeSeparators(path));
        return;
    }
    m_lock = std::move(lock);
}

QString RecoveryStore::newCopyPath() {
    const qint64 pid = QCoreApplication::applicationPid();
    for (;; ++m_next) {
        const QString name = QStringLiteral("%1-%2.copy").arg(pid).arg(m_next);
        const QString path = m_dir + u'/' + name;
        // A name already there belongs to an ended process that had this pid.
        if (exists(path)) continue;
        m_mine.insert(name);
        ++m_next;
        return path;
    }
}

namespace {

bool processEnded(const QString& dir, qint64 pid) {
    const QString path = dir + u'/' + lockName(pid);
    if (!exists(path)) return true;
    // Taken, the lock was its process's and that process is gone: it goes with the unlock.
    QLockFile lock(path);
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) return false;
    lock.unlock();
    return true;
}

} // namespace

QList<LeftOverCopy> RecoveryStore::leftOver() {
    QList<LeftOverCopy> out;
    if (isUsable()) collect(m_dir, true, out);
    for (const QString& dir : m_earlier) {
        // Only read where nobody else could have put a copy; and never made.
        if (!isPrivateDir(dir, nullptr)) continue;
        collect(dir, false, out);
        // Fails while anything is left in it, as the lock of an older instance still running.
        ::rmdir(native(dir).constData());
    }
    return out;
}

void RecoveryStore::collect(const QString& dir, bool ours, QList<LeftOverCopy>& out) {
    static const QRegularExpression copyName(QStringLiteral("^(\\d{1,10})-(\\d{1,19})\\.copy$"));
    // The file a write makes beside a copy before it takes the copy's place.
    static const QRegularExpression unfinished(
        QStringLiteral("^\\.(\\d{1,10})-\\d{1,19}\\.copy\\.[A-Za-z0-9]{8}$"));
    const qint64 self = QCoreApplication::applicationPid();
    QHash<qint64, bool> ended;
    auto hasEnded = [&](qint64 pid) {
        auto it = ended.find(pid);
        if (it == ended.end()) it = ended.insert(pid, processEnded(dir, pid));
        return it.value();
    };

    struct Found {
        qint64 pid;
        quint64 n;
        LeftOverCopy copy;
    };
    std::vector<Found> found;
    const QStringList names =
        QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (const QRegularExpressionMatch m = unfinished.match(name); m.hasMatch()) {
            const qint64 pid = m.captured(1).toLongLong();
            // This process writes in its own folder only.
            if ((pid != self || !ours) && hasEnded(pid)) removeFile(dir + u'/' + name);
            continue;
        }
        const QRegularExpressionMatch m = copyName.match(name);
        if (!m.hasMatch()) continue;
        const QString path = dir + u'/' + name;
        struct stat st {};
        // Only the user's files are copies; a link, anything else, or a file put here while the
        // folder was open to others was not written by the program.
        if (::lstat(native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        if ((pid == self && ours) ? m_mine.contains(name) : !hasEnded(pid)) continue;
        LeftOverCopy copy;
        copy.file = path;
        copy.readable = readRecoveryFile(path, &copy.content, &copy.error);
        found.push_back({pid, m.captured(2).toULongLong(), std::move(copy)});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.pid != b.pid ? a.pid < b.pid : a.n < b.n;
    });
    for (Found& f : found)
        out.append(std::move(f.copy));
}

// ---- one document's copy -------------------------------------------------------------------

struct RecoveryFile::State {
    QString path;
    bool usable = false;
    std::mutex mutex;
    std::condition_variable idle;
    std::optional<RecoveryContent> pending; // the newest content not yet written
    bool busy = false;                      // a write is under way
    bool removeAfter = false;               // the copy went while a write was under way
    std::function<void(const QString&)> failed;
};

namespace {

// The pool's side: writes until nothing waits, then says it is idle. A removal that came while
// it was busy is done before anything newer is written, and before it goes idle.
void runWrites(const std::shared_ptr<RecoveryFile::State>& s) {
    for (;;) {
        RecoveryContent next;
        {
            const std::lock_guard<std::mutex> lock(s->mutex);
            if (s->removeAfter) {
                removeFile(s->path);
                s->removeAfter = false;
            }
            if (!s->pending) {
                s->busy = false;
                s->idle.notify_all();
                return;
            }
            next = std::move(*s->pending);
            s->pending.reset();
        }
        QString error;
        if (!storeCopy(s->path, next, &error)) {
            qWarning("Cannot write the recovery copy %s: %s", qPrintable(s->path),
                     qPrintable(error));
            if (s->failed) s->failed(error);
        }
    }
}

} // namespace

RecoveryFile::RecoveryFile(RecoveryStore& store, QThreadPool& pool,
                           std::function<void(const QString& error)> failed)
    : m_state(std::make_shared<State>()), m_pool(pool) {
    m_state->failed = std::move(failed);
    m_state->usable = store.isUsable();
    if (m_state->usable) m_state->path = store.newCopyPath();
}

RecoveryFile::~RecoveryFile() = default;

QString RecoveryFile::path() const {
    return m_state->path;
}

void RecoveryFile::write(RecoveryContent content) {
    if (!m_state->usable) return;
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->pending = std::move(content);
    if (m_state->busy) return;
    m_state->busy = true;
    m_pool.start([s = m_state] { runWrites(s); });
}

bool RecoveryFile::writeNow(const RecoveryContent& content, QString* error) {
    if (!m_state->usable) {
        if (error) *error = QStringLiteral("the recovery folder cannot be used");
        return false;
    }
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        m_state->pending.reset();
        m_state->idle.wait(lock, [this] { return !m_state->busy; });
        m_state->busy = true;
    }
    const bool ok = storeCopy(m_state->path, content, error);
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->busy = false;
    m_state->idle.notify_all();
    return ok;
}

void RecoveryFile::remove() {
    if (!m_state->usable) return;
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->pending.reset();
    if (m_state->busy)
        m_state->removeAfter = true;
    else
        removeFile(m_state->path);
}

} // namespace platform
