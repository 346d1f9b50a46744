#include "editor/PreviewScheme.h"

#include "editor/PreviewFiles.h"
#include "editor/PreviewServer.h"
#include "platform/Environment.h"
#include "platform/PrivateFiles.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRandomGenerator>

namespace editor {

namespace {

// What one preview keeps of the files it served while its page loads, at most: past it, and
// once the page has loaded, a file is read as it is sent.
const qint64 kHeldPerPreview = 128 * 1024 * 1024;

struct Site {
    QString documentPath;
    QString root; // of the site the page belongs to (editor/PreviewFiles.h), empty for none
    QString text;
    QByteArray bytes;
    QByteArray contentType;
    // The one copy of each file served, however often the page names it.
    QHash<QString, QByteArray> copies;
    qint64 held = 0;
    bool loaded = false;
};

// Every window's published page, by token.
QHash<QByteArray, Site>& sites() {
    static QHash<QByteArray, Site> all;
    return all;
}

QString schemeName() {
    return QString::fromLatin1(platform::PreviewScheme);
}

QUrl originOf(QChar kind, const QByteArray& token) {
    QUrl url;
    url.setScheme(schemeName());
    url.setHost(kind + QString::fromLatin1(token));
    return url;
}

// Pictures from outside the site are those the page's text names: a script cannot make up
// paths to look at the user's other pictures.
bool textNames(const Site& site, const QUrl& url) {
    const QString path = url.path(QUrl::FullyDecoded);
    return site.text.contains(path) || site.text.contains(path.toHtmlEscaped()) ||
           site.text.contains(url.path(QUrl::FullyEncoded));
}

bool readPicture(const QString& path, QByteArray* bytes, QString* mime) {
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty() || IsPrivateFile(file) || QFileInfo(file).size() > MaxPreviewFileSize)
        return false;
    const QMimeDatabase db;
    const QMimeType byName = db.mimeTypeForFile(file, QMimeDatabase::MatchExtension);
    if (!byName.name().startsWith(QLatin1String("image/"))) return false;
    // readFileBytes refuses anything but a regular file, without waiting on a pipe.
    if (!platform::readFileBytes(file, bytes, nullptr)) return false;
    // A text renamed to .png is still a text.
    if (!db.mimeTypeForData(*bytes).name().startsWith(QLatin1String("image/"))) return false;
    *mime = byName.name();
    return true;
}

using platform::SchemeReply;
using platform::SchemeRequest;

SchemeReply content(const QByteArray& contentType, const QByteArray& bytes) {
    SchemeReply r;
    r.kind = SchemeReply::Content;
    r.contentType = contentType;
    r.bytes = bytes;
    return r;
}

SchemeReply refused(SchemeReply::Kind kind) {
    SchemeReply r;
    r.kind = kind;
    return r;
}

PreviewFile resolveFile(const PreviewFileRequest& request);

SchemeReply redirectToServer(QChar kind, const QByteArray& token, const QString& path) {
    SchemeReply r;
    r.location = PreviewFileUrl(QByteArray(1, char(kind.unicode())) + token, path, resolveFile);
    r.kind = r.location.isEmpty() ? SchemeReply::NotFound : SchemeReply::Redirect;
    return r;
}

// The one copy of a file, kept while the preview's budget allows; false when it cannot be read
// (or, for a picture, is none).
bool keepCopy(Site& site, const QString& file, bool picture, QByteArray* bytes, QString* mime) {
    const auto copy = site.copies.constFind(file);
    if (copy != site.copies.constEnd()) {
        *bytes = *copy;
        if (!picture) return true;
        const QMimeDatabase db;
        *mime = db.mimeTypeForFile(file, QMimeDatabase::MatchExtension).name();
        return mime->startsWith(QLatin1String("image/")) &&
               db.mimeTypeForData(*bytes).name().startsWith(QLatin1String("image/"));
    }
    if (picture ? !readPicture(file, bytes, mime) : !platform::readFileBytes(file, bytes, nullptr))
        return false;
    if (!site.loaded && site.held + bytes->size() <= kHeldPerPreview) {
        site.copies.insert(file, *bytes);
        site.held += bytes->size();
    }
    return true;
}

bool namedPicture(Site& site, const QUrl& asked, QByteArray* bytes, QString* mime) {
    const QString file = QFileInfo(asked.path(QUrl::FullyDecoded)).canonicalFilePath();
    return !file.isEmpty() && textNames(site, asked) && keepCopy(site, file, true, bytes, mime);
}

SchemeReply servePage(const SchemeRequest& request, Site& site, const QByteArray& token,
                      bool fromPage) {
    const QString path = request.url.path(QUrl::FullyDecoded);
    if (path == site.documentPath) return content(site.contentType, site.bytes);
    // Every other file comes from the server, another origin to the page: it shows what it
    // gets there but cannot read it.
    if (!SiteFileFor(site.root, path).isEmpty()) return redirectToServer(u'p', token, path);
    // A picture from elsewhere (a tag the file list inserted) too, by a way of its own.
    QByteArray bytes;
    QString mime;
    if (fromPage && namedPicture(site, request.url, &bytes, &mime))
        return redirectToServer(u'i', token, path);
    return refused(QFileInfo::exists(path) ? SchemeReply::Denied : SchemeReply::NotFound);
}

bool isJavaScript(const QByteArray& type) {
    return type == "text/javascript" || type == "application/javascript" ||
           type == "application/x-javascript";
}

bool isFont(const QByteArray& type) {
    return type.startsWith("font/") || type.startsWith("application/font") ||
           type.startsWith("application/x-font") || type == "application/vnd.ms-fontobject";
}

PreviewFile resolveFile(const PreviewFileRequest& request) {
    PreviewFile none;
    if (request.key.size() < 2) return none;
    const QByteArray token = request.key.mid(1);
    const auto it = sites().find(token);
    if (it == sites().end()) return none;
    Site& site = *it;
    if (request.key.startsWith('i')) {
        // Only what the page's own text names, as on the page's host.
        QUrl asked = originOf(u'p', token);
        asked.setPath(request.path);
        QString mime;
        PreviewFile f;
        if (!namedPicture(site, asked, &f.bytes, &mime)) {
            none.status = PreviewFile::Denied;
            return none;
        }
        f.status = PreviewFile::Found;
        f.contentType = mime.toLatin1();
        return f;
    }
    if (!request.key.startsWith('p')) return none;
    const QString file = SiteFileFor(site.root, request.path);
    if (file.isEmpty()) {
        none.status = QFileInfo::exists(request.path) ? PreviewFile::Denied : PreviewFile::NotFound;
        return none;
    }
    PreviewFile f;
    f.status = PreviewFile::Found;
    f.contentType =
        QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name().toLatin1();
    // Fonts and module scripts load only with leave to cross origins; the page may use them,
    // and reads nothing by them. fetch() and XMLHttpRequest ask for no such purpose.
    const QByteArray pageOrigin = originOf(u'p', token).toString().toLatin1();
    if (request.origin == pageOrigin &&
        ((request.purpose == "font" && isFont(f.contentType)) ||
         (request.purpose == "script" && isJavaScript(f.contentType))))
        f.corsOrigin = pageOrigin;
    const bool kept = site.copies.contains(file);
    if (!kept && (site.loaded || site.held + QFileInfo(file).size() > kHeldPerPreview)) {
        f.streamedPath = file;
        return f;
    }
    QString mime;
    if (!keepCopy(site, file, false, &f.bytes, &mime)) return none;
    return f;
}

} // namespace

PreviewSite::PreviewSite() = default;

PreviewSite::~PreviewSite() {
    sites().remove(m_token);
}

QUrl PreviewSite::Publish(const QString& documentPath, const QString& text,
                          const platform::TextEncoding& encoding, bool keepOrigin) {
    const QString path = QDir::cleanPath(QFileInfo(documentPath).absoluteFilePath());
    const auto last = sites().constFind(m_token);
    if (!keepOrigin || last == sites().constEnd() || last->documentPath != path) {
        // Otherwise a new origin for every preview: nothing of the engine's that is kept by
        // address carries over to it.
        sites().remove(m_token);
        quint32 words[4];
        QRandomGenerator::system()->fillRange(words);
        m_token = QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
    }
    // A fresh start either way: the files are read again as they are now.
    Site& site = sites()[m_token];
    site = Site();
    site.documentPath = path;
    site.root = SiteRootFor(QFileInfo(path).absolutePath());
    site.text = text;
    site.bytes = platform::documentBytes(text, encoding);
    // The charset the bytes are in decides over any the page declares, as the editor reads it.
    site.contentType = "text/html; charset=" + encoding.name.toLatin1();
    QUrl url = originOf(u'p', m_token);
    url.setPath(path);
    return url;
}

void PreviewSite::Loaded() {
    const auto it = sites().find(m_token);
    if (it == sites().end()) return;
    it->copies.clear();
    it->held = 0;
    it->loaded = true;
}

SchemeReply ServePreviewRequest(const SchemeRequest& request) {
    const QString host = request.url.host();
    const QByteArray token = host.mid(1).toLatin1();
    const auto it = sites().find(token);
    if (host.size() < 2 || it == sites().end()) return refused(SchemeReply::NotFound);
    if (request.method != "GET") return refused(SchemeReply::Denied);
    const QUrl& from = request.initiator;
    const QUrl page = originOf(u'p', token);
    const bool fromPage = from.scheme() == page.scheme() && from.host() == page.host();
    if (host.startsWith(u'p')) {
        // The window's own navigation comes from no origin (or an opaque one); any other
        // origin, another window's page or one from the web, gets nothing.
        const bool fromNowhere = from.isEmpty() || from.toString() == QLatin1String("null");
        if (!fromPage && !fromNowhere) return refused(SchemeReply::Denied);
        return servePage(request, *it, token, fromPage);
    }
    return refused(SchemeReply::Denied);
}

bool IsShowablePicture(const QString& path) {
    QByteArray bytes;
    QString mime;
    return readPicture(path, &bytes, &mime);
}

} // namespace editor
