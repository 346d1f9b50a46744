#pragma once
// Opening files: File > Open through the open dialog, the command line's files and those a
// second start hands over, and a double-click in the file manager's file list, where a
// picture becomes an image tag at the caret.

#include "platform/Encoding.h"

#include <QString>
#include <QStringList>

class frmDocument;
class frmMain;

namespace commands {

// The text after the last "." of the whole path (a dot in a directory name counts when the
// file name has none), or empty.
QString ExtensionOf(const QString& path);
// Whether the file list inserts an image tag for the path: its extension, in any letter case,
// is one of the picture formats browsers show (GIF, PNG, JPEG, WebP, SVG).
bool IsImageFile(const QString& path);
// The image tag inserted for a picture; its src is quoted when the path holds a blank, a quote
// or a ">", which would otherwise end the value or the tag.
QString ImageTag(const QString& path);
// A text file's lines, each followed by CR LF, its bytes read in their encoding, which
// *encoding gets. False on failure, with the reason in *error.
bool ReadTextFile(const QString& path, QString* text, QString* error,
                  platform::TextEncoding* encoding = nullptr);

// The one way a file is opened into a document window: File > Open, a recent file, the command
// line and a second start's hand-over. Reads the file in its encoding in place of the window's text
// (Undo brings the old text back), colours it and makes it the window's file, captioned with the
// path. A file that cannot be read gets "Cannot open the file ..." and leaves the window as it
// was; false then.
bool OpenFileInto(frmMain& main, frmDocument& doc, const QString& path);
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

// File > Open: makes a document window when none is open, asks for a file and opens it into
// the active document window (OpenFileInto).
void OpenCommand(frmMain& main);
// A double-click on the file list: inserts an image tag for a picture, otherwise reads the
// file as text into the active document window; either way the document is coloured.
void OpenFromFileList(frmMain& main);

} // namespace commands
