// File > Open from Web.

#include "app/frmMain.h"

void frmMain::mnuOpenWWW_Click() {}
