#pragma once
// Checking a page with HTML Tidy: a snapshot of the text in, its problems out. No widgets, and
// safe on any thread, so that a long page is checked away from the keys.

#include <QList>
#include <QString>

namespace editor {

struct Problem {
    // Where Tidy puts it, both from 1: lines as Tidy breaks them, columns with its tab stops.
    int line = 0;
    int column = 0;
    bool error = false; // else a warning
    QString message;    // Tidy's own words
    // The tag or text it is about, as offsets into the checked text (CR LF counting two).
    int offset = 0;
    int length = 0;

    bool operator==(const Problem&) const = default;
};

// Tidy's errors and warnings for the page, in the order of the text. HTML5 is understood, and
// custom elements (names with a hyphen) are taken as they are. Each call has a Tidy document of
// its own.
QList<Problem> CheckPage(const QString& text);

// The offset in text of Tidy's line and column (both from 1), or of the text's end when the text
// is shorter. Lines break at CR LF, LF and a lone CR; a tab moves to the next stop of tabSize.
int TidyPositionToOffset(const QString& text, int line, int column, int tabSize = 8);

// The length of what a problem at offset is about: a whole tag when a "<" starts there, else the
// run of text up to white space or the next tag.
int ProblemExtent(const QString& text, int offset);

} // namespace editor
