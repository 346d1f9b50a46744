/*
 * Searches the active document for a text and runs the modeless dialog that asks for it. The
 * dialog's buttons and FindAgain meet in FindInActiveDocument, which looks up the active document
 * at each call and puts the outcome in the status bar. It also records the search in s_last, which
 * FindAgain repeats and the constructor uses to fill in a new dialog. Because s_last belongs to
 * the program and not to the dialog, it survives the dialog being deleted on close.
 */
#include "commands/frmFind.h"

#include "editor/MainWindowHost.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"
#include "platform/SingleWindow.h"
#include "platform/Widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QStatusBar>

using platform::make;

namespace {

// What was searched for last, for F3 and the next showing of the dialog.
struct LastSearch {
    QString text;
    commands::FindOptions options;
};
LastSearch s_last;

constexpr int NoteMs = 4000;

} // namespace

namespace commands {

bool FindInActiveDocument(MainWindowHost& main, const QString& text, const FindOptions& options) {
    frmDocument* doc = main.activeDocument();
    if (!doc || text.isEmpty()) return false;
    // Stored before the search runs, so a text that was not found can still be repeated with F3.
    // FindAgain passes s_last.text itself as text; the braces build a complete copy before the
    // assignment, so the reference still reads the same words afterwards.
    s_last = {text, options};
    platform::RichTextBox* rtf = doc->rtfText;
    const FindResult r = FindAndSelect(*rtf, text, options);
    // A negative start means no match; 0 is a valid match at the very beginning of the text.
    if (r.start < 0) {
        main.showStatusMessage(QStringLiteral("\"%1\" was not found").arg(text), NoteMs);
        return false;
    }
    rtf->ensureCursorVisible();
    if (r.wrapped)
        main.showStatusMessage(
            options.backwards ? QStringLiteral("Search went on from the end of the document")
                              : QStringLiteral("Search went on from the start of the document"),
            NoteMs);
    else
        main.showStatusMessage(QString(), 0);
    return true;
}

} // namespace commands

namespace {
platform::SingleWindow<frmFind> s_open;
} // namespace

void frmFind::ShowFind(MainWindowHost* owner) {
    // The placing is part of creating the dialog, so one that is already open and only comes to
    // the front stays where the user moved it.
    frmFind* f = s_open.show([owner] {
        auto* made = new frmFind(owner);
        // Beside the document, at the top right of the main window's document area.
        if (owner) {
            const QRect area(owner->documentArea()->mapToGlobal(QPoint(0, 0)),
                             owner->documentArea()->size());
            // The size must be settled before width() is used to place the right edge. With an
            // area 1000 pixels wide starting at x 0, right() is 999, and a dialog 300 wide goes to
            // x 999 - 300 - 24 = 675.
            made->adjustSize();
            made->move(area.right() - made->width() - 24, area.top() + 8);
        }
        return made;
    });
    // A short selection on one line is what the user wants to find.
    if (const frmDocument* doc = owner ? owner->activeDocument() : nullptr) {
        // With no fitting selection the box is left alone: a new dialog shows the last searched
        // text, an open one what it held.
        const QString selected = doc->rtfText->selText();
        if (!selected.isEmpty() && selected.size() <= 200 && !selected.contains(u'\n') &&
            !selected.contains(u'\r'))
            f->txtFind->setText(selected);
    }
    f->txtFind->setFocus();
    // Selecting the whole text lets the user type over it at once or press Enter to search for it.
    f->txtFind->selectAll();
}

frmFind* frmFind::current() {
    return s_open.current();
}

// Takes case and whole word from the last search that ran, not from the check boxes of an open
// dialog. Only the direction is replaced, so F3 after a backwards search goes forwards.
void frmFind::FindAgain(MainWindowHost* owner, bool backwards) {
    if (!owner) return;
    // Empty means that no search has run yet, since FindInActiveDocument turns an empty text away
    // before storing it.
    if (s_last.text.isEmpty()) {
        ShowFind(owner);
        return;
    }
    commands::FindOptions options = s_last.options;
    options.backwards = backwards;
    commands::FindInActiveDocument(*owner, s_last.text, options);
}

frmFind::frmFind(MainWindowHost* owner)
    : QDialog(owner ? owner->dialogOwner() : nullptr,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_main(owner) {
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setSizeGripEnabled(false);

    lblFind = make<QLabel>(this, "lblFind");
    lblFind->setText(QStringLiteral("Fi&nd:"));
    txtFind = make<QLineEdit>(this, "txtFind");
    txtFind->setMinimumWidth(220);
    txtFind->setText(s_last.text);
    lblFind->setBuddy(txtFind);
    chkMatchCase = make<QCheckBox>(this, "chkMatchCase");
    chkMatchCase->setText(QStringLiteral("Match &case"));
    chkMatchCase->setChecked(s_last.options.matchCase);
    chkWholeWord = make<QCheckBox>(this, "chkWholeWord");
    chkWholeWord->setText(QStringLiteral("&Whole word"));
    chkWholeWord->setChecked(s_last.options.wholeWord);
    // Enter finds the next match.
    cmdFindNext = make<QPushButton>(this, "cmdFindNext");
    cmdFindNext->setText(QStringLiteral("Find &Next"));
    cmdFindNext->setDefault(true);
    cmdFindPrevious = make<QPushButton>(this, "cmdFindPrevious");
    cmdFindPrevious->setText(QStringLiteral("Find &Previous"));
    // A push button in a dialog is auto-default unless told otherwise, and would take Enter over
    // from Find Next while it has the focus.
    cmdFindPrevious->setAutoDefault(false);
    cmdClose = make<QPushButton>(this, "cmdClose");
    cmdClose->setText(QStringLiteral("Close"));
    cmdClose->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblFind, 0, 0);
    grid->addWidget(txtFind, 0, 1, 1, 2);
    grid->addWidget(chkMatchCase, 1, 1);
    grid->addWidget(chkWholeWord, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdFindNext);
    buttons->addWidget(cmdFindPrevious);
    buttons->addWidget(cmdClose);
    grid->addLayout(buttons, 2, 0, 1, 3);
    // The layout holds the dialog at its size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdFindNext, &QPushButton::clicked, this, &frmFind::cmdFindNext_Click);
    connect(cmdFindPrevious, &QPushButton::clicked, this, &frmFind::cmdFindPrevious_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}

void frmFind::find(bool backwards) {
    if (!m_main) return;
    commands::FindOptions options;
    options.matchCase = chkMatchCase->isChecked();
    options.wholeWord = chkWholeWord->isChecked();
    options.backwards = backwards;
    commands::FindInActiveDocument(*m_main, txtFind->text(), options);
}

void frmFind::cmdFindNext_Click() {
    find(false);
}

void frmFind::cmdFindPrevious_Click() {
    find(true);
}
