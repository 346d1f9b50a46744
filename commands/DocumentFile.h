#pragma once
// A document's life cycle: a whole new text entering its window, the file it is, writing it,
// Save and Save All, closing, and the folder a new document's Save As starts in.

#include "platform/Encoding.h"
#include "platform/TextControl.h"

#include <QString>
#include <functional>
#include <optional>

class frmDocument;

namespace platform {
class RichTextBox;
}
class MainWindowHost;

namespace commands {

// The folder of the file last opened or saved, or empty when there is none yet.
QString LastFolder();
void RememberFolder(const QString& filePath);

// The window's text is now the file's: it takes the path, its caption the path, and the encoding
// the file was read in, and it has no unsaved changes.
void AdoptFile(frmDocument& doc, const QString& path, const platform::TextEncoding& encoding);

// The scope in which an opened text goes into a window. Over a text, it is one step that Undo
// takes back, bringing back what was there. A window with no text and no history yet (one just
// made) takes it as its first text, where its history starts: nothing to undo into, not even
// its colouring, and nothing unsaved when the scope ends.
class OpeningStep {
public:
    explicit OpeningStep(frmDocument& doc);
    ~OpeningStep();
    OpeningStep(const OpeningStep&) = delete;
    OpeningStep& operator=(const OpeningStep&) = delete;
    // Whether the text goes in as the window's first.
    bool first() const { return !m_step; }

private:
    frmDocument& m_doc;
    std::optional<platform::WholeTextReplacement> m_step;
};

// A whole new text entering a document window: how it goes in and what it is to the window.
struct NewText {
    // Puts the text into the control; false leaves the window as it was.
    std::function<bool(platform::RichTextBox&)> fill;
    enum class Colouring {
        Pass,         // one whole-document colouring pass
        FreshPalette, // the same with the palette as it starts (ColorCode::ReColor)
        ByFill,       // fill colours it itself
    } colouring = Colouring::Pass;
    // One undo step even over a window with no text and no history yet; otherwise such a
    // window takes the text as its first (OpeningStep).
    bool alwaysUndoStep = false;
    enum class Belongs {
        ToFile,    // the file's text as it stands: the window edits that file (AdoptFile)
        ToUnsaved, // work saved nowhere yet: the window takes path, encoding and caption, and
                   // as its first text too it has unsaved changes
        Unchanged, // the window's own text rewritten: its file stays
    } belongs = Belongs::ToFile;
    QString path;
    platform::TextEncoding encoding;
    QString caption; // ToUnsaved only: a file's text is captioned with its path
};

// The one way a whole new text enters a document window (opening, Open Existing, the file list,
// Open from Web, reopening in another encoding, restoring a recovery copy, Replace All): in one
// undo step, put in, coloured once, then the window takes the text's file. False when fill fails.
bool LoadIntoDocument(frmDocument& doc, const NewText& text);

// Writes the document's text to the path in its encoding. On success the document's file is
// the path, its caption the path, and it has no unsaved changes; false with the reason in
// *error otherwise, the document and any old file as they were.
bool WriteDocument(frmDocument& doc, const QString& path, QString* error);

// Saves the document to its file, with a message naming the path and the reason when that
// fails; a document without a file gets the Save As dialog. True when it was written now.
bool SaveDocument(MainWindowHost& main, frmDocument& doc);
// File > Save and the toolbar's Save: the active document.
void SaveCommand(MainWindowHost& main);
// File > Save All: every document with unsaved changes and a file; the Save As dialog for
// the active document when it has no file.
void SaveAllCommand(MainWindowHost& main);

// Before a document with unsaved changes goes: "Save changes to <caption>?" with Save, Discard
// and Cancel. Save writes it (a document without a file gets the Save As dialog and stays open);
// Discard lets it go; Cancel keeps it. True when the document may go now; a document without
// unsaved changes may always go.
bool MayClose(MainWindowHost& main, frmDocument& doc);

} // namespace commands
