#pragma once
// The entry window shared by the snippet and script libraries: a name, a text and two buttons
// that both close the window. Nothing typed is kept.

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QStyle>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class LibraryEntry : public QDialog {
    Q_OBJECT
public:
    ~LibraryEntry() override;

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

    // `slot` is the window's one-at-a-time pointer; it is cleared as soon as the window closes.
    LibraryEntry(QWidget* owner, const Layout& layout, QPointer<LibraryEntry>& slot);

    // Shows the open window, or a new one, in front.
    template <class Window> static Window* showOne(QPointer<LibraryEntry>& slot, QWidget* owner) {
        if (!slot) {
            slot = new Window(owner);
            slot->show();
        }
        slot->raise();
        slot->activateWindow();
        return static_cast<Window*>(slot.data());
    }

    void closeEvent(QCloseEvent* event) override;

private:
    void release();

    QPointer<LibraryEntry>& m_slot;
    QLabel* Picture1 = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* txtName = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdDone = nullptr;
};
