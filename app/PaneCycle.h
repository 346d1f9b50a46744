#pragma once
// F6 and Shift+F6: the keyboard goes from pane to pane of the main window (the file manager,
// the document's text, its tag list, the notes, and any further pane marked as one), passing
// over those not shown. The text controls take Tab as a character, so without this a keyboard
// user could not leave them.

#include <QList>
#include <QObject>
#include <functional>

class QWidget;

namespace app {

struct Pane {
    // The widget the pane takes the keys with, or nullptr while the pane is not shown.
    std::function<QWidget*()> target;
    // What counts as being in the pane: the target and everything in the area's widget.
    std::function<QWidget*()> area;
};

// A widget with this property set to true is a pane of its own, after the fixed ones, while it
// is shown (a problems list, say).
inline constexpr const char* KeyboardPaneProperty = "keyboardPane";

class PaneCycle : public QObject {
    Q_OBJECT
public:
    // Binds F6 and Shift+F6 in the window.
    PaneCycle(QWidget* window, QList<Pane> panes);
    // The next (or previous) shown pane after the one holding the focus takes it.
    void move(bool forward);

private:
    QList<Pane> shownPanes() const;
    QWidget* m_window;
    QList<Pane> m_panes;
};

} // namespace app
