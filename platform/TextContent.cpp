// The text model of the rich text control: CR LF offsets and lines over a document whose blocks
// hold a line or a few packed ones, and the tables of break kinds and packed breaks kept in step
// with its edits.

#include "platform/TextContent.h"

#include "platform/Memory.h"

#include <QTextDocument>
#include <QtGui/private/qtextdocument_p.h>
#include <algorithm>
#include <optional>

namespace platform {

char16_t TextContent::kindOf(const QTextCharFormat& f) const {
    return f.hasProperty(BreakKindProperty) ? char16_t(f.intProperty(BreakKindProperty)) : baseKind;
}

void TextContent::markKind(QTextCharFormat& f, char16_t kind) const {
    if (kind == baseKind)
        f.clearProperty(BreakKindProperty);
    else
        f.setProperty(BreakKindProperty, int(kind));
}

void TextContent::invalidateCaches() {
    cacheValid = false;
    textBlockNumber = -1;
    textCache.clear();
    packedBlock = -1;
    length = -1;
    if (crlfCacheValid || !crlfCache.empty()) {
        crlfCacheValid = false;
        std::vector<int>().swap(crlfCache);
    }
}

namespace {

// What a break adds to the CR LF offsets beyond its one document position.
int breakWeight(char16_t kind, bool exists) {
    if (!exists) return 0;
    return kind == TextContent::CrLfKind ? 1 : kind == TextContent::JoinKind ? -1 : 0;
}

} // namespace

void TextContent::patchBreakTable(int position, int added) {
    // Only the breaks the change put in are read from the document: those before it stay, those
    // after it move by the change in the line count. Reading every break costs a search per line.
    const QTextDocument* d = doc;
    const int blocks = d->blockCount(), oldBlocks = int(breakKinds.size());
    const int delta = blocks - oldBlocks;
    // A change at the end can take in the closing separator, which is part of the last line.
    const int end = d->characterCount() - 1;
    const QTextBlock firstBlock = d->findBlock(std::clamp(position, 0, end));
    const int first = firstBlock.blockNumber();
    const int last = d->findBlock(std::clamp(position + added, 0, end)).blockNumber();
    if (delta == 0 && first == last) return;
    const int lastOld = last - delta; // the line whose break now ends line `last`
    if (int(crlfPrefix.size()) != oldBlocks + 1 || int(joinPrefix.size()) != oldBlocks + 1 ||
        first < 0 || lastOld < first || lastOld >= oldBlocks) {
        prefixValid = false;
        return;
    }
    std::vector<char16_t> put;
    put.reserve(last - first);
    for (QTextBlock b = firstBlock; int(put.size()) < last - first; b = b.next())
        put.push_back(kindOf(b.next().charFormat()));
    breakKinds.erase(breakKinds.begin() + first, breakKinds.begin() + lastOld);
    breakKinds.insert(breakKinds.begin() + first, put.begin(), put.end());
    crlfPrefix.resize(blocks + 1);
    joinPrefix.resize(blocks + 1);
    for (int n = first; n < blocks; ++n) {
        const char16_t kind = n < blocks - 1 ? breakKinds[n] : CrLfKind;
        crlfPrefix[n + 1] = crlfPrefix[n] + breakWeight(kind, n < blocks - 1);
        joinPrefix[n + 1] = joinPrefix[n] + (kind == JoinKind);
    }
}

void TextContent::noteOtherBreaks() {
    if (mayHaveOther) return;
    // Until now every break was CR LF: the table needs no reading of the document.
    mayHaveOther = true;
    const int blocks = doc->blockCount();
    breakKinds.assign(blocks, CrLfKind);
    crlfPrefix.resize(blocks + 1);
    for (int n = 0; n <= blocks; ++n)
        crlfPrefix[n] = std::min(n, blocks - 1);
    joinPrefix.assign(blocks + 1, 0);
    prefixValid = true;
}

void TextContent::ensureBreakTable() const {
    const int blocks = doc->blockCount();
    if (prefixValid && int(crlfPrefix.size()) == blocks + 1 && int(breakKinds.size()) == blocks &&
        int(joinPrefix.size()) == blocks + 1)
        return;
    crlfPrefix.assign(1, 0);
    crlfPrefix.reserve(blocks + 1);
    joinPrefix.assign(1, 0);
    joinPrefix.reserve(blocks + 1);
    breakKinds.clear();
    breakKinds.reserve(blocks);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextBlock next = b.next();
        const char16_t kind = next.isValid() ? kindOf(next.charFormat()) : CrLfKind;
        breakKinds.push_back(kind);
        crlfPrefix.push_back(crlfPrefix.back() + breakWeight(kind, next.isValid()));
        joinPrefix.push_back(joinPrefix.back() + (kind == JoinKind));
    }
    prefixValid = true;
}

char16_t TextContent::breakKind(int n) const {
    if (!mayHaveOther) return CrLfKind;
    ensureBreakTable();
    return n >= 0 && n < int(breakKinds.size()) ? breakKinds[n] : CrLfKind;
}

int TextContent::crlfBreaksBefore(int n) const {
    const int packed = baseKind == CrLfKind ? packedBefore(n) : 0;
    if (!mayHaveOther) return n + packed;
    ensureBreakTable();
    return crlfPrefix[std::clamp(n, 0, int(crlfPrefix.size()) - 1)] + packed;
}

int TextContent::joinsBefore(int n) const {
    if (!mayHaveJoins) return 0;
    ensureBreakTable();
    return joinPrefix[std::clamp(n, 0, int(joinPrefix.size()) - 1)];
}

bool TextContent::afterJoin(int n) const {
    return mayHaveJoins && n > 0 && breakKind(n - 1) == JoinKind;
}

template <class F> void TextContent::forEachLineSeparator(const QTextBlock& block, F&& f) const {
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

void TextContent::findPackedBreaks(const QTextBlock& block, std::vector<int>& out) const {
    out.clear();
    if (!mayHaveLiteral) {
        const QString t = block.text();
        for (qsizetype i = 0; i < t.size(); ++i)
            if (t.at(i) == PackedBreak) out.push_back(int(i));
        return;
    }
    forEachLineSeparator(block, [&](int position, bool literal) {
        if (!literal) out.push_back(position - block.position());
    });
}

const std::vector<int>& TextContent::packedBreaks(const QTextBlock& block, int number) const {
    if (packedBlock != number) {
        packedBlock = number;
        if (packedBefore(number + 1) == packedBefore(number))
            packedCache.clear();
        else
            findPackedBreaks(block, packedCache);
    }
    return packedCache;
}

int TextContent::packedBeforeInBlock(const QTextBlock& block, int positionInBlock) const {
    const std::vector<int>& seps = packedBreaks(block, block.blockNumber());
    return int(std::lower_bound(seps.begin(), seps.end(), positionInBlock) - seps.begin());
}

void TextContent::ensurePackedTable() const {
    const QTextDocument* d = doc;
    const int blocks = d->blockCount();
    if (packedValid && int(packedPrefix.size()) == blocks + 1) return;
    packedPrefix.assign(1, 0);
    packedPrefix.reserve(blocks + 1);
    if (!mayHaveLiteral) {
        // One pass over the raw text, blocks ending at their separators.
        const QString raw = d->toRawText();
        int count = 0;
        for (const QChar c : raw) {
            if (c == PackedBreak) {
                ++count;
            } else if (c == QChar::ParagraphSeparator) {
                packedPrefix.push_back(packedPrefix.back() + count);
                count = 0;
            }
        }
        packedPrefix.push_back(packedPrefix.back() + count);
        packedPrefix.resize(blocks + 1, packedPrefix.back());
    } else {
        std::vector<int> seps;
        for (QTextBlock b = d->begin(); b.isValid(); b = b.next()) {
            findPackedBreaks(b, seps);
            packedPrefix.push_back(packedPrefix.back() + int(seps.size()));
        }
    }
    packedValid = true;
}

int TextContent::packedBefore(int n) const {
    ensurePackedTable();
    return packedPrefix[std::clamp(n, 0, int(packedPrefix.size()) - 1)];
}

void TextContent::patchPackedTable(int position, int added) {
    // The blocks the change left are counted again; those before it keep their counts, those
    // after it move by the change in the block count.
    const QTextDocument* d = doc;
    const int blocks = d->blockCount(), oldBlocks = int(packedPrefix.size()) - 1;
    const int delta = blocks - oldBlocks;
    const int end = d->characterCount() - 1;
    const QTextBlock firstBlock = d->findBlock(std::clamp(position, 0, end));
    const int first = firstBlock.blockNumber();
    const int last = d->findBlock(std::clamp(position + added, 0, end)).blockNumber();
    const int lastOld = last - delta;
    if (oldBlocks < 1 || first < 0 || lastOld < first || lastOld >= oldBlocks) {
        packedValid = false;
        return;
    }
    // The entries of the blocks the change left are put in place of the old ones; those after
    // them move by the change in their count, which a typed character leaves as it was.
    std::vector<int> put;
    put.reserve(last - first + 1);
    std::vector<int> seps;
    int sum = packedPrefix[first];
    QTextBlock b = firstBlock;
    for (int n = first; n <= last && b.isValid(); ++n, b = b.next()) {
        findPackedBreaks(b, seps);
        sum += int(seps.size());
        put.push_back(sum);
    }
    if (int(put.size()) != last - first + 1) {
        packedValid = false;
        return;
    }
    const int shift = sum - packedPrefix[lastOld + 1];
    packedPrefix.erase(packedPrefix.begin() + first + 1, packedPrefix.begin() + lastOld + 2);
    packedPrefix.insert(packedPrefix.begin() + first + 1, put.begin(), put.end());
    if (shift != 0)
        for (size_t n = size_t(last) + 2; n < packedPrefix.size(); ++n)
            packedPrefix[n] += shift;
    if (int(packedPrefix.size()) != blocks + 1) packedValid = false;
}

int TextContent::lineNumberOf(const QTextBlock& block) const {
    const int n = block.blockNumber();
    return n + packedBefore(n) - joinsBefore(n);
}

bool TextContent::startsLine(const QTextBlock& block, int positionInBlock) const {
    if (positionInBlock <= 0) return !afterJoin(block.blockNumber());
    const std::vector<int>& seps = packedBreaks(block, block.blockNumber());
    return std::binary_search(seps.begin(), seps.end(), positionInBlock - 1);
}

std::pair<int, int> TextContent::lineAndColumn(int docPosition) const {
    const QTextBlock b = doc->findBlock(docPosition);
    if (!b.isValid()) return {0, 0};
    const int inBlock = docPosition - b.position();
    const std::vector<int>& seps = packedBreaks(b, b.blockNumber());
    const int k = int(std::lower_bound(seps.begin(), seps.end(), inBlock) - seps.begin());
    const int lineStart = k == 0 ? 0 : seps[k - 1] + 1;
    int column = inBlock - lineStart;
    // The pieces of a joined line before this one.
    if (k == 0)
        for (QTextBlock p = b; afterJoin(p.blockNumber());) {
            p = p.previous();
            const std::vector<int>& before = packedBreaks(p, p.blockNumber());
            column += p.length() - 1 - (before.empty() ? 0 : before.back() + 1);
            if (!before.empty()) break;
        }
    return {lineNumberOf(b) + k, column};
}

int TextContent::lineCount() const {
    const int blocks = doc->blockCount();
    return blocks + packedBefore(blocks) - joinsBefore(blocks);
}

char16_t TextContent::breakKindAround(int docFrom, int docTo) const {
    // Every break is CR LF, packed ones included.
    if (!mayHaveOther) return CrLfKind;
    // A packed break is of the base kind, which is one a key can type. A block's own format
    // holds the kind of the break before it, and the nearest such break is usually a line away:
    // a walk costs less than building the table after an edit.
    auto typable = [](char16_t k) { return k == CrLfKind || k == u'\n' || k == u'\r'; };
    auto kindBefore = [this](const QTextBlock& b) { return kindOf(b.charFormat()); };
    auto hasPacked = [this](const QTextBlock& b) {
        const int n = b.blockNumber();
        return packedBefore(n + 1) > packedBefore(n);
    };
    const QTextDocument* d = doc;
    const QTextBlock from = d->findBlock(docFrom), to = d->findBlock(docTo);
    if (packedBeforeInBlock(from, docFrom - from.position()) > 0) return baseKind;
    for (QTextBlock b = from; b.previous().isValid(); b = b.previous()) {
        if (const char16_t k = kindBefore(b); typable(k)) return k;
        if (hasPacked(b.previous())) return baseKind;
    }
    const std::vector<int>& seps = packedBreaks(to, to.blockNumber());
    if (!seps.empty() && seps.back() >= docTo - to.position()) return baseKind;
    for (QTextBlock b = to.next(); b.isValid(); b = b.next()) {
        if (const char16_t k = kindBefore(b); typable(k)) return k;
        if (hasPacked(b)) return baseKind;
    }
    return CrLfKind;
}

int TextContent::textLength() const {
    if (length < 0) {
        const QTextDocument* d = doc;
        const int blocks = d->blockCount();
        // The breaks before the last block, and the last block's own packed ones.
        const int lastPacked = packedBefore(blocks) - packedBefore(blocks - 1);
        length = d->characterCount() - 1 + crlfBreaksBefore(blocks - 1) +
                 (baseKind == CrLfKind ? lastPacked : 0);
    }
    return length;
}

TextContent::BlockInfo TextContent::infoFor(const QTextBlock& block, int number, int index) const {
    const std::vector<int>& seps = packedBreaks(block, number);
    const int count = int(seps.size());
    index = std::clamp(index, 0, count);
    const int inStart = index == 0 ? 0 : seps[index - 1] + 1;
    const bool packed = index < count;
    const int inEnd = packed ? seps[index] : block.length() - 1;
    const bool last = !packed && !block.next().isValid();
    const char16_t kind = packed ? baseKind : last ? CrLfKind : breakKind(number);
    const bool joined = !packed && !last && kind == JoinKind;
    const int width = last || joined ? 0 : kind == CrLfKind ? 2 : 1;
    const int start =
        block.position() + inStart + crlfBreaksBefore(number) + (baseKind == CrLfKind ? index : 0);
    return {block, number, index, block.position() + inStart, start, inEnd - inStart, width,
            kind,  packed, joined};
}

TextContent::BlockInfo TextContent::nextLine(const BlockInfo& line) const {
    if (line.packed) return infoFor(line.block, line.number, line.index + 1);
    const QTextBlock next = line.block.next();
    if (!next.isValid()) return BlockInfo{};
    return infoFor(next, line.number + 1);
}

int TextContent::blockNumberAt(int offset) const {
    // Block n starts at offset position(n) + crlfBreaksBefore(n). The block holding the offset
    // as a position bounds it from above, the one holding it less the breaks before that block
    // from below; a few look-ups by position most often close the range (at once without CR LF
    // breaks), where a search over block numbers looks up a score of blocks after each edit.
    const QTextDocument* d = doc;
    const int end = d->characterCount() - 1;
    auto blockAt = [&](int position) { return d->findBlock(std::clamp(position, 0, end)); };
    auto startOf = [&](int n) { return d->findBlockByNumber(n).position() + crlfBreaksBefore(n); };
    int lo = 0, hi = d->blockCount() - 1;
    // A join is a position and no offset, so with joins the breaks before a block no longer
    // grow with it and bound nothing: the search over block numbers alone.
    if (!mayHaveJoins) {
        hi = blockAt(offset).blockNumber();
        lo = blockAt(offset - crlfBreaksBefore(hi)).blockNumber();
    }
    for (int step = 0; step < 4 && lo < hi && !mayHaveJoins; ++step) {
        const int higher = blockAt(offset - crlfBreaksBefore(lo)).blockNumber();
        const int lower = blockAt(offset - crlfBreaksBefore(higher)).blockNumber();
        if (higher >= hi && lower <= lo) break;
        hi = std::min(hi, higher);
        lo = std::max(lo, lower);
    }
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (startOf(mid) <= offset)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

TextContent::BlockInfo TextContent::blockAtOffset(int offset) const {
    constexpr int WalkReach = 8192;
    offset = std::clamp(offset, 0, textLength());
    auto inside = [offset](const BlockInfo& b) {
        return offset >= b.start && (offset < b.start + b.length + b.breakWidth || b.last());
    };
    // Scans move forward a few lines at a time; walk instead of searching.
    auto walk = [&](BlockInfo b, int steps) -> std::optional<BlockInfo> {
        for (int step = 0; step < steps; ++step) {
            if (inside(b)) return b;
            if (b.last() || offset < b.start) return std::nullopt;
            b = nextLine(b);
            if (!b.block.isValid()) return std::nullopt;
        }
        return std::nullopt;
    };
    if (cacheValid && cache.block.isValid()) {
        if (inside(cache)) return cache;
        // Only a little ahead: each line walked costs what a search does on a long page.
        if (offset > cache.start && offset - cache.start <= WalkReach) {
            if (const std::optional<BlockInfo> b = walk(cache, 64)) {
                cache = *b;
                return cache;
            }
        }
    }
    const int lo = blockNumberAt(offset);
    const QTextBlock block = doc->findBlockByNumber(lo);
    BlockInfo b = infoFor(block, lo);
    while (!inside(b) && b.packed)
        b = infoFor(block, lo, b.index + 1);
    cache = b;
    cacheValid = true;
    return cache;
}

int TextContent::toDocPosition(int offset) const {
    const BlockInfo b = blockAtOffset(offset);
    const int col = std::clamp(offset, 0, textLength()) - b.start;
    if (col <= b.length) return b.docStart + col;
    return b.docStart + b.length + 1; // between CR and LF: after the break
}

int TextContent::toOffset(int pos) const {
    if (cacheValid && cache.block.isValid() && pos >= cache.docStart &&
        pos <= cache.docStart + cache.length)
        return cache.start + (pos - cache.docStart);
    const QTextBlock b = doc->findBlock(pos);
    if (!b.isValid()) return textLength();
    const int packed = baseKind == CrLfKind ? packedBeforeInBlock(b, pos - b.position()) : 0;
    return pos + crlfBreaksBefore(b.blockNumber()) + packed;
}

QStringView TextContent::blockText(const BlockInfo& info) const {
    if (textBlockNumber != info.number) {
        textCache = info.block.text();
        textBlockNumber = info.number;
    }
    return QStringView(textCache).mid(info.docStart - info.block.position(), info.length);
}

std::vector<int> TextContent::literalPositions() const {
    std::vector<int> out;
    if (!mayHaveLiteral) return out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        forEachLineSeparator(b, [&](int position, bool literal) {
            if (literal) out.push_back(position);
        });
    return out;
}

template <class Copy, class Break> void TextContent::walkRaw(Copy&& copy, Break&& brk) const {
    if (mayHaveOther) ensureBreakTable();
    const qsizetype kinds = mayHaveOther ? qsizetype(breakKinds.size()) : 0;
    const std::vector<int> literals = literalPositions();
    auto literal = literals.cbegin();
    qsizetype line = 0;
    // The document's pieces in order; its closing separator is no part of the text.
    const QTextDocumentPrivate* p = QTextDocumentPrivate::get(doc);
    const QString buffer = p->buffer();
    const char16_t* chars = reinterpret_cast<const char16_t*>(buffer.constData());
    qsizetype left = p->length() - 1, base = 0;
    for (auto it = p->begin(); it != p->end() && left > 0; ++it) {
        const QTextFragmentData* fragment = *it;
        const qsizetype n = std::min<qsizetype>(fragment->size_array[0], left);
        const char16_t* in = chars + fragment->stringPosition;
        qsizetype from = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (in[i] == QChar::ParagraphSeparator) {
                copy(in + from, i - from);
                from = i + 1;
                brk(base + i, line < kinds ? breakKinds[line] : CrLfKind);
                ++line;
            } else if (in[i] == PackedBreak) {
                while (literal != literals.cend() && *literal < base + i)
                    ++literal;
                if (literal == literals.cend() || *literal != base + i) {
                    copy(in + from, i - from);
                    from = i + 1;
                    brk(base + i, baseKind);
                }
            }
        }
        copy(in + from, n - from);
        base += n;
        left -= n;
    }
}

const std::vector<int>& TextContent::crlfBreakPositions() const {
    if (crlfCacheValid) return crlfCache;
    crlfCache.clear();
    walkRaw([](const char16_t*, qsizetype) {},
            [this](qsizetype i, char16_t kind) {
                if (kind == CrLfKind) crlfCache.push_back(int(i));
            });
    crlfCacheValid = true;
    return crlfCache;
}

QString TextContent::text() const {
    // One sized pass over the stored pieces, each break widened to its own kind: a copy of the
    // raw text first would double the memory a long page's pass touches.
    QString out(textLength(), Qt::Uninitialized);
    adviseLargeBlock(out.data(), size_t(out.size()) * sizeof(char16_t));
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    char16_t* const outEnd = o + out.size();
    // Where the CR LF breaks are comes for little along the way; a colouring pass that follows
    // needs it.
    crlfCache.clear();
    walkRaw(
        [&](const char16_t* in, qsizetype n) {
            n = std::min(n, qsizetype(outEnd - o));
            std::copy(in, in + n, o);
            o += n;
        },
        [&](qsizetype i, char16_t kind) {
            if (o == outEnd || kind == JoinKind) return;
            if (kind != CrLfKind) {
                *o++ = kind;
                return;
            }
            crlfCache.push_back(int(i));
            *o++ = u'\r';
            if (o < outEnd) *o++ = u'\n';
        });
    crlfCacheValid = o == outEnd;
    return out;
}

std::optional<char16_t> TextContent::breakAtPosition(int pos) const {
    const QTextDocument* d = doc;
    if (pos < 0 || pos >= d->characterCount() - 1) return std::nullopt;
    const QTextBlock b = d->findBlock(pos);
    if (pos == b.position() + b.length() - 1) {
        if (!b.next().isValid()) return std::nullopt;
        const char16_t kind = kindOf(b.next().charFormat());
        if (kind == JoinKind) return std::nullopt; // no break of the text
        return kind;
    }
    if (d->characterAt(pos) != QChar(PackedBreak)) return std::nullopt;
    const std::vector<int>& seps = packedBreaks(b, b.blockNumber());
    if (!std::binary_search(seps.begin(), seps.end(), pos - b.position())) return std::nullopt;
    return baseKind;
}

std::pair<int, int> TextContent::lineAround(int position) const {
    // The line that holds the position, with its break; the last line has none.
    const QTextBlock b = doc->findBlock(position);
    const int blockEnd = std::min(b.position() + b.length(), doc->characterCount() - 1);
    const std::vector<int>& seps = packedBreaks(b, b.blockNumber());
    const auto k = std::lower_bound(seps.begin(), seps.end(), position - b.position());
    int from = b.position() + (k == seps.begin() ? 0 : *std::prev(k) + 1);
    int to = k == seps.end() ? blockEnd : b.position() + *k + 1;
    // A joined line runs over its pieces.
    if (k == seps.begin())
        for (QTextBlock p = b; afterJoin(p.blockNumber());) {
            p = p.previous();
            const std::vector<int>& before = packedBreaks(p, p.blockNumber());
            from = p.position() + (before.empty() ? 0 : before.back() + 1);
            if (!before.empty()) break;
        }
    if (k == seps.end())
        for (QTextBlock p = b; beforeJoin(p.blockNumber());) {
            p = p.next();
            const std::vector<int>& after = packedBreaks(p, p.blockNumber());
            to = after.empty() ? std::min(p.position() + p.length(), doc->characterCount() - 1)
                               : p.position() + after.front() + 1;
            if (!after.empty()) break;
        }
    return {from, to};
}

} // namespace platform
