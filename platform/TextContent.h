#pragma once
// One text of the rich text control, apart from the view that shows it: the document, the line
// table over it (the packed lines and the kind of each break), its colours, and the caches
// derived from them. A whole-text undo moves one of these in and out of the control whole, so
// nothing kept beside a document can be left behind with the wrong text.
//
// A line break is a block break, or within a block a U+2028 with no mark (a packed break); the
// model turns CR LF offsets into document positions and lines over that, and the control never
// shows the packed breaks to anyone outside it. A join is a block break within a line, which
// reads as no character: both places beside it are one offset.

#include "platform/ColorStore.h"

#include <QString>
#include <QTextBlock>
#include <QTextFormat>
#include <optional>
#include <utility>
#include <vector>

class QTextDocument;

namespace platform {

struct TextContent {
    // The property of a break character that holds the character code of a break other than
    // CR LF; a break without it is CR LF.
    static constexpr int BreakKindProperty = QTextFormat::UserProperty + 1;
    // A break's kind is CrLfKind or the character of a break one character wide.
    static constexpr char16_t CrLfKind = 0;
    // The property that makes a U+2028 of the text a character rather than a packed break.
    static constexpr int LiteralProperty = QTextFormat::UserProperty + 2;
    static constexpr char16_t PackedBreak = 0x2028;
    // The kind of a join: a block break inside one line, which reads as no character. A very
    // long line is held in pieces of a few KiB joined so, as the toolkit lays a block out whole
    // on every edit of it.
    static constexpr char16_t JoinKind = 0xffff;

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
        bool joined = false;    // a piece of a line, which goes on in the next block
        // The text's last line: nothing follows it.
        bool last() const { return breakWidth == 0 && !joined; }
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
    // Breaks before each block, when valid: a CR LF counts 1 and a join -1 (its width less one).
    mutable std::vector<int> crlfPrefix;
    mutable std::vector<char16_t> breakKinds; // the kind of the break ending each block
    mutable bool prefixValid = false;
    // Joins: whether the document may hold any, and their count before each block.
    bool mayHaveJoins = false;
    mutable std::vector<int> joinPrefix;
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

    // ---- the text in CR LF offsets ----
    // The text with each break in its own kind, and its length.
    QString text() const;
    int textLength() const;
    // Offset conversions between CR LF offsets and document positions.
    int toDocPosition(int offset) const;
    int toOffset(int docPosition) const;
    // The line holding an offset; line `index` of a block; the line after a line, or an invalid
    // block after the last.
    BlockInfo blockAtOffset(int offset) const;
    // The number of the last block that starts at or before an offset.
    int blockNumberAt(int offset) const;
    BlockInfo infoFor(const QTextBlock& block, int number, int index = 0) const;
    BlockInfo nextLine(const BlockInfo& line) const;
    // The line's characters without its break.
    QStringView blockText(const BlockInfo& info) const;
    // The positions of the U+2028 of the text, and of every break that reads as CR LF.
    std::vector<int> literalPositions() const;
    const std::vector<int>& crlfBreakPositions() const;
    // After any change of the document.
    void invalidateCaches();

    // ---- lines ----
    // The 0-based number of the line a block starts with, and whether a position within a block
    // starts a line of its own (after a packed break).
    int lineNumberOf(const QTextBlock& block) const;
    bool startsLine(const QTextBlock& block, int positionInBlock) const;
    // The 0-based line and column of a document position, and the number of lines.
    std::pair<int, int> lineAndColumn(int docPosition) const;
    int lineCount() const;
    // The line that holds a position, from its start to after its break (the last has none).
    std::pair<int, int> lineAround(int position) const;

    // ---- break kinds ----
    char16_t kindOf(const QTextCharFormat& separatorFormat) const;
    void markKind(QTextCharFormat& separatorFormat, char16_t kind) const;
    char16_t breakKind(int blockNumber) const;
    int crlfBreaksBefore(int blockNumber) const;
    int joinsBefore(int blockNumber) const;
    // Whether the break before a block is a join, so the block goes on with a line.
    bool afterJoin(int blockNumber) const;
    bool beforeJoin(int blockNumber) const { return afterJoin(blockNumber + 1); }
    // The kind of the nearest CR LF, LF or CR break before docFrom, else of the first one after
    // docTo; CR LF where there is none.
    char16_t breakKindAround(int docFrom, int docTo) const;
    // The kind of the break at a position, if a break is there.
    std::optional<char16_t> breakAtPosition(int docPosition) const;
    void ensureBreakTable() const;
    // Keeps the break table in step with a change of the document.
    void patchBreakTable(int position, int added);
    // Before an edit puts in the first break other than CR LF.
    void noteOtherBreaks();

    // ---- packed breaks ----
    // The in-block positions of a block's packed breaks.
    const std::vector<int>& packedBreaks(const QTextBlock& block, int number) const;
    void findPackedBreaks(const QTextBlock& block, std::vector<int>& out) const;
    // Packed breaks before block n, and the table behind it kept in step with edits.
    int packedBefore(int n) const;
    void ensurePackedTable() const;
    void patchPackedTable(int position, int added);
    // Packed breaks of the block holding a position that come before it.
    int packedBeforeInBlock(const QTextBlock& block, int positionInBlock) const;

private:
    // Calls f(position, literal) for each U+2028 of a block, literal for one of the text.
    template <class F> void forEachLineSeparator(const QTextBlock& block, F&& f) const;
    // Walks the document's raw text where it is stored, with no copy of the whole: copy(chars,
    // n) for each stretch between breaks, brk(index, kind) for each break in order, with its
    // raw index and the kind it reads as.
    template <class Copy, class Break> void walkRaw(Copy&& copy, Break&& brk) const;
};

} // namespace platform
