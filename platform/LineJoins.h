#pragma once
// Very long lines held in pieces: the toolkit lays a block out whole on every edit of it, so a
// line of a megabyte in one block costs a tenth of a second a key. Such a line goes into the
// document as blocks of a few KiB joined by joins (TextContent::JoinKind), which read as no
// character.

#include <QString>
#include <vector>

namespace platform {

// A line longer than this is cut; its pieces are about PieceLength long. Below it a key costs
// what the layout of the whole line costs, under 20 ms offscreen.
constexpr int JoinedLineLength = 96 * 1024;
constexpr int PieceLength = 4096;

// Cuts each line of `text` (lines ended by '\n', the kind of each break in `kinds`) longer than
// JoinedLineLength into pieces, a '\n' of kind `join` after each but the last. A cut goes after
// a space or tab near the piece's end where one is, and never between the halves of a surrogate
// pair; `literals` (positions in the text) move with it. False, changing nothing, when no line
// is that long.
bool cutLongLines(QString& text, std::vector<char16_t>& kinds, std::vector<int>& literals,
                  char16_t join);

} // namespace platform
