#include "platform/WriteInPlace.h"
#include "platform/PrivateFiles.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

bool writeAt(int fd, const char* p, qint64 size, qint64 offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size_t(std::min<qint64>(size, 1 << 30)), off_t(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= n;
        offset += n;
    }
    return true;
}

// Copies the whole content of one file over the start of another, in pieces, so that a file
// grown large since it was opened costs no memory. The bytes copied, or -1.
qint64 copyContent(int from, int to) {
    QByteArray piece(256 * 1024, Qt::Uninitialized);
    qint64 offset = 0;
    for (;;) {
        const ssize_t n = ::pread(from, piece.data(), size_t(piece.size()), off_t(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) return offset;
        if (!writeAt(to, piece.constData(), n, offset)) return -1;
        offset += n;
    }
}

// EINVAL: a file system that has nothing to flush.
bool flushed(int fd) {
    return ::fsync(fd) == 0 || errno == EINVAL;
}

} // namespace

bool writeInPlace(const QByteArray& path, const QByteArray& bytes, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // O_NONBLOCK: a named pipe put in the file's place meanwhile must not wait for a reader.
    Descriptor file(
        ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.fd < 0)
        return fail(
            QStringLiteral("cannot open the file to write into it: %1").arg(systemReason(errno)));
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return fail(systemReason(errno));
    if (!S_ISREG(st.st_mode)) return fail(QStringLiteral("it is not a regular file"));

    const QString dir = privateCacheDir();
    QString why;
    if (!ensurePrivateDir(dir, &why))
        return fail(QStringLiteral("cannot keep a copy of the old content: %1").arg(why));
    QByteArray copyPath = QFile::encodeName(dir + QStringLiteral("/saving-XXXXXX"));
    // mkostemp makes a file nobody had before, owner-only.
    Descriptor copy(::mkostemp(copyPath.data(), O_CLOEXEC));
    const QString copyShown = QDir::toNativeSeparators(QFile::decodeName(copyPath));
    if (copy.fd < 0)
        return fail(QStringLiteral("cannot keep a copy of the old content in %1: %2")
                        .arg(QDir::toNativeSeparators(dir), systemReason(errno)));
    const qint64 oldSize = copyContent(file.fd, copy.fd);
    if (oldSize < 0 || !flushed(copy.fd)) {
        const int err = errno;
        ::unlink(copyPath.constData());
        return fail(QStringLiteral("cannot keep a copy of the old content in %1: %2")
                        .arg(copyShown, systemReason(err)));
    }

    // Written over the old bytes before the file is cut to size, so the blocks it has stay its.
    if (writeAt(file.fd, bytes.constData(), bytes.size(), 0) &&
        ::ftruncate(file.fd, off_t(bytes.size())) == 0 && flushed(file.fd)) {
        ::unlink(copyPath.constData());
        return true;
    }
    const QString failed =
        QStringLiteral("cannot write the new content into the file: %1").arg(systemReason(errno));
    if (copyContent(copy.fd, file.fd) == oldSize && ::ftruncate(file.fd, off_t(oldSize)) == 0 &&
        flushed(file.fd)) {
        ::unlink(copyPath.constData());
        return fail(failed + QStringLiteral("; the old content is back"));
    }
    return fail(failed + QStringLiteral("; the old content is kept in %1").arg(copyShown));
}

} // namespace platform
