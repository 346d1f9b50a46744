#pragma once
// The document window's preview: the page is written to the preview file and shown in a
// browser engine that is loaded the first time a window previews (platform/BrowserEngine.h).

#include "editor/PreviewScheme.h"
#include "platform/Encoding.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>

class QLabel;
class QMdiSubWindow;

namespace platform {
class BrowserEngine;
}

namespace editor {

// The preview file, "Nordig~temp.html" in the user's private cache directory for the program
// (created owner-only when missing).
QString PreviewFilePath();

// Writes the text to the preview file as saving writes a document (a final line break added
// when it has none), in the document's encoding, replacing it whole. False on failure, with the
// reason in *error.
bool WritePreviewFile(const QString& text, QString* error,
                      const platform::TextEncoding& encoding = platform::TextEncoding());

// The writer behind WritePreviewFile, for any path, replaced whole or not at all.
bool WriteTextTo(const QString& path, const QString& text, QString* error,
                 const platform::TextEncoding& encoding = platform::TextEncoding());

// The program's one browser engine, its module loaded on the first call that finds it, with the
// preview's scheme answered (editor/PreviewScheme.h). nullptr, with the reason in *error, when
// the module cannot be loaded.
platform::BrowserEngine* PreviewEngine(QString* error);

// Whether the platform of that name composes a browser's window with OpenGL.
bool PlatformComposesBrowsers(const QString& platformName);

// The browser control of a document window. Hidden until previewing; the engine's control inside
// is made on the first Navigate, or in its place a message saying why there is no preview. A
// page that no longer answers (a script that never returns) is thrown away at the next
// preview, which gets a control of its own; hidden, such a page goes at once.
class BrowserView : public QWidget {
    Q_OBJECT
public:
    explicit BrowserView(QWidget* parent = nullptr);
    ~BrowserView() override;
    // Shows the file; a page that declares no charset is read in the encoding named.
    void Navigate(const QString& path, const QString& encodingName = QStringLiteral("UTF-8"));
    // Shows a document's text: one with a file as the page of that file on the preview's
    // scheme, so the files of its folder load with it; one without (filePath empty) from the
    // preview file, which the caller has written. With keepOrigin, a new version of the file
    // shown last keeps its address (PreviewSite::Publish), so the last one stays on screen
    // until it draws.
    void ShowDocument(const QString& filePath, const QString& text,
                      const platform::TextEncoding& encoding, bool keepOrigin = false);
    // The engine's control (a QWebEngineView), nullptr before the first preview. It is a
    // window of its own, shown in this control's area through a window container.
    QWidget* engineWidget() const { return m_engine; }
    // Scripts of the program's own in the control's pages, apart from the page's own scripts
    // (platform/BrowserEngine.h). The load script and the console's handler carry over to a
    // control that replaces a page that stopped answering.
    void RunScript(const QString& script, std::function<void(const QVariant&)> done = {});
    void SetLoadScript(const QString& script);
    void SetConsoleHandler(std::function<void(const QString&)> handler);
    // The page drawn at that scale (1: as it asks), kept for a replacing control too.
    void SetZoom(double factor);

signals:
    void loadFinished(bool ok);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void load(const QUrl& url, const QString& encodingName);
    void loadPending();
    // Asks the page for an answer: without one in time, it is replaced for the load waiting,
    // or thrown away when none is.
    void probe();
    bool makeEngine();
    void dropEngine();
    void replaceEngine();
    void showUnavailable(const QString& reason);
    // Where the keys given to this control go: the page's input control, once there is a page.
    QWidget* pageInput() const;
    void sendToPage(QEvent&& e);
    // The document window holding this control, and whether another lies over it; the page's
    // window is shown only while drawn and not covered.
    QMdiSubWindow* subWindow() const;
    bool covered();
    void updateCover();

    platform::BrowserEngine* m_browser = nullptr;
    QWidget* m_engine = nullptr;
    QWidget* m_host = nullptr;       // the container that shows m_engine's window here
    bool m_drawn = false;            // the engine has finished a load since it was made
    QLabel* m_unavailable = nullptr; // why there is no preview, while there is none
    PreviewSite m_site;
    QUrl m_pendingUrl; // what the next load shows, once the page has answered
    QString m_pendingEncoding;
    int m_probe = 0;            // the probe waited for, 0 when none is
    bool m_loadWaiting = false; // a load waits for the probe's outcome
    QString m_loadScript;
    std::function<void(const QString&)> m_console;
    double m_zoom = 1;
};

} // namespace editor
