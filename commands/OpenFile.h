#pragma once
// Opening files: File > Open through the open dialog, one file into a given window (which the
// shell's command-line opening uses, app/CommandLineFiles.h), and a double-click in the file
// manager's file list, where a picture becomes an image tag at the caret.

#include "platform/Encoding.h"

#include <QString>
#include <QStringList>

class frmDocument;
class MainWindowHost;

namespace commands {

// The text after the last "." of the whole path (a dot in a directory name counts when the
// file name has none), or empty.
QString ExtensionOf(const QString& path);
// Whether the file list inserts an image tag for the path: its extension, in any letter case,
// is one of the picture formats browsers show (GIF, PNG, JPEG, WebP, SVG).
bool IsImageFile(const QString& path);
// The image tag inserted for a picture into the document saved at documentPath (empty when it
// has no file): its src is the path from the document's folder when the picture lies there or
// below, its full path otherwise, quoted when it holds a blank, a quote or a ">", which would
// otherwise end the value or the tag; width and height are the picture's, left empty when it
// cannot be read.
QString ImageTag(const QString& path, const QString& documentPath = QString());
// A text file's lines, each followed by CR LF, its bytes read in their encoding, which
// *encoding gets. False on failure, with the reason in *error.
bool ReadTextFile(const QString& path, QString* text, QString* error,
                  platform::TextEncoding* encoding = nullptr);

// The window a file or page being opened goes into, made active: the active document window
// when it has no unsaved changes; otherwise, or with none open, a new one, made without a
// template chooser. Opening never takes the place of unsaved work. *made says whether the
// window was made for it.
frmDocument* WindowToOpenInto(MainWindowHost& main, bool* made = nullptr);

// The one way a file is opened into a given document window: File > Open, a recent file, the
// command line and a second start's hand-over. Reads the file in its encoding in place of the
// window's text (OpeningStep), colours it and makes it the window's file, captioned with the
// path. A file that cannot be read gets "Cannot open the file ..." and leaves the window as it
// was; false then.
bool OpenFileInto(MainWindowHost& main, frmDocument& doc, const QString& path);
// Opens the file into the window for it (WindowToOpenInto); a window made for it goes again
// when the file cannot be read.
bool OpenFileInWindow(MainWindowHost& main, const QString& path);
// File > Open: makes a document window when none is open, asks for a file and opens it
// (OpenFileInWindow).
void OpenCommand(MainWindowHost& main);
// A double-click on the file list, with a document window open: inserts an image tag for a
// picture into the active one, otherwise reads the file as text into the window for it
// (WindowToOpenInto); either way the document is coloured.
void OpenFromFileList(MainWindowHost& main);

} // namespace commands
