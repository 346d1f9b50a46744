#include "app/Skeleton.h"

#include <array>

namespace app {

namespace {
// The nine pieces in the order they are written; each write sets the control's whole text to
// what it held plus the next piece.
const std::array<QString, 9>& pieces() {
    static const std::array<QString, 9> p = {
        QStringLiteral("<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.0 Transitional//EN' > \r\n\r\n"),
        QStringLiteral("<!--X- Created with Nordig HTML Editor 1.02 -X--> \r\n\r\n"),
        QStringLiteral("<html>\r\n"),
        QStringLiteral("<head>\r\n"),
        QStringLiteral("    <title>Untitled</title>\r\n"),
        QStringLiteral("</head>\r\n\r\n"),
        QStringLiteral("<body>\r\n\r\n\r\n\r\n"),
        QStringLiteral("</body>\r\n"),
        QStringLiteral("</html>\r\n"),
    };
    return p;
}
} // namespace

QString SkeletonText() {
    QString s;
    for (const QString& piece : pieces())
        s += piece;
    return s;
}

void WriteSkeleton(platform::ITextControl& rtf) {
    const auto& p = pieces();
    rtf.setText(p[0]);
    for (size_t i = 1; i < p.size(); ++i)
        rtf.setText(rtf.text() + p[i]);
    rtf.setControlFocus();
}

} // namespace app
