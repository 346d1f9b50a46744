#pragma once
// Text and its bytes: which encoding a page's bytes are in, reading them into text and writing
// text back in the same encoding, so that a file opened and saved unchanged keeps its bytes.

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// How a text is stored as bytes: a converter name Qt knows ("UTF-8", "UTF-16LE", "UTF-16BE",
// "windows-1252", "ISO-8859-15", ...) and whether a byte-order mark leads the bytes.
struct TextEncoding {
    QString name = QStringLiteral("UTF-8");
    bool bom = false;

    bool operator==(const TextEncoding&) const = default;
    // UTF-8 and UTF-16: every character can be written.
    bool isUnicode() const;
    // What the menu and the status bar show: "UTF-8", "UTF-8 with BOM", "UTF-16 LE",
    // "Windows-1252", "ISO-8859-15", ...
    QString label() const;

    static TextEncoding utf8(bool bom = false) { return {QStringLiteral("UTF-8"), bom}; }
    static TextEncoding windows1252() { return {QStringLiteral("windows-1252"), false}; }
};

struct DecodedText {
    QString text;
    TextEncoding encoding;
};

// Reads bytes by the first rule that applies:
// 1. a byte-order mark (UTF-8, UTF-16 LE or BE) decides, and is kept in the encoding;
// 2. valid UTF-8 with at least one character outside ASCII is UTF-8;
// 3. a charset the transport names (an HTTP Content-Type), else one the page declares near its
//    start (<meta charset> or the http-equiv form), when Qt has a converter for it and the
//    bytes come back from the text unchanged;
// 4. pure ASCII is UTF-8;
// 5. otherwise Windows-1252, every byte one character, so every byte comes back.
// Whatever rule decides, the text written back in the encoding is the same bytes.
DecodedText decodeText(const QByteArray& bytes, const QString& transportCharset = QString());

// Reads bytes in the encoding asked for (its byte-order mark, when the bytes begin with it,
// is taken off and kept). False, leaving *out alone, when the bytes would not come back from the
// text unchanged or Qt has no converter of that name.
bool decodeAs(const QByteArray& bytes, const QString& encodingName, DecodedText* out);

// The text as bytes in the encoding, its byte-order mark first when it has one. A character the
// encoding cannot hold is written as an HTML numeric character reference (&#8364;): nothing is
// dropped or replaced.
QByteArray encodeText(const QString& text, const TextEncoding& encoding);

// The charset a page declares in its first bytes, resolved by resolveCharset, or empty.
QString declaredCharset(const QByteArray& bytes);

struct TextSpan {
    qsizetype start = -1;
    qsizetype length = 0;
};

// Where a text names a charset, as a Content-Type and a <meta> tag both write it: the label
// after "charset=", the word in any case, space around the sign, the label quoted or not.
// {-1, 0} when it names none.
TextSpan charsetLabelIn(QStringView text);

// Where a page's text names its charset: the offset and length of the label in the declaration
// declaredCharset reads (<meta charset> or the http-equiv form), else in the first one there
// is; {-1, 0} when the page declares none.
TextSpan charsetDeclarationIn(QStringView text);

// The converter name for a charset label as pages and servers write them ("utf8", "latin1",
// "ISO_8859-15"), or empty when Qt has none. As browsers do, the labels of ISO-8859-1 and ASCII
// name Windows-1252, which reads every byte those would and shows 0x80-0x9F as browsers show them.
QString resolveCharset(const QString& label);

// Windows-1252, the code page pages and copied rich text fall back on, with or without Qt's
// converters: the character of a byte (the five bytes it leaves unassigned read as the
// control of the same number, as browsers read them), and the byte of a character it assigns,
// or -1.
char16_t windows1252Char(uchar byte);
int windows1252Byte(char16_t c);

// The encodings a document can be reopened or saved in, in menu order.
QList<TextEncoding> offeredEncodings();

} // namespace platform
