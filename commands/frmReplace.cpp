/*
 * Replaces every match of a text in the active document from a small modeless dialog. A click
 * reads the document's whole text, ReplaceAll builds the new text as a separate string, and
 * LoadIntoDocument puts it in place of the old one. The document is looked up at each click, so
 * the dialog can stay open while the user moves between document windows. ReplaceAll is static and
 * uses no widget, so it also works without a dialog.
 */
#include "commands/frmReplace.h"

#include "commands/DocumentFile.h"
#include "editor/MainWindowHost.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"
#include "platform/SingleWindow.h"
#include "platform/Twips.h"
#include "platform/Widgets.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using platform::labelFont;
using platform::make;
using platform::twips::place;

namespace {
constexpr int ClientWidth = 4515, ClientHeight = 1440; // twips

platform::SingleWindow<frmReplace> s_open;

} // namespace

void frmReplace::ShowReplace(MainWindowHost* owner) {
    bool created = false;
    frmReplace* f = s_open.show(
        [owner] {
            auto* made = new frmReplace(owner);
            QScreen* screen =
                owner ? owner->dialogOwner()->screen() : QGuiApplication::primaryScreen();
            if (screen) {
                // The constructor has already fixed the size, so this rectangle can be centred as
                // it is.
                QRect r = made->geometry();
                r.moveCenter(screen->availableGeometry().center());
                made->move(r.topLeft());
            }
            return made;
        },
        &created);
    // An open dialog that is called up again does not have its focus moved to the Find box here.
    if (created) f->txtFind->setFocus();
}

frmReplace* frmReplace::current() {
    return s_open.current();
}

frmReplace::frmReplace(MainWindowHost* owner)
    : QDialog(owner ? owner->dialogOwner() : nullptr,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_main(owner) {
    setObjectName(QStringLiteral("frmReplace"));
    setWindowTitle(QStringLiteral("Find And Replace"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setSizeGripEnabled(false);
    setFixedSize(platform::twips::toPixelsX(ClientWidth), platform::twips::toPixelsY(ClientHeight));

    Label1 = make<QLabel>(this, "Label1");
    Label1->setText(QStringLiteral("Find: "));
    Label1->setFont(labelFont());
    place(Label1, 840, 120, 495, 255);

    txtFind = make<QLineEdit>(this, "txtFind");
    place(txtFind, 1440, 120, 2895, 285);

    Label2 = make<QLabel>(this, "Label2");
    Label2->setText(QStringLiteral("Replace With:"));
    Label2->setFont(labelFont());
    place(Label2, 120, 480, 1335, 255);

    txtReplace = make<QLineEdit>(this, "txtReplace");
    place(txtReplace, 1440, 480, 2895, 285);

    // Neither button is the default: Enter in a box does not replace.
    replace = make<QPushButton>(this, "replace");
    replace->setText(QStringLiteral("Replace All"));
    replace->setAutoDefault(false);
    place(replace, 1440, 960, 1215, 375);
    connect(replace, &QPushButton::clicked, this, &frmReplace::replace_Click);

    Command1 = make<QPushButton>(this, "Command1");
    Command1->setText(QStringLiteral("Cancel"));
    Command1->setAutoDefault(false);
    place(Command1, 3120, 960, 1215, 375);
    connect(Command1, &QPushButton::clicked, this, &frmReplace::Command1_Click);
}

// Copies the text in one pass: the stretch before each match, then the replacement, and at the end
// the rest. "aaa" with "aa" replaced by "b" matches at 0, goes on from 2, finds no more and gives
// "ba". The search runs over the old text and never over the result, so replacing "a" with "aa"
// comes to an end.
QString frmReplace::ReplaceAll(const QString& text, const QString& find, const QString& with,
                               bool* matched) {
    if (matched) *matched = false;
    // An empty text would be found at every position without from moving on, and the loop below
    // would not end.
    if (find.isEmpty()) return text;
    qsizetype at = text.indexOf(find, 0, Qt::CaseSensitive);
    if (at < 0) return text;
    if (matched) *matched = true;
    QString result;
    result.reserve(text.size());
    // Everything before from is already in the result, copied or replaced.
    qsizetype from = 0;
    while (at >= 0) {
        result.append(QStringView(text).mid(from, at - from));
        result.append(with);
        from = at + find.size();
        at = text.indexOf(find, from, Qt::CaseSensitive);
    }
    result.append(QStringView(text).mid(from));
    return result;
}

void frmReplace::replace_Click() {
    frmDocument* doc = m_main ? m_main->activeDocument() : nullptr;
    if (!doc || !doc->rtfText) return;
    platform::RichTextBox* rtf = doc->rtfText;
    bool matched = false;
    const QString result = ReplaceAll(rtf->text(), txtFind->text(), txtReplace->text(), &matched);
    // Nothing matched: the document keeps its text, colours and undo history.
    if (!matched) return;
    // One step of the undo history, coloured afresh (the pass leaves the caret at the start).
    commands::NewText in;
    // The result is captured by reference, so the fill has to run before replace_Click returns.
    in.fill = [&result](platform::RichTextBox& r) {
        r.setText(result);
        return true;
    };
    in.alwaysUndoStep = true;
    in.belongs = commands::NewText::Belongs::Unchanged;
    commands::LoadIntoDocument(*doc, in);
}

void frmReplace::Command1_Click() {
    close();
}
