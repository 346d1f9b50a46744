// File > Open and the file manager's drive, directory and file lists.

#include "app/frmMain.h"

#include "commands/DocumentFile.h"
#include "commands/OpenFile.h"
#include "commands/frmSaveAs.h"
#include "platform/FileLists.h"

void frmMain::mnuFileOpen_Click() {
    commands::OpenCommand(*this);
}

// Save writes a document to its file; one without a file, and Save As, ask for a name.
void frmMain::mnuFileSave_Click() {
    commands::SaveCommand(*this);
}

void frmMain::mnuFileSaveAs_Click() {
    frmSaveAs::ShowSaveAs(this);
}

void frmMain::mnuFileSaveAll_Click() {
    commands::SaveAllCommand(*this);
}

void frmMain::drvDrive_Change() {
    // A drive that cannot be read leaves both lists where they were.
    if (platform::openDrive(*m_drvDrive, *m_DirDirectory)) DirDirectory_Change();
}

void frmMain::DirDirectory_Change() {
    m_filFileName->setPath(m_DirDirectory->path());
}

void frmMain::filFileName_DblClick() {
    commands::OpenFromFileList(*this);
}
