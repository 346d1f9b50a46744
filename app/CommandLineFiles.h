#pragma once
// The files a start is asked to open: those named on the command line and those a second start
// hands over.

#include <QString>
#include <QStringList>

class frmMain;

namespace app {

// Files named on the command line or handed over by a second start: each opens in its own
// document window, Document 1 taking the first while it is still the untouched start-up
// skeleton (frmMain::untouchedStartDocument), new windows the others. A file that does not
// exist yet is a new document that Save writes under that name: the window keeps its new text
// and takes the path and its caption. A file that cannot be read gets the message, its new
// window goes again and the others still open. No template
// chooser is shown meanwhile, and one on screen closes. The last window opened is active.
// Returns how many files opened.
int OpenFiles(frmMain& main, const QStringList& paths);

// The command line's files as absolute, clean paths, relative ones resolved against the
// folder given (the process's working directory by default, however deep); empty arguments are
// left out. When the working directory cannot be had (it was deleted), relative ones are left
// out too, each with a message in *refused.
QStringList AbsolutePaths(const QStringList& files, const QString& base = QString(),
                          QStringList* refused = nullptr);

} // namespace app
