#pragma once
// The Problems pane below the document area: the active document's problems from its check as
// the user types, one line each, and their count in the status bar. A click on one selects the
// tag or text it is about.

#include <QDockWidget>
#include <functional>

class QAction;
class QLabel;
class QTreeWidget;
class frmDocument;

class ProblemsPane : public QDockWidget {
    Q_OBJECT
public:
    // Lists the problems of whichever document activeDocument gives.
    ProblemsPane(QWidget* parent, std::function<frmDocument*()> activeDocument);

    QTreeWidget* lstProblems() const { return m_list; }
    // The status bar's count ("2 errors, 1 warning"); hidden while the active document is not
    // checked.
    QLabel* countLabel() const { return m_count; }
    // View > "Problems": shows and hides the pane.
    QAction* viewAction() const { return m_view; }

    // Follows the window's problems while it is the active one.
    void watch(frmDocument& doc);
    // Shows the active document's problems; for when another window becomes active.
    void refresh();

private:
    void fill();
    void showCount();

    std::function<frmDocument*()> m_activeDocument;
    QTreeWidget* m_list = nullptr;
    QLabel* m_count = nullptr;
    QAction* m_view = nullptr;
    const frmDocument* m_shown = nullptr; // whose problems the list holds
    bool m_stale = true;                  // the list waits for the pane to show
};
