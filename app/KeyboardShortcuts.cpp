#include "app/KeyboardShortcuts.h"

#include "editor/EditingKeys.h"
#include "editor/frmDocument.h"

#include <QAction>
#include <QDockWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <algorithm>

namespace app {

namespace {

bool insideDocument(const QObject* o) {
    for (; o; o = o->parent())
        if (qobject_cast<const frmDocument*>(o)) return true;
    return false;
}

QString menuPath(const QMenu* menu) {
    QString path = ActionText(*menu->menuAction());
    for (QObject* o : menu->menuAction()->associatedObjects())
        if (auto* outer = qobject_cast<QMenu*>(o))
            return menuPath(outer) + QStringLiteral(" > ") + path;
    return path;
}

// Where the action's key works: the menu that holds it, the toolbar, or the window or pane
// whose keys it takes.
QString placeOf(const QAction& a, const QString& window) {
    for (QObject* o : a.associatedObjects()) {
        // A document window's own menu (the icon at the top left of its frame) has no title.
        if (auto* menu = qobject_cast<QMenu*>(o))
            return (qobject_cast<QMdiSubWindow*>(menu->parent()) ? QStringLiteral("Document window")
                                                                 : menuPath(menu)) +
                   QStringLiteral(" menu");
        if (qobject_cast<QToolBar*>(o)) return QStringLiteral("Toolbar");
    }
    for (const QObject* o = a.parent(); o; o = o->parent())
        if (auto* dock = qobject_cast<const QDockWidget*>(o))
            return dock->windowTitle() + QStringLiteral(" pane");
    return window;
}

void addActions(QList<Shortcut>& out, const QList<QAction*>& actions, const QString& window,
                bool skipDocuments) {
    for (const QAction* a : actions) {
        if (a->shortcuts().isEmpty() || !a->isVisible()) continue;
        if (skipDocuments && insideDocument(a)) continue;
        QString does = ActionText(*a);
        if (does.isEmpty()) does = a->toolTip();
        const QString where = placeOf(*a, window);
        for (const QKeySequence& k : a->shortcuts())
            out << Shortcut{k.toString(QKeySequence::NativeText), does, where};
    }
}

} // namespace

QString ActionText(const QAction& action) {
    QString text;
    const QString t = action.text();
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'&' && i + 1 < t.size()) ++i; // "&&" is a plain "&"
        text += t[i];
    }
    return text.trimmed();
}

QList<Shortcut> ProgramShortcuts(QWidget& mainWindow) {
    QList<Shortcut> all;
    addActions(all, mainWindow.findChildren<QAction*>(), QStringLiteral("Main window"), true);
    // A window made for the asking, never shown: its keys are listed with no document open too.
    {
        frmDocument probe;
        addActions(all, probe.findChildren<QAction*>(), QStringLiteral("Document window"), false);
    }
    // The menu bar's items first, in the order the window made them, then the other keys.
    std::stable_sort(all.begin(), all.end(), [](const Shortcut& a, const Shortcut& b) {
        auto rank = [](const Shortcut& s) {
            if (!s.where.endsWith(QLatin1String(" menu"))) return 2;
            return s.where.startsWith(QLatin1String("Document window")) ? 1 : 0;
        };
        return rank(a) < rank(b);
    });
    for (const editor::EditingKey& k : editor::EditingKeys())
        all << Shortcut{editor::KeysText(k), k.does, k.where};

    QList<Shortcut> out;
    for (const Shortcut& s : all) {
        auto same = std::find_if(out.begin(), out.end(), [&](const Shortcut& o) {
            return o.keys == s.keys && o.does == s.does;
        });
        if (same == out.end())
            out << s;
        else if (!same->where.split(QStringLiteral(", ")).contains(s.where))
            same->where += QStringLiteral(", ") + s.where;
    }
    return out;
}

} // namespace app
