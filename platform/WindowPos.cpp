#include "platform/WindowPos.h"

#include "platform/Twips.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace platform {

void SetWindowPosTopmost(QWidget* w, int x, int y, int cx, int cy, QWidget* owner) {
    // Changing window flags hides a shown window; keep its visibility as it was.
    const bool wasVisible = w->isVisible();
    if (!owner) w->setWindowFlags(w->windowFlags() | Qt::WindowStaysOnTopHint);
    // Not Qt::WindowDoesNotAcceptFocus: the window's buttons must still take clicks and keys.
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->setFixedSize(cx, cy);
    w->move(x, y);
    if (wasVisible) w->show();
    if (owner) KeepAbove(w, owner);
}

void KeepAbove(QWidget* w, QWidget* owner) {
    if (!w || !owner || !owner->windowHandle()) return;
    w->winId();
    if (QWindow* handle = w->windowHandle()) handle->setTransientParent(owner->windowHandle());
    // A window shown before its owner lies under it until it is raised again.
    if (w->isVisible()) w->raise();
}

void ShowTopmostCentred(QWidget* w, int cx, int cy, QWidget* owner) {
    const QPoint xy = twips::halfInnerSizeRounded(w);
    SetWindowPosTopmost(w, xy.x(), xy.y(), cx, cy, owner);
    // The start-up position: the window's centre on the centre of the screen it is on.
    // Centred as a whole, frame included, where the platform already knows the frame.
    w->winId();
    QSize outer = w->size();
    if (const QWindow* handle = w->windowHandle()) {
        const QMargins m = handle->frameMargins();
        outer += QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect r(QPoint(0, 0), outer);
        r.moveCenter(screen->geometry().center());
        w->move(r.topLeft()); // a window's position is its frame's
    }
    w->show();
    if (owner) KeepAbove(w, owner);
}

} // namespace platform
