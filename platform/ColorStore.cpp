#include "platform/ColorStore.h"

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
    if (it != spans.begin()) --it;
    for (; it != spans.end() && it->start < to; ++it)
        push(out, std::max(it->start, from) + shift, it->color);
}

// A line's spans in their smallest form: nothing past its end, empty when all unpainted.
void normalise(Spans& spans, int length) {
    while (!spans.empty() && spans.back().start >= length)
        spans.pop_back();
    if (spans.size() == 1 && spans.front().color == ColorStore::Unpainted) spans.clear();
}

} // namespace

void ColorStore::reset(const std::vector<int>& lengths) {
    m_lines.assign(lengths.size(), Line{});
    m_total = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        m_lines[i].length = lengths[i];
        m_total += lengths[i];
    }
}

int ColorStore::colorAt(int line, int column) const {
    if (line < 0 || line >= lineCount()) return Unpainted;
    const Spans& s = m_lines[line].spans;
    auto it = std::upper_bound(s.begin(), s.end(), column,
                               [](int p, const Span& sp) { return p < sp.start; });
    return it == s.begin() ? Unpainted : std::prev(it)->color;
}

int ColorStore::rangeColor(int line, int lineStart, int from, int to) const {
    int found = NoColor;
    for (int j = line, start = lineStart; j < lineCount() && start < to;
         start += m_lines[j].length, ++j) {
        const int end = start + m_lines[j].length;
        if (end <= from) continue;
        Spans part;
        appendRange(part, m_lines[j].spans, std::max(from, start) - start,
                    std::min(to, end) - start, 0);
        for (const Span& s : part) {
            const int c = std::max(s.color, 0);
            if (found != NoColor && found != c) return Mixed;
            found = c;
        }
    }
    return found;
}

bool ColorStore::replace(int line, int lineStart, int pos, int removed, int added, int color,
                         const std::vector<int>& newLengths) {
    if (line < 0 || line >= lineCount() || pos < lineStart ||
        pos >= lineStart + m_lines[line].length)
        return false;
    // The old lines the change covers end with the one holding the first character after it.
    const int end = pos + removed;
    int last = line, lastStart = lineStart;
    while (last + 1 < lineCount() && lastStart + m_lines[last].length <= end) {
        lastStart += m_lines[last].length;
        ++last;
    }
    const int head = pos - lineStart;
    const int tail = end - lastStart; // the column of `last` where the unchanged text resumes
    const Line& z = m_lines[last];
    if (tail < 0 || tail > z.length) return false;
    const int regionLength = head + added + (z.length - tail);
    if (std::accumulate(newLengths.begin(), newLengths.end(), 0) != regionLength) return false;

    // The region's colours as one line, then cut at the new line ends.
    Spans flat;
    appendRange(flat, m_lines[line].spans, 0, head, 0);
    if (added > 0) push(flat, head, color);
    appendRange(flat, z.spans, tail, z.length, head + added - tail);

    std::vector<Line> fresh(newLengths.size());
    size_t k = 0;
    for (size_t i = 0, start = 0; i < newLengths.size(); start += newLengths[i], ++i) {
        Line& l = fresh[i];
        l.length = newLengths[i];
        const int s = int(start), e = s + l.length;
        while (k + 1 < flat.size() && flat[k + 1].start <= s)
            ++k;
        for (size_t j = k; j < flat.size() && flat[j].start < e; ++j)
            push(l.spans, std::max(flat[j].start, s) - s, flat[j].color);
        normalise(l.spans, l.length);
    }

    const int oldCount = last - line + 1;
    const int common = std::min(oldCount, int(fresh.size()));
    std::move(fresh.begin(), fresh.begin() + common, m_lines.begin() + line);
    if (int(fresh.size()) > oldCount)
        m_lines.insert(m_lines.begin() + line + common,
                       std::make_move_iterator(fresh.begin() + common),
                       std::make_move_iterator(fresh.end()));
    else if (int(fresh.size()) < oldCount)
        m_lines.erase(m_lines.begin() + line + common, m_lines.begin() + line + oldCount);
    m_total += added - removed;
    return true;
}

std::vector<ColorStore::Saved> ColorStore::paint(int line, int lineStart,
                                                 const std::vector<Run>& runs) {
    std::vector<Saved> saved;
    Spans next;
    size_t r = 0;
    while (r < runs.size() && runs[r].from >= runs[r].to)
        ++r;
    for (int j = std::max(line, 0), start = lineStart; j < lineCount() && r < runs.size();
         start += m_lines[j].length, ++j) {
        Line& l = m_lines[j];
        const int end = start + l.length;
        if (runs[r].from >= end) continue;
        next.clear();
        int column = 0;
        for (size_t k = r; k < runs.size() && runs[k].from < end; ++k) {
            if (runs[k].from >= runs[k].to) continue;
            const int a = std::max(runs[k].from, start) - start;
            const int b = std::min(runs[k].to, end) - start;
            appendRange(next, l.spans, column, a, 0);
            push(next, a, runs[k].color);
            column = b;
        }
        appendRange(next, l.spans, column, l.length, 0);
        normalise(next, l.length);
        if (next != l.spans) {
            saved.push_back({j, l.length, std::move(l.spans)});
            l.spans = next;
            l.shown = false;
        }
        while (r < runs.size() && runs[r].to <= end)
            ++r;
    }
    return saved;
}

void ColorStore::exchange(std::vector<Saved>& saved) {
    for (Saved& s : saved) {
        if (s.line < 0 || s.line >= lineCount() || m_lines[s.line].length != s.length) continue;
        std::swap(m_lines[s.line].spans, s.spans);
        m_lines[s.line].shown = false;
    }
}

void PaintLayers::add(int from, int to, int color) {
    if (from >= to) return;
    if (m_layers.empty() || (!m_layers.back().empty() && from < m_layers.back().back().from))
        m_layers.emplace_back();
    auto& v = m_layers.back();
    std::optional<ColorStore::Run> rest;
    if (!v.empty() && v.back().to > from) {
        ColorStore::Run& b = v.back();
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

} // namespace platform
