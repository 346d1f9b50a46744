#pragma once
// A saved document's preview on the program's own URL scheme (platform::PreviewScheme): the
// page is the editor's text, at nordig-preview://p<token>/<absolute path of the document>, a
// random token for each preview. Its script can read the page and nothing else: every other
// file it names is sent on to the program's loopback server (editor/PreviewServer.h), another
// origin, where it shows but cannot be read:
//   - the files of the site the page belongs to (editor/PreviewFiles.h);
//   - pictures outside it that the page's text names (an image tag the file list inserted).
// A page of one window cannot name the other windows' tokens, and requests from any origin but
// the window's own page are refused. The beside preview's successive versions of one document
// share a token (the files are sent with no-store, so what changed on the disk still shows).

#include "platform/BrowserEngine.h"
#include "platform/Encoding.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace editor {

// One window's page on the scheme. The hosts of its last Publish answer while the object lives.
class PreviewSite {
public:
    PreviewSite();
    ~PreviewSite();
    PreviewSite(const PreviewSite&) = delete;
    PreviewSite& operator=(const PreviewSite&) = delete;

    // Serves the text, in the encoding as its file would hold it, as the page of the document
    // at documentPath, the files of its site with it, under a new token (the last one's stop
    // answering); returns the page's URL. With keepOrigin, a new version of the page last
    // published for that path keeps its token and URL: loading it is a navigation within one
    // origin, during which the engine keeps the last version on screen until the new one draws.
    QUrl Publish(const QString& documentPath, const QString& text,
                 const platform::TextEncoding& encoding, bool keepOrigin = false);
    // The page has loaded: the copies of its files kept meanwhile go, and what it asks for
    // later is read as it is sent.
    void Loaded();

private:
    QByteArray m_token;
};

// The answer to a request on the scheme (the engine's module hands them over).
platform::SchemeReply ServePreviewRequest(const platform::SchemeRequest& request);

// Whether a file may be shown as a picture whatever folder it is in: a regular file that both
// its name and its content say is an image.
bool IsShowablePicture(const QString& path);

} // namespace editor
