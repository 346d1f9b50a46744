#include "platform/TextCodec.h"

#include <QFile>
#include <QSaveFile>

namespace platform {

QString decode8Bit(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

QByteArray encode8Bit(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x100) {
            out += char(c);
            continue;
        }
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text.at(++i).unicode());
        out += "&#" + QByteArray::number(quint32(code)) + ';';
    }
    return out;
}

bool readFileBytes(const QString& path, QByteArray* bytes, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    *bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool readTextLines(const QString& path, QStringList* lines, QString* error) {
    QByteArray bytes;
    if (!readFileBytes(path, &bytes, error))
        return false;
    lines->clear();
    const QString text = decode8Bit(bytes);
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text.at(i) != u'\r')
            continue;
        lines->append(text.mid(start, i - start));
        if (i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines->append(text.mid(start));
    return true;
}

bool writeFileBytes(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool writeTextFile(const QString& path, const QString& text, QString* error) {
    return writeFileBytes(path, encode8Bit(text + QStringLiteral("\r\n")), error);
}

} // namespace platform
