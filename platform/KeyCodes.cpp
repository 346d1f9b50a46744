/*
 * Translates Qt's key values and modifier flags into the virtual-key numbers and modifier bits
 * that handlers compare against. The key lookup tries digits and letters first, then shifted digit
 * symbols, named keys, function keys and finally plain characters, returning at the first match.
 * The two functions keep no state, so they can be called in either order.
 */
#include "platform/KeyCodes.h"

#include <QKeyEvent>

namespace platform {

// Bits add up, so Ctrl+Shift gives 3; other modifiers, such as the keypad flag, are dropped.
int shiftStateOf(Qt::KeyboardModifiers modifiers) {
    int bits = 0;
    if (modifiers & Qt::ShiftModifier) bits |= ShiftMask;
    if (modifiers & Qt::ControlModifier) bits |= CtrlMask;
    if (modifiers & Qt::AltModifier) bits |= AltMask;
    return bits;
}

int keyCodeOf(const QKeyEvent* event) {
    const int key = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    // Qt uses the same key value for both sets of digits, so the keypad flag picks the base: 5
    // gives 53 on the digit row and 101 on the keypad.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (keypad ? vbKeyNumpad0 : vbKey0) + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return vbKeyA + (key - Qt::Key_A);
    // With Shift held the digit row reports its US-layout symbols; they are still the digit keys.
    if (!keypad && (event->modifiers() & Qt::ShiftModifier)) {
        switch (key) {
        case Qt::Key_Exclam:
            return vbKey0 + 1;
        case Qt::Key_At:
            return vbKey0 + 2;
        case Qt::Key_NumberSign:
            return vbKey0 + 3;
        case Qt::Key_Dollar:
            return vbKey0 + 4;
        case Qt::Key_Percent:
            return vbKey0 + 5;
        case Qt::Key_AsciiCircum:
            return vbKey0 + 6;
        case Qt::Key_ParenLeft:
            return vbKey0 + 9;
        case Qt::Key_ParenRight:
            return vbKey0;
        default:
            break;
        }
    }
    switch (key) {
    case Qt::Key_Backspace:
        return vbKeyBack;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; both give 9, and only the Shift bit tells them apart.
    case Qt::Key_Backtab:
        return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vbKeyReturn;
    case Qt::Key_Shift:
        return vbKeyShift;
    case Qt::Key_Control:
        return vbKeyControl;
    case Qt::Key_Alt:
        return vbKeyMenu;
    case Qt::Key_Escape:
        return vbKeyEscape;
    case Qt::Key_Space:
        return vbKeySpace;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        break;
    }
    // Function keys run on from 112, so F5 gives 116 and F24 gives 135.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    // Punctuation keys have no stable code across layouts; report the character itself.
    if (key > 0 && key < 0x7f) return key;
    // Zero means the key has no code here, as with media keys.
    return 0;
}

} // namespace platform
