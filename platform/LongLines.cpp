#include "platform/LongLines.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace platform {

namespace {

// Whether a stretch with no white space has a gap between line-break opportunities longer than
// `longest`: the toolkit's own line breaking decides, so punctuation that allows a break (the
// slashes of a data URI) counts as it does in the layout.
bool gapTooLong(QStringView run, int longest) {
    const QString copy = run.toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, copy);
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
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && !text[i].isSpace()) continue;
        if (i - start > longest && gapTooLong(text.mid(start, i - start), longest)) return true;
        start = i + 1;
    }
    return false;
}

} // namespace platform
