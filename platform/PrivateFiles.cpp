#include "platform/PrivateFiles.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex s_chosenMutex;
QString s_chosen;

// Why the directory cannot hold private files, or empty when it can.
QString notPrivate(const QString& dir) {
    const QString shown = QDir::toNativeSeparators(dir);
    struct stat st {};
    if (::lstat(QFile::encodeName(dir).constData(), &st) != 0)
        return QStringLiteral("cannot use the directory %1: %2").arg(shown, systemReason(errno));
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("%1 is a symbolic link, not a private directory").arg(shown);
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("%1 is not a directory").arg(shown);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("the directory %1 belongs to another user").arg(shown);
    if ((st.st_mode & 07777) != 0700)
        return QStringLiteral("the directory %1 can be used by others (mode %2, not 0700)")
            .arg(shown)
            .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

QString usualPrivateCacheDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/NordigHTML");
}

QString choosePrivateCacheDir() {
    const QString usual = usualPrivateCacheDir();
    if (ensurePrivateDir(usual, nullptr)) return usual;
    // mkdtemp makes a directory nobody had before, owner-only.
    QByteArray pattern = QFile::encodeName(usual + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(pattern.data())) return QFile::decodeName(pattern);
    // Nowhere safe: the writers' own check refuses the usual place and says why.
    return usual;
}

} // namespace

QString privateCacheDir() {
    const std::lock_guard<std::mutex> lock(s_chosenMutex);
    if (s_chosen.isEmpty()) s_chosen = choosePrivateCacheDir();
    return s_chosen;
}

void forgetPrivateCacheDir() {
    const std::lock_guard<std::mutex> lock(s_chosenMutex);
    s_chosen.clear();
}

namespace {

// Makes a real directory of the user's owner-only; anything else is left for the check to refuse.
// The directory is opened without following a link, so the mode goes to what was checked.
void tighten(const QString& dir) {
    const int fd =
        ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 07777) != 0700)
        ::fchmod(fd, 0700);
    ::close(fd);
}

bool makePrivateDir(const QString& dir, bool tightenOwn, QString* error) {
    QStringList missing;
    QString p = QDir::cleanPath(dir);
    // A dangling link counts as there: it must not be created through.
    struct stat st {};
    while (!p.isEmpty() && ::lstat(QFile::encodeName(p).constData(), &st) != 0 && errno == ENOENT) {
        missing.prepend(p);
        const QString up = QFileInfo(p).path();
        if (up == p) break;
        p = up;
    }
    for (const QString& d : missing) {
        const QByteArray native = QFile::encodeName(d);
        if (::mkdir(native.constData(), 0700) != 0) {
            if (errno == EEXIST) continue; // made meanwhile: checked below like any other
            if (error)
                *error = QStringLiteral("Cannot create the directory %1: %2")
                             .arg(QDir::toNativeSeparators(d), systemReason(errno));
            return false;
        }
        // mkdir's mode passes through the umask; the result must be exactly owner-only.
        ::chmod(native.constData(), 0700);
    }
    if (tightenOwn) tighten(QDir::cleanPath(dir));
    const QString why = notPrivate(QDir::cleanPath(dir));
    if (!why.isEmpty()) {
        if (error) *error = why;
        return false;
    }
    return true;
}

} // namespace

bool ensurePrivateDir(const QString& dir, QString* error) {
    return makePrivateDir(dir, false, error);
}

bool ensureOwnPrivateDir(const QString& dir, QString* error) {
    return makePrivateDir(dir, true, error);
}

bool isPrivateDir(const QString& dir, QString* error) {
    const QString why = notPrivate(QDir::cleanPath(dir));
    if (error) *error = why;
    return why.isEmpty();
}

QString privateCacheFile(const QString& name) {
    const QString dir = privateCacheDir();
    ensurePrivateDir(dir, nullptr);
    return dir + QLatin1Char('/') + name;
}

QString privateStateDir() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative path is invalid there and would depend on the working directory.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base) + QStringLiteral("/NordigHTML");
}

QStringList privateDirs() {
    QStringList dirs{privateCacheDir()};
    if (const QString usual = usualPrivateCacheDir(); !dirs.contains(usual)) dirs << usual;
    dirs << privateStateDir();
    return dirs;
}

} // namespace platform
