// The Edit menu's undo and clipboard items and File > Print.

#include "app/frmMain.h"

#include "commands/ColorSelector.h"
#include "commands/EditCommands.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"

// What Ctrl+Z and Ctrl+Y do in the text, for the active document.
void frmMain::mnuEditUndo_Click() {
    if (frmDocument* doc = activeDocument()) doc->rtfText->undo();
}

void frmMain::mnuEditRedo_Click() {
    if (frmDocument* doc = activeDocument()) doc->rtfText->redo();
}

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

void frmMain::cmdColorEdit_Click() {
    commands::SelectColor(*this);
}
