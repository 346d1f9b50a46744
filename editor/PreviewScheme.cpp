#include "editor/PreviewScheme.h"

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

struct Site {
    QString documentPath;
    QString folder;
    QString text;
    QByteArray bytes;
    QByteArray contentType;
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

bool isInside(const QString& canonicalFile, const QString& canonicalFolder) {
    if (canonicalFile.isEmpty() || canonicalFolder.isEmpty()) return false;
    const QString prefix =
        canonicalFolder.endsWith(u'/') ? canonicalFolder : canonicalFolder + u'/';
    return canonicalFile.startsWith(prefix);
}

// The program's own files (other windows' previews, recovery copies of unsaved work) are never
// served, even to a page whose folder holds the private cache.
bool isPrivate(const QString& canonicalFile) {
    return isInside(canonicalFile, QFileInfo(platform::privateCacheDir()).canonicalFilePath());
}

// The file a page of a document in folder may read for the path of a request (decoded), or
// empty: the path must be absolute without "." or ".." segments, and the file it leads to, links
// followed, a regular file inside folder or one of its subfolders.
QString folderFileFor(const QString& folder, const QString& path) {
    if (!path.startsWith(u'/') || path.contains(QChar(0))) return {};
    const QStringList segments = path.split(u'/');
    if (segments.contains(QLatin1String(".")) || segments.contains(QLatin1String(".."))) return {};
    const QString file = QFileInfo(path).canonicalFilePath();
    if (!isInside(file, QFileInfo(folder).canonicalFilePath())) return {};
    return QFileInfo(file).isFile() ? file : QString();
}

// Pictures from outside the folder are those the page's text names: a script cannot make up
// paths to look at the user's other pictures.
bool textNames(const Site& site, const QUrl& url) {
    const QString path = url.path(QUrl::FullyDecoded);
    return site.text.contains(path) || site.text.contains(path.toHtmlEscaped()) ||
           site.text.contains(url.path(QUrl::FullyEncoded));
}

bool readPicture(const QString& path, QByteArray* bytes, QString* mime) {
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty() || isPrivate(file)) return false;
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

SchemeReply servePage(const SchemeRequest& request, const Site& site, const QByteArray& token,
                      bool fromPage) {
    const QString path = request.url.path(QUrl::FullyDecoded);
    if (path == site.documentPath) return content(site.contentType, site.bytes);
    const QString file = folderFileFor(site.folder, path);
    QByteArray bytes;
    if (!file.isEmpty() && !isPrivate(file) && platform::readFileBytes(file, &bytes, nullptr))
        return content(QMimeDatabase().mimeTypeForFile(file).name().toLatin1(), bytes);
    QString mime;
    if (fromPage && textNames(site, request.url) && readPicture(path, &bytes, &mime)) {
        // A picture from elsewhere (a tag the file list inserted) comes from the other host,
        // where the page can show it but not read it.
        SchemeReply r;
        r.kind = SchemeReply::Redirect;
        r.location = originOf(u'i', token);
        r.location.setPath(path);
        return r;
    }
    return refused(QFileInfo::exists(path) ? SchemeReply::Denied : SchemeReply::NotFound);
}

SchemeReply servePicture(const SchemeRequest& request, const Site& site) {
    QByteArray bytes;
    QString mime;
    if (!textNames(site, request.url) ||
        !readPicture(request.url.path(QUrl::FullyDecoded), &bytes, &mime))
        return refused(SchemeReply::Denied);
    return content(mime.toLatin1(), bytes);
}

} // namespace

PreviewSite::PreviewSite() = default;

PreviewSite::~PreviewSite() {
    sites().remove(m_token);
}

QUrl PreviewSite::Publish(const QString& documentPath, const QString& text,
                          const platform::TextEncoding& encoding) {
    // A new origin for every preview: the engine keeps what a page loaded by its address, and
    // a stylesheet or picture changed on the disk since must show as it is now.
    sites().remove(m_token);
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    m_token = QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
    const QString path = QDir::cleanPath(QFileInfo(documentPath).absoluteFilePath());
    Site& site = sites()[m_token];
    site.documentPath = path;
    site.folder = QFileInfo(path).absolutePath();
    site.text = text;
    site.bytes = platform::documentBytes(text, encoding);
    // The charset the bytes are in decides over any the page declares, as the editor reads it.
    site.contentType = "text/html; charset=" + encoding.name.toLatin1();
    QUrl url = originOf(u'p', m_token);
    url.setPath(path);
    return url;
}

SchemeReply ServePreviewRequest(const SchemeRequest& request) {
    const QString host = request.url.host();
    const QByteArray token = host.mid(1).toLatin1();
    const auto it = sites().constFind(token);
    if (host.size() < 2 || it == sites().constEnd()) return refused(SchemeReply::NotFound);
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
    if (host.startsWith(u'i') && fromPage) return servePicture(request, *it);
    return refused(SchemeReply::Denied);
}

bool IsShowablePicture(const QString& path) {
    QByteArray bytes;
    QString mime;
    return readPicture(path, &bytes, &mime);
}

} // namespace editor
