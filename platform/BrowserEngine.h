#pragma once
// The browser engine behind the preview. It lives in a module of its own (browser/), loaded the
// first time a window previews (platform/BrowserModule.h), so that a start which never previews
// never loads the engine's libraries. Only this header is shared: the module is built without
// the program's code, and what it needs from the program comes through BrowserSetup.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWidget;

namespace platform {

// A request on the preview's URL scheme, as the engine received it.
struct SchemeRequest {
    QUrl url;
    QByteArray method;
    QUrl initiator; // the origin that asked; empty (or "null") for the window's own navigation
};

// What the request gets.
struct SchemeReply {
    enum Kind { Content, Redirect, NotFound, Denied };
    Kind kind = NotFound;
    QByteArray contentType; // Content
    QByteArray bytes;       // Content
    QUrl location;          // Redirect
};

// What the program gives the engine when it is made.
struct BrowserSetup {
    // The preview's own URL scheme: host syntax, secure; registered before the engine starts.
    QByteArray scheme;
    // Answers the scheme's requests, on the GUI thread.
    std::function<SchemeReply(const SchemeRequest&)> serve;
};

class BrowserEngine {
public:
    virtual ~BrowserEngine() = default;
    // A browser control, a child of parent (a window of its own when parent is null), on the
    // program's one profile: off the record, and a page has no access to other local files.
    // loaded reports the end of each of its loads.
    virtual QWidget* newView(QWidget* parent, std::function<void(bool ok)> loaded) = 0;
    // Loads url into a control from newView; a page that declares no charset is read in the
    // encoding named.
    virtual void load(QWidget* view, const QUrl& url, const QString& encodingName) = 0;
    // Asks the control's page for an answer; answered runs once it gives one, which a page
    // stuck in a script never does.
    virtual void ping(QWidget* view, std::function<void()> answered) = 0;

    // Scripts of the program's own run in a world apart from the page's scripts: they see its
    // document, but the page sees nothing of theirs.
    // Runs script in the control's page; done, when given, gets its result.
    virtual void runScript(QWidget* view, const QString& script,
                           std::function<void(const QVariant&)> done) = 0;
    // Runs script in every page the control loads from now on, once its document is parsed
    // (an empty script: none).
    virtual void setLoadScript(QWidget* view, const QString& script) = 0;
    // What the control's pages (their own scripts too) write to the console goes to handler.
    virtual void setConsoleHandler(QWidget* view, std::function<void(const QString&)> handler) = 0;
    // The size of a CSS pixel in the control's pixels (1: as the page asks).
    virtual void setZoom(QWidget* view, double factor) = 0;
};

// The module's one export, by this name: makes the engine, or returns nullptr when the version
// is not the one the module was built with (a module left over from another build).
inline constexpr int BrowserEngineVersion = 2;
inline constexpr char BrowserEngineEntry[] = "nordig_browser_engine";
using BrowserEngineFactory = BrowserEngine* (*)(int version, const BrowserSetup* setup);

} // namespace platform
