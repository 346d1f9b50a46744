// The code clipboard and the snippet and script libraries of the side panel.

#include "app/frmMain.h"

#include "commands/frmJava.h"
#include "commands/frmSnipp.h"
#include "platform/Dialogs.h"
#include "platform/RichTextBox.h"
#include "platform/TextCodec.h"

#include <QComboBox>

namespace {
// The service behind the first snippet entry.
constexpr auto FirstSearchService = "Web search";
} // namespace

void frmMain::cmdSave_Click() {
    platform::CommonDialog& dlg = dlgCommonDialog;
    dlg.CancelError = true;
    dlg.Filter = QStringLiteral("Text Files .txt|*.txt*");
    // The dialog is shared with Open and Print: their title would mislabel it, and a page
    // opened last would be offered as the target and overwritten with the notes unasked.
    dlg.DialogTitle.clear();
    dlg.FileName.clear();
    if (dlg.ShowSave(this) == platform::CommonDialog::cdlCancel) return;
    if (dlg.FileName.isEmpty()) return;
    // A file that cannot be written is left as it was, without a message. Notes are UTF-8,
    // which holds every character typed.
    QString error;
    platform::writeTextFile(dlg.FileName, m_txtClib->text(), platform::TextEncoding::utf8(),
                            &error);
}

void frmMain::cmdClear_Click() {
    m_txtClib->setText(QString());
}

void frmMain::Command2_Click() {
    if (m_CoSnip->count() == 0) return;
    if (m_CoSnip->currentText() != m_CoSnip->itemText(0)) return;
    platform::MsgBox(QString::fromLatin1(FirstSearchService), platform::vbNoIcon,
                     QString::fromLatin1(AppTitle), this);
}

void frmMain::cmdAdd_Click() {
    frmSnipp::ShowSnipp(this);
}

void frmMain::Command4_Click() {
    frmJava::ShowJava(this);
}
