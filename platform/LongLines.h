#pragma once
// Very long stretches without a break opportunity (a run of one character, a long token): a
// layout that wraps at word boundaries looks for a boundary to the end of the stretch on every
// row it makes, so such a stretch costs the square of its length. Text that holds one is
// wrapped anywhere instead, which costs what a line of words costs.

#include <QStringView>

namespace platform {

// Past this many characters between two break opportunities, wrapping at word boundaries
// costs noticeably more than wrapping anywhere (a few milliseconds at this length).
constexpr int LongestUnbreakable = 4096;

// Whether the text holds more than `longest` characters in a row in which the line breaking
// of the text's layout finds no place to break (spaces, hyphens, slashes and the like).
bool hasUnbreakableRun(QStringView text, int longest = LongestUnbreakable);

} // namespace platform
