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
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace commands {

namespace {

// A file that cannot be read leaves the document as it was and says why.
void reportUnreadable(frmMain& main, const QString& path, const QString& error) {
    platform::MsgBox(platform::cannotOpenMessage(path, error), platform::vbExclamation,
                     QString::fromLatin1(frmMain::AppTitle), &main);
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

// The picture's path from the document's folder when it lies there or below, which keeps the
// page working wherever the folder is moved; otherwise its full path.
QString pictureSource(const QString& path, const QString& documentPath) {
    if (documentPath.isEmpty()) return path;
    const QDir folder(QFileInfo(documentPath).absolutePath());
    const QString relative = folder.relativeFilePath(QFileInfo(path).absoluteFilePath());
    const bool below = !QDir::isAbsolutePath(relative) && relative != QLatin1String("..") &&
                       !relative.startsWith(QLatin1String("../"));
    return below ? relative : path;
}

QSize pictureSize(const QString& path) {
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid()) return size;
    // Some formats tell their size only once read.
    return reader.read().size();
}

} // namespace

QString ImageTag(const QString& path, const QString& documentPath) {
    QString size = QStringLiteral(" width=");
    if (const QSize s = pictureSize(path); s.isValid() && !s.isEmpty())
        size +=
            QString::number(s.width()) + QStringLiteral(" height=") + QString::number(s.height());
    return QStringLiteral("<img src=") + srcValue(pictureSource(path, documentPath)) + size +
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

frmDocument* WindowToOpenInto(frmMain& main, bool* made) {
    frmDocument* doc = main.activeDocument();
    const bool make = !doc || doc->IsModified();
    if (made) *made = make;
    if (!make) return doc;
    // The window is the file's: no template is offered for it.
    const frmFrontEdit::Hold noChooser;
    main.NewDocument();
    return main.activeDocument();
}

OpeningStep::OpeningStep(frmDocument& doc) : m_doc(doc) {
    const platform::RichTextBox& rtf = *doc.rtfText;
    const bool blank = rtf.textLength() == 0 && !rtf.isUndoAvailable() && !rtf.isRedoAvailable() &&
                       !rtf.isTextModified();
    if (!blank) m_step.emplace(*doc.rtfText);
}

OpeningStep::~OpeningStep() {
    if (first()) m_doc.rtfText->startHistory();
}

bool OpenFileInto(frmMain& main, frmDocument& doc, const QString& path) {
    QString error;
    bool loaded = false;
    {
        platform::TextEncoding encoding;
        const OpeningStep step(doc);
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

bool OpenFileInWindow(frmMain& main, const QString& path) {
    bool made = false;
    QPointer<frmDocument> doc = WindowToOpenInto(main, &made);
    if (!doc) return false;
    if (OpenFileInto(main, *doc, path)) return true;
    // The window made for it would stay empty.
    if (made && doc) doc->CloseWithoutAsking();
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
            *refused << platform::cannotOpenMessage(f, why);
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
    OpenFileInWindow(main, path);
}

void OpenFromFileList(frmMain& main) {
    const platform::FileListBox* files = main.filFileName();
    const QString name = files->fileName();
    if (name.isEmpty() || !main.activeDocument()) return;
    const QString path = platform::pathIn(*main.DirDirectory(), *files, name);
    if (IsImageFile(path)) {
        frmDocument* doc = main.activeDocument();
        doc->rtfText->setSelText(ImageTag(path, doc->FilePath));
        ColorCode::ColorDocument(*doc->rtfText, doc->PrgBar);
        return;
    }
    QString text, error;
    platform::TextEncoding encoding;
    if (!ReadTextFile(path, &text, &error, &encoding)) {
        reportUnreadable(main, path, error);
        return;
    }
    frmDocument* doc = WindowToOpenInto(main);
    if (!doc) return;
    const OpeningStep step(*doc);
    doc->rtfText->setText(text);
    ColorCode::ReColor(*doc->rtfText, doc->PrgBar);
    // The window now edits that file: Save writes it back.
    AdoptFile(*doc, path, encoding);
}

} // namespace commands
