/*
 * Keeps a page's markup as a sorted list of items that do not overlap, and finds the item at a
 * position or the partner of a tag. Each lookup first checks that the list describes the document
 * the getter now gives, and scans the whole text if it does not. From then on the document's
 * change signal keeps the list in step: items around an edit are scanned afresh and spliced in,
 * later ones only shift. Indexes into the list hold only until the next edit.
 */
#include "editor/MarkupIndex.h"

#include "editor/HtmlContext.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace editor {

namespace {

// Reads a document by position, a block at a time: a block break and a U+2028 read as "\n".
class Reader {
public:
    explicit Reader(const QTextDocument* doc) : m_doc(doc), m_end(doc->characterCount() - 1) {}
    int end() const { return m_end; }
    QChar at(int pos) {
        // The scan looks ahead without checking the length; beyond the text it gets a null
        // character, which equals none of the punctuation it tests for.
        if (pos < 0 || pos >= m_end) return QChar();
        if (!holds(pos)) load(pos);
        // With a block at 10 holding "abc", positions 10 to 12 are its letters, 13 is the break
        // and the next block starts at 14.
        if (pos == m_start + m_text.size()) return u'\n';
        const QChar c = m_text.at(pos - m_start);
        return c == QChar(0x2028) ? QChar(u'\n') : c;
    }
    // The first occurrence at or after from, or -1. Needles never hold a line break.
    int find(QChar c, int from) {
        while (from < m_end) {
            if (!holds(from)) load(from);
            const qsizetype i = m_text.indexOf(c, from - m_start);
            if (i >= 0) return m_start + int(i);
            from = m_start + int(m_text.size()) + 1;
        }
        return -1;
    }
    int find(QLatin1StringView s, int from, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
        while (from < m_end) {
            if (!holds(from)) load(from);
            const qsizetype i = m_text.indexOf(s, from - m_start, cs);
            if (i >= 0) return m_start + int(i);
            from = m_start + int(m_text.size()) + 1;
        }
        return -1;
    }

private:
    // The break after the block counts as held too; m_start is -1 until the first load.
    bool holds(int pos) const {
        return m_start >= 0 && pos >= m_start && pos <= m_start + m_text.size();
    }
    void load(int pos) {
        if (m_block.isValid() && pos == m_start + m_text.size() + 1)
            m_block = m_block.next();
        else
            m_block = m_doc->findBlock(pos);
        m_start = m_block.position();
        m_text = m_block.text();
    }
    const QTextDocument* m_doc;
    int m_end;
    QTextBlock m_block;
    int m_start = -1;
    QString m_text;
};

using html::isNameChar;
using html::isNameStart;

QChar lower(QChar c) {
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

// FNV-1a over UTF-16 units. Items keep this number so that tags compare without reading the
// document; unless the case is folded first, DIV and div would differ.
std::uint32_t hashOf(QStringView lowerName) {
    std::uint32_t h = 2166136261u;
    for (const QChar c : lowerName)
        h = (h ^ c.unicode()) * 16777619u;
    return h;
}

// Compares positions too, so the old item must already have been shifted by the edit.
bool sameItem(const MarkupIndex::Item& a, const MarkupIndex::Item& b) {
    return a.start == b.start && a.end == b.end && a.kind == b.kind && a.name == b.name &&
           a.nameStart == b.nameStart && a.nameLength == b.nameLength && a.rawText == b.rawText;
}

// An edit this long makes a rebuild, when next asked, cheaper than patching.
constexpr int LongEdit = 1 << 16;
// How far before an edit a "<" that started no item may start one now: "</" and a letter.
constexpr int LongestOpening = 2;

} // namespace

bool MarkupIndex::isVoidElement(QStringView n) {
    static const char* const names[] = {"area",   "base",  "br",    "col",   "embed",
                                        "hr",     "img",   "input", "link",  "meta",
                                        "source", "track", "wbr",   "param", "keygen"};
    for (const char* v : names)
        if (n == QLatin1StringView(v)) return true;
    return false;
}

MarkupIndex::MarkupIndex(std::function<QTextDocument*()> document, QObject* parent)
    : QObject(parent), m_document(std::move(document)) {}

// A swapped document is noticed only here, so lookups come through this first. Without the
// disconnect, edits to the old document would still shift items that describe the new one.
QTextDocument* MarkupIndex::current() {
    QTextDocument* doc = m_document();
    if (doc != m_doc) {
        if (m_doc) disconnect(m_doc, nullptr, this, nullptr);
        m_doc = doc;
        m_valid = false;
        if (doc) connect(doc, &QTextDocument::contentsChange, this, &MarkupIndex::onContentsChange);
    }
    return doc;
}

const std::vector<MarkupIndex::Item>& MarkupIndex::items() {
    current();
    if (!m_valid) rebuild();
    return m_items;
}

// The list counts as valid even with no document: it is then empty, and is not rebuilt at each
// call.
void MarkupIndex::rebuild() {
    m_items.clear();
    m_partners.clear();
    m_valid = true;
    if (!m_doc) return;
    scan(0, m_items, nullptr, 0, 0, nullptr);
}

// Each round finds the next "<", tells from the characters after it what it starts, and goes on
// behind that item. The vector out must not be old, which is read meanwhile.
void MarkupIndex::scan(int from, std::vector<Item>& out, const std::vector<Item>* old,
                       size_t oldFrom, int resyncFrom, long* resync) {
    if (resync) *resync = -1;
    Reader r(m_doc);
    const int end = r.end();
    size_t o = oldFrom;
    QString name;
    for (int p = from; p < end;) {
        const int lt = r.find(u'<', p);
        if (lt < 0) break;
        Item it;
        it.start = lt;
        const QChar c1 = r.at(lt + 1);
        int next = -1; // where scanning goes on, when not at the item's end
        // Must come before the plain "<!" case, which would end a comment at its first ">". For
        // "<!-- a -->" at 0, the search from 4 finds the closing mark at 7, so the end is 10.
        if (c1 == u'!' && r.at(lt + 2) == u'-' && r.at(lt + 3) == u'-') {
            const int e = r.find(QLatin1StringView("-->"), lt + 4);
            it.end = e < 0 ? end : e + 3;
            it.kind = Kind::Comment;
        } else if (c1 == u'%') {
            const int e = r.find(QLatin1StringView("%>"), lt + 2);
            it.end = e < 0 ? end : e + 2;
            it.kind = Kind::Server;
        } else if ((c1 == u'/' && isNameStart(r.at(lt + 2))) || isNameStart(c1)) {
            const bool closing = c1 == u'/';
            // For "</DIV>" at 10 the name starts at 12 with length 3, and the item ends at 16.
            it.nameStart = lt + (closing ? 2 : 1);
            name.clear();
            int k = it.nameStart;
            for (QChar c = r.at(k); isNameChar(c); c = r.at(++k))
                name += lower(c);
            it.nameLength = k - it.nameStart;
            it.name = hashOf(name);
            // The rest of the tag: quoted values and server blocks may hold a ">"; a "<" of
            // neither ends a tag left unfinished.
            it.end = end;
            bool selfClosed = false;
            while (k < end) {
                const QChar c = r.at(k);
                // Quotes mean nothing in a closing tag. If an opening tag's quote is never closed,
                // the item keeps the end set above, that of the text.
                if (!closing && (c == u'"' || c == u'\'')) {
                    const int q = r.find(c, k + 1);
                    if (q < 0) break;
                    k = q + 1;
                } else if (c == u'<') {
                    if (r.at(k + 1) == u'%') {
                        const int e = r.find(QLatin1StringView("%>"), k + 2);
                        if (e < 0) break;
                        k = e + 2;
                    } else {
                        it.end = k;
                        break;
                    }
                } else if (c == u'>') {
                    it.end = k + 1;
                    selfClosed = r.at(k - 1) == u'/';
                    break;
                } else {
                    ++k;
                }
            }
            // The order decides: "<br/>" is Void, not SelfClosed, as void names are tested first.
            if (closing)
                it.kind = Kind::Close;
            else if (isVoidElement(name))
                it.kind = Kind::Void;
            else if (selfClosed)
                it.kind = Kind::SelfClosed;
            else
                it.kind = Kind::Open;
            if (it.kind == Kind::Open &&
                (name == QLatin1StringView("script") || name == QLatin1StringView("style"))) {
                // The item ends after its opening tag, but scanning goes on at the closer, which
                // becomes an item of its own. With no closer, the rest of the text is skipped.
                it.rawText = true;
                const QString closer = QStringLiteral("</") + name;
                const int e =
                    r.find(QLatin1StringView(closer.toLatin1()), it.end, Qt::CaseInsensitive);
                next = e < 0 ? end : e;
            }
        } else if (c1 == u'!' || c1 == u'?') {
            const int e = r.find(u'>', lt + 2);
            it.end = e < 0 ? end : e + 1;
            it.kind = Kind::Other;
        } else {
            p = lt + 1;
            continue;
        }
        p = next >= 0 ? next : it.end;
        // From resyncFrom on the text is as before the edit, so after one equal item the rest of
        // the old list still holds and the scan can stop. Both lists are sorted, so o only moves
        // forward.
        if (old && it.start >= resyncFrom) {
            while (o < old->size() && (*old)[o].start < it.start)
                ++o;
            if (o < old->size() && sameItem((*old)[o], it)) {
                *resync = long(o);
                return;
            }
        }
        out.push_back(it);
    }
}

void MarkupIndex::onContentsChange(int position, int removed, int added) {
    if (!m_valid) return;
    m_partners.clear();
    if (removed > LongEdit || added > LongEdit) {
        m_valid = false;
        return;
    }
    const int delta = added - removed;
    // The first item the edit may have touched; a script's contents belong to its opening tag.
    auto first = std::lower_bound(m_items.begin(), m_items.end(), position,
                                  [](const Item& it, int pos) { return it.end < pos; });
    // An item ending exactly at the edit counts as touched: a letter typed after an unfinished
    // "<b" lengthens its name.
    size_t j = size_t(first - m_items.begin());
    if (j > 0 && m_items[j - 1].rawText) --j;
    // A "<" just before the edit may start an item now ("<" then a letter); no item lies between
    // the one before and the edit, so scanning may start anywhere there.
    const int gapStart = j > 0 ? m_items[j - 1].end : 0;
    // If the item before ends at 49 and the edit is at 50, 48 would lie inside that item, so 49 is
    // taken.
    int resume = std::max(gapStart, position - LongestOpening);
    if (j < m_items.size()) resume = std::min(m_items[j].start, resume);
    // Items after the edit move with the text; those inside it are gone.
    size_t kept = j;
    while (kept < m_items.size() && m_items[kept].start < position + removed)
        ++kept;
    for (size_t i = kept; i < m_items.size(); ++i) {
        Item& it = m_items[i];
        it.start += delta;
        it.end += delta;
        it.nameStart += delta;
    }
    std::vector<Item> fresh;
    long resync = -1;
    // The shift above must be done by now, as the scan compares positions in the new text with
    // those of m_items.
    scan(resume, fresh, &m_items, kept, position + added, &resync);
    // The old item at resync stays; without one, everything from j on is replaced.
    const size_t tail = resync < 0 ? m_items.size() : size_t(resync);
    m_items.erase(m_items.begin() + long(j), m_items.begin() + long(tail));
    m_items.insert(m_items.begin() + long(j), fresh.begin(), fresh.end());
}

// Only the last item starting at or before the position can hold it. For an item from 10 to 16,
// position 15 is inside, 16 is not, and 10 is only with atStart.
std::optional<size_t> MarkupIndex::itemAt(int position, bool atStart) {
    const std::vector<Item>& all = items();
    auto it = std::upper_bound(all.begin(), all.end(), position,
                               [](int pos, const Item& item) { return pos < item.start; });
    if (it == all.begin()) return std::nullopt;
    --it;
    if ((it->start < position || (atStart && it->start == position)) && position < it->end)
        return size_t(it - all.begin());
    return std::nullopt;
}

size_t MarkupIndex::firstFrom(int position) {
    const std::vector<Item>& all = items();
    return size_t(std::lower_bound(all.begin(), all.end(), position,
                                   [](const Item& item, int pos) { return item.start < pos; }) -
                  all.begin());
}

// Calling items() comes first because a rebuild empties the cache. A missing partner is stored as
// -1, so the search is not repeated before the next edit.
std::optional<size_t> MarkupIndex::partnerOf(size_t index) {
    const std::vector<Item>& all = items();
    if (index >= all.size()) return std::nullopt;
    if (const auto known = m_partners.find(index); known != m_partners.end()) {
        if (known->second < 0) return std::nullopt;
        return size_t(known->second);
    }
    const std::optional<size_t> found = findPartner(index);
    m_partners[index] = found ? long(*found) : -1;
    return found;
}

// In "<b><b></b></b>", items 0 to 3, the search from 0 reaches depth 1 at item 1, returns to 0 at
// item 2 and gives 3. Void and self-closed tags do not count.
std::optional<size_t> MarkupIndex::findPartner(size_t index) const {
    const std::vector<Item>& all = m_items;
    const Item& self = all[index];
    int depth = 0;
    if (self.kind == Kind::Open) {
        for (size_t k = index + 1; k < all.size(); ++k) {
            if (all[k].name != self.name) continue;
            if (all[k].kind == Kind::Open)
                ++depth;
            else if (all[k].kind == Kind::Close && depth-- == 0)
                return k;
        }
    } else if (self.kind == Kind::Close) {
        for (size_t k = index; k-- > 0;) {
            if (all[k].name != self.name) continue;
            if (all[k].kind == Kind::Close)
                ++depth;
            else if (all[k].kind == Kind::Open && depth-- == 0)
                return k;
        }
    }
    return std::nullopt;
}

} // namespace editor
