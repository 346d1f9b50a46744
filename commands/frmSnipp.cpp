#include "commands/frmSnipp.h"

#include <QGuiApplication>
#include <QScreen>

QPointer<LibraryEntry> frmSnipp::s_current;

frmSnipp* frmSnipp::ShowSnipp(QWidget* owner) {
    return showOne<frmSnipp>(s_current, owner);
}

frmSnipp* frmSnipp::current() {
    return static_cast<frmSnipp*>(s_current.data());
}

frmSnipp::frmSnipp(QWidget* owner)
    : LibraryEntry(owner,
                   {"frmSnipp", QStringLiteral("Snippet's Library ..."), 8550, 4290,
                    QStringLiteral("Name The Snippet:"), 2640, 1695,
                    QStyle::SP_FileDialogContentsView},
                   s_current) {
    const QScreen* s = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (s) move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}
