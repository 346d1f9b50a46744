#include "platform/TextCodec.h"
#include "platform/SystemError.h"
#include "platform/WriteInPlace.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString shown(const QByteArray& native) {
    return QDir::toNativeSeparators(QFile::decodeName(native));
}

// What a file that is not a regular one is, as the reason it is refused.
QString notRegularFile(mode_t mode) {
    const char* what = S_ISFIFO(mode)   ? "a named pipe"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISDIR(mode)  ? "a directory"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "a special file";
    return QStringLiteral("it is %1, not a regular file").arg(QLatin1String(what));
}

// Rounded up, so a file just over the limit never reads as the limit itself.
QString mebibytes(qint64 bytes) {
    const double tenths = std::ceil(double(bytes) * 10.0 / (1024.0 * 1024.0));
    return QStringLiteral("%1 MiB").arg(tenths / 10.0, 0, 'f', 1);
}

QString tooLarge(qint64 bytes) {
    return QStringLiteral("it is %1, more than the %2 MiB a document can have")
        .arg(mebibytes(bytes))
        .arg(MaxFileBytes / (1024 * 1024));
}

struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    // Closes now, for the callers that must see close's own error.
    int close() {
        const int r = ::close(fd);
        fd = -1;
        return r;
    }
};

QByteArray directoryOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

// Follows the links at the path to the file they lead to, which need not exist yet.
bool resolveLinks(QByteArray* path, QString* error) {
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(path->constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (hops == 40) {
            if (error)
                *error = QStringLiteral("cannot follow the link %1: %2")
                             .arg(shown(*path), systemReason(ELOOP));
            return false;
        }
        // A link's size is its length, except on file systems that say 0.
        QByteArray to(std::max<qint64>(st.st_size, 4095) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(path->constData(), to.data(), size_t(to.size()));
        if (n < 0 || n >= to.size()) {
            if (error)
                *error = QStringLiteral("cannot follow the link %1: %2")
                             .arg(shown(*path), systemReason(n < 0 ? errno : ENAMETOOLONG));
            return false;
        }
        to.truncate(n);
        *path = to.startsWith('/') ? to : directoryOf(*path) + '/' + to;
    }
}

// A new file next to the target, made here and now: O_EXCL never opens a file someone else
// put there, nor follows a link.
int createBeside(const QByteArray& target, mode_t mode, QByteArray* made) {
    const QByteArray dir = directoryOf(target);
    // The name's own length counts towards the file system's limit.
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1).left(200);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray suffix(8, '\0');
        for (char& c : suffix)
            c = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        *made = dir + "/." + name + '.' + suffix;
        const int fd =
            ::open(made->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(std::min<qint64>(left, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

enum class Kind { Document, Private };

// Gives a new file the old one's owner, group and mode. False when it cannot have all three, so
// that putting it in the old one's place would change them.
bool takeIdentity(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // A file system without Unix permissions (FAT) refuses this; then the modes are compared.
    ::fchmod(fd, old.st_mode & 07777);
    if (::fstat(fd, &now) != 0) return false;
    return now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & 07777) == (old.st_mode & 07777);
}

// The target is replaced by a new file or not at all; on failure the new file goes again.
bool replaceFile(const QByteArray& target, const QByteArray& bytes, Kind kind, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    struct stat old {};
    const bool exists = ::lstat(target.constData(), &old) == 0;
    // A link at a private file's path is replaced like a file; a document's was resolved.
    if (exists && !S_ISREG(old.st_mode) && !(kind == Kind::Private && S_ISLNK(old.st_mode)))
        return fail(notRegularFile(old.st_mode));
    // Rename would replace a file made read-only, which its owner does not expect.
    if (kind == Kind::Document && exists &&
        ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return fail(QStringLiteral("the file cannot be written: %1").arg(systemReason(errno)));

    // A document that a new file could not stand in for is written into: one with other names,
    // one whose owner, group or mode the new file cannot have, one in a folder that takes no new
    // file or no rename.
    const bool mayWriteInto = kind == Kind::Document && exists;
    if (mayWriteInto && old.st_nlink > 1) return writeInPlace(target, bytes, error);

    // A new document gets the permissions an ordinary create would (umask, default ACL).
    const mode_t mode = kind == Kind::Document && !exists ? 0666 : 0600;
    QByteArray temp;
    Descriptor file(createBeside(target, mode, &temp));
    if (file.fd < 0 && mayWriteInto) return writeInPlace(target, bytes, error);
    if (file.fd < 0)
        return fail(QStringLiteral("cannot create a new file in %1: %2")
                        .arg(shown(directoryOf(target)), systemReason(errno)));
    if (mayWriteInto && !takeIdentity(file.fd, old)) {
        file.close();
        ::unlink(temp.constData());
        return writeInPlace(target, bytes, error);
    }
    auto discard = [&](const QString& doing) {
        const int err = errno;
        if (file.fd >= 0) file.close();
        ::unlink(temp.constData());
        return fail(QStringLiteral("%1: %2").arg(doing, systemReason(err)));
    };
    if (!writeAll(file.fd, bytes)) return discard(QStringLiteral("cannot write the new content"));
    // EINVAL: a file system that has nothing to flush.
    if (::fsync(file.fd) != 0 && errno != EINVAL)
        return discard(QStringLiteral("cannot flush the new content to the disk"));
    if (file.close() != 0) return discard(QStringLiteral("cannot finish writing the new content"));
    if (::rename(temp.constData(), target.constData()) != 0) {
        if (!mayWriteInto)
            return discard(QStringLiteral("cannot put the new file in place of the old one"));
        ::unlink(temp.constData());
        return writeInPlace(target, bytes, error);
    }
    // The rename itself reaches the disk with the directory; the content is in place already.
    Descriptor dir(::open(directoryOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) ::fsync(dir.fd);
    return true;
}

} // namespace

QString cannotOpenMessage(const QString& shownPath, const QString& reason) {
    return QStringLiteral("Cannot open the file \"%1\": %2").arg(shownPath, reason);
}

bool readFileBytes(const QString& path, QByteArray* bytes, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QByteArray native = QFile::encodeName(path);
    // Looked at before opening, since opening some devices already does something; the
    // descriptor's own stat below is what counts.
    struct stat st {};
    if (::stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(notRegularFile(st.st_mode));
    // O_NONBLOCK: a named pipe put in the file's place meanwhile must not wait for a writer.
    Descriptor file(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.fd < 0) return fail(systemReason(errno));
    if (::fstat(file.fd, &st) != 0) return fail(systemReason(errno));
    if (!S_ISREG(st.st_mode)) return fail(notRegularFile(st.st_mode));
    if (st.st_size > MaxFileBytes) return fail(tooLarge(st.st_size));

    // One byte more than the limit is asked for, so that a file grown since fstat shows.
    QByteArray buffer(std::min<qint64>(st.st_size, MaxFileBytes) + 1, Qt::Uninitialized);
    qint64 have = 0;
    for (;;) {
        // Files of the kernel's (/proc) say size 0 and still have content.
        if (have == buffer.size())
            buffer.resize(
                std::min<qint64>(std::max<qint64>(have * 2, 64 * 1024), MaxFileBytes + 1));
        const ssize_t n = ::read(file.fd, buffer.data() + have, size_t(buffer.size() - have));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(systemReason(errno));
        }
        if (n == 0) break;
        have += n;
        if (have > MaxFileBytes)
            return fail(QStringLiteral("it has grown to more than the %1 MiB a document can have")
                            .arg(MaxFileBytes / (1024 * 1024)));
    }
    buffer.truncate(have);
    *bytes = buffer;
    return true;
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text.at(i) != u'\r') continue;
        lines.append(text.mid(start, i - start));
        if (i + 1 < n && text.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}

bool readTextLines(const QString& path, QStringList* lines, QString* error, TextEncoding* encoding,
                   const QString& transportCharset) {
    QByteArray bytes;
    if (!readFileBytes(path, &bytes, error)) return false;
    const DecodedText decoded = decodeText(bytes, transportCharset);
    *lines = splitLines(decoded.text);
    if (encoding) *encoding = decoded.encoding;
    return true;
}

QString withFinalLineBreak(const QString& text) {
    if (text.endsWith(u'\n') || text.endsWith(u'\r')) return text;
    qsizetype crlf = 0, lf = 0, cr = 0;
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == u'\n') {
            ++lf;
        } else if (p[i] == u'\r') {
            if (i + 1 < n && p[i + 1] == u'\n') {
                ++crlf;
                ++i;
            } else {
                ++cr;
            }
        }
    }
    if (lf > crlf && lf >= cr) return text + u'\n';
    if (cr > crlf && cr > lf) return text + u'\r';
    return text + QStringLiteral("\r\n");
}

QByteArray documentBytes(const QString& text, const TextEncoding& encoding) {
    return encodeText(withFinalLineBreak(text), encoding);
}

bool writeFileBytes(const QString& path, const QByteArray& bytes, QString* error) {
    // The user's link to a file of theirs stays a link; the file it leads to is replaced.
    QByteArray target = QFile::encodeName(path);
    if (!resolveLinks(&target, error)) return false;
    return replaceFile(target, bytes, Kind::Document, error);
}

bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error) {
    return replaceFile(QFile::encodeName(path), bytes, Kind::Private, error);
}

bool writeTextFile(const QString& path, const QString& text, const TextEncoding& encoding,
                   QString* error) {
    return writeFileBytes(path, documentBytes(text, encoding), error);
}

} // namespace platform
