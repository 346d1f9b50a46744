/*
 * Picks out the words of a page's running text, leaving out markup, comments, server blocks,
 * scripts, styles and code elements. A scan walks the text one character at a time through a small
 * state machine, and hands each run of text without spaces or tags to the word finder, which drops
 * addresses, acronyms and the like. The state outlives the call, so the next piece of a page goes
 * on inside a comment or tag left open by the last; pieces must therefore come in order.
 */
#include "editor/PageWords.h"

namespace editor {

namespace {

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'-' || c == u':' || c == u'_' || c == u'.';
}

bool isCodeElement(const QString& name) {
    return name == QLatin1String("pre") || name == QLatin1String("code") ||
           name == QLatin1String("kbd") || name == QLatin1String("samp");
}

bool isBreak(QChar c) {
    return c.isSpace() || c == u'\x2028';
}

// An apostrophe inside a word belongs to it (don't, o’clock).
bool isApostrophe(QChar c) {
    return c == u'\'' || c == u'\x2019';
}

// Combining marks count, so a letter followed by a separate accent does not split its word.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

// The length of an entity (&name; &#123; &#x1F;) at i, or 0.
int entityAt(QStringView s, int i, int to) {
    if (s[i] != u'&') return 0;
    int j = i + 1;
    while (j < to && j - i < 33 && (s[j].isLetterOrNumber() || s[j] == u'#'))
        ++j;
    // For "&amp;" at 0, j stops at 4 and the length is 5. A bare "&;" or a name with no semicolon
    // before the limit gives 0.
    return j > i + 1 && j < to && s[j] == u';' ? j + 1 - i : 0;
}

// Whether the entity of that length at i stands for a letter or an apostrophe, and so joins the
// letters around it into one word; spaces, dashes, quotes and symbols part words instead.
bool entityJoins(QStringView s, int i, int length) {
    const QStringView name = s.mid(i + 1, length - 2);
    if (name.startsWith(u'#')) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
        const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        // "&#39;" and "&#x27;" both come to 0x27, an apostrophe, and join; a number that cannot be
        // read parts.
        return ok && (QChar::isLetter(char32_t(code)) || code == 0x27 || code == 0x2019);
    }
    static const QStringList parting = {
        QStringLiteral("nbsp"),   QStringLiteral("ensp"),   QStringLiteral("emsp"),
        QStringLiteral("thinsp"), QStringLiteral("amp"),    QStringLiteral("lt"),
        QStringLiteral("gt"),     QStringLiteral("quot"),   QStringLiteral("mdash"),
        QStringLiteral("ndash"),  QStringLiteral("hellip"), QStringLiteral("laquo"),
        QStringLiteral("raquo"),  QStringLiteral("ldquo"),  QStringLiteral("rdquo"),
        QStringLiteral("lsquo"),  QStringLiteral("bdquo"),  QStringLiteral("copy"),
        QStringLiteral("reg"),    QStringLiteral("trade"),  QStringLiteral("middot"),
        QStringLiteral("bull"),   QStringLiteral("shy"),    QStringLiteral("zwsp")};
    // Names not listed join, accented letters among them; so does rsquo, which serves as the
    // apostrophe in "don&rsquo;t".
    return !parting.contains(name.toString());
}

} // namespace

// With no list to fill, a scan only moves the state on. Word positions count from the start of s,
// not of the chunk.
void PageWordScanner::textChunk(QStringView s, int from, int to, QList<Word>* words) const {
    if (!words || state.codeDepth > 0) return;
    const QStringView chunk = s.mid(from, to - from);
    // Addresses and names: URLs, e-mail addresses, file and domain names (a dot between
    // letters) are not words of the language.
    if (chunk.contains(u"://") || chunk.contains(u'@') ||
        chunk.startsWith(u"www.", Qt::CaseInsensitive))
        return;
    // One such dot drops the whole chunk, "index.html" for instance; a full stop at its end does
    // not.
    for (int i = from + 1; i + 1 < to; ++i)
        if (s[i] == u'.' && s[i - 1].isLetterOrNumber() && s[i + 1].isLetterOrNumber()) return;

    int i = from;
    int entityEnd = -1; // where the last entity ended
    while (i < to) {
        if (const int e = entityAt(s, i, to)) {
            if (entityJoins(s, i, e)) entityEnd = i + e;
            i += e;
            continue;
        }
        if (!isWordChar(s[i])) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < to && (isWordChar(s[i]) ||
                          (isApostrophe(s[i]) && i + 1 < to && isWordChar(s[i + 1]) && i > start)))
            ++i;
        const int end = i;
        // A word against an entity is part of a longer word whose whole cannot be judged.
        const int next = end < to ? entityAt(s, end, to) : 0;
        // In "caf&eacute;s" the entity follows "caf" and ends at 11, where "s" starts, so neither
        // part is reported.
        const bool joined = start == entityEnd || (next > 0 && entityJoins(s, end, next));
        if (joined) continue;
        bool digit = false, lower = false;
        int letters = 0;
        for (int k = start; k < end; ++k) {
            const QChar c = s[k];
            if (c.isDigit() || c == u'_') digit = true;
            if (c.isLetter()) ++letters;
            if (c.isLower()) lower = true;
        }
        if (digit || letters == 0) continue;
        // "HTML" is dropped, but a single capital such as "I" stays.
        if (!lower && letters > 1) continue; // an acronym
        words->append({start, end - start});
    }
}

void PageWordScanner::endTag() {
    const QString name = state.name.toLower();
    state.mode = PageScanState::Text;
    state.quote = 0;
    state.inName = false;
    if (isCodeElement(name)) {
        if (state.closing) {
            // A stray closing tag must not take the depth below zero. "<pre><code>" makes it 2,
            // and words count again only after both are closed.
            if (state.codeDepth > 0) --state.codeDepth;
        } else if (state.codeDepth < 255) {
            ++state.codeDepth;
        }
    }
    if (!state.closing && (name == QLatin1String("script") || name == QLatin1String("style"))) {
        state.mode = PageScanState::Raw;
        // The name is kept, in lower case, because the Raw state needs it to know its end tag.
        state.name = name;
        return;
    }
    state.name.clear();
}

void PageWordScanner::scan(QStringView s, QList<Word>* words) {
    const int n = int(s.size());
    int chunkStart = -1;
    auto endChunk = [&](int at) {
        if (chunkStart >= 0) textChunk(s, chunkStart, at, words);
        chunkStart = -1;
    };
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        switch (state.mode) {
        case PageScanState::Text:
            if (c == u'<' && i + 1 < n) {
                const QChar d = s[i + 1];
                if (d == u'!' && s.mid(i, 4) == u"<!--") {
                    endChunk(i);
                    state.mode = PageScanState::Comment;
                    i += 4;
                    continue;
                }
                if (d == u'%' || d == u'?') {
                    endChunk(i);
                    state.mode = PageScanState::Server;
                    // Remembered so that "<%" ends only at "%>" and "<?" only at "?>".
                    state.serverEnd = d.unicode();
                    i += 2;
                    continue;
                }
                if (d.isLetter() || d == u'/' || d == u'!') {
                    endChunk(i);
                    state.mode = PageScanState::Tag;
                    state.closing = d == u'/';
                    state.inName = d != u'!';
                    state.name.clear();
                    // After "<" alone a letter is left to be read as the name's first; "/" and "!"
                    // are passed over.
                    i += d.isLetter() ? 1 : 2;
                    continue;
                }
            }
            if (isBreak(c) || c == u'<') {
                endChunk(i);
            } else if (chunkStart < 0) {
                chunkStart = i;
            }
            ++i;
            break;
        case PageScanState::Tag:
            if (state.quote) {
                if (c == state.quote) state.quote = 0;
            } else if (state.inName && isNameChar(c)) {
                // The cut at 16 does no harm to the tests in endTag, whose longest name is
                // "script" with 6.
                if (state.name.size() < 16) state.name += c;
            } else {
                state.inName = false;
                if (c == u'"' || c == u'\'')
                    state.quote = c.unicode();
                else if (c == u'>')
                    endTag();
            }
            ++i;
            break;
        case PageScanState::Comment:
            if (c == u'-' && s.mid(i, 3) == u"-->") {
                state.mode = PageScanState::Text;
                i += 3;
                continue;
            }
            ++i;
            break;
        case PageScanState::Server:
            if (c == state.serverEnd && i + 1 < n && s[i + 1] == u'>') {
                state.mode = PageScanState::Text;
                state.serverEnd = 0;
                i += 2;
                continue;
            }
            ++i;
            break;
        case PageScanState::Raw:
            // The element's end tag ends its raw text and is read as a tag.
            if (c == u'<' && i + 1 < n && s[i + 1] == u'/' &&
                s.mid(i + 2, state.name.size()).compare(state.name, Qt::CaseInsensitive) == 0) {
                state.mode = PageScanState::Text;
                state.name.clear();
                // The position stays on the "<", so the Text state reads the end tag from its
                // start.
                continue;
            }
            ++i;
            break;
        }
    }
    // A chunk ends with the piece, so no word spans two calls. Outside Text none is open, as each
    // way into a tag, comment or server block ends it first.
    endChunk(n);
}

} // namespace editor
