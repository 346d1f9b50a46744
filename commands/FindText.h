#pragma once
// Finding text in a document: the next or previous match from the caret, with or without the
// letter case, as a whole word or anywhere, wrapping round the ends of the text.

#include "platform/TextControl.h"

#include <QString>

namespace commands {

struct FindOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool backwards = false;
};

struct FindResult {
    int start = -1; // offset of the match, -1 for none
    int length = 0;
    bool wrapped = false; // found only past the end (or before the start, backwards)
};

// The match nearest after `from` (forwards: starting at or after it; backwards: ending at or
// before it), going on from the other end of the text when there is none. A line break in the
// text to find ("\n", "\r\n" or "\r") matches any line break of the text.
FindResult FindInText(const QString& text, const QString& needle, int from,
                      const FindOptions& options);

// The same over a control's text; selects the match and brings it into view.
FindResult FindAndSelect(platform::ITextControl& rtf, const QString& needle,
                         const FindOptions& options);

} // namespace commands
