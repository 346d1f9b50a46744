#pragma once
// Fetching a web page in one blocking call. The windows keep repainting while the transfer
// runs, but user input and requests to close a window are thrown away until it ends, so
// nothing else of the program runs meanwhile; only the gestures that cancel it are taken.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

namespace platform {

class InternetTransfer : public QObject {
    Q_OBJECT
public:
    enum class Protocol { Http = 4 };

    static constexpr int DefaultTimeoutMs = 30000;
    static constexpr int DefaultMaxRedirects = 10;

    explicit InternetTransfer(QObject* parent = nullptr);
    ~InternetTransfer() override;

    void setProtocol(Protocol protocol) { m_protocol = protocol; }
    Protocol protocol() const { return m_protocol; }

    // The address as typed. Reading it back gives the form that is fetched: surrounding
    // blanks removed, "http://" in front of an address without a scheme, and scheme and host
    // in lower case once the address parses.
    void setUrl(const QString& text);
    QString url() const;

    // Whole time a fetch may take, redirects included, in milliseconds.
    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }
    void setMaxRedirects(int count) { m_maxRedirects = count; }
    int maxRedirects() const { return m_maxRedirects; }
    // The time-out new transfers start with; tests shorten it.
    static void setDefaultTimeout(int ms);
    static int defaultTimeout();

    // Fetches url() with GET, following up to maxRedirects() redirects to http or https
    // addresses (never from https down to http); the time-out covers all of them. True with the
    // body, unchanged, in *body when the server answers 2xx; false with the reason in *error
    // otherwise: an address that is not http or https or does not parse, no connection, a time-out,
    // an error status, a body of more than MaxFileBytes (platform/TextCodec.h), which ends the
    // transfer as soon as it is known.
    bool fetch(QByteArray* body, QString* error);

    // Ends the fetch under way at once: it returns false with cancelled() true, and nothing it
    // received is given out. Outside a fetch it does nothing.
    void cancel();
    // Whether the last fetch ended by cancel().
    bool cancelled() const { return m_cancelled; }
    // The window whose cancelling gestures a fetch takes while it holds off all other input:
    // Escape pressed in it, a request to close it (its close box, the window manager's key),
    // and a click on cancelButton. They cancel the fetch and reach nothing else; the window
    // stays open until the fetch has returned.
    void setCancelControls(QWidget* window, QWidget* cancelButton);

    // The status of the last answer (0 when none came) and the address it came from.
    int statusCode() const { return m_status; }
    // The last answer's Content-Type, and the charset it names (empty when it names none).
    QString contentType() const { return m_contentType; }
    QString charset() const;
    QUrl finalUrl() const { return m_finalUrl; }

    // True while a fetch of any transfer is running.
    static bool busy();

private:
    QNetworkAccessManager* m_manager = nullptr;
    Protocol m_protocol = Protocol::Http;
    QString m_typed;
    int m_timeoutMs;
    int m_maxRedirects = DefaultMaxRedirects;
    int m_status = 0;
    QUrl m_finalUrl;
    QString m_contentType;
    QPointer<QNetworkReply> m_reply; // the request under way
    bool m_cancelled = false;
    QPointer<QWidget> m_cancelWindow;
    QPointer<QWidget> m_cancelButton;
};

// Whether an address typed without a scheme: "example.com", "localhost:8080/a". A colon
// followed by a port number is taken as host and port, not as a scheme.
bool lacksScheme(const QString& text);

} // namespace platform
