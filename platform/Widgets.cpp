#include "platform/Widgets.h"

namespace platform {

QFont designFont(const QString& family, qreal points, bool bold) {
    // The font keeps its design family; where this machine lacks it, Qt's font matching draws
    // the nearest one it has.
    QFont f(family);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QFont labelFont() {
    return designFont(QStringLiteral("MS Sans Serif"), 8.25, true);
}

} // namespace platform
