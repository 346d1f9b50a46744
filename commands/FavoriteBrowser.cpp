#include "commands/FavoriteBrowser.h"

#include "app/frmMain.h"
#include "editor/Preview.h"
#include "editor/frmDocument.h"
#include "platform/DesktopServices.h"
#include "platform/Dialogs.h"
#include "platform/PrivateFiles.h"
#include "platform/RichTextBox.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace commands {

namespace {

const char kCopyName[] = "Nordig~browser.html";

void report(frmMain& main, const QString& text) {
    platform::MsgBox(text, platform::vbExclamation, QString::fromLatin1(frmMain::AppTitle), &main);
}

} // namespace

QString BrowserCopyPath() {
    return platform::privateCacheFile(QLatin1String(kCopyName));
}

void TestWithFavoriteBrowser(frmMain& main) {
    frmDocument* doc = main.activeDocument();
    if (!doc) return;
    QString path = doc->FilePath;
    if (path.isEmpty() || doc->IsModified()) {
        // The browser must see what the editor shows, not what was last saved. A copy of its
        // own: the preview file is rewritten on every preview while the browser may still read.
        path = BrowserCopyPath();
        QString reason;
        if (!platform::ensurePrivateDir(QFileInfo(path).path(), &reason) ||
            !editor::WriteTextTo(path, doc->rtfText->text(), &reason, doc->Encoding)) {
            report(
                main,
                QStringLiteral("The page for the browser could not be written:\n%1").arg(reason));
            return;
        }
    }
    if (!platform::OpenUrl(QUrl::fromLocalFile(path)))
        report(main, QStringLiteral("No browser could be started for %1.")
                         .arg(QDir::toNativeSeparators(path)));
}

} // namespace commands
