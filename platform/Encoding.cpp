#include "platform/Encoding.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

namespace {

const QString kUtf8 = QStringLiteral("UTF-8");
const QString kUtf16Le = QStringLiteral("UTF-16LE");
const QString kUtf16Be = QStringLiteral("UTF-16BE");
const QString kWindows1252 = QStringLiteral("windows-1252");

// Windows-1252's characters for the bytes 0x80 to 0x9F (0: unassigned); the others are
// Latin-1's.
constexpr char16_t kWindows1252High[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178};

// The byte-order mark of an encoding that has one, else empty.
QByteArray markOf(const QString& name) {
    if (name == kUtf8) return QByteArrayLiteral("\xEF\xBB\xBF");
    if (name == kUtf16Le) return QByteArrayLiteral("\xFF\xFE");
    if (name == kUtf16Be) return QByteArrayLiteral("\xFE\xFF");
    return {};
}

bool isAscii(QByteArrayView bytes) {
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // Eight bytes at a time: a page is mostly ASCII, and this runs on every file opened.
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL) return false;
    }
    for (; i < n; ++i)
        if (uchar(p[i]) & 0x80) return false;
    return true;
}

// Qt's converter of that name; the decoder keeps a mark that is part of the text (ours is taken
// off before decoding). A converter's error state survives resetState(), so every conversion
// that is checked for errors gets a fresh one.
QStringDecoder decoderFor(const QString& name) {
    return QStringDecoder(name.toLatin1().constData(), QStringConverter::Flag::ConvertInitialBom);
}

QStringEncoder encoderFor(const QString& name) {
    return QStringEncoder(name.toLatin1().constData());
}

// The text of bytes (without their mark) in the encoding, when it gives the same bytes back.
std::optional<QString> decodeLossless(QByteArrayView bytes, const QString& name) {
    QStringDecoder decoder = decoderFor(name);
    if (!decoder.isValid()) return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    QStringEncoder encoder = encoderFor(name);
    const QByteArray back = encoder.encode(text);
    if (encoder.hasError() || back != bytes) return std::nullopt;
    return text;
}

// For an encoding of one byte per character: the byte of every character it holds (-1 for the
// others), so that writing is one look-up a character. Null for any other encoding.
using ByteTable = std::vector<qint16>;

std::shared_ptr<const ByteTable> byteTableFor(const QString& name) {
    static std::mutex lock;
    static QHash<QString, std::shared_ptr<const ByteTable>> cache;
    const std::lock_guard<std::mutex> guard(lock);
    if (auto it = cache.constFind(name); it != cache.constEnd()) return *it;
    std::shared_ptr<ByteTable> table;
    if (name == kWindows1252) {
        table = std::make_shared<ByteTable>(0x10000, qint16(-1));
        for (int b = 0; b < 256; ++b)
            (*table)[windows1252Char(uchar(b))] = qint16(b);
    } else if (decoderFor(name).isValid() && !name.startsWith(QLatin1String("UTF-"))) {
        table = std::make_shared<ByteTable>(0x10000, qint16(-1));
        for (int b = 0; b < 256; ++b) {
            QStringDecoder decoder = decoderFor(name);
            const char byte = char(b);
            const QString c = decoder.decode(QByteArrayView(&byte, 1));
            // Every byte one character of its own, or this is not such an encoding.
            if (decoder.hasError() || c.size() != 1 || (*table)[c.at(0).unicode()] >= 0) {
                table.reset();
                break;
            }
            (*table)[c.at(0).unicode()] = qint16(b);
        }
    }
    cache.insert(name, table);
    return table;
}

QByteArray reference(char32_t code) {
    return "&#" + QByteArray::number(quint32(code)) + ';';
}

// The code point at i (a pair of surrogates counts as one) and its length in units.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype* units) {
    const char16_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
    }
    *units = 1;
    return c;
}

QByteArray encodeWithTable(QStringView text, const ByteTable& table) {
    // Sized for one byte a character and written in place; a reference makes room for itself.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* o = out.data();
    qsizetype n = 0;
    const bool ampersand = table[u'&'] >= 0;
    for (qsizetype i = 0; i < text.size();) {
        const qint16 b = table[text.at(i).unicode()];
        if (b >= 0) {
            o[n++] = char(b);
            ++i;
            continue;
        }
        qsizetype units = 1;
        const char32_t code = codePointAt(text, i, &units);
        i += units;
        // A reference is ASCII, which every encoding here holds as ASCII.
        const QByteArray ref = ampersand ? reference(code) : QByteArray("?");
        out.resize(out.size() + ref.size() - units);
        o = out.data();
        for (const char c : ref)
            o[n++] = char(table[uchar(c)] >= 0 ? table[uchar(c)] : '?');
    }
    out.truncate(n);
    return out;
}

// The text's bytes in the encoding, when they read back as the text itself: a converter may
// drop a lone surrogate or write a character as the bytes of another without an error.
std::optional<QByteArray> encodeLossless(QStringView text, const QString& name) {
    QStringEncoder encoder = encoderFor(name);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) return std::nullopt;
    QStringDecoder decoder = decoderFor(name);
    const QString back = decoder.decode(bytes);
    if (decoder.hasError() || back != text) return std::nullopt;
    return bytes;
}

// Any other encoding: the text in pieces, halved around the characters the encoding cannot
// hold, which become references.
void encodePieces(QStringView text, const QString& name, QByteArray& out) {
    if (const std::optional<QByteArray> bytes = encodeLossless(text, name)) {
        out += *bytes;
        return;
    }
    qsizetype units = 1;
    const char32_t code = codePointAt(text, 0, &units);
    if (units == text.size()) {
        QStringEncoder ascii = encoderFor(name);
        out += ascii.encode(QString::fromLatin1(reference(code)));
        return;
    }
    qsizetype half = text.size() / 2;
    if (text.at(half).isLowSurrogate() && text.at(half - 1).isHighSurrogate()) ++half;
    if (half >= text.size()) half = text.size() - units;
    encodePieces(text.left(half), name, out);
    encodePieces(text.mid(half), name, out);
}

// A page's own declaration, found in its first bytes as browsers look for it.
constexpr qsizetype DeclarationScan = 4096;

// Calls f(where, label) for the charset label of each <meta> tag in the text, in order, until
// f returns true; `where` is the label's place in the whole text.
template <class F> void forEachMetaCharset(QStringView text, F f) {
    static const QRegularExpression meta(QStringLiteral("<meta\\b[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = meta.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch tag = it.next();
        const QStringView tagText = tag.capturedView(0);
        const TextSpan label = charsetLabelIn(tagText);
        if (label.start < 0) continue;
        if (f(TextSpan{tag.capturedStart(0) + label.start, label.length},
              tagText.mid(label.start, label.length)))
            return;
    }
}

} // namespace

bool TextEncoding::isUnicode() const {
    return name.startsWith(QLatin1String("UTF-"), Qt::CaseInsensitive);
}

QString TextEncoding::label() const {
    if (name == kUtf8) return bom ? QStringLiteral("UTF-8 with BOM") : kUtf8;
    if (name == kUtf16Le) return QStringLiteral("UTF-16 LE");
    if (name == kUtf16Be) return QStringLiteral("UTF-16 BE");
    if (name.startsWith(QLatin1String("windows-"), Qt::CaseInsensitive))
        return QStringLiteral("Windows-") + name.mid(8);
    return name;
}

DecodedText decodeText(const QByteArray& bytes, const QString& transportCharset) {
    // 1. A byte-order mark.
    for (const QString& name : {kUtf8, kUtf16Le, kUtf16Be}) {
        const QByteArray mark = markOf(name);
        if (!bytes.startsWith(mark)) continue;
        if (std::optional<QString> t =
                decodeLossless(QByteArrayView(bytes).sliced(mark.size()), name))
            return {*t, {name, true}};
    }
    // 2. Valid UTF-8 beyond ASCII.
    const bool ascii = isAscii(bytes);
    if (!ascii)
        if (std::optional<QString> t = decodeLossless(bytes, kUtf8)) return {*t, {kUtf8, false}};
    // 3. A named charset: the transport's first, then the page's own.
    for (const QString& label : {transportCharset, declaredCharset(bytes)}) {
        const QString name = resolveCharset(label);
        if (name.isEmpty()) continue;
        if (std::optional<QString> t = decodeLossless(bytes, name)) return {*t, {name, false}};
    }
    // 4. ASCII.
    if (ascii) return {QString::fromLatin1(bytes), {kUtf8, false}};
    // 5. Windows-1252, whose converter gives every byte a character of its own, so the text
    //    always writes back as the bytes (a test holds it to that, byte by byte).
    QStringDecoder cp1252 = decoderFor(kWindows1252);
    if (cp1252.isValid()) {
        QString t = cp1252.decode(bytes);
        if (!cp1252.hasError() && t.size() == bytes.size()) return {t, {kWindows1252, false}};
    }
    return {QString::fromLatin1(bytes), {QStringLiteral("ISO-8859-1"), false}};
}

bool decodeAs(const QByteArray& bytes, const QString& encodingName, DecodedText* out) {
    const QStringDecoder probe = decoderFor(encodingName);
    if (!probe.isValid()) return false;
    const QString name = QString::fromLatin1(probe.name());
    const QByteArray mark = markOf(name);
    const bool bom = !mark.isEmpty() && bytes.startsWith(mark);
    std::optional<QString> t =
        decodeLossless(QByteArrayView(bytes).sliced(bom ? mark.size() : 0), name);
    if (!t) return false;
    *out = {*t, {name, bom}};
    return true;
}

QByteArray encodeText(const QString& text, const TextEncoding& encoding) {
    QByteArray out = encoding.bom ? markOf(encoding.name) : QByteArray();
    // One byte a character: a table says which characters the encoding holds.
    if (const std::shared_ptr<const ByteTable> table = byteTableFor(encoding.name))
        return out + encodeWithTable(text, *table);
    if (encoding.name.startsWith(QLatin1String("UTF-16"))) {
        // UTF-16 holds any unit, a lone surrogate included, as the file it came from did.
        QStringEncoder encoder = encoderFor(encoding.name);
        return out + encoder.encode(text);
    }
    if (encoding.isUnicode()) {
        // Every character but a lone surrogate can be written; those become references.
        QStringView rest(text);
        for (;;) {
            qsizetype bad = 0;
            while (bad < rest.size()) {
                const QChar c = rest.at(bad);
                if (c.isHighSurrogate() && bad + 1 < rest.size() &&
                    rest.at(bad + 1).isLowSurrogate())
                    bad += 2;
                else if (c.isSurrogate())
                    break;
                else
                    ++bad;
            }
            QStringEncoder encoder = encoderFor(encoding.name);
            out += encoder.encode(rest.left(bad));
            if (bad == rest.size()) return out;
            QStringEncoder ascii = encoderFor(encoding.name);
            out += ascii.encode(QString::fromLatin1(reference(rest.at(bad).unicode())));
            rest = rest.mid(bad + 1);
        }
    }
    if (!encoderFor(encoding.name).isValid()) {
        // A name no converter knows can only come from outside; UTF-8 loses nothing.
        return out + text.toUtf8();
    }
    if (const std::optional<QByteArray> bytes = encodeLossless(text, encoding.name))
        return out + *bytes;
    // Line by line, so that only the lines with a character the encoding lacks are halved.
    out.reserve(out.size() + text.size());
    QStringView rest(text);
    while (!rest.isEmpty()) {
        qsizetype end = rest.indexOf(u'\n');
        end = end < 0 ? rest.size() : end + 1;
        encodePieces(rest.left(end), encoding.name, out);
        rest = rest.mid(end);
    }
    return out;
}

QString declaredCharset(const QByteArray& bytes) {
    // The declaration is ASCII in every encoding a page can declare this way.
    const QString head = QString::fromLatin1(bytes.left(DeclarationScan)).toLower();
    QString name;
    forEachMetaCharset(head, [&name](TextSpan, QStringView found) {
        QString label = found.toString();
        // A page read byte by byte cannot be declaring UTF-16 or UTF-32; browsers read it as UTF-8.
        if (label.startsWith(QLatin1String("utf-16")) ||
            label.startsWith(QLatin1String("utf-32")) || label == QLatin1String("unicode"))
            label = QStringLiteral("utf-8");
        else if (label == QLatin1String("x-user-defined"))
            label = kWindows1252;
        name = resolveCharset(label);
        return !name.isEmpty();
    });
    return name;
}

TextSpan charsetLabelIn(QStringView text) {
    static const QRegularExpression charset(
        QStringLiteral("charset\\s*=\\s*[\"']?\\s*([^\"'\\s;>/]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = charset.match(text);
    if (!m.hasMatch()) return {};
    return {m.capturedStart(1), m.capturedLength(1)};
}

TextSpan charsetDeclarationIn(QStringView text) {
    TextSpan first, resolved;
    forEachMetaCharset(text.left(DeclarationScan), [&](TextSpan span, QStringView label) {
        if (first.start < 0) first = span;
        if (resolveCharset(label.toString()).isEmpty()) return false;
        resolved = span;
        return true;
    });
    return resolved.start >= 0 ? resolved : first;
}

QString resolveCharset(const QString& label) {
    const QString l = label.trimmed();
    if (l.isEmpty()) return {};
    const QStringDecoder d = decoderFor(l);
    if (!d.isValid()) return {};
    const QString name = QString::fromLatin1(d.name());
    // The system's own encoding is not a charset a page can name.
    if (name.compare(QLatin1String("Locale"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0)
        return {};
    if (name == QLatin1String("ISO-8859-1") || name == QLatin1String("US-ASCII"))
        return kWindows1252;
    if (name == QLatin1String("UTF-16")) return kUtf16Le;
    return name;
}

char16_t windows1252Char(uchar byte) {
    const char16_t c = byte >= 0x80 && byte < 0xa0 ? kWindows1252High[byte - 0x80] : 0;
    return c ? c : char16_t(byte);
}

int windows1252Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xa0 && c <= 0xff)) return c;
    for (int i = 0; i < 32; ++i)
        if (kWindows1252High[i] == c) return 0x80 + i;
    return -1;
}

QList<TextEncoding> offeredEncodings() {
    QList<TextEncoding> out{
        TextEncoding::utf8(false), TextEncoding::utf8(true), {kUtf16Le, true}, {kUtf16Be, true}};
    for (const char* name : {"windows-1252", "ISO-8859-1", "ISO-8859-15", "windows-1250",
                             "ISO-8859-2", "windows-1251", "KOI8-R", "windows-1253", "windows-1254",
                             "windows-1257", "Shift_JIS", "EUC-JP", "GB18030", "Big5", "EUC-KR"}) {
        const QStringDecoder d = decoderFor(QString::fromLatin1(name));
        if (d.isValid()) out.append({QString::fromLatin1(d.name()), false});
    }
    return out;
}

} // namespace platform
