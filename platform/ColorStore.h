#pragma once
// Character colours of a text, kept line by line beside the text rather than in its character
// formats: colouring a multi-megabyte page is then a walk over its lines, and only the lines on
// screen ever reach the text layout.
//
// Positions are document positions; a line's length counts its break character.

#include <algorithm>
#include <vector>

namespace platform {

class ColorStore {
public:
    static constexpr int Unpainted = -1; // never coloured: drawn in the control's text colour
    static constexpr int NoColor = -2;   // an empty range has no colour
    static constexpr int Mixed = -3;     // a range of more than one colour

    // From `start` (within the line) up to the next span or the line's end.
    struct Span {
        int start;
        int color;
        bool operator==(const Span&) const = default;
    };
    using Spans = std::vector<Span>;
    // A range of the whole text, `to` excluded.
    struct Run {
        int from, to, color;
    };
    // A line's earlier colours, kept to take a change back.
    struct Saved {
        int line;
        int length;
        Spans spans;
    };

    ColorStore() = default;
    ~ColorStore();
    ColorStore(const ColorStore&) = delete;
    ColorStore& operator=(const ColorStore&) = delete;
    ColorStore(ColorStore&& other) noexcept { swap(other); }
    ColorStore& operator=(ColorStore&& other) noexcept {
        swap(other);
        return *this;
    }

    // One unpainted line of each length.
    void reset(const std::vector<int>& lengths);
    // Exchanges everything with another store, as when the text they colour is exchanged.
    void swap(ColorStore& other) noexcept;

    int lineCount() const { return int(m_length.size()); }
    int lineLength(int line) const { return m_length[line]; }
    int totalLength() const { return m_total; }
    // Empty for a line that is all unpainted.
    const Spans& spans(int line) const;

    // Whether the line's colours have reached its layout since they last changed.
    bool shown(int line) const { return m_shown[line] != 0; }
    void markShown(int line) { m_shown[line] = 1; }
    // Every line's colours are to reach its layout again.
    void forgetShown() { std::fill(m_shown.begin(), m_shown.end(), 0); }

    int colorAt(int line, int column) const;
    // The colour of [from, to), walking from `line`, which starts at lineStart; unpainted text
    // counts as colour 0 there, as it reads.
    int rangeColor(int line, int lineStart, int from, int to) const;

    // The colours of [from, to), walking from `line`, which starts at lineStart; span starts
    // are relative to from.
    Spans slice(int line, int lineStart, int from, int to) const;

    // The text [pos, pos + removed) became [pos, pos + added), the new text in `color`. `line`
    // holds pos and starts at lineStart; newLengths are the lengths of the lines that now hold
    // the change, from `line` on. False, changing nothing, when they do not add up.
    bool replace(int line, int lineStart, int pos, int removed, int added, int color,
                 const std::vector<int>& newLengths);

    // Paints runs sorted by position and not overlapping, walking from `line`, which starts at
    // lineStart; the line holding the first run or one before it. Returns the earlier colours
    // of the lines that changed.
    std::vector<Saved> paint(int line, int lineStart, const std::vector<Run>& runs);

    // Exchanges the lines' colours with the saved ones: once to take a paint back, again to
    // redo it. A line whose length no longer matches is left alone.
    void exchange(std::vector<Saved>& saved);

private:
    void setSpans(int line, Spans spans);
    Spans takeSpans(int line);
    void clear();

    // One entry per line in each, kept to plain values so that adding or removing a line near
    // the start of a long page moves memory rather than objects.
    std::vector<int> m_length;
    std::vector<unsigned char> m_shown;
    std::vector<Spans*> m_spans; // owned; null for an all-unpainted line
    int m_total = 0;
};

// Paints collected in the order a pass makes them. A paint after the latest one joins its
// layer; one further back starts a new layer, and later layers win where they overlap.
class PaintLayers {
public:
    void add(int from, int to, int color);
    bool empty() const { return m_layers.empty(); }
    void clear() { m_layers.clear(); }
    const std::vector<std::vector<ColorStore::Run>>& layers() const { return m_layers; }
    // The layers as one list of runs, sorted and not overlapping, later layers winning, so that
    // they reach the colours in one walk and a pass that changes nothing changes nothing.
    std::vector<ColorStore::Run> flattened() const;
    // The same, taking the layers: the first is moved rather than copied, and the collection is
    // left empty.
    std::vector<ColorStore::Run> take();

private:
    std::vector<std::vector<ColorStore::Run>> m_layers;
};

} // namespace platform
