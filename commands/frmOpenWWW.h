#pragma once
// Open from the Web: a dialog for a web address; OK fetches the page, keeps its bytes in the
// downloaded-page file and reads that file as lines into the active document window, or a new
// one when that has unsaved changes.

#include <QDialog>
#include <QString>
#include <QStringList>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class MainWindowHost;

namespace platform {
class IProgressBar;
class ITextControl;
class InternetTransfer;
} // namespace platform

namespace commands {

// The downloaded-page file, "Nordig~www~open.html" in the user's private cache directory for
// the program (created owner-only when missing).
QString DownloadedPagePath();

// Puts the lines into the text control, each followed by CR LF, with the control hidden and
// the bar stepping once per line (1 to 99, then 0 and up again); then resets the palette,
// colours the whole text and leaves the caret at its start. Run inside an OpeningStep
// (commands/OpenFile.h), so that one Undo brings back what was there.
void ReadPageLines(platform::ITextControl& rtf, platform::IProgressBar* bar,
                   const QStringList& lines);

} // namespace commands

class frmOpenWWW : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog modeless, or brings the open one to the front.
    static void ShowOpenWWW(MainWindowHost* owner);
    // The dialog on screen, or nullptr.
    static frmOpenWWW* current();

    explicit frmOpenWWW(MainWindowHost* owner);

    void Command1_Click();
    void cmdCancel_Click();

private:
    MainWindowHost* m_main;
    QLabel* Picture1 = nullptr;
    QFrame* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtURL = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* cmdCancel = nullptr;
    platform::InternetTransfer* Inet1 = nullptr;
};
