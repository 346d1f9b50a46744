#pragma once
// One text of the rich text control, apart from the view that shows it: the document, the line
// table over it (the packed lines and the kind of each break), its colours, and the caches
// derived from them. A whole-text undo moves one of these in and out of the control whole, so
// nothing kept beside a document can be left behind with the wrong text.

#include "platform/ColorStore.h"

#include <QString>
#include <QTextBlock>
#include <vector>

class QTextDocument;

namespace platform {

struct TextContent {
    // A break's kind is CrLfKind or the character of a break one character wide.
    static constexpr char16_t CrLfKind = 0;

    // One line: all of a block, or the part of it up to or after a packed break.
    struct BlockInfo {
        QTextBlock block;
        int number = 0;         // the block's
        int index = 0;          // the line's within the block
        int docStart = 0;       // document position of the line's first character
        int start = 0;          // CR LF offset of that character
        int length = 0;         // characters of the line without its break
        int breakWidth = 0;     // 2 for CR LF, 1 for any other break, 0 after the last line
        char16_t breakChar = 0; // the character of a break one wide
        bool packed = false;    // the line ends at a packed break
    };
    // The colours of text removed lately, given back when the toolkit's undo or redo puts the
    // same stretch back where it was.
    struct Removed {
        int position;
        int length;
        ColorStore::Spans spans;
        int direction; // removed by an edit (0), an undo (-1) or a redo (1)
    };

    QTextDocument* doc = nullptr; // a child of the control
    ColorStore colors;
    std::vector<Removed> removed;

    // Breaks other than CR LF: while there are none, CR LF breaks before block n are simply n.
    bool mayHaveOther = false;
    // The kind of a break whose separator carries no mark: the kind most of the text's breaks
    // had when it was set, so that a page of one kind needs no marks at all.
    char16_t baseKind = CrLfKind;
    mutable std::vector<int> crlfPrefix;      // CR LF breaks before each block, when valid
    mutable std::vector<char16_t> breakKinds; // the kind of the break ending each block
    mutable bool prefixValid = false;
    mutable int length = -1;
    mutable BlockInfo cache;
    mutable bool cacheValid = false;
    mutable int textBlockNumber = -1;
    mutable QString textCache;
    // Packed breaks: their count before each block, and the in-block positions of those of one
    // block, when valid.
    bool mayHaveLiteral = false; // a U+2028 of the text may be in the document
    mutable std::vector<int> packedPrefix;
    mutable bool packedValid = false;
    mutable int packedBlock = -1;
    mutable std::vector<int> packedCache;
    // The positions of the breaks that read as CR LF, as text() last found them.
    mutable std::vector<int> crlfCache;
    mutable bool crlfCacheValid = false;
};

} // namespace platform
