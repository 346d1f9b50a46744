#include "platform/Environment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <unistd.h>

namespace platform {

bool runningAsRoot() {
    return ::geteuid() == 0;
}

void prepareProcessEnvironment() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (runningAsRoot()) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The preview renders local files only; keep the engine off the network's background services.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-background-networking"))
        flags += " --disable-background-networking --disable-component-update --no-first-run";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

} // namespace platform
