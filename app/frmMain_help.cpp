// The Help menu.

#include "app/frmMain.h"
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

} // namespace

void frmMain::mnuHelpContents_Click() {
    showHelp(this, platform::HelpContents);
}

void frmMain::mnuHelpSearchForHelpOn_Click() {
    showHelp(this, platform::HelpPartialKey);
}

void frmMain::mnuHelpAbout_Click() {
    frmSplash splash(this);
    splash.exec();
}
