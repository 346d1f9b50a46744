// The document window's text events: the editing keys, typed characters through the
// type-as-you-go colouring, and the caret colour after every key and click.

#include "editor/frmDocument.h"

#include "colour/ColorCode.h"
#include "colour/EmbeddedColours.h"
#include "editor/AutoIndent.h"
#include "editor/CloseTags.h"
#include "editor/Completion.h"
#include "editor/EditingKeys.h"
#include "editor/MatchingTags.h"
#include "platform/KeyCodes.h"
#include "platform/ProgressBar.h"
#include "platform/RichTextBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

using namespace platform;

void frmDocument::rtfText_KeyDown(int& KeyCode, int Shift) {
    RichTextBox& rtf = *rtfText;
    m_keyEdited = false;
    m_historyKey = (Shift & CtrlMask) && (KeyCode == 'Z' || KeyCode == 'Y');
    // A key in code that is coloured again after it: its edit and those colours are one step.
    if (Editing.embeddedColours && !m_historyKey && ColorCode::MayColourEmbeddedAtCaret(rtf))
        rtf.keyInStepOfItsOwn();
    // A "-" may still retype the comment opener just completed; any other key ends that.
    if (KeyCode != u'-' && KeyCode != vbKeyShift) ColorCode::EndCommentOpener();
    // The completion list's keys: Ctrl+Shift+Space, and Up, Down, Enter, Tab, Escape while shown.
    if (Completer->KeyDown(KeyCode, Shift)) {
        ColorCode::UpdateDefaultColor(rtf);
        return;
    }
    m_plainReturn = editor::IsEditingKey(editor::EditingKeyId::IndentReturn, KeyCode, Shift);
    // A key in a tag's name renames its partner too (editor/MatchingTags.h).
    Matching->keyDown(KeyCode, Shift);
    // The keys come from the table Help > Keyboard Shortcuts lists (editor/EditingKeys.h).
    if (const editor::EditingKey* key = editor::TextKeyDown(KeyCode, Shift)) {
        switch (key->id) {
        case editor::EditingKeyId::Heading: {
            const QString n = QString::number(KeyCode - vbKey0);
            const QString text = QStringLiteral("<H") + n + QStringLiteral("></H") + n + u'>';
            ColorCode::InsertColored(rtf, PrgBar, text, -1);
            PlaceCursor(text, 5);
            rtf.setSelColor(0);
            break;
        }
        case editor::EditingKeyId::ColouredPaste:
            // The plain-text paste, coloured at once; the control's own paste is suppressed.
            ColorCode::PasteColored(rtf, PrgBar, QGuiApplication::clipboard()->text());
            KeyCode = 0;
            break;
        case editor::EditingKeyId::Paragraph:
            ColorCode::InsertColored(rtf, PrgBar, QStringLiteral("<P>"), -1);
            rtf.setSelColor(0);
            KeyCode = 0;
            break;
        case editor::EditingKeyId::NonBreakingSpace:
            rtf.setSelColor(0);
            rtf.setSelText(QStringLiteral("&nbsp;"));
            KeyCode = 0;
            break;
        case editor::EditingKeyId::LineBreak:
            ColorCode::InsertColored(rtf, PrgBar, QStringLiteral("<BR>"), -1);
            rtf.setSelColor(0);
            KeyCode = 0;
            break;
        default:
            break;
        }
    }
    ColorCode::UpdateDefaultColor(rtf);
}

void frmDocument::rtfText_KeyPress(int& KeyAscii) {
    if (Completer->KeyPress(KeyAscii)) return;
    const int typed = KeyAscii;
    KeyAscii = ColorCode::ColorKey(*rtfText, KeyAscii);
    // The aids put the character in themselves, with what they add to it.
    if (Editing.closeTags && KeyAscii == typed &&
        editor::CloseTagOnKey(*rtfText, PrgBar, QChar(char16_t(typed))))
        KeyAscii = 0;
    if (Editing.autoIndent && KeyAscii == vbKeyReturn && m_plainReturn &&
        editor::IndentOnReturn(*rtfText, rtfText->lineBreakAt(rtfText->selStart())))
        KeyAscii = 0;
    Matching->keyPress(KeyAscii);
}

// The code around the caret is coloured again within the key's own action, so that one Undo
// takes the key back with its colours; Undo and Redo bring back colours of their own.
void frmDocument::rtfText_KeyDone() {
    if (Editing.embeddedColours && m_keyEdited && !m_historyKey) {
        ColorCode::ColorEmbeddedAtCaret(*rtfText, nullptr);
        rtfText->continueTypingRun();
    }
    m_keyEdited = false;
}

void frmDocument::rtfText_KeyUp(int KeyCode, int Shift) {
    // An edit the key made without reaching the control's key-down (a menu's shortcut).
    const bool history = (Shift & CtrlMask) && (KeyCode == 'Z' || KeyCode == 'Y');
    if (Editing.embeddedColours && m_keyEdited && !history)
        ColorCode::ColorEmbeddedAtCaret(*rtfText, nullptr);
    m_keyEdited = false;
    ColorCode::UpdateDefaultColor(*rtfText);
    rtfText->setControlFocus();
    Completer->KeyUp();
}

void frmDocument::rtfText_MouseDown(int /*Button*/, int /*Shift*/, int /*x*/, int /*y*/) {
    Completer->MouseDown();
    ColorCode::EndCommentOpener();
    ColorCode::UpdateDefaultColor(*rtfText);
}

// The toolbar's format buttons follow the selection.
void frmDocument::rtfText_SelChange() {
    emit selectionChanged();
}

void frmDocument::PlaceCursor(const QString& /*text*/, int count) {
    // Back from the end of the inserted text to where the user types next.
    rtfText->setSelStart(std::max(0, rtfText->selStart() - count));
}
