#pragma once
// The preview's URL scheme inside the engine: each request is handed to the program's answer
// (platform::BrowserSetup::serve) and what it says goes back to the engine.

#include "platform/BrowserEngine.h"

#include <QWebEngineUrlSchemeHandler>

namespace browser {

// Makes the scheme known; it must be before the engine starts, so before any profile or page.
void registerScheme(const QByteArray& name);

class SchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    SchemeHandler(std::function<platform::SchemeReply(const platform::SchemeRequest&)> serve,
                  QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    std::function<platform::SchemeReply(const platform::SchemeRequest&)> m_serve;
};

} // namespace browser
