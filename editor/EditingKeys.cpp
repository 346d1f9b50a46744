/*
 * Holds the table of keys that handlers match by hand and answers whether a key press is one of
 * them. The table is built on first use and then only read, so the references and pointers handed
 * out stay valid. A match goes from IsEditingKey to the table row, whose sequences codeOf turns
 * into the same key code and modifier bits that a handler has from the real event.
 */
#include "editor/EditingKeys.h"

#include "platform/KeyCodes.h"

#include <QKeyEvent>

namespace editor {

using namespace platform;

namespace {

// As mayHold this masks out all three bits, so a key listed without modifiers matches whichever of
// them are held.
constexpr int AnyModifier = ShiftMask | CtrlMask | AltMask;

QKeySequence key(QKeyCombination k) {
    return QKeySequence(k);
}

QList<QKeySequence> headings() {
    QList<QKeySequence> out;
    // The digit key codes follow one another, so Key_0 plus n is the digit n.
    for (int n = 1; n <= 6; ++n)
        out << key(Qt::CTRL | Qt::Key(Qt::Key_0 + n));
    return out;
}

// A combination as the handlers see it: its key code and modifier bits.
struct Code {
    int code, bits;
};

// Sends the listed combination through a made-up key event, so that its code comes from the same
// keyCodeOf as that of a real key. Only the first combination is read, so a sequence here must be
// a single stroke.
Code codeOf(const QKeySequence& k) {
    const QKeyCombination c = k[0];
    const QKeyEvent e(QEvent::KeyPress, c.key(), c.keyboardModifiers());
    return {keyCodeOf(&e), shiftStateOf(c.keyboardModifiers())};
}

} // namespace

const QList<EditingKey>& EditingKeys() {
    using Id = EditingKeyId;
    // The rows stand in the order the list shows them. A row's mayHold must not name a modifier
    // that its own keys include: that bit would be masked out before the comparison and the row
    // could not match.
    static const QList<EditingKey> table = {
        {Id::Heading, headings(), ShiftMask | AltMask,
         QStringLiteral("Inserts a heading pair <H1></H1> to <H6></H6>, the caret between"),
         QStringLiteral("Document text")},
        {Id::ColouredPaste,
         {key(Qt::CTRL | Qt::Key_V)},
         ShiftMask | AltMask,
         QStringLiteral("Pastes the clipboard as plain text and colours it"),
         QStringLiteral("Document text")},
        {Id::Paragraph,
         {key(Qt::CTRL | Qt::Key_Return)},
         ShiftMask | AltMask,
         QStringLiteral("Inserts <P> and a line end"),
         QStringLiteral("Document text")},
        {Id::NonBreakingSpace,
         {key(Qt::CTRL | Qt::Key_Space)},
         ShiftMask | AltMask,
         QStringLiteral("Inserts &nbsp; and a blank"),
         QStringLiteral("Document text")},
        {Id::LineBreak,
         {key(Qt::SHIFT | Qt::Key_Return)},
         AltMask,
         QStringLiteral("Inserts <BR> and a line end"),
         QStringLiteral("Document text")},
        {Id::IndentReturn,
         {key(Qt::Key_Return)},
         AltMask,
         QStringLiteral("New line with the indentation of the one it splits (Auto Indent on)"),
         QStringLiteral("Document text")},
        {Id::CompletionOpen,
         {key(Qt::CTRL | Qt::SHIFT | Qt::Key_Space)},
         AltMask,
         QStringLiteral("Opens the completion list at the caret (Completion on)"),
         QStringLiteral("Document text")},
        {Id::CompletionMove,
         {key(Qt::Key_Up), key(Qt::Key_Down)},
         0,
         QStringLiteral("Chooses the entry above or below"),
         QStringLiteral("Completion list")},
        {Id::CompletionPage,
         {key(Qt::Key_PageUp), key(Qt::Key_PageDown)},
         0,
         QStringLiteral("Chooses a page of entries up or down"),
         QStringLiteral("Completion list")},
        {Id::CompletionAccept,
         {key(Qt::Key_Return), key(Qt::Key_Tab)},
         0,
         QStringLiteral("Inserts the chosen entry"),
         QStringLiteral("Completion list")},
        {Id::CompletionClose,
         {key(Qt::Key_Escape)},
         0,
         QStringLiteral("Closes the list for this word"),
         QStringLiteral("Completion list")},
        // A US keyboard reports the bracket keys with Shift as braces.
        {Id::FoldAtCaret,
         {key(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft)},
         0,
         QStringLiteral("Folds the innermost element or comment of several lines around the caret"),
         QStringLiteral("Document text"),
         {key(Qt::CTRL | Qt::SHIFT | Qt::Key_BraceLeft)}},
        {Id::UnfoldAtCaret,
         {key(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight)},
         0,
         QStringLiteral("Opens the innermost fold around the caret"),
         QStringLiteral("Document text"),
         {key(Qt::CTRL | Qt::SHIFT | Qt::Key_BraceRight)}},
        {Id::TagListInsert,
         {key(Qt::Key_Return)},
         AnyModifier,
         QStringLiteral("Inserts the chosen tag in place of the selection"),
         QStringLiteral("Tag list")},
        {Id::ChooserClose,
         {key(Qt::Key_Escape)},
         0,
         QStringLiteral("Closes the chooser"),
         QStringLiteral("Template chooser")},
        {Id::ContextMenu,
         {key(Qt::SHIFT | Qt::Key_F10), key(Qt::Key_Menu)},
         0,
         QStringLiteral("Opens the context menu at the caret"),
         QStringLiteral("Document text")},
        {Id::FileListOpen,
         {key(Qt::Key_Return)},
         0,
         QStringLiteral("Opens the chosen folder or file"),
         QStringLiteral("File manager")},
        {Id::FetchCancel,
         {key(Qt::Key_Escape)},
         0,
         QStringLiteral("Stops the page being fetched"),
         QStringLiteral("Open from Web, while fetching")},
    };
    return table;
}

const EditingKey& EditingKeyOf(EditingKeyId id) {
    for (const EditingKey& k : EditingKeys())
        if (k.id == id) return k;
    // Each id needs a row in the table: one without a row runs into undefined behaviour here, not
    // into an empty result.
    Q_UNREACHABLE();
}

QString KeysText(const EditingKey& key) {
    QStringList names;
    for (const QKeySequence& k : key.keys)
        names << k.toString(QKeySequence::NativeText);
    // Three or more keys are taken for a run and only the ends are shown, so a row of unrelated
    // keys would hide those between.
    if (names.size() > 2) return names.first() + QStringLiteral(" \u2026 ") + names.last();
    return names.join(QStringLiteral(", "));
}

bool IsEditingKey(EditingKeyId id, int keyCode, int shift) {
    const EditingKey& entry = EditingKeyOf(id);
    for (const QList<QKeySequence>* list : {&entry.keys, &entry.sameKeys})
        for (const QKeySequence& k : *list) {
            const Code c = codeOf(k);
            // The held bits less the permitted ones must equal the listed bits exactly.
            // Ctrl+Shift+V matches the paste, whose row permits Shift; Ctrl+Shift+Return does not
            // match the line break, as Ctrl is left over.
            if (keyCode == c.code && (shift & ~entry.mayHold) == c.bits) return true;
        }
    return false;
}

bool IsEditingKey(EditingKeyId id, const QKeyEvent* event) {
    return IsEditingKey(id, keyCodeOf(event), shiftStateOf(event->modifiers()));
}

// Gives the row, not which of its keys was pressed: for a heading the caller still needs keyCode
// to tell the level. Null means that the key is none of these five.
const EditingKey* TextKeyDown(int keyCode, int shift) {
    for (EditingKeyId id :
         {EditingKeyId::Heading, EditingKeyId::ColouredPaste, EditingKeyId::Paragraph,
          EditingKeyId::NonBreakingSpace, EditingKeyId::LineBreak})
        if (IsEditingKey(id, keyCode, shift)) return &EditingKeyOf(id);
    return nullptr;
}

} // namespace editor
