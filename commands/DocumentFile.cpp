#include "commands/DocumentFile.h"

#include "app/frmMain.h"
#include "commands/frmSaveAs.h"
#include "editor/frmDocument.h"
#include "platform/Dialogs.h"
#include "platform/RichTextBox.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFileInfo>

namespace commands {

namespace {
QString s_lastFolder;
} // namespace

QString LastFolder() {
    return s_lastFolder;
}

void RememberFolder(const QString& filePath) {
    if (!filePath.isEmpty()) s_lastFolder = QFileInfo(filePath).absolutePath();
}

bool WriteDocument(frmDocument& doc, const QString& path, QString* error) {
    if (!platform::writeTextFile(path, doc.rtfText->text(), doc.Encoding, error)) return false;
    doc.FilePath = path;
    doc.setWindowTitle(path);
    doc.SetUnmodified();
    RememberFolder(path);
    return true;
}

bool SaveDocument(frmMain& main, frmDocument& doc) {
    if (doc.FilePath.isEmpty()) {
        frmSaveAs::ShowSaveAs(&main);
        return false;
    }
    QString error;
    if (WriteDocument(doc, doc.FilePath, &error)) return true;
    platform::MsgBox(QStringLiteral("Cannot save the file \"%1\": %2")
                         .arg(QDir::toNativeSeparators(doc.FilePath), error),
                     platform::vbExclamation, QString::fromLatin1(frmMain::AppTitle), &main);
    return false;
}

void SaveCommand(frmMain& main) {
    if (frmDocument* doc = main.activeDocument()) SaveDocument(main, *doc);
}

void SaveAllCommand(frmMain& main) {
    frmDocument* active = main.activeDocument();
    for (frmDocument* doc : main.documents())
        if (doc->IsModified() && !doc->FilePath.isEmpty()) SaveDocument(main, *doc);
    if (active && active->FilePath.isEmpty()) frmSaveAs::ShowSaveAs(&main);
}

} // namespace commands
