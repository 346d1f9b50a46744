#pragma once
// Handing things to the desktop's own programs: a page to the default browser. Tests take the
// requests through one seam, the opener, so that nothing is ever launched.

#include <QUrl>
#include <functional>

namespace platform {

// Opens the URL with the desktop's program for it; false when none could be started.
bool OpenUrl(const QUrl& url);

// Tests only: every OpenUrl goes to the opener instead. Pass an empty function to go back to
// the desktop.
void setUrlOpener(std::function<bool(const QUrl&)> opener);

} // namespace platform
