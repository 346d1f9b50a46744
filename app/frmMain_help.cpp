// The Help menu.

#include "app/frmMain.h"
#include "app/frmShortcuts.h"
#include "app/frmSplash.h"
#include "platform/Dialogs.h"
#include "platform/HelpViewer.h"

namespace {

// The application's help file. The program ships none and nothing sets one at run time.
QString HelpFile() {
    return QString();
}

void showHelp(frmMain* main, int command) {
    if (HelpFile().isEmpty()) {
        platform::MsgBox(QStringLiteral("Unable to display Help Contents. There is no Help "
                                        "associated with this project."),
                         platform::vbInformation, main->windowTitle(), main);
        return;
    }
    const platform::HelpResult r = platform::ShowHelp(main, HelpFile(), command);
    if (!r.ok)
        platform::MsgBox(r.description, platform::vbNoIcon, QString::fromLatin1(frmMain::AppTitle),
                         main);
}

// Modeless, so that the list can stay open beside the text while the keys are tried; a new
// showing replaces the one before.
void showShortcuts(frmMain* main, bool withGuide) {
    for (frmShortcuts* old : main->findChildren<frmShortcuts*>())
        old->close();
    auto* dialog = new frmShortcuts(*main, withGuide);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->activateWindow();
}

} // namespace

// The program ships no help file: Contents shows a guide to the windows and every key.
void frmMain::mnuHelpContents_Click() {
    showShortcuts(this, true);
}

void frmMain::mnuHelpKeyboardShortcuts_Click() {
    showShortcuts(this, false);
}

void frmMain::mnuHelpSearchForHelpOn_Click() {
    showHelp(this, platform::HelpPartialKey);
}

void frmMain::mnuHelpAbout_Click() {
    frmSplash splash(this);
    splash.exec();
}
