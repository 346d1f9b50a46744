#pragma once
// Opening files: File > Open through the open dialog, and a double-click in the file
// manager's file list, where a picture becomes an image tag at the caret.

#include "platform/Encoding.h"

#include <QString>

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

// File > Open: makes a document window when none is open, asks for a file, loads it into the
// active document window, captions the window with the path and colours it.
void OpenCommand(frmMain& main);
// The loading of File > Open, for a file already chosen: the file replaces the window's text
// (one undo step), the window takes the file and the text is coloured. False, with a message
// naming the file and the reason, when it cannot be read; the window is then as it was.
bool OpenFileInto(frmMain& main, frmDocument& doc, const QString& path);
// A double-click on the file list: inserts an image tag for a picture, otherwise reads the
// file as text into the active document window; either way the document is coloured.
void OpenFromFileList(frmMain& main);

} // namespace commands
