/*
 * Turns RTF markup into text with colour runs and back. Reading is one forward pass in which
 * Reader keeps a stack of group states, gathers 8-bit text in m_bytes and decodes it when a
 * control, a brace or the end of input arrives. Decoded text and single characters then go through
 * putText and put, which drop them in a skipped group and otherwise settle the colour run before
 * appending. Writing walks the text once and adds the header last, because the colour table is
 * complete only when the body is.
 */
#include "platform/Rtf.h"

#include "platform/Encoding.h"
#include "platform/TextControl.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>

namespace platform {

namespace {

// The converter for an ANSI code page, or an invalid one when Qt has none. A converter that
// does not keep ASCII letters and digits (EBCDIC, UTF-16) cannot be the code page of markup.
QStringDecoder codePageDecoder(int codePage) {
    const QByteArray number = QByteArray::number(codePage);
    static const QByteArray ascii =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (const QByteArray& name : {"windows-" + number, "cp" + number}) {
        // Stateless makes each decode call stand alone, so neither this trial nor an incomplete
        // character at the end of one batch affects the next batch.
        QStringDecoder d(name.constData(), QStringConverter::Flag::Stateless);
        if (d.isValid() && QString(d.decode(ascii)) == QLatin1String(ascii)) return d;
    }
    return QStringDecoder();
}

// Destinations whose content is not text of the document.
const QSet<QByteArray>& skippedDestinations() {
    static const QSet<QByteArray> names = {
        "fonttbl",    "stylesheet", "info",     "pict",      "object",       "header",
        "footer",     "headerl",    "headerr",  "headerf",   "footerl",      "footerr",
        "footerf",    "footnote",   "fldinst",  "themedata", "listtable",    "listoverridetable",
        "rsidtbl",    "generator",  "xmlnstbl", "datastore", "latentstyles", "colorschememapping",
        "filetbl",    "revtbl",     "pgdsctbl", "mmathPr",   "bkmkstart",    "bkmkend",
        "annotation", "atnid",      "atnauthor"};
    return names;
}

// What holds inside one group. It is copied at an opening brace and dropped at the closing one, so
// a change made in a group ends with it.
struct State {
    bool skip = false;
    bool colorTable = false;
    int color = -1; // -1: the default colour
    int unicodeSkip = 1;
};

// Good for a single run(), which moves the result out and leaves the cursor at the end. It keeps a
// reference to the input, so the bytes must outlive it.
class Reader {
public:
    explicit Reader(const QByteArray& in) : m_in(in) {}

    RtfText run() {
        // The bottom state stands for the text outside every group. Surplus closing braces never
        // pop it, so stack.back() stays valid.
        std::vector<State> stack{State{}};
        const qsizetype n = m_in.size();
        qsizetype pendingSkip = 0; // fallback characters still to drop after \uN
        while (m_i < n) {
            const char c = m_in.at(m_i);
            State& st = stack.back();
            if (c == '{') {
                ++m_i;
                // Flushed before the push and, below, before the pop, so that gathered bytes are
                // output under the state they were read in.
                flushBytes(st);
                // The push may reallocate the stack and leave st dangling, hence stack.back() on
                // the next line. The copied skip flag keeps groups nested in a skipped one silent.
                stack.push_back(stack.back());
                stack.back().colorTable = false;
                continue;
            }
            if (c == '}') {
                ++m_i;
                flushBytes(st);
                if (stack.size() > 1) stack.pop_back();
                pendingSkip = 0;
                continue;
            }
            // Raw line ends are layout of the markup, not text. The bytes are not flushed here, so
            // a double-byte character split across two lines is still decoded whole.
            if (c == '\r' || c == '\n') {
                ++m_i;
                continue;
            }
            if (c != '\\') {
                ++m_i;
                textByte(st, c, false, pendingSkip);
                continue;
            }
            // A control symbol or control word.
            ++m_i;
            if (m_i >= n) break;
            const char s = m_in.at(m_i);
            if (s == '\'') {
                ++m_i;
                if (m_i + 1 < n && isHex(m_in.at(m_i)) && isHex(m_in.at(m_i + 1))) {
                    // \'e9 becomes the byte 0xe9. It joins m_bytes without a flush, so the two
                    // escapes of a double-byte character reach the decoder together.
                    textByte(st, char(m_in.mid(m_i, 2).toInt(nullptr, 16)), true, pendingSkip);
                    m_i += 2;
                } else {
                    // Not an escape: the quote is text, and what follows is read as usual.
                    textByte(st, '\'', false, pendingSkip);
                }
                continue;
            }
            // Every other control ends the batch of bytes, before it can change the colour, the
            // skip flag or the code page that applies to them.
            flushBytes(st);
            if (!isLetter(s)) {
                ++m_i;
                if (s == '*') {
                    st.skip = true; // an optional destination this reader does not know
                } else if (s == '~') {
                    put(st, QChar(0xa0));
                } else if (s == '_') {
                    put(st, QChar(u'-'));
                } else if (s == '\r' || s == '\n') {
                    // A backslash before a raw line end is a paragraph end. Of a CR LF only the CR
                    // is taken here; the main loop drops the LF, so one break results.
                    putText(st, QStringLiteral("\r\n"));
                } else if (s == '\\' || s == '{' || s == '}') {
                    put(st, QChar(uchar(s)));
                }
                continue;
            }
            const qsizetype start = m_i;
            while (m_i < n && isLetter(m_in.at(m_i)))
                ++m_i;
            const QByteArray word = m_in.mid(start, m_i - start);
            bool hasParam = false;
            int param = 0;
            const qsizetype numStart = m_i;
            if (m_i < n && (m_in.at(m_i) == '-' || isDigit(m_in.at(m_i)))) {
                ++m_i;
                while (m_i < n && isDigit(m_in.at(m_i)))
                    ++m_i;
                // For \cf2 the word is "cf" and param is 2. A lone minus or a number too large for
                // int fails to convert, leaving hasParam false and param 0.
                param = m_in.mid(numStart, m_i - numStart).toInt(&hasParam);
            }
            // One space belongs to the control word as its delimiter; a second one is text.
            if (m_i < n && m_in.at(m_i) == ' ') ++m_i;
            pendingSkip = controlWord(stack.back(), word, hasParam, param, pendingSkip);
        }
        // Text after the last control is still pending here. It must be appended before closeRun,
        // which ends the last run at the current text length.
        flushBytes(stack.back());
        closeRun();
        return std::move(m_out);
    }

private:
    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isHex(char c) {
        return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    qsizetype controlWord(State& st, const QByteArray& word, bool hasParam, int param,
                          qsizetype pendingSkip) {
        if (word == "colortbl") {
            st.colorTable = true;
            st.skip = true;
            return 0;
        }
        // Inside the table a word only fills in the entry being read; the semicolon seen by
        // textByte completes it.
        if (st.colorTable) {
            if (word == "red")
                m_red = param;
            else if (word == "green")
                m_green = param;
            else if (word == "blue")
                m_blue = param;
            m_entryHasColor = true;
            return 0;
        }
        if (skippedDestinations().contains(word)) {
            st.skip = true;
            return 0;
        }
        if (word == "par" || word == "sect" || word == "page") {
            putText(st, QStringLiteral("\r\n"));
        } else if (word == "line") {
            putText(st, QStringLiteral("\n"));
        } else if (word == "ansicpg" && hasParam) {
            // Applies to bytes flushed from now on; run() has already decoded the earlier ones
            // with the previous converter.
            m_decoder = codePageDecoder(param);
            if (!m_decoder.isValid()) m_decoder = codePageDecoder(1252);
        } else if (word == "tab") {
            put(st, QChar(u'\t'));
        } else if (word == "cf") {
            // \cf0, a missing number and an index past the table all give the default colour. The
            // table must therefore have been read before the text that refers to it.
            st.color = hasParam && param > 0 && param < int(m_table.size()) ? m_table[param] : -1;
        } else if (word == "plain") {
            st.color = -1;
        } else if (word == "uc") {
            st.unicodeSkip = hasParam ? std::max(0, param) : 1;
        } else if (word == "u" && hasParam) {
            // Writers give units above 32767 negative, some unsigned; anything else is no unit.
            const bool unit = param >= -32768 && param <= 65535;
            put(st, unit ? QChar(char16_t(param < 0 ? param + 65536 : param)) : QChar(0xfffd));
            return st.unicodeSkip;
        } else if (word == "emdash") {
            put(st, QChar(0x2014));
        } else if (word == "endash") {
            put(st, QChar(0x2013));
        } else if (word == "bullet") {
            put(st, QChar(0x2022));
        } else if (word == "lquote") {
            put(st, QChar(0x2018));
        } else if (word == "rquote") {
            put(st, QChar(0x2019));
        } else if (word == "ldblquote") {
            put(st, QChar(0x201c));
        } else if (word == "rdblquote") {
            put(st, QChar(0x201d));
        }
        return pendingSkip;
    }

    // For {\colortbl ;\red255\green0\blue0;} the first semicolon stores -1 as entry 0 and the
    // second stores red as entry 1, the one \cf1 selects.
    void endColorEntry() {
        // An entry without colour words is the default ("auto") colour.
        m_table.push_back(m_entryHasColor ? colorNumber(m_red, m_green, m_blue) : -1);
        m_red = m_green = m_blue = 0;
        m_entryHasColor = false;
    }

    // A byte of text, raw or escaped: dropped as fallback of a \uN, or kept with its neighbours
    // until the next control, so the bytes of a double-byte character are decoded together.
    void textByte(const State& st, char byte, bool escaped, qsizetype& pendingSkip) {
        // Only a raw semicolon counts in the table; its other bytes are ignored and leave
        // pendingSkip alone.
        if (st.colorTable) {
            if (byte == ';' && !escaped) endColorEntry();
            return;
        }
        // A raw byte and a \' escape each count as one fallback character.
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!st.skip) m_bytes += byte;
    }
    void flushBytes(const State& st) {
        if (m_bytes.isEmpty()) return;
        putText(st, decode(m_bytes));
        m_bytes.clear();
    }
    QString decode(const QByteArray& bytes) {
        bool ascii = true;
        for (char b : bytes)
            ascii = ascii && uchar(b) < 0x80;
        // A double-byte character may have a second byte below 0x80 but not a lead byte, so a
        // batch holding one does not take this shortcut.
        if (ascii) return QString::fromLatin1(bytes);
        if (m_decoder.isValid()) return m_decoder.decode(bytes);
        // A Qt without converters still reads Windows-1252.
        QString out;
        out.reserve(bytes.size());
        for (char b : bytes)
            out += QChar(windows1252Char(uchar(b)));
        return out;
    }

    void put(const State& st, QChar c) {
        if (st.skip) return;
        // Must precede the append, since setColor takes the present text length as the start of
        // the new run.
        setColor(st.color);
        m_out.text += c;
    }
    void putText(const State& st, const QString& s) {
        if (st.skip) return;
        setColor(st.color);
        m_out.text += s;
    }

    // Reached only when text is about to be added, so a \cf overridden before any text leaves no
    // run. Five default characters followed by three red ones give the single run from 5 to 8.
    void setColor(int color) {
        if (color == m_runColor) return;
        closeRun();
        m_runColor = color;
        m_runStart = int(m_out.text.size());
    }
    void closeRun() {
        const int end = int(m_out.text.size());
        // Default-coloured and empty stretches are not recorded; the runs come out in text order
        // without overlaps.
        if (m_runColor >= 0 && end > m_runStart)
            m_out.colors.push_back({m_runStart, end, m_runColor});
        m_runStart = end;
    }

    const QByteArray& m_in;
    qsizetype m_i = 0;
    QStringDecoder m_decoder = codePageDecoder(1252);
    QByteArray m_bytes; // text bytes not yet decoded
    RtfText m_out;
    // Colours by \cf number, with -1 for an entry that means the default.
    std::vector<int> m_table;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_entryHasColor = false;
    int m_runColor = -1;
    int m_runStart = 0;
};

} // namespace

bool isRtf(const QByteArray& bytes) {
    return bytes.startsWith("{\\rtf");
}

// There is no failure result: unknown words, unbalanced braces or a cut-off end simply yield the
// text that could be read.
RtfText readRtf(const QByteArray& bytes) {
    return Reader(bytes).run();
}

// The runs must be in text order and must not overlap, because the walk only ever moves forward
// through them.
QByteArray writeRtf(const RtfText& rich) {
    // Colour table: entry 0 is the default colour, the others in order of first use; looked up
    // by hash, so that a text of many colours costs what its runs do.
    std::vector<int> table;
    QHash<int, int> entryOf;
    auto indexOf = [&table, &entryOf](int color) {
        const auto it = entryOf.constFind(color);
        if (it != entryOf.cend()) return *it;
        table.push_back(color);
        // The size after the push is the entry's number, so the first colour gets 1 and 0 stays
        // free for the default.
        entryOf.insert(color, int(table.size()));
        return int(table.size());
    };
    QByteArray body;
    body.reserve(rich.text.size() + 64);
    size_t run = 0;
    int current = 0;
    const QString& t = rich.text;
    for (qsizetype i = 0; i < t.size(); ++i) {
        while (run < rich.colors.size() && rich.colors[run].to <= i)
            ++run;
        const bool inRun = run < rich.colors.size() && rich.colors[run].from <= i;
        const int want = inRun ? indexOf(rich.colors[run].color) : 0;
        // A run from 2 to 4 over "abcdef" gives ab\cf1 cd\cf0 ef; the space after each number is
        // the delimiter that readers swallow.
        if (want != current) {
            body += "\\cf" + QByteArray::number(want) + ' ';
            current = want;
        }
        const char16_t c = t.at(i).unicode();
        if (c == u'\r') {
            // CR LF and a lone CR both become one \par, which readRtf returns as CR LF.
            if (i + 1 < t.size() && t.at(i + 1) == u'\n') ++i;
            body += "\\par\r\n";
        } else if (c == u'\n') {
            body += "\\line\r\n";
        } else if (c == u'\t') {
            body += "\\tab ";
        } else if (c == u'\\' || c == u'{' || c == u'}') {
            body += '\\';
            body += char(c);
        } else if (c < 0x80) {
            body += char(c);
        } else {
            // The unit for readers of Unicode, its Windows-1252 byte for the others.
            body += "\\u" + QByteArray::number(int(qint16(c)));
            const int b = windows1252Byte(c);
            if (b >= 0)
                body += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
            else
                body += '?';
        }
    }
    // The semicolon right after \colortbl is the empty entry 0, which shifts the colours that
    // follow to numbers 1 and up, matching indexOf.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0"
                     "{\\fonttbl{\\f0\\fmodern Courier New;}}{\\colortbl ;";
    for (int color : table)
        out += "\\red" + QByteArray::number(color & 0xff) + "\\green" +
               QByteArray::number((color >> 8) & 0xff) + "\\blue" +
               QByteArray::number((color >> 16) & 0xff) + ';';
    // The space ends \f0, so a space at the start of the text is kept.
    out += "}\\f0 ";
    out += body;
    out += '}';
    return out;
}

} // namespace platform
