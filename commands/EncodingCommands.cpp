/*
 * Reopens the active document's file in another encoding, saves the document in another one, and
 * builds the two menus that offer this. Reopening reads and decodes the file and asks about
 * unsaved changes before it touches the window, then loads the text through LoadIntoDocument.
 * Saving first corrects the charset the page declares, then sets the document's encoding, then
 * runs the ordinary Save. The menu entries call back into these two functions, which look up the
 * active document anew.
 */
#include "commands/EncodingCommands.h"

#include "commands/DocumentFile.h"
#include "editor/MainWindowHost.h"
#include "editor/frmDocument.h"
#include "platform/Dialogs.h"
#include "platform/RichTextBox.h"
#include "platform/TextCodec.h"

#include <QActionGroup>
#include <QDir>
#include <QMenu>

namespace commands {

namespace {

QString title() {
    return QString::fromLatin1(MainWindowHost::AppTitle);
}

// Whether the document's text is what its file holds, as saving would write it.
bool matchesFile(const frmDocument& doc, const QByteArray& bytes) {
    const QString text = doc.rtfText->text();
    // Compares content, not the modified flag: a change typed and then taken out again still
    // matches, while a file altered on disk since it was opened does not. Either of the two
    // encoded forms counts as a match.
    return platform::encodeText(text, doc.Encoding) == bytes ||
           platform::documentBytes(text, doc.Encoding) == bytes;
}

// The page's charset declaration is made to name the encoding it is now written in, so that a
// browser reads the new bytes right: one undo step, in the colour the old name had, the
// selection kept. A page that declares none, or declares this one already, is left alone.
void DeclareCharset(platform::RichTextBox& rtf, const platform::TextEncoding& encoding) {
    const QString text = rtf.text();
    const platform::TextSpan span = platform::charsetDeclarationIn(text);
    if (span.start < 0) return;
    const QString old = text.mid(span.start, span.length);
    // Both names are resolved first, so two spellings that resolve to the same charset count as
    // equal and the page is not touched.
    if (platform::resolveCharset(old) == platform::resolveCharset(encoding.name)) return;
    // Written in the page's own style: a lower-case name stays lower-case.
    const QString name = old == old.toLower() ? encoding.name.toLower() : encoding.name;
    const int start = int(span.start), length = int(span.length);
    // Read before the replacement, while the old name is still there to give its colour.
    const int color = rtf.colorAt(start);
    int selStart = rtf.selStart(), selLength = rtf.selLength();
    const int delta = int(name.size()) - length;
    // A selection starting at or after the name's end shifts with the text: "utf-8" to
    // "windows-1252" is 5 to 12 characters, so it moves by 7. One that overlaps the name collapses
    // to a caret at the name's start. One ending at or before the start stays as it is.
    if (selStart >= start + length)
        selStart += delta;
    else if (selStart + selLength > start)
        selStart = start, selLength = 0;
    rtf.setColoring(true);
    rtf.setSelStart(start);
    rtf.setSelLength(length);
    rtf.setSelColor(color);
    rtf.setSelText(name);
    rtf.setSelStart(selStart);
    rtf.setSelLength(selLength);
    rtf.setColoring(false);
}

} // namespace

void ReopenWithEncoding(MainWindowHost& main, const QString& encodingName) {
    frmDocument* doc = main.activeDocument();
    if (!doc || doc->FilePath.isEmpty()) return;
    const QString path = doc->FilePath;
    const QString shown = QDir::toNativeSeparators(path);
    QByteArray bytes;
    QString error;
    if (!platform::readFileBytes(path, &bytes, &error)) {
        platform::MsgBox(platform::cannotOpenMessage(shown, error), platform::vbExclamation,
                         title(), main.dialogOwner());
        return;
    }
    platform::DecodedText decoded;
    if (!platform::decodeAs(bytes, encodingName, &decoded)) {
        platform::MsgBox(QStringLiteral("The file \"%1\" cannot be read as %2: its bytes are not "
                                        "in that encoding. The document is unchanged.")
                             .arg(shown, platform::TextEncoding{encodingName, false}.label()),
                         platform::vbExclamation, title(), main.dialogOwner());
        return;
    }
    // Asks only when the text differs from the bytes just read; any answer but Yes leaves the
    // document alone.
    if (!matchesFile(*doc, bytes) &&
        platform::Ask(QStringLiteral("\"%1\" has changes that are not saved. Reopen it as %2 "
                                     "and lose them?")
                          .arg(doc->windowTitle(), decoded.encoding.label()),
                      title(), {platform::Answer::Yes, platform::Answer::No}, platform::Answer::No,
                      platform::vbQuestion, main.dialogOwner()) != platform::Answer::Yes)
        return;
    NewText in;
    // Capturing decoded by reference is enough, since LoadIntoDocument calls fill before it
    // returns. Decoding has already succeeded, so fill has nothing left to fail on.
    in.fill = [&decoded](platform::RichTextBox& rtf) {
        rtf.setText(decoded.text);
        return true;
    };
    // Makes the reopening undoable even in an empty window without history, which would otherwise
    // take the text as its first.
    in.alwaysUndoStep = true;
    in.path = path;
    // The encoding found by decoding, not just the name asked for, is what the next save will
    // write in. belongs stays at ToFile, so the window adopts the same path again.
    in.encoding = decoded.encoding;
    LoadIntoDocument(*doc, in);
}

void SaveWithEncoding(MainWindowHost& main, const platform::TextEncoding& encoding) {
    frmDocument* doc = main.activeDocument();
    if (!doc) return;
    // The order matters: the declaration has to be in the text before it is written, and
    // WriteDocument encodes with the document's Encoding, so that must be set before SaveCommand.
    DeclareCharset(*doc->rtfText, encoding);
    doc->SetEncoding(encoding);
    SaveCommand(main);
}

void FillEncodingMenus(MainWindowHost& main, QMenu* reopen, QMenu* save) {
    const frmDocument* doc = main.activeDocument();
    const platform::TextEncoding current = doc ? doc->Encoding : platform::TextEncoding();
    for (QMenu* menu : {reopen, save}) {
        menu->clear();
        // clear() removes the actions but not the groups, which are children of the menu; without
        // this each refill would leave one more behind.
        qDeleteAll(menu->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly));
        menu->setEnabled(doc != nullptr);
        auto* group = new QActionGroup(menu);
        group->setExclusive(true);
        for (const platform::TextEncoding& e : platform::offeredEncodings()) {
            // Reading finds the mark by itself: one entry a converter there.
            if (menu == reopen && e.bom && e.name == QLatin1String("UTF-8")) continue;
            QAction* a = menu->addAction(e.label());
            a->setObjectName(menu == reopen ? QStringLiteral("mnuEncodingReopenItem")
                                            : QStringLiteral("mnuEncodingSaveItem"));
            a->setCheckable(true);
            // The reopen menu has no entry for UTF-8 with a mark, so it compares names: a document
            // in that encoding ticks plain UTF-8. The save menu lists both and compares the whole
            // encoding.
            a->setChecked(menu == reopen ? e.name == current.name : e == current);
            a->setActionGroup(group);
            if (menu == reopen) {
                // Reopening needs a file to read; saving does not, as a document without one gets
                // the Save As dialog.
                a->setEnabled(doc && !doc->FilePath.isEmpty());
                // The name is copied into the handler because e is gone by the time the entry is
                // chosen.
                QObject::connect(a, &QAction::triggered, main.dialogOwner(),
                                 [&main, name = e.name] { ReopenWithEncoding(main, name); });
            } else {
                QObject::connect(a, &QAction::triggered, main.dialogOwner(),
                                 [&main, e] { SaveWithEncoding(main, e); });
            }
        }
    }
}

} // namespace commands
