/*
 * Moves whole texts between document windows and files, keeping each window's path, encoding and
 * unsaved state in step. LoadIntoDocument fills and colours the control inside an undo scope and
 * settles which file the text belongs to once that scope has closed. Saving runs from SaveDocument
 * through WriteDocument to AdoptFile, which also updates the last folder and the recent files.
 * SaveDocument's result means "written now", and MayClose relies on that.
 */
#include "commands/DocumentFile.h"

#include "colour/ColorCode.h"
#include "commands/RecentFiles.h"
#include "commands/frmSaveAs.h"
#include "editor/MainWindowHost.h"
#include "editor/frmDocument.h"
#include "platform/Dialogs.h"
#include "platform/ProgressBar.h"
#include "platform/RichTextBox.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace commands {

namespace {
QString s_lastFolder;
} // namespace

QString LastFolder() {
    return s_lastFolder;
}

void RememberFolder(const QString& filePath) {
    // An empty path keeps the folder remembered before.
    if (!filePath.isEmpty()) s_lastFolder = QFileInfo(filePath).absolutePath();
}

void AdoptFile(frmDocument& doc, const QString& path, const platform::TextEncoding& encoding) {
    doc.SetCurrentFile(path, encoding, path);
    doc.SetUnmodified();
    RememberFolder(path);
    RecentFiles::add(path);
}

OpeningStep::OpeningStep(frmDocument& doc) : m_doc(doc) {
    const platform::RichTextBox& rtf = *doc.rtfText;
    // Empty text alone is not enough: a window whose text was typed and then deleted still has
    // history, so it gets an undo step and that history survives.
    const bool blank = rtf.textLength() == 0 && !rtf.isUndoAvailable() && !rtf.isRedoAvailable() &&
                       !rtf.isTextModified();
    if (!blank) m_step.emplace(*doc.rtfText);
}

OpeningStep::~OpeningStep() {
    // Runs after the text is filled in and coloured, so neither becomes something to undo. Over an
    // older text m_step is set instead, and its destruction ends the step.
    if (first()) m_doc.rtfText->startHistory();
}

bool LoadIntoDocument(frmDocument& doc, const NewText& text) {
    // Kept outside the inner block because opening is gone by the time the ToUnsaved case needs
    // the answer.
    bool first = false;
    {
        std::optional<OpeningStep> opening;
        std::optional<platform::WholeTextReplacement> step;
        if (text.alwaysUndoStep) {
            step.emplace(*doc.rtfText);
        } else {
            opening.emplace(doc);
            first = opening->first();
        }
        if (!text.fill(*doc.rtfText)) return false;
        if (text.colouring == NewText::Colouring::Pass)
            ColorCode::ColorDocument(*doc.rtfText, doc.PrgBar);
        else if (text.colouring == NewText::Colouring::FreshPalette)
            ColorCode::ReColor(*doc.rtfText, doc.PrgBar);
    }
    // Must follow the block above: the end of an OpeningStep leaves a first text with nothing
    // unsaved, so a modified mark set any earlier would be lost.
    switch (text.belongs) {
    case NewText::Belongs::ToFile:
        AdoptFile(doc, text.path, text.encoding);
        break;
    case NewText::Belongs::ToUnsaved:
        doc.SetCurrentFile(text.path, text.encoding, text.caption);
        // Over a text the undo step itself is the unsaved change.
        if (first) doc.rtfText->setTextModified();
        break;
    case NewText::Belongs::Unchanged:
        break;
    }
    return true;
}

bool WriteDocument(frmDocument& doc, const QString& path, QString* error) {
    if (!platform::writeTextFile(path, doc.rtfText->text(), doc.Encoding, error)) return false;
    AdoptFile(doc, path, doc.Encoding);
    return true;
}

bool SaveDocument(MainWindowHost& main, frmDocument& doc) {
    if (doc.FilePath.isEmpty()) {
        frmSaveAs::ShowSaveAs(&main);
        // Opening the dialog is not a save, so the answer is false and MayClose keeps the window.
        return false;
    }
    QString error;
    if (WriteDocument(doc, doc.FilePath, &error)) return true;
    platform::MsgBox(QStringLiteral("Cannot save the file \"%1\": %2")
                         .arg(QDir::toNativeSeparators(doc.FilePath), error),
                     platform::vbExclamation, QString::fromLatin1(MainWindowHost::AppTitle),
                     main.dialogOwner());
    return false;
}

void SaveCommand(MainWindowHost& main) {
    if (frmDocument* doc = main.activeDocument()) SaveDocument(main, *doc);
}

void SaveAllCommand(MainWindowHost& main) {
    frmDocument* active = main.activeDocument();
    // A failed save shows its message and the loop goes on to the next document. Documents without
    // a file are passed over here; the active one is dealt with after the loop.
    for (frmDocument* doc : main.documents())
        if (doc->IsModified() && !doc->FilePath.isEmpty()) SaveDocument(main, *doc);
    if (active && active->FilePath.isEmpty()) frmSaveAs::ShowSaveAs(&main);
}

bool MayClose(MainWindowHost& main, frmDocument& doc) {
    if (!doc.IsModified()) return true;
    using platform::Answer;
    const Answer a = platform::Ask(QStringLiteral("Save changes to %1?").arg(doc.windowTitle()),
                                   QString::fromLatin1(MainWindowHost::AppTitle),
                                   {Answer::Save, Answer::Discard, Answer::Cancel}, Answer::Save,
                                   platform::vbQuestion, main.dialogOwner());
    if (a == Answer::Discard) return true;
    // A failed write gives false too, so the window stays open with its changes.
    if (a == Answer::Save) return SaveDocument(main, doc);
    return false;
}

} // namespace commands
