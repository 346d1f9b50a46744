// The rich text control's text model: CR LF offsets over a document whose blocks hold a line or
// a few packed ones, and reading and writing the text in that form.

#include "platform/RichTextBox.h"

#include "platform/LongLines.h"

#include "platform/Rtf.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QTextDocument>
#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

namespace platform {

namespace {

constexpr char16_t CrLfKind = RichTextBox::CrLfKind;

// The characters that end a line on their own: a lone LF or CR, and those QTextDocument turns
// into a paragraph break when they are inserted.
constexpr char16_t SingleBreaks[] = {u'\n', u'\r', 0x2029, 0xfdd0, 0xfdd1};

bool isBreakChar(char16_t c) {
    return c <= u'\r' ? c == u'\n' || c == u'\r' : c == 0x2029 || c == 0xfdd0 || c == 0xfdd1;
}

// Text split into the document's lines: "\n" for every break, with the kind of each break, and
// where the text holds U+2028 as a character.
struct Lines {
    QString text;
    std::vector<char16_t> kinds;
    std::vector<int> literals;
};

Lines toLines(const QString& in) {
    Lines out;
    const qsizetype n = in.size();
    out.text = QString(n, Qt::Uninitialized);
    const char16_t* s = reinterpret_cast<const char16_t*>(in.constData());
    char16_t* o = reinterpret_cast<char16_t*>(out.text.data());
    qsizetype w = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (!isBreakChar(c)) {
            if (c == RichTextBox::PackedBreak) out.literals.push_back(int(w));
            o[w++] = c;
            continue;
        }
        o[w++] = u'\n';
        if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n') {
            out.kinds.push_back(CrLfKind);
            ++i;
        } else {
            out.kinds.push_back(c);
        }
    }
    out.text.truncate(w);
    return out;
}

// Joins short lines into blocks: a break of the base kind between lines of one block becomes a
// packed break. `kinds` is left with the kinds of the breaks between blocks; the result holds the
// packed breaks of each block.
std::vector<int> packLines(Lines& lines, char16_t base) {
    std::vector<int> packed(1, 0);
    char16_t* t = reinterpret_cast<char16_t*>(lines.text.data());
    const qsizetype size = lines.text.size();
    std::vector<char16_t> kinds;
    kinds.reserve(lines.kinds.size() / 2 + 1);
    qsizetype i = 0, blockStart = 0;
    int inBlock = 1;
    while (i < size && t[i] != u'\n')
        ++i;
    for (const char16_t kind : lines.kinds) {
        // The break at i; the line after it runs to the next one.
        qsizetype next = i + 1;
        while (next < size && t[next] != u'\n')
            ++next;
        if (kind == base && inBlock < RichTextBox::PackedLines &&
            next - blockStart <= RichTextBox::PackedCharacters) {
            t[i] = RichTextBox::PackedBreak;
            ++packed.back();
            ++inBlock;
        } else {
            kinds.push_back(kind);
            packed.push_back(0);
            blockStart = i + 1;
            inBlock = 1;
        }
        i = next;
    }
    lines.kinds = std::move(kinds);
    return packed;
}

} // namespace

char16_t RichTextBox::kindOf(const QTextCharFormat& f) const {
    return f.hasProperty(BreakKindProperty) ? char16_t(f.intProperty(BreakKindProperty))
                                            : m_text.baseKind;
}

void RichTextBox::markKind(QTextCharFormat& f, char16_t kind) const {
    if (kind == m_text.baseKind)
        f.clearProperty(BreakKindProperty);
    else
        f.setProperty(BreakKindProperty, int(kind));
}

void RichTextBox::invalidateCaches() {
    m_text.cacheValid = false;
    m_text.textBlockNumber = -1;
    m_text.textCache.clear();
    m_text.packedBlock = -1;
    m_text.length = -1;
    if (m_text.crlfCacheValid || !m_text.crlfCache.empty()) {
        m_text.crlfCacheValid = false;
        std::vector<int>().swap(m_text.crlfCache);
    }
}

void RichTextBox::onContentsChange(int position, int removed, int added) {
    if (m_applyingFormats || (m_preediting && removed == added)) return;
    // Before the layout lays the changed lines out, which it does next.
    if (!m_resetting) checkLongLines(position, added);
    invalidateCaches();
    if (!m_resetting) updateColors(position, removed, added);
    if (m_text.prefixValid) patchBreakTable(position, added);
    if (m_text.packedValid && !m_resetting) patchPackedTable(position, added);
    if (!m_resetting && !m_historyMove && !m_mending) {
        // Where the action's edits began and ended, for mendBreakPairs.
        if (m_mendFrom < 0) {
            m_mendFrom = position;
            m_mendTo = position + added;
        } else {
            m_mendFrom = std::min(m_mendFrom, position);
            m_mendTo = std::max(m_mendTo + added - removed, position + added);
        }
    }
    if (!m_resetting) noteTextChange();
}

void RichTextBox::fitWrapping(bool anywhere) {
    m_wrapAnywhere = anywhere;
    const QTextOption::WrapMode mode =
        anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode) setWordWrapMode(mode);
}

void RichTextBox::checkLongLines(int position, int added) {
    // An edit can only make such a stretch where it touched the text, and none was there before
    // (once there is one, the text wraps anywhere until another text is set): a stretch too
    // long is one that reaches into the edit, so only that much on either side of it is read.
    if (m_wrapAnywhere) return;
    const QTextDocument* d = document();
    const int end = d->characterCount() - 1;
    const QTextBlock last = d->findBlock(std::clamp(position + added, 0, end));
    constexpr int margin = LongestUnbreakable + 2;
    for (QTextBlock b = d->findBlock(std::clamp(position, 0, end)); b.isValid(); b = b.next()) {
        if (b.length() > LongestUnbreakable) {
            const QString line = b.text();
            const int from = std::max(0, position - b.position() - margin);
            const int to = std::min(int(line.size()), position + added - b.position() + margin);
            if (to - from > LongestUnbreakable &&
                hasUnbreakableRun(QStringView(line).mid(from, to - from))) {
                fitWrapping(true);
                return;
            }
        }
        if (b == last) break;
    }
}

void RichTextBox::patchBreakTable(int position, int added) {
    // Only the breaks the change put in are read from the document: those before it stay, those
    // after it move by the change in the line count. Reading every break costs a search per line.
    const QTextDocument* d = document();
    const int blocks = d->blockCount(), oldBlocks = int(m_text.breakKinds.size());
    const int delta = blocks - oldBlocks;
    // A change at the end can take in the closing separator, which is part of the last line.
    const int end = d->characterCount() - 1;
    const QTextBlock firstBlock = d->findBlock(std::clamp(position, 0, end));
    const int first = firstBlock.blockNumber();
    const int last = d->findBlock(std::clamp(position + added, 0, end)).blockNumber();
    if (delta == 0 && first == last) return;
    const int lastOld = last - delta; // the line whose break now ends line `last`
    if (int(m_text.crlfPrefix.size()) != oldBlocks + 1 || first < 0 || lastOld < first ||
        lastOld >= oldBlocks) {
        m_text.prefixValid = false;
        return;
    }
    std::vector<char16_t> put;
    put.reserve(last - first);
    for (QTextBlock b = firstBlock; int(put.size()) < last - first; b = b.next())
        put.push_back(kindOf(b.next().charFormat()));
    m_text.breakKinds.erase(m_text.breakKinds.begin() + first, m_text.breakKinds.begin() + lastOld);
    m_text.breakKinds.insert(m_text.breakKinds.begin() + first, put.begin(), put.end());
    m_text.crlfPrefix.resize(blocks + 1);
    for (int n = first; n < blocks; ++n)
        m_text.crlfPrefix[n + 1] =
            m_text.crlfPrefix[n] + (n < blocks - 1 && m_text.breakKinds[n] == CrLfKind);
}

void RichTextBox::noteOtherBreaks() {
    if (m_text.mayHaveOther) return;
    // Until now every break was CR LF: the table needs no reading of the document.
    m_text.mayHaveOther = true;
    const int blocks = document()->blockCount();
    m_text.breakKinds.assign(blocks, CrLfKind);
    m_text.crlfPrefix.resize(blocks + 1);
    for (int n = 0; n <= blocks; ++n)
        m_text.crlfPrefix[n] = std::min(n, blocks - 1);
    m_text.prefixValid = true;
}

void RichTextBox::ensureBreakTable() const {
    const int blocks = document()->blockCount();
    if (m_text.prefixValid && int(m_text.crlfPrefix.size()) == blocks + 1 &&
        int(m_text.breakKinds.size()) == blocks)
        return;
    m_text.crlfPrefix.assign(1, 0);
    m_text.crlfPrefix.reserve(blocks + 1);
    m_text.breakKinds.clear();
    m_text.breakKinds.reserve(blocks);
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const QTextBlock next = b.next();
        const char16_t kind = next.isValid() ? kindOf(next.charFormat()) : CrLfKind;
        m_text.breakKinds.push_back(kind);
        m_text.crlfPrefix.push_back(m_text.crlfPrefix.back() +
                                    (next.isValid() && kind == CrLfKind));
    }
    m_text.prefixValid = true;
}

char16_t RichTextBox::breakKind(int n) const {
    if (!m_text.mayHaveOther) return CrLfKind;
    ensureBreakTable();
    return n >= 0 && n < int(m_text.breakKinds.size()) ? m_text.breakKinds[n] : CrLfKind;
}

int RichTextBox::crlfBreaksBefore(int n) const {
    const int packed = m_text.baseKind == CrLfKind ? packedBefore(n) : 0;
    if (!m_text.mayHaveOther) return n + packed;
    ensureBreakTable();
    return m_text.crlfPrefix[std::clamp(n, 0, int(m_text.crlfPrefix.size()) - 1)] + packed;
}

// ---- packed breaks --------------------------------------------------------------------------

template <class F> void RichTextBox::forEachLineSeparator(const QTextBlock& block, F&& f) const {
    // A U+2028 of the text carries its mark in its fragment's format.
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid()) continue;
        const bool literal = frag.charFormat().hasProperty(LiteralProperty);
        const QString t = frag.text();
        for (qsizetype i = 0; i < t.size(); ++i)
            if (t.at(i) == PackedBreak) f(frag.position() + int(i), literal);
    }
}

void RichTextBox::findPackedBreaks(const QTextBlock& block, std::vector<int>& out) const {
    out.clear();
    if (!m_text.mayHaveLiteral) {
        const QString t = block.text();
        for (qsizetype i = 0; i < t.size(); ++i)
            if (t.at(i) == PackedBreak) out.push_back(int(i));
        return;
    }
    forEachLineSeparator(block, [&](int position, bool literal) {
        if (!literal) out.push_back(position - block.position());
    });
}

const std::vector<int>& RichTextBox::packedBreaks(const QTextBlock& block, int number) const {
    if (m_text.packedBlock != number) {
        m_text.packedBlock = number;
        if (packedBefore(number + 1) == packedBefore(number))
            m_text.packedCache.clear();
        else
            findPackedBreaks(block, m_text.packedCache);
    }
    return m_text.packedCache;
}

int RichTextBox::packedBeforeInBlock(const QTextBlock& block, int positionInBlock) const {
    const std::vector<int>& seps = packedBreaks(block, block.blockNumber());
    return int(std::lower_bound(seps.begin(), seps.end(), positionInBlock) - seps.begin());
}

void RichTextBox::ensurePackedTable() const {
    const QTextDocument* d = document();
    const int blocks = d->blockCount();
    if (m_text.packedValid && int(m_text.packedPrefix.size()) == blocks + 1) return;
    m_text.packedPrefix.assign(1, 0);
    m_text.packedPrefix.reserve(blocks + 1);
    if (!m_text.mayHaveLiteral) {
        // One pass over the raw text, blocks ending at their separators.
        const QString raw = d->toRawText();
        int count = 0;
        for (const QChar c : raw) {
            if (c == PackedBreak) {
                ++count;
            } else if (c == QChar::ParagraphSeparator) {
                m_text.packedPrefix.push_back(m_text.packedPrefix.back() + count);
                count = 0;
            }
        }
        m_text.packedPrefix.push_back(m_text.packedPrefix.back() + count);
        m_text.packedPrefix.resize(blocks + 1, m_text.packedPrefix.back());
    } else {
        std::vector<int> seps;
        for (QTextBlock b = d->begin(); b.isValid(); b = b.next()) {
            findPackedBreaks(b, seps);
            m_text.packedPrefix.push_back(m_text.packedPrefix.back() + int(seps.size()));
        }
    }
    m_text.packedValid = true;
}

int RichTextBox::packedBefore(int n) const {
    ensurePackedTable();
    return m_text.packedPrefix[std::clamp(n, 0, int(m_text.packedPrefix.size()) - 1)];
}

void RichTextBox::patchPackedTable(int position, int added) {
    // The blocks the change left are counted again; those before it keep their counts, those
    // after it move by the change in the block count.
    const QTextDocument* d = document();
    const int blocks = d->blockCount(), oldBlocks = int(m_text.packedPrefix.size()) - 1;
    const int delta = blocks - oldBlocks;
    const int end = d->characterCount() - 1;
    const QTextBlock firstBlock = d->findBlock(std::clamp(position, 0, end));
    const int first = firstBlock.blockNumber();
    const int last = d->findBlock(std::clamp(position + added, 0, end)).blockNumber();
    const int lastOld = last - delta;
    if (oldBlocks < 1 || first < 0 || lastOld < first || lastOld >= oldBlocks) {
        m_text.packedValid = false;
        return;
    }
    // The entries of the blocks the change left are put in place of the old ones; those after
    // them move by the change in their count, which a typed character leaves as it was.
    std::vector<int> put;
    put.reserve(last - first + 1);
    std::vector<int> seps;
    int sum = m_text.packedPrefix[first];
    QTextBlock b = firstBlock;
    for (int n = first; n <= last && b.isValid(); ++n, b = b.next()) {
        findPackedBreaks(b, seps);
        sum += int(seps.size());
        put.push_back(sum);
    }
    if (int(put.size()) != last - first + 1) {
        m_text.packedValid = false;
        return;
    }
    const int shift = sum - m_text.packedPrefix[lastOld + 1];
    m_text.packedPrefix.erase(m_text.packedPrefix.begin() + first + 1,
                              m_text.packedPrefix.begin() + lastOld + 2);
    m_text.packedPrefix.insert(m_text.packedPrefix.begin() + first + 1, put.begin(), put.end());
    if (shift != 0)
        for (size_t n = size_t(last) + 2; n < m_text.packedPrefix.size(); ++n)
            m_text.packedPrefix[n] += shift;
    if (int(m_text.packedPrefix.size()) != blocks + 1) m_text.packedValid = false;
}

int RichTextBox::lineNumberOf(const QTextBlock& block) const {
    const int n = block.blockNumber();
    return n + packedBefore(n);
}

bool RichTextBox::startsLine(const QTextBlock& block, int positionInBlock) const {
    if (positionInBlock <= 0) return true;
    const std::vector<int>& seps = packedBreaks(block, block.blockNumber());
    return std::binary_search(seps.begin(), seps.end(), positionInBlock - 1);
}

std::pair<int, int> RichTextBox::lineAndColumn(int docPosition) const {
    const QTextBlock b = document()->findBlock(docPosition);
    if (!b.isValid()) return {0, 0};
    const int inBlock = docPosition - b.position();
    const std::vector<int>& seps = packedBreaks(b, b.blockNumber());
    const int k = int(std::lower_bound(seps.begin(), seps.end(), inBlock) - seps.begin());
    const int lineStart = k == 0 ? 0 : seps[k - 1] + 1;
    return {lineNumberOf(b) + k, inBlock - lineStart};
}

int RichTextBox::lineCount() const {
    const int blocks = document()->blockCount();
    return blocks + packedBefore(blocks);
}

// ---- lines ----------------------------------------------------------------------------------

char16_t RichTextBox::breakKindAround(int docFrom, int docTo) const {
    // Every break is CR LF, packed ones included.
    if (!m_text.mayHaveOther) return CrLfKind;
    // A packed break is of the base kind, which is one a key can type. A block's own format
    // holds the kind of the break before it, and the nearest such break is usually a line away:
    // a walk costs less than building the table after an edit.
    auto typable = [](char16_t k) { return k == CrLfKind || k == u'\n' || k == u'\r'; };
    auto kindBefore = [this](const QTextBlock& b) { return kindOf(b.charFormat()); };
    auto hasPacked = [this](const QTextBlock& b) {
        const int n = b.blockNumber();
        return packedBefore(n + 1) > packedBefore(n);
    };
    const QTextDocument* d = document();
    const QTextBlock from = d->findBlock(docFrom), to = d->findBlock(docTo);
    if (packedBeforeInBlock(from, docFrom - from.position()) > 0) return m_text.baseKind;
    for (QTextBlock b = from; b.previous().isValid(); b = b.previous()) {
        if (const char16_t k = kindBefore(b); typable(k)) return k;
        if (hasPacked(b.previous())) return m_text.baseKind;
    }
    const std::vector<int>& seps = packedBreaks(to, to.blockNumber());
    if (!seps.empty() && seps.back() >= docTo - to.position()) return m_text.baseKind;
    for (QTextBlock b = to.next(); b.isValid(); b = b.next()) {
        if (const char16_t k = kindBefore(b); typable(k)) return k;
        if (hasPacked(b)) return m_text.baseKind;
    }
    return CrLfKind;
}

int RichTextBox::textLength() const {
    if (m_text.length < 0) {
        const QTextDocument* d = document();
        const int blocks = d->blockCount();
        // The breaks before the last block, and the last block's own packed ones.
        const int lastPacked = packedBefore(blocks) - packedBefore(blocks - 1);
        m_text.length = d->characterCount() - 1 + crlfBreaksBefore(blocks - 1) +
                        (m_text.baseKind == CrLfKind ? lastPacked : 0);
    }
    return m_text.length;
}

RichTextBox::BlockInfo RichTextBox::infoFor(const QTextBlock& block, int number, int index) const {
    const std::vector<int>& seps = packedBreaks(block, number);
    const int count = int(seps.size());
    index = std::clamp(index, 0, count);
    const int inStart = index == 0 ? 0 : seps[index - 1] + 1;
    const bool packed = index < count;
    const int inEnd = packed ? seps[index] : block.length() - 1;
    const bool last = !packed && !block.next().isValid();
    const char16_t kind = packed ? m_text.baseKind : last ? CrLfKind : breakKind(number);
    const int width = last ? 0 : kind == CrLfKind ? 2 : 1;
    const int start = block.position() + inStart + crlfBreaksBefore(number) +
                      (m_text.baseKind == CrLfKind ? index : 0);
    return {block, number, index, block.position() + inStart, start, inEnd - inStart,
            width, kind,   packed};
}

RichTextBox::BlockInfo RichTextBox::nextLine(const BlockInfo& line) const {
    if (line.packed) return infoFor(line.block, line.number, line.index + 1);
    const QTextBlock next = line.block.next();
    if (!next.isValid()) return BlockInfo{};
    return infoFor(next, line.number + 1);
}

RichTextBox::BlockInfo RichTextBox::blockAtOffset(int offset) const {
    offset = std::clamp(offset, 0, textLength());
    auto inside = [offset](const BlockInfo& b) {
        return offset >= b.start &&
               (offset < b.start + b.length + b.breakWidth || b.breakWidth == 0);
    };
    // Scans move forward a few lines at a time; walk instead of searching.
    auto walk = [&](BlockInfo b, int steps) -> std::optional<BlockInfo> {
        for (int step = 0; step < steps; ++step) {
            if (inside(b)) return b;
            if (b.breakWidth == 0 || offset < b.start) return std::nullopt;
            b = nextLine(b);
            if (!b.block.isValid()) return std::nullopt;
        }
        return std::nullopt;
    };
    if (m_text.cacheValid && m_text.cache.block.isValid()) {
        if (inside(m_text.cache)) return m_text.cache;
        if (const std::optional<BlockInfo> b = walk(m_text.cache, 64)) {
            m_text.cache = *b;
            return m_text.cache;
        }
    }
    const QTextDocument* d = document();
    int lo = 0, hi = d->blockCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (d->findBlockByNumber(mid).position() + crlfBreaksBefore(mid) <= offset)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock block = d->findBlockByNumber(lo);
    BlockInfo b = infoFor(block, lo);
    while (!inside(b) && b.packed)
        b = infoFor(block, lo, b.index + 1);
    m_text.cache = b;
    m_text.cacheValid = true;
    return m_text.cache;
}

int RichTextBox::toDocPosition(int offset) const {
    const BlockInfo b = blockAtOffset(offset);
    const int col = std::clamp(offset, 0, textLength()) - b.start;
    if (col <= b.length) return b.docStart + col;
    return b.docStart + b.length + 1; // between CR and LF: after the break
}

int RichTextBox::toOffset(int pos) const {
    if (m_text.cacheValid && m_text.cache.block.isValid() && pos >= m_text.cache.docStart &&
        pos <= m_text.cache.docStart + m_text.cache.length)
        return m_text.cache.start + (pos - m_text.cache.docStart);
    const QTextBlock b = document()->findBlock(pos);
    if (!b.isValid()) return textLength();
    const int packed = m_text.baseKind == CrLfKind ? packedBeforeInBlock(b, pos - b.position()) : 0;
    return pos + crlfBreaksBefore(b.blockNumber()) + packed;
}

QStringView RichTextBox::blockText(const BlockInfo& info) const {
    if (m_text.textBlockNumber != info.number) {
        m_text.textCache = info.block.text();
        m_text.textBlockNumber = info.number;
    }
    return QStringView(m_text.textCache).mid(info.docStart - info.block.position(), info.length);
}

std::vector<int> RichTextBox::literalPositions() const {
    std::vector<int> out;
    if (!m_text.mayHaveLiteral) return out;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        forEachLineSeparator(b, [&](int position, bool literal) {
            if (literal) out.push_back(position);
        });
    return out;
}

template <class F> void RichTextBox::forEachBreak(const QString& raw, F&& f) const {
    if (m_text.mayHaveOther) ensureBreakTable();
    const qsizetype kinds = m_text.mayHaveOther ? qsizetype(m_text.breakKinds.size()) : 0;
    const std::vector<int> literals = literalPositions();
    auto literal = literals.cbegin();
    const char16_t* in = reinterpret_cast<const char16_t*>(raw.constData());
    qsizetype line = 0;
    for (qsizetype i = 0, n = raw.size(); i < n; ++i) {
        if (in[i] == QChar::ParagraphSeparator) {
            f(i, line < kinds ? m_text.breakKinds[line] : CrLfKind);
            ++line;
        } else if (in[i] == PackedBreak) {
            while (literal != literals.cend() && *literal < i)
                ++literal;
            if (literal == literals.cend() || *literal != i) f(i, m_text.baseKind);
        }
    }
}

const std::vector<int>& RichTextBox::crlfBreakPositions() const {
    if (m_text.crlfCacheValid) return m_text.crlfCache;
    m_text.crlfCache.clear();
    forEachBreak(document()->toRawText(), [this](qsizetype i, char16_t kind) {
        if (kind == CrLfKind) m_text.crlfCache.push_back(int(i));
    });
    m_text.crlfCacheValid = true;
    return m_text.crlfCache;
}

QString RichTextBox::text() const {
    // The raw text in one sized pass, each break widened to its own kind.
    const QString raw = document()->toRawText();
    const char16_t* in = reinterpret_cast<const char16_t*>(raw.constData());
    QString out(textLength(), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    char16_t* const outEnd = o + out.size();
    auto copyTo = [&](qsizetype& from, qsizetype to) {
        const qsizetype n = std::min(to - from, qsizetype(outEnd - o));
        std::copy(in + from, in + from + n, o);
        o += n;
        from = to;
    };
    // Where the CR LF breaks are comes for little along the way; a colouring pass that follows
    // needs it.
    m_text.crlfCache.clear();
    qsizetype copied = 0;
    forEachBreak(raw, [&](qsizetype i, char16_t kind) {
        copyTo(copied, i);
        ++copied;
        if (o == outEnd) return;
        if (kind != CrLfKind) {
            *o++ = kind;
            return;
        }
        m_text.crlfCache.push_back(int(i));
        *o++ = u'\r';
        if (o < outEnd) *o++ = u'\n';
    });
    copyTo(copied, raw.size());
    m_text.crlfCacheValid = o == outEnd;
    return out;
}

void RichTextBox::setText(const QString& text) {
    // Inside a replacement the text it replaces is put aside first, for Undo.
    if (m_replaceDepth > 0 && !m_replaced) startReplacement();
    m_paint.clear();
    m_typingColor.reset();
    Lines lines = toLines(text);
    m_text.prefixValid = false;
    m_text.packedValid = false;
    m_resetting = true;
    // The most common kind goes unmarked; only the breaks of other kinds get a mark, outside
    // the undo history.
    qsizetype counts[std::size(SingleBreaks)] = {};
    for (char16_t kind : lines.kinds)
        if (kind != CrLfKind)
            ++counts[std::find(std::begin(SingleBreaks), std::end(SingleBreaks), kind) -
                     std::begin(SingleBreaks)];
    const qsizetype* most = std::max_element(std::begin(counts), std::end(counts));
    m_text.mayHaveOther = *most > 0;
    m_text.baseKind = *most * 2 > qsizetype(lines.kinds.size())
                          ? SingleBreaks[most - std::begin(counts)]
                          : CrLfKind;
    // What the new text's layout depends on is settled over no text at all: a change of the
    // wrapping width or mode lays out every line the document holds.
    m_comingLines = int(lines.kinds.size()) + 1;
    // Only breaks a key can type are packed: those are the ones an edit puts beside them.
    std::vector<int> packed =
        m_text.baseKind == CrLfKind || m_text.baseKind == u'\n' || m_text.baseKind == u'\r'
            ? packLines(lines, m_text.baseKind)
            : std::vector<int>(lines.kinds.size() + 1, 0);
    m_text.mayHaveLiteral = !lines.literals.empty();
    // The packed breaks of every block are known here: set for what asks while the text goes
    // in (the caret's line), and again after, in case something asked while the document was
    // empty. The literal U+2028 are not among them.
    std::vector<int> packedPrefix(1, 0);
    packedPrefix.reserve(packed.size() + 1);
    for (const int c : packed)
        packedPrefix.push_back(packedPrefix.back() + c);
    if (document()->characterCount() > 1) document()->clear();
    fitWrapping(hasUnbreakableRun(lines.text));
    emit textAboutToBeSet(m_comingLines);
    m_text.packedPrefix = packedPrefix;
    m_text.packedValid = true;
    document()->setPlainText(lines.text);
    m_comingLines = -1;
    m_resetting = false;
    m_text.prefixValid = false;
    if (m_text.mayHaveOther || m_text.mayHaveLiteral) {
        QTextDocument* d = document();
        const bool undo = d->isUndoRedoEnabled();
        d->setUndoRedoEnabled(false);
        m_applyingFormats = true;
        QTextCursor c(d);
        auto mark = [&c](int pos, const QTextCharFormat& f) {
            c.setPosition(pos);
            c.setPosition(pos + 1, QTextCursor::KeepAnchor);
            c.setCharFormat(f);
        };
        if (m_text.mayHaveOther) {
            QTextBlock b = d->begin();
            for (char16_t kind : lines.kinds) {
                if (kind != m_text.baseKind) {
                    QTextCharFormat f;
                    markKind(f, kind);
                    mark(b.position() + b.length() - 1, f);
                }
                b = b.next();
            }
        }
        QTextCharFormat literal;
        literal.setProperty(LiteralProperty, true);
        for (const int pos : lines.literals)
            mark(pos, literal);
        m_applyingFormats = false;
        d->setUndoRedoEnabled(undo);
    }
    invalidateCaches();
    m_text.packedPrefix = std::move(packedPrefix);
    m_text.packedValid = int(m_text.packedPrefix.size()) == document()->blockCount() + 1;
    if (m_text.mayHaveOther) {
        // The kind of every break is known here; asking the document for it costs a search per
        // line. Entry n counts the CR LF breaks before block n; the last block has no break.
        m_text.crlfPrefix.assign(1, 0);
        m_text.crlfPrefix.reserve(lines.kinds.size() + 2);
        for (char16_t kind : lines.kinds)
            m_text.crlfPrefix.push_back(m_text.crlfPrefix.back() + (kind == CrLfKind));
        m_text.crlfPrefix.push_back(m_text.crlfPrefix.back());
        m_text.breakKinds = std::move(lines.kinds);
        m_text.breakKinds.push_back(CrLfKind);
        const int blocks = document()->blockCount();
        m_text.prefixValid =
            int(m_text.crlfPrefix.size()) == blocks + 1 && int(m_text.breakKinds.size()) == blocks;
    }
    resetColors();
    if (coloring()) {
        m_vStart = 0;
        m_vLength = 0;
    }
    // Set outside a replacement, the text starts afresh; inside one, it is the replacement's.
    resetHistory(!m_replaced);
    emit textEdited();
}

void RichTextBox::insertConverted(QTextCursor& c, const QString& text, QTextCharFormat format) {
    format.clearProperty(BreakKindProperty);
    format.clearProperty(LiteralProperty);
    const Lines lines = toLines(text);
    // A U+2028 of the text goes in as a character, marked so; before the edit, whose signals
    // count packed breaks.
    QTextCharFormat literal = format;
    if (!lines.literals.empty()) {
        m_text.mayHaveLiteral = true;
        literal.setProperty(LiteralProperty, true);
    }
    auto insert = [&](QStringView piece) {
        qsizetype from = 0;
        for (qsizetype at; (at = piece.indexOf(QChar(PackedBreak), from)) >= 0; from = at + 1) {
            if (at > from) c.insertText(piece.mid(from, at - from).toString(), format);
            c.insertText(QString(QChar(PackedBreak)), literal);
        }
        if (from < piece.size()) c.insertText(piece.mid(from).toString(), format);
    };
    if (lines.kinds.empty() && lines.literals.empty()) {
        c.insertText(lines.text, format);
        return;
    }
    // Before the edit: its signals can ask for offsets while it is under way.
    if (std::any_of(lines.kinds.begin(), lines.kinds.end(),
                    [](char16_t kind) { return kind != CrLfKind; }))
        noteOtherBreaks();
    c.beginEditBlock();
    if (c.hasSelection()) c.removeSelectedText();
    qsizetype from = 0;
    for (char16_t kind : lines.kinds) {
        const qsizetype at = lines.text.indexOf(u'\n', from);
        if (at > from) insert(QStringView(lines.text).mid(from, at - from));
        QTextCharFormat f = format;
        markKind(f, kind);
        c.insertBlock(c.blockFormat(), f);
        from = at + 1;
    }
    if (from < lines.text.size()) insert(QStringView(lines.text).mid(from));
    c.endEditBlock();
    invalidateCaches();
}

QChar RichTextBox::charAt(int offset) const {
    if (offset < 0 || offset >= textLength()) return {};
    const BlockInfo b = blockAtOffset(offset);
    const int col = offset - b.start;
    if (col < b.length) return document()->characterAt(b.docStart + col);
    if (b.breakWidth == 2) return col == b.length ? QChar(u'\r') : QChar(u'\n');
    return QChar(b.breakChar);
}

int RichTextBox::find(const QString& needle, int from) const {
    return findBefore(needle, from, std::numeric_limits<int>::max());
}

int RichTextBox::findBefore(const QString& needle, int from, int end) const {
    if (needle.isEmpty()) return -1;
    from = std::max(from, 0);
    end = std::min(end, textLength());
    if (from >= end) return -1;
    if (std::any_of(needle.begin(), needle.end(),
                    [](QChar c) { return isBreakChar(c.unicode()); })) {
        const int i = int(text().indexOf(needle, from));
        return i < end ? i : -1;
    }
    // A needle without line-break characters never spans a break: search line by line.
    BlockInfo b = blockAtOffset(from);
    int col = std::max(0, from - b.start);
    for (;;) {
        if (col < b.length) {
            const int i = int(blockText(b).indexOf(needle, col));
            if (i >= 0) return b.start + i < end ? b.start + i : -1;
        }
        if (b.breakWidth == 0 || b.start + b.length + b.breakWidth >= end) return -1;
        b = nextLine(b);
        if (!b.block.isValid()) return -1;
        col = 0;
    }
}

QString RichTextBox::textRange(int from, int length) const {
    QString out;
    from = std::max(from, 0);
    const int end = std::min(from + std::max(length, 0), textLength());
    if (from >= end) return out;
    out.reserve(end - from);
    BlockInfo b = blockAtOffset(from);
    int pos = from;
    while (pos < end) {
        const int col = pos - b.start;
        if (col < b.length) {
            const int take = std::min(b.length - col, end - pos);
            out += blockText(b).mid(col, take);
            pos += take;
            continue;
        }
        if (col == b.length && b.breakWidth == 2) {
            out += u'\r';
            ++pos;
            continue;
        }
        out += b.breakWidth == 2 ? u'\n' : b.breakChar;
        ++pos;
        b = nextLine(b);
        if (!b.block.isValid()) break;
    }
    return out;
}

bool RichTextBox::loadFile(const QString& path, QString* error, TextEncoding* encoding) {
    QByteArray bytes;
    if (!readFileBytes(path, &bytes, error)) return false;
    if (!isRtf(bytes)) {
        DecodedText decoded = decodeText(bytes);
        setText(decoded.text);
        if (encoding) *encoding = decoded.encoding;
        return true;
    }
    if (encoding) *encoding = TextEncoding::utf8();
    // A rich-text file comes in as its text in its colours, which are part of the load and
    // not a step of the (new) undo history.
    const RtfText rich = readRtf(bytes);
    setText(rich.text);
    if (!rich.colors.empty()) {
        std::vector<ColorStore::Run> runs;
        for (const RtfText::Run& r : rich.colors)
            runs.push_back({r.from, r.to, r.color});
        int line = 0, lineStart = 0;
        const std::vector<ColorStore::Run> doc = toDocRuns(runs, &line, &lineStart);
        const bool undo = document()->isUndoRedoEnabled();
        document()->setUndoRedoEnabled(false);
        paintRuns(doc, line, lineStart);
        document()->setUndoRedoEnabled(undo);
    }
    return true;
}

} // namespace platform
