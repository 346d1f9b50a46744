#pragma once
// The keys handled in code rather than by actions, in one table: the key handlers match keys
// through it and Help > Keyboard Shortcuts lists it, so the list cannot miss a key they take.

#include <QKeySequence>
#include <QList>
#include <QString>

class QKeyEvent;

namespace editor {

enum class EditingKeyId {
    // The text's key-down, in the order it tries them.
    Heading,
    ColouredPaste,
    Paragraph,
    NonBreakingSpace,
    LineBreak,
    // The typing aids.
    IndentReturn,
    CompletionOpen,
    CompletionMove,
    CompletionPage,
    CompletionAccept,
    CompletionClose,
    FoldAtCaret,
    UnfoldAtCaret,
    TagListInsert,
    ChooserClose,
    // Handled below this layer (platform/), listed here all the same.
    ContextMenu,
    FileListOpen,
    FetchCancel,
};

struct EditingKey {
    EditingKeyId id;
    // The keys, as the list shows them and a test presses them.
    QList<QKeySequence> keys;
    // Modifier bits (platform/KeyCodes.h) that may be held with them and still match.
    int mayHold;
    QString does;
    QString where;
    // Matched too but not shown: the same keys as some keyboards report them.
    QList<QKeySequence> sameKeys = {};
};

// Every entry, in the order the list shows them.
const QList<EditingKey>& EditingKeys();
const EditingKey& EditingKeyOf(EditingKeyId id);
// The keys as the list shows them: "Ctrl+1 … Ctrl+6" for a run, else joined by commas.
QString KeysText(const EditingKey& key);

// Whether a key going down (virtual-key code and modifier bits) is one of the entry's keys.
bool IsEditingKey(EditingKeyId id, int keyCode, int shift);
bool IsEditingKey(EditingKeyId id, const QKeyEvent* event);

// The first of the text's key-down entries (Heading to LineBreak) that the key matches.
const EditingKey* TextKeyDown(int keyCode, int shift);

} // namespace editor
