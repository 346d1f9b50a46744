#pragma once
// A document's file: writing it, Save and Save All, and the folder a new document's Save As
// starts in.

#include <QString>

class frmDocument;
class frmMain;

namespace commands {

// The folder of the file last opened or saved, or empty when there is none yet.
QString LastFolder();
void RememberFolder(const QString& filePath);

// Writes the document's text to the path in its encoding. On success the document's file is
// the path, its caption the path, and it has no unsaved changes; false with the reason in
// *error otherwise, the document and any old file as they were.
bool WriteDocument(frmDocument& doc, const QString& path, QString* error);

// Saves the document to its file, with a message naming the path and the reason when that
// fails; a document without a file gets the Save As dialog. True when it was written now.
bool SaveDocument(frmMain& main, frmDocument& doc);
// File > Save and the toolbar's Save: the active document.
void SaveCommand(frmMain& main);
// File > Save All: every document with unsaved changes and a file; the Save As dialog for
// the active document when it has no file.
void SaveAllCommand(frmMain& main);

} // namespace commands
