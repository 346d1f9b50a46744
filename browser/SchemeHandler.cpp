#include "browser/SchemeHandler.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace browser {

void registerScheme(const QByteArray& name) {
    if (!QWebEngineUrlScheme::schemeByName(name).name().isEmpty()) return;
    // Host syntax gives every window an origin of its own. Secure, as a local file is, but
    // neither local (its pages could not load even their own files) nor CORS-enabled (a page
    // could then read what another host of the scheme answers).
    QWebEngineUrlScheme scheme(name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

SchemeHandler::SchemeHandler(
    std::function<platform::SchemeReply(const platform::SchemeRequest&)> serve, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), m_serve(std::move(serve)) {}

void SchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    using platform::SchemeReply;
    const SchemeReply reply = m_serve({job->requestUrl(), job->requestMethod(), job->initiator()});
    switch (reply.kind) {
    case SchemeReply::Content: {
        // The engine reads the device on its own thread until the job is gone.
        auto* buffer = new QBuffer;
        buffer->setData(reply.bytes);
        buffer->open(QIODevice::ReadOnly);
        QObject::connect(job, &QObject::destroyed, buffer, &QObject::deleteLater);
        job->reply(reply.contentType, buffer);
        break;
    }
    case SchemeReply::Redirect:
        job->redirect(reply.location);
        break;
    case SchemeReply::NotFound:
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        break;
    case SchemeReply::Denied:
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        break;
    }
}

} // namespace browser
