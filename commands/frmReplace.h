#pragma once
// The find-and-replace dialog: replaces every match of a find text in the active document
// window's text in one step ("Replace All").

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class MainWindowHost;

class frmReplace : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog modeless, or brings the open one to the front.
    static void ShowReplace(MainWindowHost* owner);
    // The dialog on screen, or nullptr.
    static frmReplace* current();

    // The whole text with every match of find replaced, matched as a whole string, left to
    // right, not overlapping, case-sensitive. An empty find text matches nothing. *matched
    // tells whether anything was replaced.
    static QString ReplaceAll(const QString& text, const QString& find, const QString& with,
                              bool* matched = nullptr);

    explicit frmReplace(MainWindowHost* owner = nullptr);

private:
    void replace_Click();
    void Command1_Click();

    QLabel* Label1 = nullptr;
    QLineEdit* txtFind = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtReplace = nullptr;
    QPushButton* replace = nullptr;
    QPushButton* Command1 = nullptr;
    // Whose active document Replace All works on.
    MainWindowHost* m_main = nullptr;
};
