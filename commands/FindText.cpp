#include "commands/FindText.h"

#include <QRegularExpression>

namespace commands {

namespace {

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c.isMark();
}

// A whole word starts and ends where a word character meets something else (or the text's end).
bool wholeWordAt(const QString& text, qsizetype start, qsizetype length) {
    if (start > 0 && isWordChar(text.at(start - 1)) && isWordChar(text.at(start))) return false;
    const qsizetype end = start + length;
    if (end < text.size() && end > 0 && isWordChar(text.at(end)) && isWordChar(text.at(end - 1)))
        return false;
    return true;
}

// Plain search where the text to find has no line break: QString's own search, which is fast.
FindResult findPlain(const QString& text, const QString& needle, int from, const FindOptions& o) {
    const Qt::CaseSensitivity cs = o.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype n = needle.size();
    auto next = [&](qsizetype at) {
        for (;;) {
            at = text.indexOf(needle, at, cs);
            if (at < 0 || !o.wholeWord || wholeWordAt(text, at, n)) return at;
            ++at;
        }
    };
    auto previous = [&](qsizetype endAt) {
        // The last match ending at or before endAt.
        qsizetype at = endAt - n;
        for (;;) {
            if (at < 0) return qsizetype(-1);
            at = text.lastIndexOf(needle, at, cs);
            if (at < 0 || !o.wholeWord || wholeWordAt(text, at, n)) return at;
            --at;
        }
    };
    FindResult r;
    r.length = int(n);
    qsizetype at = o.backwards ? previous(from) : next(from);
    if (at < 0) {
        at = o.backwards ? previous(text.size()) : next(0);
        r.wrapped = at >= 0;
    }
    r.start = int(at);
    return r;
}

// With a line break in it: each break of the text to find matches any break of the text.
FindResult findPattern(const QString& text, const QString& needle, int from, const FindOptions& o) {
    QString pattern;
    const QStringList parts = QString(needle)
                                  .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                  .replace(u'\r', u'\n')
                                  .split(u'\n');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) pattern += QStringLiteral("(?:\\r\\n|\\r|\\n)");
        pattern += QRegularExpression::escape(parts.at(i));
    }
    if (o.wholeWord) pattern = QStringLiteral("(?<![\\w])") + pattern + QStringLiteral("(?![\\w])");
    QRegularExpression re(pattern, o.matchCase ? QRegularExpression::NoPatternOption
                                               : QRegularExpression::CaseInsensitiveOption);
    re.setPatternOptions(re.patternOptions() | QRegularExpression::UseUnicodePropertiesOption);
    FindResult r;
    auto first = [&](qsizetype at, qsizetype endAt, bool last) {
        QRegularExpressionMatch found;
        for (auto it = re.globalMatch(text, at); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedEnd() > endAt) break;
            found = m;
            if (!last) break;
        }
        return found;
    };
    QRegularExpressionMatch m =
        o.backwards ? first(0, from, true) : first(from, text.size(), false);
    if (!m.hasMatch()) {
        m = o.backwards ? first(0, text.size(), true) : first(0, text.size(), false);
        r.wrapped = m.hasMatch();
    }
    if (m.hasMatch()) {
        r.start = int(m.capturedStart());
        r.length = int(m.capturedLength());
    }
    return r;
}

} // namespace

FindResult FindInText(const QString& text, const QString& needle, int from,
                      const FindOptions& options) {
    if (needle.isEmpty() || text.isEmpty()) return {};
    from = std::clamp(from, 0, int(text.size()));
    if (needle.contains(u'\n') || needle.contains(u'\r'))
        return findPattern(text, needle, from, options);
    return findPlain(text, needle, from, options);
}

FindResult FindAndSelect(platform::ITextControl& rtf, const QString& needle,
                         const FindOptions& options) {
    // From the end of the match shown (going on), or from its start going back.
    const int from = options.backwards ? rtf.selStart() : rtf.selStart() + rtf.selLength();
    const FindResult r = FindInText(rtf.text(), needle, from, options);
    if (r.start < 0) return r;
    rtf.setSelStart(r.start);
    rtf.setSelLength(r.length);
    return r;
}

} // namespace commands
