#pragma once
// The files a previewed page loads, on a loopback HTTP server of the program's own. The engine
// takes what its own scheme handlers answer as readable by any page, whatever the origin; what
// comes over HTTP from another origin it treats as the web does: pictures drawn from it taint
// a canvas, frames of it cannot be looked into, and fetch() and XMLHttpRequest get nothing
// without a CORS header, which this server sends only where the web needs one to show a page
// (fonts, module scripts) and never to fetch() or XMLHttpRequest.
//
// Addresses are http://127.0.0.1:<port>/<key><absolute path>, the key a preview's secret;
// anything else is refused.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

namespace editor {

// What the server answers to a request of a key's file.
struct PreviewFile {
    enum Status { Found, Denied, NotFound };
    Status status = NotFound;
    QByteArray contentType;
    QByteArray bytes;     // the one copy of the file, shared by every answer, or
    QString streamedPath; // a file read as it is sent, when no copy is kept
    // The origin that may read it across origins (Access-Control-Allow-Origin), or empty.
    QByteArray corsOrigin;
};

struct PreviewFileRequest {
    QByteArray key;     // the address's first segment
    QString path;       // the rest, decoded
    QByteArray origin;  // the Origin header, empty when there is none
    QByteArray purpose; // the Sec-Fetch-Dest header: "image", "font", "script", "empty", ...
};

using PreviewFileResolver = std::function<PreviewFile(const PreviewFileRequest&)>;

// The address of a key's file on the program's server, started (with resolver answering) on
// the first call; empty when it could not be started.
QUrl PreviewFileUrl(const QByteArray& key, const QString& path,
                    const PreviewFileResolver& resolver);

} // namespace editor
