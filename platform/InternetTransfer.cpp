#include "platform/InternetTransfer.h"

#include "platform/Encoding.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

namespace platform {

namespace {

int s_defaultTimeoutMs = InternetTransfer::DefaultTimeoutMs;
int s_running = 0;
// What the network layer may hold before the body is taken from it; without a bound it keeps
// reading whatever arrives until the next look.
constexpr qint64 ReadAheadBytes = 1024 * 1024;

bool isWebScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// While a fetch runs the program must not react to the user: input events and requests to
// close a window are dropped, not queued, so nothing done meanwhile takes effect afterwards.
// Paint, timer and network events pass, so windows still repaint. The gestures that cancel
// the fetch are dropped too, once they have cancelled it.
class InputBlocker : public QObject {
public:
    InputBlocker(QWidget* cancelWindow, QWidget* cancelButton, std::function<void()> cancel)
        : m_window(cancelWindow), m_button(cancelButton), m_cancel(std::move(cancel)) {
        if (qApp) qApp->installEventFilter(this);
        if (qobject_cast<QApplication*>(qApp)) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~InputBlocker() override {
        if (qApp) qApp->removeEventFilter(this);
        if (qobject_cast<QApplication*>(qApp)) QApplication::restoreOverrideCursor();
    }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window system hands the cancelling window's input to its window first, which
        // passes it on to the widget it is for: it is judged there.
        if (m_window && watched == m_window->windowHandle() && isInput(event->type())) return false;
        if (cancels(watched, event)) {
            m_cancel();
            if (event->type() == QEvent::Close) event->ignore();
            return true;
        }
        if (isInput(event->type())) return true;
        if (event->type() == QEvent::Close &&
            (watched->isWidgetType() || qobject_cast<QWindow*>(watched))) {
            // The window that started the fetch must outlive it.
            event->ignore();
            return true;
        }
        return false;
    }

private:
    static bool isInput(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
        case QEvent::Gesture:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

    bool cancels(QObject* watched, QEvent* event) const {
        if (!m_window) return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Close)
            return watched == m_window.data() || watched == m_window->windowHandle();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != m_window) return false;
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) return true;
            return widget == m_button && (key == Qt::Key_Space || key == Qt::Key_Select);
        }
        // A click: the button let go over the button.
        if (type == QEvent::MouseButtonRelease && widget == m_button) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            return mouse->button() == Qt::LeftButton &&
                   widget->rect().contains(mouse->position().toPoint());
        }
        return false;
    }

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_button;
    std::function<void()> m_cancel;
};

// The address to fetch, parsed from the typed text; *shown gets the read-back form.
QUrl parseTyped(const QString& typed, QString* shown) {
    QString t = typed.trimmed();
    if (!t.isEmpty()) {
        if (t.startsWith(QLatin1String("//")))
            t.prepend(QLatin1String("http:"));
        else if (lacksScheme(t))
            t.prepend(QLatin1String("http://"));
    }
    const QUrl u(t, QUrl::StrictMode);
    if (shown) *shown = u.isValid() && !t.isEmpty() ? u.toString() : t;
    return t.isEmpty() ? QUrl() : u;
}

} // namespace

bool lacksScheme(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    const QRegularExpressionMatch m = scheme.match(text);
    if (!m.hasMatch()) return true;
    // "host:8080", "host:8080/page": the colon starts a port.
    qsizetype i = m.capturedLength();
    const qsizetype digitsFrom = i;
    while (i < text.size() && text.at(i).isDigit())
        ++i;
    return i > digitsFrom && (i == text.size() || QStringView(u"/?#").contains(text.at(i)));
}

InternetTransfer::InternetTransfer(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)), m_timeoutMs(s_defaultTimeoutMs) {
}

InternetTransfer::~InternetTransfer() = default;

void InternetTransfer::setCancelControls(QWidget* window, QWidget* cancelButton) {
    m_cancelWindow = window;
    m_cancelButton = cancelButton;
}

void InternetTransfer::cancel() {
    if (!m_reply || m_cancelled) return;
    m_cancelled = true;
    // Ends the request, and with it the wait for its end.
    m_reply->abort();
}

void InternetTransfer::setUrl(const QString& text) {
    m_typed = text;
}

QString InternetTransfer::url() const {
    QString shown;
    parseTyped(m_typed, &shown);
    return shown;
}

void InternetTransfer::setDefaultTimeout(int ms) {
    s_defaultTimeoutMs = ms;
}

int InternetTransfer::defaultTimeout() {
    return s_defaultTimeoutMs;
}

bool InternetTransfer::busy() {
    return s_running > 0;
}

QString InternetTransfer::charset() const {
    const TextSpan label = charsetLabelIn(m_contentType);
    return label.start < 0 ? QString() : m_contentType.mid(label.start, label.length);
}

bool InternetTransfer::fetch(QByteArray* body, QString* error) {
    m_status = 0;
    m_finalUrl.clear();
    m_contentType.clear();
    m_cancelled = false;
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };

    // Any other scheme is refused before parsing: a typed address must never reach a local
    // file or a scheme the network layer would answer without the network.
    const QString trimmed = m_typed.trimmed();
    if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1String("//")) && !lacksScheme(trimmed) &&
        !isWebScheme(trimmed.left(trimmed.indexOf(u':')).toLower()))
        return fail(QStringLiteral("only http and https addresses can be opened"));
    QUrl current = parseTyped(m_typed, nullptr);
    if (!current.isValid() || current.host().isEmpty())
        return fail(QStringLiteral("the address is not a valid web address"));

    struct Running {
        Running() { ++s_running; }
        ~Running() { --s_running; }
    } running;
    InputBlocker blocker(m_cancelWindow, m_cancelButton, [this] { cancel(); });

    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(m_timeoutMs);

    // Redirects are followed here, one request per hop, so that the count and the schemes
    // they lead to are checked before anything is fetched from there.
    for (int hop = 0;; ++hop) {
        QNetworkRequest request(current);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        std::unique_ptr<QNetworkReply> reply(m_manager->get(request));
        QNetworkReply* r = reply.get();
        m_reply = r;
        r->setReadBufferSize(ReadAheadBytes);
        QEventLoop loop;
        connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        connect(&deadline, &QTimer::timeout, r, [r, &timedOut] {
            timedOut = true;
            r->abort();
        });
        // The body is taken as it arrives, so that a page over the limit ends the transfer
        // there instead of filling memory first; a declared length over it ends it at once.
        QByteArray received;
        bool tooLarge = false;
        connect(r, &QNetworkReply::metaDataChanged, r, [r, &received, &tooLarge] {
            bool known = false;
            const qint64 declared =
                r->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (!known || tooLarge) return;
            if (declared <= MaxFileBytes) {
                received.reserve(declared);
                return;
            }
            tooLarge = true;
            r->abort();
        });
        auto take = [r, &received, &tooLarge] {
            if (tooLarge) return;
            received += r->read(MaxFileBytes + 1 - received.size());
            if (received.size() > MaxFileBytes) {
                tooLarge = true;
                received.clear();
                r->abort();
            }
        };
        connect(r, &QNetworkReply::readyRead, r, take);
        if (!r->isFinished() && !timedOut) loop.exec();
        if (m_cancelled) return fail(QStringLiteral("cancelled"));
        if (!tooLarge && r->isFinished() && r->isOpen()) take();
        if (tooLarge)
            return fail(
                QStringLiteral("the page is larger than %1 MiB").arg(MaxFileBytes / (1024 * 1024)));
        if (timedOut || !r->isFinished())
            return fail(QStringLiteral("no answer within %1 s").arg(m_timeoutMs / 1000.0));

        m_status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_finalUrl = current;
        m_contentType = QString::fromLatin1(r->rawHeader("Content-Type"));
        const QByteArray location = r->rawHeader("Location");
        const bool redirect = (m_status == 301 || m_status == 302 || m_status == 303 ||
                               m_status == 307 || m_status == 308) &&
                              !location.isEmpty();
        if (redirect) {
            const QUrl to = current.resolved(QUrl::fromEncoded(location.trimmed()));
            if (hop >= m_maxRedirects)
                return fail(QStringLiteral("more than %1 redirects").arg(m_maxRedirects));
            const bool downgrade =
                current.scheme() == QLatin1String("https") && to.scheme() == QLatin1String("http");
            if (!to.isValid() || !isWebScheme(to.scheme()) || to.host().isEmpty() || downgrade)
                return fail(QStringLiteral("the server redirected to \"%1\", which is not followed")
                                .arg(to.toString()));
            current = to;
            continue;
        }
        if (m_status != 0 && (m_status < 200 || m_status > 299)) {
            const QString phrase =
                r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
            return fail(
                QStringLiteral("the server answered %1 %2").arg(m_status).arg(phrase).trimmed());
        }
        if (r->error() != QNetworkReply::NoError) return fail(r->errorString());
        if (body) *body = received;
        return true;
    }
}

} // namespace platform
