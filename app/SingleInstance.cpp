#include "app/SingleInstance.h"

#include "app/frmMain.h"
#include "commands/OpenFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

namespace app {

namespace {

// A hand-over: the magic, the payload's length (32 bits, big-endian), then each path's bytes
// (as file names are encoded) followed by a NUL. The answer is one byte.
constexpr char Magic[] = "NHO1";
constexpr int MagicSize = 4;
constexpr int HeaderSize = MagicSize + 4;
constexpr quint32 MaxPayload = 1024 * 1024;
constexpr char Taken = 'Y';
// A connection that sends no whole request in this time is let go.
constexpr int RequestTimeoutMs = 5000;
// The longest socket path the system takes is 107 bytes; Qt binds in a folder beside it first.
constexpr int MaxSocketPath = 90;

QByteArray request(const QStringList& paths) {
    QByteArray payload;
    for (const QString& p : paths) {
        payload += QFile::encodeName(p);
        payload += '\0';
    }
    QByteArray out(Magic, MagicSize);
    char length[4];
    qToBigEndian(quint32(payload.size()), length);
    out.append(length, 4);
    return out + payload;
}

} // namespace

QString InstanceServerName() {
    const QString name = QStringLiteral("NordigHTML-%1").arg(::getuid());
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString path = dir + u'/' + name;
    // Without a runtime folder, or one too deep for a socket, Qt's own place for the name.
    if (dir.isEmpty() || QFile::encodeName(path).size() > MaxSocketPath) return name;
    return path;
}

bool HandOverToRunningInstance(const QStringList& paths, int timeoutMs) {
    if (paths.isEmpty()) return false;
    const QDeadlineTimer deadline(timeoutMs);
    auto remaining = [&deadline] { return int(std::max<qint64>(0, deadline.remainingTime())); };
    QLocalSocket socket;
    socket.connectToServer(InstanceServerName());
    if (!socket.waitForConnected(remaining())) return false;
    socket.write(request(paths));
    while (socket.bytesToWrite() > 0)
        if (deadline.hasExpired() || !socket.waitForBytesWritten(remaining())) return false;
    while (socket.bytesAvailable() < 1)
        if (deadline.hasExpired() || !socket.waitForReadyRead(remaining())) return false;
    char answer = 0;
    const bool taken = socket.getChar(&answer) && answer == Taken;
    socket.abort();
    return taken;
}

InstanceServer::InstanceServer(QObject* parent)
    : QObject(parent), m_server(new QLocalServer(this)) {
    // Only this user can connect: the socket is the owner's alone.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::acceptConnections);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen() {
    if (m_server->isListening()) return true;
    const QString name = InstanceServerName();
    // One starting instance at a time looks and takes the name: listening with the socket
    // options in force would replace a serving instance's socket instead of failing.
    QLockFile lock((QDir::isAbsolutePath(name) ? name : QDir::tempPath() + u'/' + name) +
                   QStringLiteral(".lock"));
    if (!lock.tryLock(2000)) return false;
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500)) {
            probe.abort();
            return false; // another instance serves
        }
        const QLocalSocket::LocalSocketError error = probe.error();
        if (error != QLocalSocket::ServerNotFoundError &&
            error != QLocalSocket::ConnectionRefusedError)
            return false; // a socket there, but not one this instance may take
    }
    // Nobody answers on a socket left behind: it goes.
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void InstanceServer::close() {
    m_server->close();
}

bool InstanceServer::isListening() const {
    return m_server->isListening();
}

QString InstanceServer::fullServerName() const {
    return m_server->fullServerName();
}

void InstanceServer::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        QTimer::singleShot(RequestTimeoutMs, socket, [socket] { socket->abort(); });
        readRequest(socket);
    }
}

void InstanceServer::readRequest(QLocalSocket* socket) {
    if (socket->property("answered").toBool()) return;
    if (socket->bytesAvailable() < HeaderSize) return;
    const QByteArray header = socket->peek(HeaderSize);
    const quint32 length = qFromBigEndian<quint32>(header.constData() + MagicSize);
    if (header.left(MagicSize) != QByteArray(Magic, MagicSize) || length > MaxPayload) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < HeaderSize + qint64(length)) return;
    socket->skip(HeaderSize);
    const QByteArray payload = socket->read(length);
    QStringList paths;
    for (const QByteArray& p : payload.split('\0')) {
        const QString path = QFile::decodeName(p);
        if (!path.isEmpty() && QDir::isAbsolutePath(path)) paths << QDir::cleanPath(path);
    }
    socket->setProperty("answered", true);
    socket->putChar(Taken);
    socket->flush();
    socket->disconnectFromServer();
    // Opened once the second start has its answer: opening may ask questions of its own.
    if (!paths.isEmpty())
        QTimer::singleShot(0, this, [this, paths] { emit filesHandedOver(paths); });
}

void OpenHandedOverFiles(frmMain& main, const QStringList& paths) {
    auto toFront = [&main] {
        main.setWindowState((main.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        main.show();
        main.raise();
        main.activateWindow();
    };
    toFront();
    commands::OpenFiles(main, paths);
    toFront();
}

} // namespace app
