#include "commands/FavoriteBrowser.h"

#include "editor/MainWindowHost.h"
#include "editor/Preview.h"
#include "editor/frmDocument.h"
#include "platform/DesktopServices.h"
#include "platform/Dialogs.h"
#include "platform/PrivateFiles.h"
#include "platform/RichTextBox.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace commands {

namespace {

const char kCopyName[] = "Nordig~browser.html";

void report(MainWindowHost& main, const QString& text) {
    platform::MsgBox(text, platform::vbExclamation, QString::fromLatin1(MainWindowHost::AppTitle),
                     main.dialogOwner());
}

} // namespace

QString WithBaseOf(const QString& text, const QString& folder) {
    static const QRegularExpression ownBase(QStringLiteral("<base\\s[^>]*href"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (text.contains(ownBase)) return text;
    const QString base =
        QStringLiteral("<base href=\"%1\">")
            .arg(QString::fromLatin1(QUrl::fromLocalFile(folder + u'/').toEncoded())
                     .toHtmlEscaped());
    // Into the head, or where the head would begin: after a doctype, which must stay first.
    static const QRegularExpression head(QStringLiteral("<head(?=[\\s>/])[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression doctype(QStringLiteral("^\\s*<!doctype[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = head.match(text);
    if (!m.hasMatch()) m = doctype.match(text);
    const qsizetype at = m.hasMatch() ? m.capturedEnd() : 0;
    return text.left(at) + base + text.mid(at);
}

QString BrowserCopyPath() {
    return platform::privateCacheFile(QLatin1String(kCopyName));
}

void TestWithFavoriteBrowser(MainWindowHost& main) {
    frmDocument* doc = main.activeDocument();
    if (!doc) return;
    QString path = doc->FilePath;
    if (path.isEmpty() || doc->IsModified()) {
        // The copy lies elsewhere: its relative stylesheets and pictures are the document's.
        const QString copyText =
            path.isEmpty() ? doc->rtfText->text()
                           : WithBaseOf(doc->rtfText->text(), QFileInfo(path).absolutePath());
        // The browser must see what the editor shows, not what was last saved. A copy of its
        // own: the preview file is rewritten on every preview while the browser may still read.
        path = BrowserCopyPath();
        QString reason;
        if (!platform::ensurePrivateDir(QFileInfo(path).path(), &reason) ||
            !editor::WriteTextTo(path, copyText, &reason, doc->Encoding)) {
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
