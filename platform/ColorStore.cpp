/*
 * Keeps the colours of a text as spans per line, each span running from its start column to the
 * next span's start or the line's end. Three arrays run in step, one entry a line: lengths, shown
 * flags and owned span pointers, null for a line with no paint. No line start is stored, so
 * callers pass a line together with the text position where it begins. Edits go through replace,
 * colouring through paint, which hands back the old spans for exchange to swap in again.
 * PaintLayers turns overlapping paint requests into the sorted, separate runs that paint expects.
 */
#include "platform/ColorStore.h"

#include "platform/Memory.h"

#include <limits>

#include <algorithm>
#include <numeric>
#include <optional>

namespace platform {

namespace {

using Span = ColorStore::Span;
using Spans = ColorStore::Spans;

// Appends colour c from p on, merging with what is already there.
void push(Spans& out, int p, int c) {
    if (!out.empty()) {
        if (out.back().start == p) {
            // A second colour at the same column replaces the first, and may then equal the span
            // before it: with {0, 1}, {5, 2}, pushing colour 1 at 5 leaves only {0, 1}. Callers
            // must push in ascending order of position.
            out.back().color = c;
            if (out.size() >= 2 && out[out.size() - 2].color == c) out.pop_back();
            return;
        }
        if (out.back().color == c) return;
    }
    out.push_back({p, c});
}

// Appends the colours of columns [from, to) of a line, moved by shift.
void appendRange(Spans& out, const Spans& spans, int from, int to, int shift) {
    if (from >= to) return;
    if (spans.empty()) {
        push(out, from + shift, ColorStore::Unpainted);
        return;
    }
    auto it = std::upper_bound(spans.begin(), spans.end(), from,
                               [](int p, const Span& s) { return p < s.start; });
    // upper_bound gives the first span starting after from; the one before it is the span that
    // covers from.
    if (it != spans.begin()) --it;
    for (; it != spans.end() && it->start < to; ++it)
        push(out, std::max(it->start, from) + shift, it->color);
}

// A line's spans in their smallest form: nothing past its end, empty when all unpainted.
void normalise(Spans& spans, int length) {
    // paint compares spans to find changed lines, so equal colouring must have one form only.
    while (!spans.empty() && spans.back().start >= length)
        spans.pop_back();
    if (spans.size() == 1 && spans.front().color == ColorStore::Unpainted) spans.clear();
}

} // namespace

ColorStore::~ColorStore() {
    clear();
}

void ColorStore::clear() {
    for (Spans* s : m_spans)
        delete s;
    m_spans.clear();
}

// Gives a shared empty list for a null entry, so readers need no null test. The line is not
// range-checked here.
const ColorStore::Spans& ColorStore::spans(int line) const {
    static const Spans none;
    const Spans* s = m_spans[line];
    return s ? *s : none;
}

void ColorStore::setSpans(int line, Spans spans) {
    Spans*& s = m_spans[line];
    if (spans.empty()) {
        delete s;
        s = nullptr;
    } else if (s) {
        *s = std::move(spans);
    } else {
        s = new Spans(std::move(spans));
    }
    // New colours clear the line's shown flag, even when they equal the old ones.
    m_shown[line] = 0;
}

// Leaves the shown flag as it is; paint and exchange both call setSpans next, which clears it.
ColorStore::Spans ColorStore::takeSpans(int line) {
    Spans out;
    if (Spans* s = m_spans[line]) {
        out = std::move(*s);
        delete s;
        m_spans[line] = nullptr;
    }
    return out;
}

void ColorStore::swap(ColorStore& other) noexcept {
    m_length.swap(other.m_length);
    m_shown.swap(other.m_shown);
    m_spans.swap(other.m_spans);
    std::swap(m_total, other.m_total);
}

void ColorStore::reset(const std::vector<int>& lengths) {
    // The old spans must be deleted first: assigning over the raw pointers would leak them.
    clear();
    m_length = lengths;
    m_shown.assign(lengths.size(), 0);
    m_spans.assign(lengths.size(), nullptr);
    m_total = std::accumulate(lengths.begin(), lengths.end(), 0);
}

int ColorStore::colorAt(int line, int column) const {
    if (line < 0 || line >= lineCount()) return Unpainted;
    const Spans& s = spans(line);
    auto it = std::upper_bound(s.begin(), s.end(), column,
                               [](int p, const Span& sp) { return p < sp.start; });
    return it == s.begin() ? Unpainted : std::prev(it)->color;
}

// Gives NoColor when the range covers no characters and Mixed as soon as two colours differ.
// Negative colours count as 0.
int ColorStore::rangeColor(int line, int lineStart, int from, int to) const {
    int found = NoColor;
    for (int j = line, start = lineStart; j < lineCount() && start < to;
         start += m_length[j], ++j) {
        const int end = start + m_length[j];
        if (end <= from) continue;
        Spans part;
        appendRange(part, spans(j), std::max(from, start) - start, std::min(to, end) - start, 0);
        for (const Span& s : part) {
            const int c = std::max(s.color, 0);
            if (found != NoColor && found != c) return Mixed;
            found = c;
        }
    }
    return found;
}

ColorStore::Spans ColorStore::slice(int line, int lineStart, int from, int to) const {
    Spans out;
    for (int j = std::max(line, 0), start = lineStart; j < lineCount() && start < to;
         start += m_length[j], ++j) {
        const int end = start + m_length[j];
        if (end <= from) continue;
        // Columns become offsets from the start of the range: for a line starting at 10 and from =
        // 4, column 0 lands at 6.
        appendRange(out, spans(j), std::max(from, start) - start, std::min(to, end) - start,
                    start - from);
    }
    return out;
}

bool ColorStore::replace(int line, int lineStart, int pos, int removed, int added, int color,
                         const std::vector<int>& newLengths) {
    if (line < 0 || line >= lineCount() || pos < lineStart || pos >= lineStart + m_length[line])
        return false;
    // The old lines the change covers end with the one holding the first character after it.
    const int end = pos + removed;
    // A removal that reaches a line's end joins the next line to it. With lines of 5 and 4
    // characters, removing 2 at position 3 gives end = 5, so last is the second line and tail is
    // 0.
    int last = line, lastStart = lineStart;
    while (last + 1 < lineCount() && lastStart + m_length[last] <= end) {
        lastStart += m_length[last];
        ++last;
    }
    const int head = pos - lineStart;
    const int tail = end - lastStart; // the column of `last` where the unchanged text resumes
    const int lastLength = m_length[last];
    if (tail < 0 || tail > lastLength) return false;
    const int regionLength = head + added + (lastLength - tail);
    // The new lengths must add up to the region: in that example with 1 character added, 3 + 1 + 4
    // = 8. Every check comes before the first change, so a false return leaves the store
    // untouched.
    if (std::accumulate(newLengths.begin(), newLengths.end(), 0) != regionLength) return false;

    // The region's colours as one line, then cut at the new line ends.
    Spans flat;
    appendRange(flat, spans(line), 0, head, 0);
    if (added > 0) push(flat, head, color);
    appendRange(flat, spans(last), tail, lastLength, head + added - tail);

    std::vector<Spans*> fresh(newLengths.size(), nullptr);
    size_t k = 0;
    Spans cut;
    for (size_t i = 0, start = 0; i < newLengths.size(); start += newLengths[i], ++i) {
        const int s = int(start), e = s + newLengths[i];
        // Finds the span covering the new line's start. k never moves back, since the starts only
        // grow.
        while (k + 1 < flat.size() && flat[k + 1].start <= s)
            ++k;
        cut.clear();
        for (size_t j = k; j < flat.size() && flat[j].start < e; ++j)
            push(cut, std::max(flat[j].start, s) - s, flat[j].color);
        normalise(cut, newLengths[i]);
        if (!cut.empty()) fresh[i] = new Spans(cut);
    }

    const int oldCount = last - line + 1;
    const int newCount = int(fresh.size());
    // These pointers are about to be overwritten or erased, so their spans are freed now.
    for (int j = line; j <= last; ++j)
        delete m_spans[j];
    auto replaceRange = [&](auto& v, const auto& values) {
        const int common = std::min(oldCount, newCount);
        std::copy(values.begin(), values.begin() + common, v.begin() + line);
        if (newCount > oldCount)
            v.insert(v.begin() + line + common, values.begin() + common, values.end());
        else if (newCount < oldCount)
            v.erase(v.begin() + line + common, v.begin() + line + oldCount);
    };
    replaceRange(m_spans, fresh);
    replaceRange(m_length, newLengths);
    replaceRange(m_shown, std::vector<unsigned char>(newCount, 0));
    m_total += added - removed;
    return true;
}

// Runs must be sorted and must not overlap. Each line they touch is rebuilt from its old colours
// with the runs laid in, and only lines that really change are saved.
std::vector<ColorStore::Saved> ColorStore::paint(int line, int lineStart,
                                                 const std::vector<Run>& runs) {
    std::vector<Saved> saved;
    Spans next;
    size_t r = 0;
    while (r < runs.size() && runs[r].from >= runs[r].to)
        ++r;
    for (int j = std::max(line, 0), start = lineStart; j < lineCount() && r < runs.size();
         start += m_length[j], ++j) {
        const Spans& old = spans(j);
        const int length = m_length[j];
        const int end = start + length;
        if (runs[r].from >= end) continue;
        next.clear();
        int column = 0;
        for (size_t k = r; k < runs.size() && runs[k].from < end; ++k) {
            if (runs[k].from >= runs[k].to) continue;
            const int a = std::max(runs[k].from, start) - start;
            const int b = std::min(runs[k].to, end) - start;
            appendRange(next, old, column, a, 0);
            push(next, a, runs[k].color);
            column = b;
        }
        appendRange(next, old, column, length, 0);
        normalise(next, length);
        if (next != old) {
            // takeSpans deletes the list that old refers to, so old must not be read after this.
            saved.push_back({j, length, takeSpans(j)});
            setSpans(j, next);
        }
        // A run going past this line stays current for the next: with lines of 5 from 0, run 3 to
        // 12 paints columns 3 to 5, then 0 to 5, then 0 to 2.
        while (r < runs.size() && runs[r].to <= end)
            ++r;
    }
    return saved;
}

// Swaps rather than copies, so a second call with the same list reverses the first. A line whose
// length has changed since is skipped, as its saved columns no longer fit.
void ColorStore::exchange(std::vector<Saved>& saved) {
    for (Saved& s : saved) {
        if (s.line < 0 || s.line >= lineCount() || m_length[s.line] != s.length) continue;
        Spans current = takeSpans(s.line);
        setSpans(s.line, std::move(s.spans));
        s.spans = std::move(current);
    }
}

void PaintLayers::add(int from, int to, int color) {
    if (from >= to) return;
    // Within a layer runs stay sorted and apart. A run starting before the last one opens a new
    // layer, which lies over the earlier ones.
    if (m_layers.empty() || (!m_layers.back().empty() && from < m_layers.back().back().from))
        m_layers.emplace_back();
    auto& v = m_layers.back();
    std::optional<ColorStore::Run> rest;
    if (!v.empty() && v.back().to > from) {
        ColorStore::Run& b = v.back();
        // Only the last run can overlap the new one, and it may stick out on both sides: adding 3
        // to 5 over 0 to 10 leaves 0 to 3, the new run, and 5 to 10 as rest.
        if (b.to > to) rest = ColorStore::Run{to, b.to, b.color};
        if (b.from == from)
            v.pop_back();
        else
            b.to = from;
    }
    if (!v.empty() && v.back().to == from && v.back().color == color)
        v.back().to = to;
    else
        v.push_back({from, to, color});
    if (rest) {
        if (rest->color == color)
            v.back().to = rest->to;
        else
            v.push_back(*rest);
    }
}

namespace {

// The runs of base with top laid over them; both sorted and not overlapping.
std::vector<ColorStore::Run> overlay(const std::vector<ColorStore::Run>& base,
                                     const std::vector<ColorStore::Run>& top) {
    std::vector<ColorStore::Run> out;
    out.reserve(base.size() + top.size());
    adviseLargeBlock(out.data(), out.capacity() * sizeof(ColorStore::Run));
    auto emit = [&out](int a, int b, int color) {
        if (a >= b) return;
        if (!out.empty() && out.back().to == a && out.back().color == color)
            out.back().to = b;
        else
            out.push_back({a, b, color});
    };
    size_t i = 0;
    int done = std::numeric_limits<int>::min(); // base text before this is covered or emitted
    for (const ColorStore::Run& t : top) {
        while (i < base.size() && base[i].from < t.from) {
            emit(std::max(base[i].from, done), std::min(base[i].to, t.from), base[i].color);
            // This base run reaches under or past the top run, so it stays current; what remains
            // after t.to is emitted later, starting from done.
            if (base[i].to > t.from) break;
            ++i;
        }
        emit(t.from, t.to, t.color);
        done = t.to;
        // Base runs wholly under the top run are dropped.
        while (i < base.size() && base[i].to <= t.to)
            ++i;
    }
    for (; i < base.size(); ++i)
        emit(std::max(base[i].from, done), base[i].to, base[i].color);
    return out;
}

} // namespace

// Lays the layers over one another from the oldest up, so later paint wins, and leaves none
// behind.
std::vector<ColorStore::Run> PaintLayers::take() {
    std::vector<ColorStore::Run> out;
    for (std::vector<ColorStore::Run>& layer : m_layers)
        out = out.empty() ? std::move(layer) : overlay(out, layer);
    m_layers.clear();
    return out;
}

// The same result as take, but by copying, so the layers stay for further adds.
std::vector<ColorStore::Run> PaintLayers::flattened() const {
    std::vector<ColorStore::Run> out;
    for (const std::vector<ColorStore::Run>& layer : m_layers)
        out = out.empty() ? layer : overlay(out, layer);
    return out;
}

} // namespace platform
