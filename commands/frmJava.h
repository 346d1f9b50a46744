#pragma once
// The script library's entry window.

#include "commands/LibraryEntry.h"

class frmJava : public LibraryEntry {
    Q_OBJECT
public:
    // Shows the window modeless where the platform puts it, or brings the open one to the front.
    static frmJava* ShowJava(QWidget* owner);
    // The window on screen, or nullptr.
    static frmJava* current();

    explicit frmJava(QWidget* owner = nullptr);
};
