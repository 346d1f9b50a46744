#pragma once
// Topmost tool windows that come up without taking the focus: the window-positioning call and
// the load-step arithmetic that feeds it.

class QWidget;

namespace platform {

// The window-positioning call with the topmost insert position and the show-without-activating
// flags: keeps w above other windows, gives it the fixed inner size cx × cy pixels at x, y
// (pixels), and marks it to be shown without taking the focus. A tool window of an owner stays
// above its owner only, so that the owner's own dialogs and message boxes come up above it;
// one without an owner stays above every window that is not topmost itself. It does not show
// the window, so that a caller can still move it before it first appears.
void SetWindowPosTopmost(QWidget* w, int x, int y, int cx, int cy, QWidget* owner = nullptr);
// Keeps w above its owner, once both are on screen: the owner's window manager stacks it with
// the owner, under the owner's own dialogs.
void KeepAbove(QWidget* w, QWidget* owner);

// The load step of a topmost tool window: the call above with x = half the window's inner height
// in twips and y = half its inner width in twips (halves to even), then its start-up position,
// the centre of the screen, which wins over x and y; then shows it, without activating it.
void ShowTopmostCentred(QWidget* w, int cx, int cy, QWidget* owner = nullptr);

} // namespace platform
