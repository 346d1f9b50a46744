#include "commands/OpenFile.h"

#include "app/frmFrontEdit.h"
#include "app/frmMain.h"
#include "colour/ColorCode.h"
#include "commands/DocumentFile.h"
#include "editor/frmDocument.h"
#include "platform/Dialogs.h"
#include "platform/Environment.h"
#include "platform/FileLists.h"
#include "platform/Memory.h"
#include "platform/ProgressBar.h"
#include "platform/RichTextBox.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace commands {

namespace {

// A file that cannot be read leaves the document as it was and says why.
void reportUnreadable(frmMain& main, const QString& path, const QString& error) {
    platform::MsgBox(QStringLiteral("Cannot open the file \"%1\": %2").arg(path, error),
                     platform::vbExclamation, QString::fromLatin1(frmMain::AppTitle), &main);
}

} // namespace

QString ExtensionOf(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? QString() : path.mid(dot + 1);
}

bool IsImageFile(const QString& path) {
    static const QStringList pictures = {"gif", "png", "jpg", "jpeg", "webp", "svg"};
    return pictures.contains(ExtensionOf(path).toLower());
}

namespace {

QString srcValue(const QString& path) {
    const bool plain = std::none_of(path.begin(), path.end(), [](QChar c) {
        return c.isSpace() || c == u'"' || c == u'\'' || c == u'>';
    });
    if (plain) return path;
    if (!path.contains(u'"')) return u'"' + path + u'"';
    if (!path.contains(u'\'')) return u'\'' + path + u'\'';
    return u'"' + QString(path).replace(u'"', QLatin1String("&quot;")) + u'"';
}

} // namespace

QString ImageTag(const QString& path) {
    return QStringLiteral("<img src=") + srcValue(path) + QStringLiteral(" width=") +
           QStringLiteral(" alt=''") + QStringLiteral(" Border=''") + QStringLiteral(" align=''") +
           QStringLiteral(">");
}

bool ReadTextFile(const QString& path, QString* text, QString* error,
                  platform::TextEncoding* encoding) {
    QStringList lines;
    if (!platform::readTextLines(path, &lines, error, encoding)) return false;
    qsizetype size = 0;
    for (const QString& l : lines)
        size += l.size() + 2;
    text->clear();
    text->reserve(size);
    for (const QString& l : lines) {
        *text += l;
        *text += QLatin1String("\r\n");
    }
    return true;
}

bool OpenFileInto(frmMain& main, frmDocument& doc, const QString& path) {
    QString error;
    bool loaded = false;
    {
        platform::TextEncoding encoding;
        // The text it replaces comes back with one Undo.
        platform::WholeTextReplacement step(*doc.rtfText);
        if (doc.rtfText->loadFile(path, &error, &encoding)) {
            ColorCode::ColorDocument(*doc.rtfText, doc.PrgBar);
            AdoptFile(doc, path, encoding);
            loaded = true;
        }
    }
    if (loaded) {
        // The file's bytes and the copies of its text made on the way are freed by now.
        platform::releaseFreeMemory();
        return true;
    }
    // Told once the replacement step is over: the window may be gone when the message is.
    reportUnreadable(main, path, error);
    return false;
}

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
            doc->FilePath = path;
            doc->setWindowTitle(path);
            ++opened;
        } else if (OpenFileInto(main, *doc, path)) {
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
            *refused << QStringLiteral("Cannot open the file \"%1\": %2").arg(f, why);
        }
    }
    return out;
}

void OpenCommand(frmMain& main) {
    if (!main.activeDocument()) main.NewDocument();
    platform::CommonDialog& dlg = main.dlgCommonDialog;
    dlg.DialogTitle = QStringLiteral("Open");
    dlg.CancelError = false;
    dlg.Filter = QStringLiteral("All Files (*.*)|*.*");
    dlg.ShowOpen(&main);
    const QString path = dlg.FileName;
    if (path.isEmpty()) return;
    if (frmDocument* doc = main.activeDocument()) OpenFileInto(main, *doc, path);
}

void OpenFromFileList(frmMain& main) {
    const platform::FileListBox* files = main.filFileName();
    const QString name = files->fileName();
    frmDocument* doc = main.activeDocument();
    if (name.isEmpty() || !doc) return;
    const QString path = platform::pathIn(*main.DirDirectory(), *files, name);
    if (IsImageFile(path)) {
        doc->rtfText->setSelText(ImageTag(path));
        ColorCode::ColorDocument(*doc->rtfText, doc->PrgBar);
        return;
    }
    QString text, error;
    platform::TextEncoding encoding;
    if (!ReadTextFile(path, &text, &error, &encoding)) {
        reportUnreadable(main, path, error);
        return;
    }
    platform::WholeTextReplacement step(*doc->rtfText);
    doc->rtfText->setText(text);
    ColorCode::ReColor(*doc->rtfText, doc->PrgBar);
    // The window now edits that file: Save writes it back.
    AdoptFile(*doc, path, encoding);
}

} // namespace commands
