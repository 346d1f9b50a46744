#include "commands/frmReplace.h"

void frmReplace::ShowReplace(frmMain*) {}
