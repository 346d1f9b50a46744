#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace platform {

QString privateCacheDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/NordigHTML");
}

bool ensurePrivateDir(const QString& dir, QString* error) {
    QStringList missing;
    QString p = QDir::cleanPath(dir);
    while (!p.isEmpty() && !QFileInfo::exists(p)) {
        missing.prepend(p);
        const QString up = QFileInfo(p).path();
        if (up == p) break;
        p = up;
    }
    for (const QString& d : missing) {
        const QByteArray native = QFile::encodeName(d);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            if (error)
                *error = QStringLiteral("Cannot create the directory %1: %2")
                             .arg(QDir::toNativeSeparators(d),
                                  QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        // mkdir's mode passes through the umask; the result must be exactly owner-only.
        ::chmod(native.constData(), 0700);
    }
    if (!QFileInfo(dir).isDir()) {
        if (error)
            *error = QStringLiteral("%1 is not a directory").arg(QDir::toNativeSeparators(dir));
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
