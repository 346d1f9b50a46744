#pragma once
// The Save As dialog: a drive, a directory and a typed name; OK writes the active document
// window's text there. File > Save, Save As and Save All all show it.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class MainWindowHost;

namespace platform {
class DirListBox;
class DriveListBox;
class FileListBox;
} // namespace platform

class frmSaveAs : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog modeless, or brings the open one to the front.
    static void ShowSaveAs(MainWindowHost* owner);
    // The dialog on screen, or nullptr.
    static frmSaveAs* current();

    explicit frmSaveAs(MainWindowHost* owner);
    ~frmSaveAs() override;

    // The path OK writes to: a full path typed as it is; otherwise the file list's directory, a
    // separator unless the directory list shows a volume's root, and the name as typed. A name
    // without an extension gets the chosen type's (".html" for "HTML Files (*.html)"); the
    // type of all files adds none.
    QString targetPath() const;
    // The wildcard of a file type as the type list shows it: "*.html" for "HTML File  (*.html)",
    // "*" for all files or a text without one.
    static QString typePattern(const QString& type);

    void Form_Load();
    void drvDrive_Change();
    void DirDirectory_Change();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    MainWindowHost* m_main;
    platform::DriveListBox* drvDrive = nullptr;
    platform::DirListBox* DirDirectory = nullptr;
    platform::FileListBox* filFileName = nullptr;
    QComboBox* Co = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtSaveAS = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};
