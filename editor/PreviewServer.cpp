#include "editor/PreviewServer.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace editor {

namespace {

// A request's head is a few hundred bytes; one that grows past this is not the engine's.
const qsizetype kMaxHead = 16 * 1024;
// The engine asks for a page's files over a handful of connections; more are refused.
const int kMaxConnections = 64;
// What an answer keeps queued on its socket: the rest waits in the copy or the file.
const qint64 kChunk = 64 * 1024;
const qint64 kQueued = 4 * kChunk;
// A connection that neither asks nor takes anything for this long is dropped.
const int kIdleMs = 30000;

// Documents served here (a frame's page) get an opaque origin of their own, so that their
// scripts cannot read the site's files either.
const char kSandbox[] = "sandbox allow-scripts allow-forms allow-popups allow-modals "
                        "allow-pointer-lock allow-presentation";

QByteArray header(const QByteArray& head, const QByteArray& name) {
    for (const QByteArray& line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// One connection: one request, one answer, then closed.
class Exchange : public QObject {
public:
    Exchange(QTcpSocket* socket, const PreviewFileResolver& resolver, quint16 port,
             int* connections)
        : QObject(socket), m_socket(socket), m_resolver(resolver), m_port(port),
          m_connections(connections) {
        ++*m_connections;
        m_idle.setSingleShot(true);
        m_idle.start(kIdleMs);
        connect(&m_idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        connect(socket, &QTcpSocket::readyRead, this, &Exchange::read);
        connect(socket, &QTcpSocket::bytesWritten, this, &Exchange::send);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    ~Exchange() override { --*m_connections; }

private:
    void read() {
        m_idle.start(kIdleMs);
        if (m_answered) return;
        m_head += m_socket->readAll();
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_head.size() > kMaxHead) finish("431 Request Header Fields Too Large");
            return;
        }
        m_answered = true;
        const QByteArray head = m_head.left(end);
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        if (requestLine.size() != 3 || requestLine[0] != "GET")
            return finish("405 Method Not Allowed");
        // A name that leads here from elsewhere (a rebound domain) is not the engine asking.
        if (header(head, "Host") != "127.0.0.1:" + QByteArray::number(m_port))
            return finish("403 Forbidden");
        QByteArray target = requestLine[1];
        target.truncate(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        const qsizetype slash = target.indexOf('/', 1);
        if (!target.startsWith('/') || slash < 0) return finish("404 Not Found");
        PreviewFileRequest request;
        request.key = target.mid(1, slash - 1);
        request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(target.mid(slash)));
        request.origin = header(head, "Origin");
        request.purpose = header(head, "Sec-Fetch-Dest");
        answer(m_resolver(request));
    }

    void answer(const PreviewFile& file) {
        if (file.status == PreviewFile::Denied) return finish("403 Forbidden");
        if (file.status != PreviewFile::Found) return finish("404 Not Found");
        qint64 size = file.bytes.size();
        if (!file.streamedPath.isEmpty()) {
            // Not blocking on a pipe put where the file was, and only a regular file.
            const int fd = ::open(QFile::encodeName(file.streamedPath).constData(),
                                  O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            struct stat st {};
            if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                if (fd >= 0) ::close(fd);
                return finish("404 Not Found");
            }
            m_file = std::make_unique<QFile>();
            if (!m_file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                return finish("404 Not Found");
            size = st.st_size;
        }
        m_body = file.bytes;
        m_left = size;
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + file.contentType +
                          "\r\nContent-Length: " + QByteArray::number(size) +
                          "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff"
                          "\r\nContent-Security-Policy: " +
                          kSandbox + "\r\nConnection: close\r\n";
        if (!file.corsOrigin.isEmpty())
            head += "Access-Control-Allow-Origin: " + file.corsOrigin + "\r\nVary: Origin\r\n";
        m_socket->write(head + "\r\n");
        send();
    }

    void send() {
        m_idle.start(kIdleMs);
        if (!m_answered) return;
        while (m_left > 0 && m_socket->bytesToWrite() < kQueued) {
            const qint64 n = std::min(m_left, kChunk);
            QByteArray chunk;
            if (m_file) {
                chunk = m_file->read(n);
                if (chunk.isEmpty()) return m_socket->abort(); // the file shrank meanwhile
            } else {
                chunk = m_body.mid(m_body.size() - m_left, n);
            }
            m_left -= chunk.size();
            m_socket->write(chunk);
        }
        if (m_left <= 0 && !m_closing) {
            m_closing = true;
            m_socket->disconnectFromHost();
        }
    }

    void finish(const QByteArray& status) {
        m_answered = true;
        m_left = 0;
        m_closing = true;
        m_socket->write("HTTP/1.1 " + status +
                        "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        m_socket->disconnectFromHost();
    }

    QTcpSocket* m_socket;
    PreviewFileResolver m_resolver;
    quint16 m_port;
    int* m_connections;
    QByteArray m_head;
    bool m_answered = false;
    bool m_closing = false;
    QByteArray m_body;
    std::unique_ptr<QFile> m_file;
    qint64 m_left = 0;
    QTimer m_idle;
};

class Server : public QTcpServer {
public:
    explicit Server(PreviewFileResolver resolver) : m_resolver(std::move(resolver)) {
        connect(this, &QTcpServer::newConnection, this, &Server::take);
    }

private:
    void take() {
        while (QTcpSocket* socket = nextPendingConnection()) {
            if (m_connections >= kMaxConnections) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            new Exchange(socket, m_resolver, serverPort(), &m_connections);
        }
    }

    PreviewFileResolver m_resolver;
    int m_connections = 0;
};

} // namespace

QUrl PreviewFileUrl(const QByteArray& key, const QString& path,
                    const PreviewFileResolver& resolver) {
    // One server for the process, living as long as it does.
    static Server* server = nullptr;
    if (!server) {
        auto* made = new Server(resolver);
        if (!made->listen(QHostAddress::LocalHost)) {
            delete made;
            return {};
        }
        server = made;
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(server->serverPort());
    url.setPath(u'/' + QString::fromLatin1(key) + path);
    return url;
}

} // namespace editor
