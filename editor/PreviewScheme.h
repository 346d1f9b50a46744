#pragma once
// A saved document's preview on the program's own URL scheme (platform::PreviewScheme): the
// page is the editor's text, and the files of the document's folder load beside it, so its
// relative stylesheets, images and scripts work while nothing outside the folder can be read.
//
// Each preview of a window has a random token and two hosts on the scheme:
//   nordig-preview://p<token>/<absolute path>  the page (at the document's own path) and the
//                                              files of its folder and subfolders;
//   nordig-preview://i<token>/<absolute path>  a picture outside the folder that the page's
//                                              text names (an image tag the file list
//                                              inserted): another origin, so the page shows it
//                                              but cannot request its bytes.
// A page of one window cannot name the other windows' hosts, and requests from any origin but
// the window's own page are refused.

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
    // at documentPath, the files of its folder with it, on hosts of a new token (the last
    // one's stop answering); returns the page's URL.
    QUrl Publish(const QString& documentPath, const QString& text,
                 const platform::TextEncoding& encoding);

private:
    QByteArray m_token;
};

// The answer to a request on the scheme (the engine's module hands them over).
platform::SchemeReply ServePreviewRequest(const platform::SchemeRequest& request);

// Whether a file may be shown as a picture whatever folder it is in: a regular file that both
// its name and its content say is an image.
bool IsShowablePicture(const QString& path);

} // namespace editor
