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

QString choosePrivateCacheDir() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString usual = base + QStringLiteral("/NordigHTML");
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

bool ensurePrivateDir(const QString& dir, QString* error) {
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
    const QString why = notPrivate(QDir::cleanPath(dir));
    if (!why.isEmpty()) {
        if (error) *error = why;
        return false;
    }
    return true;
}

QString privateCacheFile(const QString& name) {
    const QString dir = privateCacheDir();
    ensurePrivateDir(dir, nullptr);
    return dir + QLatin1Char('/') + name;
}

} // namespace platform
