#pragma once
// Building windows from their design tables: named controls and the design fonts.

#include <QFont>
#include <QString>
#include <QWidget>

namespace platform {

// A new control of the given kind with its objectName.
template <class W> W* make(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A design font, in its design family (drawn in the nearest family this machine has).
QFont designFont(const QString& family, qreal points, bool bold);
// "MS Sans Serif" 8.25 bold, the labels' and small buttons' font.
QFont labelFont();

} // namespace platform
