#pragma once
// The snippet library's entry window.

#include "commands/LibraryEntry.h"

class frmSnipp : public LibraryEntry {
    Q_OBJECT
public:
    // Shows the window modeless, centred on the screen, or brings the open one to the front.
    static frmSnipp* ShowSnipp(QWidget* owner);
    // The window on screen, or nullptr.
    static frmSnipp* current();

    explicit frmSnipp(QWidget* owner = nullptr);
};
