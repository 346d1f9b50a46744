#include "commands/OpenFile.h"

#include "colour/ColorCode.h"
#include "commands/DocumentFile.h"
#include "editor/MainWindowHost.h"
#include "editor/frmDocument.h"
#include "platform/Dialogs.h"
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

namespace commands {

namespace {

// A file that cannot be read leaves the document as it was and says why.
void reportUnreadable(MainWindowHost& main, const QString& path, const QString& error) {
    platform::MsgBox(platform::cannotOpenMessage(path, error), platform::vbExclamation,
                     QString::fromLatin1(MainWindowHost::AppTitle), main.dialogOwner());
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

frmDocument* WindowToOpenInto(MainWindowHost& main, bool* made) {
    frmDocument* doc = main.activeDocument();
    const bool make = !doc || doc->IsModified();
    if (made) *made = make;
    if (!make) return doc;
    // The window is the file's: no template is offered for it.
    const MainWindowHost::ChooserHold noChooser(main);
    main.NewDocument();
    return main.activeDocument();
}

bool OpenFileInto(MainWindowHost& main, frmDocument& doc, const QString& path) {
    QString error;
    NewText text;
    text.path = path;
    text.fill = [&](platform::RichTextBox& rtf) {
        return rtf.loadFile(path, &error, &text.encoding);
    };
    if (LoadIntoDocument(doc, text)) {
        // The file's bytes and the copies of its text made on the way are freed by now.
        platform::releaseFreeMemory();
        return true;
    }
    // Told once the replacement step is over: the window may be gone when the message is.
    reportUnreadable(main, path, error);
    return false;
}

bool OpenFileInWindow(MainWindowHost& main, const QString& path) {
    bool made = false;
    QPointer<frmDocument> doc = WindowToOpenInto(main, &made);
    if (!doc) return false;
    if (OpenFileInto(main, *doc, path)) return true;
    // The window made for it would stay empty.
    if (made && doc) doc->CloseWithoutAsking();
    return false;
}

void OpenCommand(MainWindowHost& main) {
    if (!main.activeDocument()) main.NewDocument();
    platform::CommonDialog& dlg = main.commonDialog();
    dlg.DialogTitle = QStringLiteral("Open");
    dlg.CancelError = false;
    dlg.Filter = QStringLiteral("All Files (*.*)|*.*");
    dlg.ShowOpen(main.dialogOwner());
    const QString path = dlg.FileName;
    if (path.isEmpty()) return;
    OpenFileInWindow(main, path);
}

void OpenFromFileList(MainWindowHost& main) {
    const QString path = main.chosenFile();
    if (path.isEmpty() || !main.activeDocument()) return;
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
    // The window now edits that file: Save writes it back.
    NewText in;
    in.fill = [&text](platform::RichTextBox& rtf) {
        rtf.setText(text);
        return true;
    };
    in.colouring = NewText::Colouring::FreshPalette;
    in.path = path;
    in.encoding = encoding;
    LoadIntoDocument(*doc, in);
}

} // namespace commands
