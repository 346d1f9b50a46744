#pragma once
// Help > Keyboard Shortcuts and Help > Contents: every key of the program in a table that a
// filter narrows (key, what it does, where), and for Contents a short guide to the windows
// above it.

#include <QDialog>

class QLineEdit;
class QTableWidget;

class frmShortcuts : public QDialog {
    Q_OBJECT
public:
    // The keys are gathered from mainWindow's actions and the editing keys when it is made.
    explicit frmShortcuts(QWidget& mainWindow, bool withGuide = false);

    // Shows the rows whose key, text or place hold the text, case aside.
    void filter(const QString& text);

    // A short guide to the main window, document windows, preview and Problems pane.
    static QString GuideText();

private:
    QLineEdit* m_filter = nullptr;
    QTableWidget* m_table = nullptr;
};
