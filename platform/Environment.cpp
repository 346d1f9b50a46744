#include "platform/Environment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include "platform/SystemError.h"

namespace platform {

QString workingFolder(QString* error) {
    // With no buffer the C library walks up a directory too deep for the system call itself.
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd || cwd[0] != '/') {
        if (error)
            *error = QStringLiteral("the working folder cannot be found (%1)")
                         .arg(cwd ? QStringLiteral("it is out of reach") : systemReason(errno));
        std::free(cwd);
        return {};
    }
    const QString out = QFile::decodeName(cwd);
    std::free(cwd);
    return out;
}

bool runningAsRoot() {
    return ::geteuid() == 0;
}

void prepareProcessEnvironment() {
    if (runningAsRoot()) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The preview renders local files only; keep the engine off the network's background services.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-background-networking"))
        flags += " --disable-background-networking --disable-component-update --no-first-run";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

} // namespace platform
