#pragma once
// What the commands and the document windows need of the window that holds the documents: the
// documents themselves, an owner for dialogs, a few of its controls and the template chooser.
// The main window implements it; tests may pass a small host of their own.

#include <QList>
#include <QString>

class QAction;
class QWidget;
class frmDocument;

namespace platform {
class CommonDialog;
}

class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;

    // The settings store's application name, and the title of the program's message boxes.
    static constexpr const char* AppTitle = "NordigHTML";

    // ---- documents ----
    // The document window every document operation acts on; nullptr while none is open.
    virtual frmDocument* activeDocument() const = 0;
    // Open document windows in creation order.
    virtual QList<frmDocument*> documents() const = 0;
    // A new document window, made the active one.
    virtual void NewDocument() = 0;
    // Makes the document's window the active one, as a click on it does.
    virtual void activateDocument(frmDocument& doc) = 0;
    // Document 1 while it is still as the start-up left it, else nullptr.
    virtual frmDocument* untouchedStartDocument() const = 0;

    // ---- where things show ----
    // The owner of dialogs and message boxes, and the screen they centre on.
    virtual QWidget* dialogOwner() = 0;
    // The area the documents lie in: Find is placed at its top right.
    virtual QWidget* documentArea() const = 0;
    // A note in the status bar for ms milliseconds; an empty text clears the note.
    virtual void showStatusMessage(const QString& text, int ms) = 0;

    // ---- shared controls ----
    // The common dialog shared by Open, Print and the code clipboard's Save.
    virtual platform::CommonDialog& commonDialog() = 0;
    // The full path of the file chosen in the file manager's lists, or empty when none is.
    virtual QString chosenFile() const = 0;
    // The toolbar button with that key, or nullptr.
    virtual QAction* toolbarButton(const QString& key) const = 0;

    // ---- the template chooser ----
    virtual void showChooser() = 0;
    // While a hold lasts no chooser is shown, and one on screen closes. Holds nest.
    class ChooserHold {
    public:
        explicit ChooserHold(MainWindowHost& host) : m_host(host) { m_host.holdChooser(true); }
        ~ChooserHold() { m_host.holdChooser(false); }
        ChooserHold(const ChooserHold&) = delete;
        ChooserHold& operator=(const ChooserHold&) = delete;

    private:
        MainWindowHost& m_host;
    };

protected:
    // Begins (true) or ends (false) one hold against showing the chooser.
    virtual void holdChooser(bool on) = 0;
};
