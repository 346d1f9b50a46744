#include "platform/WindowPos.h"

#include "platform/Twips.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace platform {

void SetWindowPosTopmost(QWidget* w, int x, int y, int cx, int cy) {
    // Changing window flags hides a shown window; keep its visibility as it was.
    const bool wasVisible = w->isVisible();
    w->setWindowFlags(w->windowFlags() | Qt::WindowStaysOnTopHint);
    // Not Qt::WindowDoesNotAcceptFocus: the window's buttons must still take clicks and keys.
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->setFixedSize(cx, cy);
    w->move(x, y);
    if (wasVisible)
        w->show();
}

void ShowTopmostCentred(QWidget* w, int cx, int cy) {
    const QPoint xy = twips::halfInnerSizeRounded(w);
    SetWindowPosTopmost(w, xy.x(), xy.y(), cx, cy);
    // The start-up position: the window's centre on the centre of the screen it is on.
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect r(QPoint(0, 0), w->size());
        r.moveCenter(screen->geometry().center());
        w->move(r.topLeft());
    }
    w->show();
}

} // namespace platform
