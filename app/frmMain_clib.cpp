// The code clipboard and the snippet and script libraries of the side panel.

#include "app/frmMain.h"

void frmMain::cmdSave_Click() {}

void frmMain::cmdClear_Click() {}

void frmMain::Command2_Click() {}

void frmMain::cmdAdd_Click() {}

void frmMain::Command4_Click() {}
