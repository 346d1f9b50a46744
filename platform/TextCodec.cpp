#include "platform/TextCodec.h"

#include <QFile>
#include <QSaveFile>

namespace platform {

bool readFileBytes(const QString& path, QByteArray* bytes, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    *bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error) *error = f.errorString();
        return false;
    }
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
