#pragma once
// Key codes and modifier bits as the editor's handlers see them: virtual-key numbers
// (13 Enter, 17 Ctrl, 32 Space, 48-57 digit row, 65-90 letters, 96-105 keypad digits) and
// the bit set 1 Shift, 2 Ctrl, 4 Alt.

#include <Qt>

class QKeyEvent;

namespace platform {

enum KeyCode : int {
    vbKeyBack = 8,
    vbKeyTab = 9,
    vbKeyReturn = 13,
    vbKeyShift = 16,
    vbKeyControl = 17,
    vbKeyMenu = 18,
    vbKeyEscape = 27,
    vbKeySpace = 32,
    vbKey0 = 48,
    vbKeyA = 65,
    vbKeyV = 86,
    vbKeyNumpad0 = 96,
};

enum ShiftBits : int { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

int keyCodeOf(const QKeyEvent* event);
int shiftStateOf(Qt::KeyboardModifiers modifiers);

} // namespace platform
