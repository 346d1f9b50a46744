#include "editor/Preview.h"

#include "platform/PrivateFiles.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOpenGLWidget>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace editor {

namespace {

const char kPreviewName[] = "Nordig~temp.html";
// How long a page has to answer before the next preview gives up on it: a healthy one answers
// in milliseconds, and one busy for longer is being replaced anyway.
const int kAnswerTimeoutMs = 1000;

} // namespace

QString PreviewFilePath() {
    return platform::privateCacheFile(QLatin1String(kPreviewName));
}

bool WriteTextTo(const QString& path, const QString& text, QString* error,
                 const platform::TextEncoding& encoding) {
    QString reason;
    // A private file: a link planted at the path is replaced, never written through.
    const QByteArray bytes = platform::encodeText(platform::withFinalLineBreak(text), encoding);
    if (platform::writePrivateFile(path, bytes, &reason)) return true;
    if (error)
        *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

bool WritePreviewFile(const QString& text, QString* error, const platform::TextEncoding& encoding) {
    if (!platform::ensurePrivateDir(platform::privateCacheDir(), error)) return false;
    return WriteTextTo(PreviewFilePath(), text, error, encoding);
}

QWebEngineProfile* PreviewProfile() {
    // Parented to the application so it outlives every page; the pages go with their windows.
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance()); // no name: off the record
        QWebEngineSettings* s = profile->settings();
        // A previewed page is the user's own text, but it must not read the user's other files.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setDefaultTextEncoding(QStringLiteral("UTF-8"));
        InstallPreviewScheme(profile);
    }
    return profile;
}

bool PlatformComposesBrowsers(const QString& platformName) {
    return platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal");
}

void PrepareWindowForBrowser(QWidget* window) {
    if (!window || !PlatformComposesBrowsers(QGuiApplication::platformName())) return;
    // A hidden OpenGL widget is enough to make the window's surface one the browser can use.
    auto* surface = new QOpenGLWidget(window);
    surface->setObjectName(QStringLiteral("browserSurface"));
    surface->setAttribute(Qt::WA_TransparentForMouseEvents);
    surface->setFocusPolicy(Qt::NoFocus);
    surface->resize(1, 1);
    surface->hide();
}

BrowserView::BrowserView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // A window still open when the event loop ends must not keep its page past the profile.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &BrowserView::dropEngine);
}

BrowserView::~BrowserView() {
    // The page must go before the profile; delete it now rather than in QObject's cleanup.
    dropEngine();
}

void BrowserView::Navigate(const QString& path, const QString& encodingName) {
    load(QUrl::fromLocalFile(path), encodingName);
}

void BrowserView::ShowDocument(const QString& filePath, const QString& text,
                               const platform::TextEncoding& encoding) {
    if (filePath.isEmpty()) return Navigate(PreviewFilePath(), encoding.name);
    load(m_site.Publish(filePath, text, encoding), encoding.name);
}

void BrowserView::load(const QUrl& url, const QString& encodingName) {
    m_pendingUrl = url;
    m_pendingEncoding = encodingName;
    if (!m_engine) {
        makeEngine();
        return loadPending();
    }
    if (m_probe) return; // the answer, or its absence, loads what is pending then
    // A page stuck in a script never answers, and a load given to it never shows: ask first.
    static int probes = 0;
    const int probe = m_probe = ++probes;
    QPointer<BrowserView> self(this);
    m_engine->page()->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                                    [self, probe](const QVariant&) {
                                        if (!self || self->m_probe != probe) return;
                                        self->m_probe = 0;
                                        self->loadPending();
                                    });
    QTimer::singleShot(kAnswerTimeoutMs, this, [this, probe] {
        if (m_probe != probe) return;
        m_probe = 0;
        replaceEngine();
        loadPending();
    });
}

void BrowserView::loadPending() {
    // The preview file is written in the document's encoding; a page that does not say which
    // it is in must be read in that one to show what the editor shows.
    m_engine->page()->settings()->setDefaultTextEncoding(m_pendingEncoding);
    m_engine->load(m_pendingUrl);
}

void BrowserView::makeEngine() {
    m_engine = new QWebEngineView(PreviewProfile(), this);
    connect(m_engine, &QWebEngineView::loadFinished, this, &BrowserView::loadFinished);
    setFocusProxy(m_engine);
    m_engine->setGeometry(rect());
    m_engine->show();
}

void BrowserView::dropEngine() {
    // A page being deleted answers its probe; that answer must find no probe waiting.
    m_probe = 0;
    delete m_engine;
    m_engine = nullptr;
}

void BrowserView::replaceEngine() {
    const bool focused = m_engine->hasFocus();
    dropEngine();
    makeEngine();
    if (focused) m_engine->setFocus(Qt::OtherFocusReason);
}

void BrowserView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (m_engine) m_engine->setGeometry(rect());
}

} // namespace editor
