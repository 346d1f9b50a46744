#include "editor/Preview.h"

#include "platform/BrowserEngine.h"
#include "platform/BrowserModule.h"
#include "platform/Environment.h"
#include "platform/PrivateFiles.h"
#include "platform/SharedGraphics.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QOpenGLWidget>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWindow>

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

bool PlatformComposesBrowsers(const QString& platformName) {
    return platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal");
}

platform::BrowserEngine* PreviewEngine(QString* error) {
    platform::BrowserSetup setup;
    setup.scheme = platform::PreviewScheme;
    setup.serve = ServePreviewRequest;
    // Before the engine starts: it shares its textures through that context.
    platform::prepareSharedGraphics();
    return platform::loadBrowserEngine(platform::browserModuleDirs(), setup, error);
}

BrowserView::BrowserView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // A page's own background until it has one: the text under this control never shows through.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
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
                               const platform::TextEncoding& encoding, bool keepOrigin) {
    if (filePath.isEmpty()) return Navigate(PreviewFilePath(), encoding.name);
    load(m_site.Publish(filePath, text, encoding, keepOrigin), encoding.name);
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
    m_engine = m_browser->newView(nullptr, [this](bool ok) {
        m_site.Loaded();
        // Shown once it has a page: a native window mapped before it has drawn shows stale
        // pixels for a frame; this control's own white stands in meanwhile.
        m_drawn = true;
        updateCover();
        emit loadFinished(ok);
    });
    if (!m_loadScript.isEmpty()) m_browser->setLoadScript(m_engine, m_loadScript);
    if (m_console) m_browser->setConsoleHandler(m_engine, m_console);
    if (m_zoom != 1) m_browser->setZoom(m_engine, m_zoom);
    // The engine composes with OpenGL. As a child widget it would switch the whole main window
    // to OpenGL composition (recreating its native window) and every caret blink would compose
    // the window; in a native window of its own only the page's area is composed.
    m_engine->resize(size());
    // Its window made for OpenGL from the start: the engine's control would otherwise switch it
    // over at the first load by recreating it, under the container that shows it. Platforms
    // without OpenGL windows (offscreen) draw the page without.
    if (PlatformComposesBrowsers(QGuiApplication::platformName())) {
        auto* surface = new QOpenGLWidget(m_engine);
        surface->setAttribute(Qt::WA_TransparentForMouseEvents);
        surface->setFocusPolicy(Qt::NoFocus);
        surface->resize(1, 1);
        surface->hide();
    }
    // The keys stay with this control, in the main window, and are handed to the page: a
    // window embedded in another takes no keyboard focus of its own that the toolkit keeps.
    m_engine->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    m_engine->winId();
    // The container gets a native window (it sits in a scroll area); the window's other widgets
    // stay as they are, drawn into the main window's one native window.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    m_host = QWidget::createWindowContainer(m_engine->windowHandle(), this);
    m_host->setAttribute(Qt::WA_DontCreateNativeAncestors);
    m_host->setObjectName(QStringLiteral("browserHost"));
    m_host->setFocusPolicy(Qt::NoFocus);
    m_host->setGeometry(rect());
    // Native before the page's window is placed in it, so that window is never placed in the
    // main window's coordinates first and moved after it has drawn.
    m_host->winId();
    m_host->hide();
    // The page's window is drawn above every widget of the main window: while another document
    // window lies over this one, the page gives way to it.
    if (QMdiSubWindow* own = subWindow())
        if (QMdiArea* area = own->mdiArea())
            connect(area, &QMdiArea::subWindowActivated, m_host, [this] { updateCover(); });
    m_engine->setGeometry(QRect(QPoint(0, 0), size()));
    m_engine->windowHandle()->installEventFilter(this);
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
    // The page's window first: the container would otherwise delete it under its widget.
    delete m_engine;
    m_engine = nullptr;
    delete m_host;
    m_host = nullptr;
    m_drawn = false;
}

void BrowserView::replaceEngine() {
    dropEngine();
    makeEngine();
    if (hasFocus()) sendToPage(QFocusEvent(QEvent::FocusIn, Qt::OtherFocusReason));
}

QWidget* BrowserView::pageInput() const {
    if (!m_engine) return nullptr;
    return m_engine->focusProxy() ? m_engine->focusProxy() : m_engine;
}

void BrowserView::sendToPage(QEvent&& e) {
    if (QWidget* input = pageInput()) QCoreApplication::sendEvent(input, &e);
}

bool BrowserView::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        if (QWidget* input = pageInput()) {
            QCoreApplication::sendEvent(input, e);
            return true;
        }
        break;
    case QEvent::ShortcutOverride:
        // The page's editing keys (Ctrl+C in its selection, Ctrl+A in a text box) win over the
        // menus' shortcuts, as they do in a browser; the rest (F12) go on to the shortcuts.
        if (QWidget* input = pageInput()) {
            e->ignore();
            QCoreApplication::sendEvent(input, e);
            return true;
        }
        break;
    case QEvent::InputMethodQuery:
        if (QWidget* input = pageInput()) return QCoreApplication::sendEvent(input, e);
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // The page shows its caret and focus rings as if it had the keyboard focus itself.
        const auto* f = static_cast<QFocusEvent*>(e);
        sendToPage(QFocusEvent(f->type(), f->reason()));
        break;
    }
    default:
        break;
    }
    return QWidget::event(e);
}

QMdiSubWindow* BrowserView::subWindow() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
    return nullptr;
}

bool BrowserView::covered() {
    QMdiSubWindow* own = subWindow();
    if (!own || !own->mdiArea()) return false;
    bool above = false, covered = false;
    for (QMdiSubWindow* w : own->mdiArea()->subWindowList(QMdiArea::StackingOrder)) {
        w->installEventFilter(this); // to hear of its moves
        if (w == own)
            above = true;
        else if (above && w->isVisible() && !w->isMinimized() &&
                 w->geometry().intersects(own->geometry()))
            covered = true;
    }
    return covered;
}

void BrowserView::updateCover() {
    if (!m_host) return;
    const bool show = m_drawn && !covered();
    if (show == m_host->isVisible()) return;
    m_host->setVisible(show);
    if (show) m_engine->setGeometry(QRect(QPoint(0, 0), size()));
}

bool BrowserView::eventFilter(QObject* watched, QEvent* e) {
    if (qobject_cast<QMdiSubWindow*>(watched)) {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            if (m_host) QTimer::singleShot(0, m_host, [this] { updateCover(); });
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, e);
    }
    if (!m_engine || watched != m_engine->windowHandle()) return QWidget::eventFilter(watched, e);
    // A click in the page gives this control the keys, as a click in a child control would.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::TouchBegin)
        setFocus(Qt::MouseFocusReason);
    // A platform that activates the page's window anyway (offscreen) gets the keys handed back,
    // after the container has dropped the focus it clears on such an activation.
    if (e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, this, [this] {
            window()->activateWindow();
            setFocus(Qt::ActiveWindowFocusReason);
        });
    return QWidget::eventFilter(watched, e);
}

void BrowserView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (m_host) m_host->setGeometry(rect());
    // The container sizes the page's window where the platform embeds windows; elsewhere
    // (offscreen) the page is sized here.
    if (m_engine) m_engine->resize(size());
    if (m_unavailable) m_unavailable->setGeometry(rect());
}

} // namespace editor
