#pragma once
// The find-and-replace dialog.

#include <QDialog>

class frmMain;

class frmReplace : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog modeless, or brings the open one to the front.
    static void ShowReplace(frmMain* owner);
};
