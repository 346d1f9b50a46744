/*
 * Finds one level of indentation by counting how the lines of a text begin. Tally.add splits the
 * text into lines, addLine counts each one, and unit turns the counts into a tab or a run of
 * spaces. A control's text goes the same way, whole or as three samples added to one Tally, unless
 * a chosen unit is set, which is then returned at once.
 */
#include "editor/Indentation.h"

#include <algorithm>
#include <array>

namespace editor {

namespace {

constexpr int MaxStep = 8;

// What the lines of a text say about their indentation.
struct Tally {
    int tabLines = 0;
    int spaceLines = 0;
    // Indexed by the width of the step itself, so entry 0 stays unused.
    std::array<int, MaxStep + 1> steps{};

    // Lines of the text; a sample's first line may be cut, so callers skip it.
    void add(QStringView text, bool skipFirst) {
        int previous = -1; // leading spaces of the last line with text, -1 before the first
        qsizetype from = 0;
        bool first = true;
        while (from <= text.size()) {
            qsizetype to = from;
            while (to < text.size() && text.at(to) != u'\n' && text.at(to) != u'\r')
                ++to;
            const QStringView line = text.mid(from, to - from);
            if (!(first && skipFirst)) addLine(line, previous);
            first = false;
            if (to >= text.size()) break;
            from =
                to +
                (text.at(to) == u'\r' && to + 1 < text.size() && text.at(to + 1) == u'\n' ? 2 : 1);
        }
    }

    void addLine(QStringView line, int& previous) {
        const QStringView lead = LeadingWhitespace(line);
        if (lead.size() == line.size()) return; // blank lines say nothing
        if (lead.startsWith(u'\t')) {
            ++tabLines;
            // A tab line ends the comparison: the next line led by spaces has nothing to be
            // measured against.
            previous = -1;
            return;
        }
        const int spaces = int(lead.size());
        if (spaces > 0) ++spaceLines;
        // Only steps inward count: leads of 0, 2, 4 and 2 spaces add two to steps[2], and the way
        // back adds nothing.
        if (previous >= 0 && spaces > previous && spaces - previous <= MaxStep)
            ++steps[spaces - previous];
        previous = spaces;
    }

    QString unit() const {
        // Equal counts go to the tab; the first test keeps a text with no indented line from
        // getting one.
        if (tabLines > 0 && tabLines >= spaceLines) return QStringLiteral("\t");
        // The most common step; of equally common ones, the smallest.
        const auto most = std::max_element(steps.begin() + 1, steps.end());
        if (*most == 0) return QStringLiteral("  ");
        return QString(int(most - steps.begin()), u' ');
    }
};

} // namespace

QStringView LeadingWhitespace(QStringView line) {
    qsizetype n = 0;
    while (n < line.size() && (line.at(n) == u' ' || line.at(n) == u'\t'))
        ++n;
    return line.left(n);
}

QString IndentUnit(QStringView text) {
    Tally t;
    t.add(text, false);
    return t.unit();
}

namespace {
QString& chosenUnit() {
    static QString unit;
    return unit;
}
} // namespace

// "4" gives four spaces; "0" or a word other than "Tab" clears the choice.
void SetChosenIndentUnit(const QString& setting) {
    bool ok = false;
    const int spaces = setting.toInt(&ok);
    chosenUnit() = setting == QLatin1String("Tab") ? QStringLiteral("\t")
                   : ok && spaces > 0              ? QString(spaces, u' ')
                                                   : QString();
}

QString IndentUnit(const platform::ITextControl& text) {
    if (!chosenUnit().isEmpty()) return chosenUnit();
    constexpr int Sample = 1 << 13;
    const int length = text.textLength();
    // Past this length the three samples cannot overlap, so no line is counted twice.
    if (length <= 3 * Sample) return IndentUnit(text.text());
    Tally t;
    t.add(text.textRange(0, Sample), false);
    t.add(text.textRange(length / 2 - Sample / 2, Sample), true);
    t.add(text.textRange(length - Sample, Sample), true);
    return t.unit();
}

} // namespace editor
