#pragma once
// Bounding a QTextDocument's undo history: the document keeps every step it is given, and its
// public interface can only clear a whole stack.

#include <QtGlobal>
#include <functional>

class QAbstractUndoItem;
class QTextDocument;

namespace platform {

// How an item of the control's own ties the step holding it to a neighbour: Undo of that step
// goes on into the one below (Below), or Redo into the one above (Above).
enum class UndoTie { None, Below, Above };

// Drops the oldest undo steps of the document so that the latest `keep` remain, steps tied
// together counting as one, never cutting through a tie; redo steps stay. Custom items of the
// dropped steps are deleted, and a saved state among them can no longer be undone to: the
// document stays modified there; the characters only they held are given back. Returns how many
// commands went from the bottom of the stack.
int dropOldestUndoSteps(QTextDocument* doc, int keep,
                        const std::function<UndoTie(const QAbstractUndoItem*)>& tieOf);

// The characters the document holds for its text and its history together.
qsizetype bufferedCharacters(const QTextDocument* doc);

} // namespace platform
