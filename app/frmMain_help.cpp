// The Help menu.

#include "app/frmMain.h"

void frmMain::mnuHelpContents_Click() {}

void frmMain::mnuHelpSearchForHelpOn_Click() {}

void frmMain::mnuHelpAbout_Click() {}
