#pragma once
// The end of a session the user did not choose here: logging out, or the system telling the
// program to end (SIGTERM, SIGHUP). Nothing is asked then, and nothing typed is lost: every
// document with unsaved changes gets its recovery copy there and then, and the next start
// offers them (app/DocumentRecovery.h).

class DocumentRecovery;

namespace app {

// Connects the session manager's request to save (QGuiApplication::commitDataRequest): the
// copies are written and the session goes on without a question. SIGTERM and SIGHUP, caught for
// the rest of the process's life, write the copies the same way and end the program at once,
// with no question and the copies kept. Call after the application object exists.
void KeepWorkAtSessionEnd(DocumentRecovery& recovery);

} // namespace app
