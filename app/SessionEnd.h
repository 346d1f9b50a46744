#pragma once
// The end of a session the user did not choose here: logging out, or the system telling the
// program to end (SIGTERM, SIGHUP). Nothing is asked then, and nothing typed is lost: every
// document with unsaved changes gets its recovery copy there and then, and the next start
// offers them (app/DocumentRecovery.h). The main window's place and size are stored as closing
// it stores them.

class frmMain;

namespace app {

// Connects the session manager's request to save (QGuiApplication::commitDataRequest): the
// copies are written, the geometry stored, and the session goes on without a question. SIGTERM
// and SIGHUP, caught for the rest of the process's life, do the same and end the program at
// once, with no question and the copies kept. Call after the application object exists.
void KeepWorkAtSessionEnd(frmMain& main);

} // namespace app
