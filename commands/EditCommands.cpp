/*
 * Runs the clipboard, print and tag-button commands on the active document's text control. Each
 * command gets the control from activeText and stops when that is null. Changes to the text are
 * made by replacing the selection. Pasting goes from the richest form to the plainest: rich-text
 * data, plain text that holds rich-text markup, then ordinary text handed to the colouring code.
 */
#include "commands/EditCommands.h"

#include "colour/ColorCode.h"
#include "editor/MainWindowHost.h"
#include "editor/frmDocument.h"
#include "platform/Dialogs.h"
#include "platform/ProgressBar.h"
#include "platform/RichTextBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace commands {

namespace {

platform::RichTextBox* activeText(MainWindowHost& main) {
    frmDocument* doc = main.activeDocument();
    return doc ? doc->rtfText : nullptr;
}

} // namespace

void EditCopy(MainWindowHost& main) {
    platform::RichTextBox* rtf = activeText(main);
    if (!rtf) return;
    if (QClipboard* clip = QGuiApplication::clipboard())
        clip->setMimeData(rtf->selectionMimeData());
}

void EditCut(MainWindowHost& main) {
    platform::RichTextBox* rtf = activeText(main);
    if (!rtf) return;
    EditCopy(main);
    rtf->setSelText(QString());
}

void EditPaste(MainWindowHost& main) {
    platform::RichTextBox* rtf = activeText(main);
    if (!rtf) return;
    const QClipboard* clip = QGuiApplication::clipboard();
    const QMimeData* mime = clip ? clip->mimeData() : nullptr;
    if (mime) {
        // Rich text goes by two type names; the first one present is used, and the plain text is
        // then not looked at.
        for (const char* type : {"text/rtf", "application/rtf"}) {
            const QString t = QString::fromLatin1(type);
            if (mime->hasFormat(t)) {
                rtf->setSelRtf(mime->data(t));
                return;
            }
        }
    }
    // Plain text that is itself markup, as another program may leave it, keeps its colours;
    // other text takes the document's line breaks.
    const QString text = mime ? mime->text() : QString();
    // With no clipboard data the text is empty, so it fails this test and goes on to PasteColored.
    // activeDocument() is not null there, since rtf came from it.
    if (text.startsWith(QLatin1String("{\\rtf")))
        rtf->setSelRtf(text);
    else
        ColorCode::PasteColored(*rtf, main.activeDocument()->PrgBar, text);
}

void PrintCommand(MainWindowHost& main) {
    platform::RichTextBox* rtf = activeText(main);
    if (!rtf) return;
    platform::CommonDialog& dlg = main.commonDialog();
    dlg.DialogTitle = QStringLiteral("Print");
    dlg.CancelError = true;
    // Assigned afresh, so a selection flag left in the dialog object by an earlier print is gone
    // before the next line decides on it again.
    dlg.Flags = platform::CommonDialog::cdlPDReturnDC + platform::CommonDialog::cdlPDNoPageNums;
    if (rtf->selLength() != 0) dlg.Flags += platform::CommonDialog::cdlPDSelection;
    if (dlg.ShowPrinter(main.dialogOwner()) == platform::CommonDialog::cdlCancel) return;
    // The range picked in the dialog does not change what is printed.
    rtf->selPrint(dlg.printer());
}

QString ToolbarTag(const QString& key) {
    static const QHash<QString, QString> tags = {
        {QStringLiteral("Bold"), QStringLiteral("<B> </B>")},
        {QStringLiteral("Italic"), QStringLiteral("<I> </I>")},
        {QStringLiteral("Underline"), QStringLiteral("<U> </U>")},
        {QStringLiteral("Align Left"), QStringLiteral("<DIV Align=\"Left\"> </DIV>")},
        {QStringLiteral("Center"), QStringLiteral("<DIV Align=\"Middle\"> </DIV>")},
        {QStringLiteral("Align Right"), QStringLiteral("<DIV Align=\"Right\"> </DIV>")},
    };
    // An unknown key gives an empty string, which InsertToolbarTag takes as "no tag" and answers
    // with false, leaving the text alone.
    return tags.value(key);
}

bool InsertToolbarTag(MainWindowHost& main, const QString& key) {
    const QString tag = ToolbarTag(key);
    platform::RichTextBox* rtf = activeText(main);
    if (tag.isEmpty() || !rtf) return false;
    // The tag goes in whole, with one space between its two halves: "Bold" puts in <B> </B>.
    rtf->setSelText(tag);
    return true;
}

} // namespace commands
