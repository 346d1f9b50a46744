/*
 * Sends each URL to the opener when one is set and otherwise to Qt's desktop services, passing
 * back the result of whichever ran.
 */
#include "platform/DesktopServices.h"

#include <QDesktopServices>

namespace platform {

namespace {

std::function<bool(const QUrl&)>& opener() {
    static std::function<bool(const QUrl&)> f;
    return f;
}

} // namespace

bool OpenUrl(const QUrl& url) {
    if (opener()) return opener()(url);
    return QDesktopServices::openUrl(url);
}

void setUrlOpener(std::function<bool(const QUrl&)> f) {
    opener() = std::move(f);
}

} // namespace platform
