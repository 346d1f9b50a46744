#include "platform/LongLines.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace platform {

namespace {

// Whether a stretch with no white space has a gap between line-break opportunities longer than
// `longest`: the toolkit's own line breaking decides, so punctuation that allows a break (the
// slashes of a data URI) counts as it does in the layout.
bool gapTooLong(QStringView run, int longest) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, run.data(), run.size());
    qsizetype last = 0;
    for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary()) {
        if (at - last > longest) return true;
        last = at;
    }
    return run.size() - last > longest;
}

} // namespace

bool hasUnbreakableRun(QStringView text, int longest) {
    // White space always allows a break; only a longer stretch without any needs a closer look.
    // Ordinary text has white space every few characters, so rather than test every character
    // the scan looks back from `longest` characters ahead for the nearest white space and jumps
    // past it: a page of short lines costs a few tests per `longest` characters.
    const qsizetype n = text.size();
    qsizetype start = 0; // where the current stretch without white space may begin
    while (n - start > longest) {
        qsizetype j = start + longest;
        while (j >= start && !text[j].isSpace())
            --j;
        if (j >= start) {
            start = j + 1;
            continue;
        }
        qsizetype end = start + longest + 1;
        while (end < n && !text[end].isSpace())
            ++end;
        if (gapTooLong(text.mid(start, end - start), longest)) return true;
        start = end + 1;
    }
    return false;
}

} // namespace platform
