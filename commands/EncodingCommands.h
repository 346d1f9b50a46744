#pragma once
// The encoding a document is read and written in, as the user sees and changes it: reopening
// its file in another encoding, or saving it in another from now on.

#include "platform/Encoding.h"

class QMenu;
class MainWindowHost;

namespace commands {

// Reads the active document's file again in the encoding named, in place of its text. Asks
// first when the text is not what the file holds; refuses, with a message, an encoding the
// file's bytes are not in. Nothing happens for a document without a file.
void ReopenWithEncoding(MainWindowHost& main, const QString& encodingName);
// The active document is written in the encoding from now on, and saved.
void SaveWithEncoding(MainWindowHost& main, const platform::TextEncoding& encoding);
// Fills the two submenus with the encodings offered, the active document's checked.
void FillEncodingMenus(MainWindowHost& main, QMenu* reopen, QMenu* save);

} // namespace commands
