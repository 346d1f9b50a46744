#include "platform/Rtf.h"

#include "platform/TextControl.h"

#include <QSet>

namespace platform {

namespace {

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

struct State {
    bool skip = false;
    bool colorTable = false;
    int color = -1; // -1: the default colour
    int unicodeSkip = 1;
};

class Reader {
public:
    explicit Reader(const QByteArray& in) : m_in(in) {}

    RtfText run() {
        std::vector<State> stack{State{}};
        const qsizetype n = m_in.size();
        qsizetype pendingSkip = 0; // fallback characters still to drop after \uN
        while (m_i < n) {
            const char c = m_in.at(m_i);
            State& st = stack.back();
            if (c == '{') {
                ++m_i;
                stack.push_back(stack.back());
                stack.back().colorTable = false;
                continue;
            }
            if (c == '}') {
                ++m_i;
                if (stack.size() > 1) stack.pop_back();
                pendingSkip = 0;
                continue;
            }
            if (c == '\r' || c == '\n') {
                ++m_i;
                continue;
            }
            if (c != '\\') {
                ++m_i;
                if (st.colorTable) {
                    if (c == ';') endColorEntry();
                    continue;
                }
                if (pendingSkip > 0) {
                    --pendingSkip;
                    continue;
                }
                put(st, QChar(uchar(c)));
                continue;
            }
            // A control symbol or control word.
            ++m_i;
            if (m_i >= n) break;
            const char s = m_in.at(m_i);
            if (!isLetter(s)) {
                ++m_i;
                if (s == '\'') {
                    const int byte = m_in.mid(m_i, 2).toInt(nullptr, 16);
                    m_i += 2;
                    if (pendingSkip > 0)
                        --pendingSkip;
                    else
                        put(st, QChar(uchar(byte)));
                } else if (s == '*') {
                    st.skip = true; // an optional destination this reader does not know
                } else if (s == '~') {
                    put(st, QChar(0xa0));
                } else if (s == '_') {
                    put(st, QChar(u'-'));
                } else if (s == '\r' || s == '\n') {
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
                param = m_in.mid(numStart, m_i - numStart).toInt(&hasParam);
            }
            if (m_i < n && m_in.at(m_i) == ' ') ++m_i;
            pendingSkip = controlWord(stack.back(), word, hasParam, param, pendingSkip);
        }
        closeRun();
        return std::move(m_out);
    }

private:
    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    qsizetype controlWord(State& st, const QByteArray& word, bool hasParam, int param,
                          qsizetype pendingSkip) {
        if (word == "colortbl") {
            st.colorTable = true;
            st.skip = true;
            return 0;
        }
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
        if (word == "par" || word == "line" || word == "sect" || word == "page") {
            putText(st, QStringLiteral("\r\n"));
        } else if (word == "tab") {
            put(st, QChar(u'\t'));
        } else if (word == "cf") {
            st.color = hasParam && param > 0 && param < int(m_table.size()) ? m_table[param] : -1;
        } else if (word == "plain") {
            st.color = -1;
        } else if (word == "uc") {
            st.unicodeSkip = hasParam ? std::max(0, param) : 1;
        } else if (word == "u" && hasParam) {
            put(st, QChar(char16_t(param < 0 ? param + 65536 : param)));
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

    void endColorEntry() {
        // An entry without colour words is the default ("auto") colour.
        m_table.push_back(m_entryHasColor ? colorNumber(m_red, m_green, m_blue) : -1);
        m_red = m_green = m_blue = 0;
        m_entryHasColor = false;
    }

    void put(const State& st, QChar c) {
        if (st.skip) return;
        setColor(st.color);
        m_out.text += c;
    }
    void putText(const State& st, const QString& s) {
        if (st.skip) return;
        setColor(st.color);
        m_out.text += s;
    }

    void setColor(int color) {
        if (color == m_runColor) return;
        closeRun();
        m_runColor = color;
        m_runStart = int(m_out.text.size());
    }
    void closeRun() {
        const int end = int(m_out.text.size());
        if (m_runColor >= 0 && end > m_runStart)
            m_out.colors.push_back({m_runStart, end, m_runColor});
        m_runStart = end;
    }

    const QByteArray& m_in;
    qsizetype m_i = 0;
    RtfText m_out;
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

RtfText readRtf(const QByteArray& bytes) {
    return Reader(bytes).run();
}

QByteArray writeRtf(const RtfText& rich) {
    // Colour table: entry 0 is the default colour, the others in order of first use.
    std::vector<int> table;
    auto indexOf = [&table](int color) {
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i] == color) return int(i) + 1;
        table.push_back(color);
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
        if (want != current) {
            body += "\\cf" + QByteArray::number(want) + ' ';
            current = want;
        }
        const char16_t c = t.at(i).unicode();
        if (c == u'\r') {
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
        } else if (c < 0x100) {
            body += "\\'" + QByteArray::number(int(c), 16).rightJustified(2, '0');
        } else {
            body += "\\u" + QByteArray::number(int(qint16(c))) + '?';
        }
    }
    QByteArray out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}{\\colortbl ;";
    for (int color : table)
        out += "\\red" + QByteArray::number(color & 0xff) + "\\green" +
               QByteArray::number((color >> 8) & 0xff) + "\\blue" +
               QByteArray::number((color >> 16) & 0xff) + ';';
    out += "}\\f0 ";
    out += body;
    out += '}';
    return out;
}

} // namespace platform
