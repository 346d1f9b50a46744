#include "platform/Environment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QWebEngineUrlScheme>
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

    if (QWebEngineUrlScheme::schemeByName(PreviewScheme).name().isEmpty()) {
        // Host syntax gives every window an origin of its own. Secure, as a local file is, but
        // neither local (its pages could not load even their own files) nor CORS-enabled (a
        // page could then read what another host of the scheme answers).
        QWebEngineUrlScheme scheme(PreviewScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
}

} // namespace platform
