#include "editor/Preview.h"

#include "platform/BrowserEngine.h"
#include "platform/BrowserModule.h"
#include "platform/Environment.h"
#include "platform/PrivateFiles.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QOpenGLWidget>
#include <QPointer>
#include <QTimer>
#include <QUrl>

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
    const QByteArray bytes = platform::documentBytes(text, encoding);
    if (platform::writePrivateFile(path, bytes, &reason)) return true;
    if (error)
        *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

bool WritePreviewFile(const QString& text, QString* error, const platform::TextEncoding& encoding) {
    if (!platform::ensurePrivateDir(platform::privateCacheDir(), error)) return false;
    return WriteTextTo(PreviewFilePath(), text, error, encoding);
}

platform::BrowserEngine* PreviewEngine(QString* error) {
    platform::BrowserSetup setup;
    setup.scheme = platform::PreviewScheme;
    setup.serve = ServePreviewRequest;
    return platform::loadBrowserEngine(platform::browserModuleDirs(), setup, error);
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
        if (makeEngine()) loadPending();
        return;
    }
    m_loadWaiting = true;
    if (m_probe) return; // the answer, or its absence, loads what is pending then
    // A page stuck in a script never answers, and a load given to it never shows: ask first.
    probe();
}

void BrowserView::probe() {
    static int probes = 0;
    const int probe = m_probe = ++probes;
    QPointer<BrowserView> self(this);
    m_browser->ping(m_engine, [self, probe] {
        if (!self || self->m_probe != probe) return;
        self->m_probe = 0;
        if (self->m_loadWaiting) self->loadPending();
    });
    QTimer::singleShot(kAnswerTimeoutMs, this, [this, probe] {
        if (m_probe != probe) return;
        m_probe = 0;
        if (!m_loadWaiting) return dropEngine();
        replaceEngine();
        loadPending();
    });
}

void BrowserView::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // A page left spinning while nobody looks burns a core for nothing: one that does not
    // answer goes with its renderer, and the next preview makes a new one.
    if (m_engine && !m_probe) probe();
}

void BrowserView::loadPending() {
    m_loadWaiting = false;
    // The preview file is written in the document's encoding; a page that does not say which
    // it is in must be read in that one to show what the editor shows.
    m_browser->load(m_engine, m_pendingUrl, m_pendingEncoding);
}

bool BrowserView::makeEngine() {
    QString reason;
    if (!m_browser) m_browser = PreviewEngine(&reason);
    if (!m_browser) {
        showUnavailable(reason);
        return false;
    }
    delete m_unavailable;
    m_unavailable = nullptr;
    m_engine = m_browser->newView(this, [this](bool ok) {
        m_site.Loaded();
        emit loadFinished(ok);
    });
    if (!m_loadScript.isEmpty()) m_browser->setLoadScript(m_engine, m_loadScript);
    if (m_console) m_browser->setConsoleHandler(m_engine, m_console);
    if (m_zoom != 1) m_browser->setZoom(m_engine, m_zoom);
    setFocusProxy(m_engine);
    m_engine->setGeometry(rect());
    m_engine->show();
    return true;
}

void BrowserView::RunScript(const QString& script, std::function<void(const QVariant&)> done) {
    if (m_engine) m_browser->runScript(m_engine, script, std::move(done));
}

void BrowserView::SetLoadScript(const QString& script) {
    m_loadScript = script;
    if (m_engine) m_browser->setLoadScript(m_engine, script);
}

void BrowserView::SetConsoleHandler(std::function<void(const QString&)> handler) {
    m_console = std::move(handler);
    if (m_engine) m_browser->setConsoleHandler(m_engine, m_console);
}

void BrowserView::SetZoom(double factor) {
    if (factor == m_zoom) return;
    m_zoom = factor;
    if (m_engine) m_browser->setZoom(m_engine, factor);
}

void BrowserView::showUnavailable(const QString& reason) {
    if (!m_unavailable) {
        m_unavailable = new QLabel(this);
        m_unavailable->setObjectName(QStringLiteral("previewUnavailable"));
        m_unavailable->setAlignment(Qt::AlignCenter);
        m_unavailable->setWordWrap(true);
        m_unavailable->setMargin(12);
        m_unavailable->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_unavailable->setGeometry(rect());
        m_unavailable->show();
    }
    m_unavailable->setText(
        QStringLiteral("The preview cannot be shown: the browser engine could not be loaded.\n\n%1")
            .arg(reason));
    // As a load that failed: whoever waits for the page hears of it, after this call returns.
    QTimer::singleShot(0, this, [this] { emit loadFinished(false); });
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
    if (m_unavailable) m_unavailable->setGeometry(rect());
}

} // namespace editor
