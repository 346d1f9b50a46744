#include "app/CommandLineFiles.h"

#include "app/frmFrontEdit.h"
#include "app/frmMain.h"
#include "commands/OpenFile.h"
#include "editor/frmDocument.h"
#include "platform/Environment.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <cerrno>
#include <sys/stat.h>

namespace app {

namespace {

// A name that nothing has yet (as opposed to one that cannot be looked at).
bool nothingThere(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT;
}

} // namespace

int OpenFiles(frmMain& main, const QStringList& paths) {
    if (paths.isEmpty()) return 0;
    const frmFrontEdit::Hold noChooser;
    int opened = 0;
    for (const QString& path : paths) {
        QPointer<frmDocument> doc = main.untouchedStartDocument();
        const bool fresh = !doc;
        if (fresh) {
            main.NewDocument();
            doc = main.activeDocument();
        } else {
            main.activateDocument(*doc);
        }
        if (!doc) continue;
        if (nothingThere(path)) {
            // A file to be: the window's new text is saved under its name.
            doc->SetCurrentFile(path, doc->Encoding, path);
            ++opened;
        } else if (commands::OpenFileInto(main, *doc, path)) {
            ++opened;
        } else if (fresh && doc) {
            // The window made for it would stay empty.
            doc->CloseWithoutAsking();
        }
    }
    if (frmDocument* doc = main.activeDocument()) doc->FocusShown();
    return opened;
}

QStringList AbsolutePaths(const QStringList& files, const QString& base, QStringList* refused) {
    QString why;
    const QString folder = base.isEmpty() ? platform::workingFolder(&why) : base;
    QStringList out;
    for (const QString& f : files) {
        if (f.isEmpty()) continue;
        if (QDir::isAbsolutePath(f)) {
            out << QDir::cleanPath(f);
        } else if (!folder.isEmpty()) {
            out << QDir::cleanPath(folder + u'/' + f);
        } else if (refused) {
            *refused << platform::cannotOpenMessage(f, why);
        }
    }
    return out;
}

} // namespace app
