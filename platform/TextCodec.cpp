#include "platform/TextCodec.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemReason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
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
};

} // namespace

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

bool readTextLines(const QString& path, QStringList* lines, QString* error,
                   TextEncoding* encoding, const QString& transportCharset) {
    QByteArray bytes;
    if (!readFileBytes(path, &bytes, error)) return false;
    const DecodedText decoded = decodeText(bytes, transportCharset);
    *lines = splitLines(decoded.text);
    if (encoding) *encoding = decoded.encoding;
    return true;
}

QString withFinalLineBreak(const QString& text) {
    if (text.endsWith(u'\n') || text.endsWith(u'\r')) return text;
    return text + QStringLiteral("\r\n");
}

bool writeFileBytes(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

bool writeTextFile(const QString& path, const QString& text, const TextEncoding& encoding,
                   QString* error) {
    return writeFileBytes(path, encodeText(withFinalLineBreak(text), encoding), error);
}

} // namespace platform
