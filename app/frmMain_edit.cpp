// The Edit menu's clipboard items and File > Print.

#include "app/frmMain.h"

#include "commands/EditCommands.h"

void frmMain::mnuEditCut_Click() {
    commands::EditCut(*this);
}

void frmMain::mnuEditCopy_Click() {
    commands::EditCopy(*this);
}

void frmMain::mnuEditPaste_Click() {
    commands::EditPaste(*this);
}

void frmMain::mnuFilePrint_Click() {
    commands::PrintCommand(*this);
}
