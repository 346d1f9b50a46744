#pragma once
// The entry window shared by the snippet and script libraries: a name, a text and two buttons
// that both close the window. Nothing typed is kept.

#include <QDialog>
#include <QRect>
#include <QStyle>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class LibraryEntry : public QDialog {
    Q_OBJECT
public:
    void cmdSave_Click();
    void cmdDone_Click();

protected:
    struct Layout {
        const char* objectName;
        QString caption;
        int clientWidth, clientHeight; // twips
        QString labelText;
        int labelLeft, labelWidth; // twips; the label's top and height are shared
        QStyle::StandardPixmap icon;
    };

    LibraryEntry(QWidget* owner, const Layout& layout);

private:
    QLabel* Picture1 = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* txtName = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdDone = nullptr;
};
