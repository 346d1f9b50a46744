/*
 * Moves the keyboard focus round the shown panes of a window. The two key actions call move, which
 * asks shownPanes for a fresh list each time, finds the pane holding the focus and focuses the
 * target of its neighbour, wrapping at the ends.
 */
#include "app/PaneCycle.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

namespace app {

PaneCycle::PaneCycle(QWidget* window, QList<Pane> panes)
    : QObject(window), m_window(window), m_panes(std::move(panes)) {
    for (const bool forward : {true, false}) {
        auto* a = new QAction(window);
        a->setObjectName(forward ? QStringLiteral("nextPaneKey")
                                 : QStringLiteral("previousPaneKey"));
        a->setText(forward ? QStringLiteral("Next Pane") : QStringLiteral("Previous Pane"));
        a->setShortcut(forward ? QKeySequence(Qt::Key_F6) : QKeySequence(Qt::SHIFT | Qt::Key_F6));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, forward] { move(forward); });
        window->addAction(a);
    }
}

// Fixed panes come first in their given order, then widgets marked with the property. A widget
// without the property reads as false.
QList<Pane> PaneCycle::shownPanes() const {
    QList<Pane> out;
    for (const Pane& p : m_panes)
        if (QWidget* t = p.target(); t && t->isVisible()) out << p;
    for (QWidget* w : m_window->findChildren<QWidget*>())
        if (w->property(KeyboardPaneProperty).toBool() && w->isVisible())
            out << Pane{[w] { return w; }, [w] { return w; }};
    return out;
}

void PaneCycle::move(bool forward) {
    const QList<Pane> panes = shownPanes();
    if (panes.isEmpty()) return;
    QWidget* focus = QApplication::focusWidget();
    int current = -1;
    for (int i = 0; i < panes.size() && current < 0; ++i) {
        QWidget* area = panes[i].area();
        if (focus && area && (area == focus || area->isAncestorOf(focus))) current = i;
    }
    // Going back adds n - 1 instead of subtracting 1, so the remainder is never negative: with 4
    // panes, pane 0 leads to (0 + 3) % 4 = 3, and forward from 3 to 0.
    const int n = int(panes.size());
    // From outside every pane, F6 starts at the first and Shift+F6 at the last.
    const int next = current < 0 ? (forward ? 0 : n - 1) : (current + (forward ? 1 : n - 1)) % n;
    if (QWidget* t = panes[next].target()) t->setFocus(Qt::TabFocusReason);
}

} // namespace app
