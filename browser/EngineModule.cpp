// The browser engine's module: Qt WebEngine behind platform::BrowserEngine, made by the one
// function the module exports. The program loads it when a window first previews.

#include "browser/SchemeHandler.h"
#include "platform/BrowserEngine.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <type_traits>

namespace browser {

namespace {

// A page whose console messages go to the program, once it asks for them.
class Page : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    // Empty until setConsoleHandler fills it; till then messages take Qt's default path.
    std::function<void(const QString&)> console;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override {
        // The handler gets the text alone: level, line and source are dropped.
        if (console)
            console(message);
        else
            QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    }
};

// The key by which setLoadScript finds the script it inserted earlier.
const char kLoadScriptName[] = "nordig-load";

// Views share one profile, made on first need. Methods taking a view do nothing when the widget
// isn't a QWebEngineView, so their callbacks then never run.
class Engine : public platform::BrowserEngine {
public:
    explicit Engine(const platform::BrowserSetup& setup) : m_setup(setup) {}

    QWidget* newView(QWidget* parent, std::function<void(bool)> loaded) override {
        auto* view = new QWebEngineView(parent);
        // The view is the page's parent, so the page is deleted with it. It is also the
        // connection's context, so loaded isn't called once the view is gone.
        view->setPage(new Page(profile(), view));
        QObject::connect(view, &QWebEngineView::loadFinished, view, std::move(loaded));
        return view;
    }

    void load(QWidget* view, const QUrl& url, const QString& encodingName) override {
        auto* v = qobject_cast<QWebEngineView*>(view);
        if (!v) return;
        // Set before the load so that it governs how this load is decoded; it overrides the
        // profile's UTF-8 for this page alone.
        v->page()->settings()->setDefaultTextEncoding(encodingName);
        v->load(url);
    }

    // Runs a trivial script and calls answered when its result comes back, later and not within
    // this call. Unlike done in runScript, answered is called unchecked, so it must not be empty.
    void ping(QWidget* view, std::function<void()> answered) override {
        auto* v = qobject_cast<QWebEngineView*>(view);
        if (!v) return;
        v->page()->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                                 [answered = std::move(answered)](const QVariant&) { answered(); });
    }

    void runScript(QWidget* view, const QString& script,
                   std::function<void(const QVariant&)> done) override {
        auto* v = qobject_cast<QWebEngineView*>(view);
        if (!v) return;
        // The application world shares the page's DOM but not its JavaScript variables, so neither
        // side's globals disturb the other's.
        v->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                 [done = std::move(done)](const QVariant& result) {
                                     if (done) done(result);
                                 });
    }

    void setLoadScript(QWidget* view, const QString& script) override {
        auto* v = qobject_cast<QWebEngineView*>(view);
        if (!v) return;
        QWebEngineScriptCollection& scripts = v->page()->scripts();
        // The collection accepts several scripts of one name, so without this removal each call
        // would add another to run. An empty script stops after it, leaving none.
        for (const QWebEngineScript& old : scripts.find(QLatin1String(kLoadScriptName)))
            scripts.remove(old);
        if (script.isEmpty()) return;
        QWebEngineScript s;
        s.setName(QLatin1String(kLoadScriptName));
        s.setSourceCode(script);
        s.setWorldId(QWebEngineScript::ApplicationWorld);
        // Injected when a document's DOM is ready, so a new script takes effect from the next
        // load, not on the page already shown.
        s.setInjectionPoint(QWebEngineScript::DocumentReady);
        s.setRunsOnSubFrames(false);
        scripts.insert(s);
    }

    void setConsoleHandler(QWidget* view, std::function<void(const QString&)> handler) override {
        auto* v = qobject_cast<QWebEngineView*>(view);
        // Page has no Q_OBJECT macro, so qobject_cast couldn't tell it from its base class.
        if (auto* page = v ? dynamic_cast<Page*>(v->page()) : nullptr)
            page->console = std::move(handler);
    }

    void setZoom(QWidget* view, double factor) override {
        if (auto* v = qobject_cast<QWebEngineView*>(view)) v->setZoomFactor(factor);
    }

private:
    QWebEngineProfile* profile() {
        // Parented to the application so it outlives every page; the pages go with their
        // windows.
        if (!m_profile) {
            m_profile = new QWebEngineProfile(QCoreApplication::instance()); // off the record
            QWebEngineSettings* s = m_profile->settings();
            // A previewed page is the user's own text, but it must not read the user's other
            // files.
            s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
            s->setDefaultTextEncoding(QStringLiteral("UTF-8"));
            // Installing a handler doesn't pass its ownership to the profile; the parent given
            // here is what deletes it.
            m_profile->installUrlSchemeHandler(m_setup.scheme,
                                               new SchemeHandler(m_setup.serve, m_profile));
        }
        return m_profile;
    }

    platform::BrowserSetup m_setup;
    // Becomes null by itself when the application deletes the profile.
    QPointer<QWebEngineProfile> m_profile;
};

} // namespace

} // namespace browser

// The C linkage keeps the exported name unmangled, so it can be looked up by name. The caller gets
// a new Engine, or null when the versions differ or there is no setup.
extern "C" Q_DECL_EXPORT platform::BrowserEngine*
nordig_browser_engine(int version, const platform::BrowserSetup* setup) {
    // The version is compared before any field of setup is read, as another version may lay the
    // struct out differently.
    if (version != platform::BrowserEngineVersion || !setup) return nullptr;
    // Before anything of the engine is made: a scheme registered later is refused.
    browser::registerScheme(setup->scheme);
    return new browser::Engine(*setup);
}

// Breaks the build if the function's signature drifts from the pointer type the interface
// declares, which a lookup by name couldn't notice.
static_assert(std::is_same_v<decltype(&nordig_browser_engine), platform::BrowserEngineFactory>);
