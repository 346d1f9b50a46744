#pragma once
// The page the benchmarks run on, read from its file (gzip-compressed or plain), and made
// longer by repeating it.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

namespace bench {

// The page's bytes; empty, with the reason in *error, when the file cannot be read.
inline QByteArray readPageBytes(const QString& path, QString* error = nullptr) {
    if (path.endsWith(QLatin1String(".gz"))) {
        QProcess gzip;
        gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
        if (!gzip.waitForFinished(60000) || gzip.exitCode() != 0) {
            if (error) *error = QStringLiteral("cannot decompress ") + path;
            return {};
        }
        return gzip.readAllStandardOutput();
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read ") + path;
        return {};
    }
    return f.readAll();
}

#ifdef NORDIG_DEFAULT_PAGE
// The page NORDIG_PAGE names, else the shared one, as text; empty, with the reason in *error,
// when it cannot be read.
inline QString pageText(QString* error = nullptr) {
    return QString::fromUtf8(readPageBytes(
        qEnvironmentVariable("NORDIG_PAGE", QStringLiteral(NORDIG_DEFAULT_PAGE)), error));
}
#endif

// How long a benchmark's large page is: SIZE characters, else 8.6 million.
inline qsizetype largePageSize() {
    return qEnvironmentVariableIsSet("SIZE") ? qEnvironmentVariable("SIZE").toLongLong() : 8600000;
}

// The page repeated until it holds `size` units, cut there.
template <typename Text> Text repeatTo(const Text& page, qsizetype size) {
    Text out;
    out.reserve(size + page.size());
    while (out.size() < size)
        out += page;
    out.truncate(size);
    return out;
}

} // namespace bench
