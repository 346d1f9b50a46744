// File > Open from Web.

#include "app/frmMain.h"

#include "commands/frmOpenWWW.h"

void frmMain::mnuOpenWWW_Click() {
    frmOpenWWW::ShowOpenWWW(this);
}
