#include "editor/Validation.h"

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <QByteArray>
#include <QMutex>
#include <algorithm>
#include <vector>

namespace editor {

namespace {

// Reads the text as Tidy's input stream does, keeping Tidy's line and column. A lone CR breaks
// the line and the character after it counts one column whatever it is: Tidy reads it back
// unprocessed (a second CR is then no break, and a tab no stop), and may report a tag there at
// the CR's column.
class TidyWalk {
public:
    TidyWalk(const QString& text, int tabSize) : m_text(text), m_tab(std::max(1, tabSize)) {}

    int to(int line, int column) {
        while (m_pos < m_text.size() && m_line < line)
            step();
        // A tag that starts a line after a lone CR, where Tidy may keep the column the CR had
        // (it reads that tag's "<" back twice).
        if (m_line == line && m_crColumn > 1 && column == m_crColumn &&
            m_lineStart < m_text.size() && m_text.at(m_lineStart) == u'<')
            return int(m_lineStart);
        while (m_pos < m_text.size() && m_line == line && m_col < column)
            step();
        return int(m_pos);
    }

private:
    void step() {
        const QChar c = m_text.at(m_pos);
        const qsizetype n = m_text.size();
        if (m_raw) {
            m_raw = false;
        } else if (c == u'\r') {
            const bool pair = m_pos + 1 < n && m_text.at(m_pos + 1) == u'\n';
            const int column = m_col;
            m_pos += pair ? 2 : 1;
            m_raw = !pair;
            newLine(pair ? 0 : column);
            return;
        } else if (c == u'\n') {
            ++m_pos;
            newLine(0);
            return;
        } else if (c == u'\t') {
            ++m_pos;
            m_col += m_tab - (m_col - 1) % m_tab;
            return;
        }
        // One code point, one column.
        m_pos +=
            c.isHighSurrogate() && m_pos + 1 < n && m_text.at(m_pos + 1).isLowSurrogate() ? 2 : 1;
        ++m_col;
    }

    void newLine(int crColumn) {
        ++m_line;
        m_col = 1;
        m_lineStart = m_pos;
        m_crColumn = crColumn;
    }

    const QString& m_text;
    const int m_tab;
    qsizetype m_pos = 0, m_lineStart = 0;
    int m_line = 1, m_col = 1;
    int m_crColumn = 0; // of the lone CR that ended the line before, else 0
    bool m_raw = false;
};

struct Report {
    int line;
    int column;
    bool error;
    QString message;
};

// A custom element is no proprietary one: its name has a hyphen.
bool aboutCustomElement(TidyMessage m, const QString& text) {
    if (qstrcmp(tidyGetMessageKey(m), "PROPRIETARY_ELEMENT") != 0) return false;
    const qsizetype open = text.indexOf(u'<'), close = text.indexOf(u'>', open + 1);
    return open >= 0 && close > open && text.mid(open + 1, close - open - 1).contains(u'-');
}

Bool TIDY_CALL collect(TidyMessage m) {
    auto* out = static_cast<std::vector<Report>*>(tidyGetAppData(tidyGetMessageDoc(m)));
    const TidyReportLevel level = tidyGetMessageLevel(m);
    const bool error = level == TidyError || level == TidyBadDocument || level == TidyFatal;
    // Lines from 1 are about a place; the summary lines have none.
    if ((error || level == TidyWarning) && tidyGetMessageLine(m) > 0) {
        const QString text = QString::fromUtf8(tidyGetMessage(m));
        if (!aboutCustomElement(m, text))
            out->push_back({tidyGetMessageLine(m), tidyGetMessageColumn(m), error, text});
    }
    return no; // nothing is printed
}

// Tidy sets its language, and its tables on first use, for the whole process: documents are made
// one at a time.
TidyDoc newDocument() {
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    static const bool english = tidySetLanguage("en"); // the program speaks English
    Q_UNUSED(english);
    return tidyCreate();
}

bool isBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

} // namespace

int TidyPositionToOffset(const QString& text, int line, int column, int tabSize) {
    return TidyWalk(text, tabSize).to(line, column);
}

int ProblemExtent(const QString& text, int offset) {
    const qsizetype n = text.size();
    if (offset < 0 || offset >= n) return 0;
    if (text.at(offset) == u'<') {
        // To the tag's ">", quoted values passed over; a tag never runs into the next one.
        constexpr qsizetype Longest = 4096;
        QChar quote;
        for (qsizetype i = offset + 1; i < n && i - offset < Longest; ++i) {
            const QChar c = text.at(i);
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                return int(i + 1 - offset);
            } else if (c == u'<') {
                break;
            }
        }
        // An unfinished tag: its name.
        qsizetype i = offset + 1;
        while (i < n && !text.at(i).isSpace() && text.at(i) != u'<' && text.at(i) != u'>')
            ++i;
        return int(i - offset);
    }
    constexpr qsizetype Longest = 200;
    qsizetype i = offset;
    while (i < n && i - offset < Longest && !text.at(i).isSpace() && text.at(i) != u'<')
        ++i;
    return std::max(1, int(i - offset));
}

QList<Problem> CheckPage(const QString& text) {
    std::vector<Report> reports;
    TidyDoc doc = newDocument();
    tidySetAppData(doc, &reports);
    tidySetMessageCallback(doc, collect);
    tidyOptSetBool(doc, TidyQuiet, yes);
    tidyOptSetBool(doc, TidyShowInfo, no);
    tidyOptSetBool(doc, TidyShowWarnings, yes);
    tidyOptSetInt(doc, TidyShowErrors, 1 << 30); // all of them, not the first six
    // Custom elements as Tidy takes them by default once it accepts them: block-level.
    tidyOptSetInt(doc, TidyUseCustomTags, TidyCustomBlocklevel);
    tidyOptSetBool(doc, TidyWarnPropAttrs, yes);
    // An empty element is often a script's or a style's hook, not a fault.
    tidyOptSetBool(doc, TidyDropEmptyElems, no);
    tidySetInCharEncoding(doc, "utf8");
    TidyBuffer errors;
    tidyBufInit(&errors);
    tidySetErrorBuffer(doc, &errors);
    const int tabSize = int(tidyOptGetInt(doc, TidyTabSize));

    const QByteArray bytes = text.toUtf8();
    // Unknown attributes are found as the document is cleaned, the rest as it is read.
    if (tidyParseString(doc, bytes.constData()) >= 0 && tidyCleanAndRepair(doc) >= 0)
        tidyRunDiagnostics(doc);
    tidyBufFree(&errors);
    tidyRelease(doc);

    std::stable_sort(reports.begin(), reports.end(), [](const Report& a, const Report& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    QList<Problem> problems;
    problems.reserve(qsizetype(reports.size()));
    TidyWalk walk(text, tabSize);
    for (const Report& r : reports) {
        Problem p{r.line, r.column, r.error, r.message, walk.to(r.line, r.column), 0};
        // At a line's end the mark goes on the character before it.
        if (p.offset > 0 && (p.offset >= text.size() || isBreak(text.at(p.offset))) &&
            !isBreak(text.at(p.offset - 1)))
            --p.offset;
        p.length = ProblemExtent(text, p.offset);
        if (!problems.isEmpty() && problems.constLast() == p) continue; // said twice
        problems.append(p);
    }
    return problems;
}

} // namespace editor
