/*
 * Keeps at most one snippet entry window through the shared s_open holder, which builds it on
 * demand, and centres each new one on a screen.
 */
#include "commands/frmSnipp.h"

#include "platform/SingleWindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
platform::SingleWindow<frmSnipp> s_open;
} // namespace

frmSnipp* frmSnipp::ShowSnipp(QWidget* owner) {
    return s_open.show([owner] { return new frmSnipp(owner); });
}

frmSnipp* frmSnipp::current() {
    return s_open.current();
}

frmSnipp::frmSnipp(QWidget* owner)
    : LibraryEntry(owner, {"frmSnipp", QStringLiteral("Snippet's Library ..."), 8550, 4290,
                           QStringLiteral("Name The Snippet:"), 2640, 1695,
                           QStyle::SP_FileDialogContentsView}) {
    // Subtracting half the size gives the top-left corner; with no screen the position stays as it
    // was.
    const QScreen* s = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (s) move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}
