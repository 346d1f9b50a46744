#pragma once
// The find dialog: a small modeless window beside the document that finds a text forwards or
// backwards from the caret, with or without the letter case, as a whole word or anywhere.
// F3 and Shift+F3 repeat the last search without it.

#include "commands/FindText.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class MainWindowHost;

class frmFind : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog (or brings the open one to the front) with its box ready for typing,
    // filled with the selected text when it is short and on one line.
    static void ShowFind(MainWindowHost* owner);
    static frmFind* current();
    // F3 (forwards) and Shift+F3 (backwards): the last search again from the caret; the dialog
    // when nothing was searched for yet.
    static void FindAgain(MainWindowHost* owner, bool backwards);

    explicit frmFind(MainWindowHost* owner);

    void cmdFindNext_Click();
    void cmdFindPrevious_Click();

private:
    void find(bool backwards);

    MainWindowHost* m_main;
    QLabel* lblFind = nullptr;
    QLineEdit* txtFind = nullptr;
    QCheckBox* chkMatchCase = nullptr;
    QCheckBox* chkWholeWord = nullptr;
    QPushButton* cmdFindNext = nullptr;
    QPushButton* cmdFindPrevious = nullptr;
    QPushButton* cmdClose = nullptr;
};

namespace commands {
// Finds in the active document and tells in the main window's status bar when the search went
// round an end of the text or found nothing. False when nothing was found.
bool FindInActiveDocument(MainWindowHost& main, const QString& text, const FindOptions& options);
} // namespace commands
