#include "platform/LineJoins.h"

#include <algorithm>

namespace platform {

namespace {

// Where a piece starting at `from` of a line ending at `end` ends: after a space or tab in the
// last eighth of its length where one is, else at its length, not inside a surrogate pair.
qsizetype cutPoint(const char16_t* s, qsizetype from, qsizetype end) {
    qsizetype cut = std::min(from + PieceLength, end);
    if (cut == end) return end;
    for (qsizetype i = cut; i > cut - PieceLength / 8; --i)
        if (s[i - 1] == u' ' || s[i - 1] == u'\t') return i;
    if (QChar::isHighSurrogate(s[cut - 1])) --cut;
    return cut;
}

} // namespace

bool cutLongLines(QString& text, std::vector<char16_t>& kinds, std::vector<int>& literals,
                  char16_t join) {
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    // The cuts, as positions in the text before which a join goes.
    std::vector<qsizetype> cuts;
    for (qsizetype start = 0; start <= n;) {
        qsizetype end = start;
        while (end < n && s[end] != u'\n')
            ++end;
        if (end - start > JoinedLineLength) {
            // The last piece keeps at least half a piece, so no short block trails the line.
            for (qsizetype from = start; end - from > PieceLength + PieceLength / 2;) {
                const qsizetype cut = cutPoint(s, from, end - PieceLength / 2);
                if (cut <= from) break;
                cuts.push_back(cut);
                from = cut;
            }
        }
        start = end + 1;
    }
    if (cuts.empty()) return false;
    QString out(n + qsizetype(cuts.size()), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    std::vector<char16_t> outKinds;
    outKinds.reserve(kinds.size() + cuts.size());
    auto kind = kinds.cbegin();
    auto cut = cuts.cbegin();
    auto literal = literals.begin();
    qsizetype w = 0, shift = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (cut != cuts.cend() && *cut == i) {
            o[w++] = u'\n';
            outKinds.push_back(join);
            ++shift;
            ++cut;
        }
        while (literal != literals.end() && *literal == i) {
            *literal += int(shift);
            ++literal;
        }
        o[w++] = s[i];
        if (s[i] == u'\n' && kind != kinds.cend()) outKinds.push_back(*kind++);
    }
    text = std::move(out);
    kinds = std::move(outKinds);
    return true;
}

} // namespace platform
