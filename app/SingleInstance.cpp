#include "app/SingleInstance.h"

#include "app/CommandLineFiles.h"
#include "app/frmFrontEdit.h"
#include "app/frmMain.h"
#include "commands/OpenFile.h"
#include "platform/Dialogs.h"
#include "platform/PrivateFiles.h"
#include "platform/SystemError.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>
#include <memory>
#include <optional>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
// Connections held at once; later ones wait in the system's queue of Backlog, then are refused.
constexpr int MaxConnections = 16;
constexpr int Backlog = 32;
// After an accept that failed (no file left for it): the next try.
constexpr int RetryAcceptMs = 200;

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

// Whether the other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr fd) {
    struct ucred cred {};
    socklen_t size = sizeof cred;
    return ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 &&
           size == sizeof cred && cred.uid == ::geteuid();
}

// The display this start shows on, as part of a file name: :0, :0.0 and unix:0 are one display.
QString displayKey() {
    QStringList parts;
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!wayland.isEmpty()) parts << u'w' + wayland;
    QString x = qEnvironmentVariable("DISPLAY");
    if (!x.isEmpty()) {
        const qsizetype colon = x.lastIndexOf(u':');
        if (colon >= 0) {
            QString host = x.left(colon);
            if (host == QLatin1String("unix")) host.clear();
            QString number = x.mid(colon + 1);
            number.truncate(number.indexOf(u'.') < 0 ? number.size() : number.indexOf(u'.'));
            x = host.isEmpty() ? number : host + u'_' + number;
        }
        parts << u'x' + x;
    }
    QString key = parts.join(u'-');
    for (QChar& c : key)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'_') c = u'_';
    // A long name (a Wayland socket's full path) is kept short enough for a socket's path.
    if (key.size() > 32)
        key = QString::fromLatin1(
            QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    return key;
}

// A socket's path holds at most 107 bytes.
constexpr qsizetype MaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

} // namespace

QString InstanceServerName(QString* whyNot) {
    QString name = QStringLiteral("NordigHTML-%1").arg(::geteuid());
    if (const QString key = displayKey(); !key.isEmpty()) name += u'-' + key;
    auto fits = [&name](const QString& dir) {
        return QFile::encodeName(dir + u'/' + name).size() <= MaxSocketPath;
    };
    QString why;
    // The runtime folder is used only as it is: one that is missing, shared or too deep is left
    // alone.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    if (QDir::isAbsolutePath(runtime) &&
        ::lstat(QFile::encodeName(runtime).constData(), &st) == 0 &&
        platform::ensurePrivateDir(runtime, &why) && fits(runtime))
        return QDir::cleanPath(runtime) + u'/' + name;
    // A folder of the program's own in the shared temporary folder: made owner-only, and used
    // only when it is this user's alone (nobody else made it first).
    const QString own =
        QDir::tempPath() + QStringLiteral("/NordigHTML-runtime-%1").arg(::geteuid());
    if (!platform::ensurePrivateDir(own, &why)) {
        if (whyNot) *whyNot = why;
        return {};
    }
    if (!fits(own)) {
        if (whyNot) *whyNot = QStringLiteral("the path of %1 is too long for a socket").arg(own);
        return {};
    }
    return own + u'/' + name;
}

bool HandOverToRunningInstance(const QStringList& paths, int timeoutMs) {
    if (paths.isEmpty()) return false;
    const QString name = InstanceServerName();
    if (name.isEmpty()) return false;
    const QDeadlineTimer deadline(timeoutMs);
    auto remaining = [&deadline] { return int(std::max<qint64>(0, deadline.remainingTime())); };
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(remaining())) return false;
    // No path goes to a program of another user.
    if (!peerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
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

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), m_retry(new QTimer(this)) {
    m_retry->setSingleShot(true);
    m_retry->setInterval(RetryAcceptMs);
    connect(m_retry, &QTimer::timeout, this, &InstanceServer::updateAccepting);
}

InstanceServer::~InstanceServer() {
    close();
}

bool InstanceServer::listen() {
    if (isListening()) return true;
    QString why;
    const QString name = InstanceServerName(&why);
    if (name.isEmpty()) {
        qWarning("NordigHTML: files of later starts are not handed over here: %s", qPrintable(why));
        return false;
    }
    const QByteArray native = QFile::encodeName(name);
    // One starting instance at a time looks and takes the name.
    QLockFile lock(name + QStringLiteral(".lock"));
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
    // Nobody answers on a socket left behind: it goes. Anything else there stays.
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || ::unlink(native.constData()) != 0) return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::chmod(native.constData(), 0600) != 0 || ::listen(fd, Backlog) != 0 ||
        ::lstat(native.constData(), &st) != 0) {
        qWarning("NordigHTML: cannot serve on %s: %s", native.constData(),
                 qPrintable(platform::systemReason(errno)));
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = name;
    m_inode = st.st_ino;
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InstanceServer::acceptConnections);
    return true;
}

void InstanceServer::close() {
    if (m_fd < 0) return;
    delete m_notifier;
    m_notifier = nullptr;
    m_retry->stop();
    ::close(m_fd);
    m_fd = -1;
    // The name goes only while it is still this server's socket.
    const QByteArray native = QFile::encodeName(m_path);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && st.st_ino == m_inode) ::unlink(native.constData());
    m_path.clear();
}

bool InstanceServer::isListening() const {
    return m_fd >= 0;
}

QString InstanceServer::fullServerName() const {
    return m_path;
}

void InstanceServer::updateAccepting() {
    if (m_notifier) m_notifier->setEnabled(m_connections < MaxConnections && !m_retry->isActive());
}

void InstanceServer::acceptConnections() {
    while (m_fd >= 0 && m_connections < MaxConnections) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            // Out of files or memory: the connection waits, and the socket stays.
            m_retry->start();
            break;
        }
        if (!peerIsThisUser(fd)) {
            ::close(fd); // another user's program gets nothing, not even an answer
            continue;
        }
        auto* socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
        ++m_connections;
        connect(socket, &QObject::destroyed, this, [this] {
            --m_connections;
            updateAccepting();
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        QTimer::singleShot(RequestTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        readRequest(socket);
    }
    updateAccepting();
}

void InstanceServer::readRequest(QLocalSocket* socket) {
    if (socket->property("answered").toBool()) return;
    if (socket->bytesAvailable() < HeaderSize) return;
    const QByteArray header = socket->peek(HeaderSize);
    const quint32 length = qFromBigEndian<quint32>(header.constData() + MagicSize);
    if (header.left(MagicSize) != QByteArray(Magic, MagicSize) || length > MaxPayload) {
        socket->abort();
        socket->deleteLater();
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

namespace {

struct Waiting {
    QStringList paths;
    bool toFront = false;
    std::function<void()> done;
};

// Files that came while a batch below was under way, and whether one is.
QList<Waiting> s_waiting;
bool s_opening = false;

void bringToFront(frmMain& main) {
    main.setWindowState((main.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    main.show();
    main.raise();
    main.activateWindow();
}

// Files opening one an event-loop turn, so that the window paints and takes keys between them;
// what fails is gathered into the one message that comes when the last has opened.
struct Batch {
    QPointer<frmMain> window;
    QStringList paths;
    bool toFront = false;
    QList<std::function<void()>> done;
    frmFrontEdit::Hold noChooser;
    std::optional<platform::GatheredMessages> oneMessage;
    // A window that has been closed takes no more files.
    bool unloaded = false;
    QObject guard;
};

void step(const std::shared_ptr<Batch>& batch);

void later(const std::shared_ptr<Batch>& batch, int ms) {
    QTimer::singleShot(ms, qApp, [batch] { step(batch); });
}

void start(frmMain& main, const QStringList& paths, bool toFront, QList<std::function<void()>> done,
           const QStringList& refused = {}) {
    s_opening = true;
    auto batch = std::make_shared<Batch>();
    batch->window = &main;
    batch->paths = paths;
    batch->toFront = toFront;
    batch->done = std::move(done);
    batch->oneMessage.emplace();
    QObject::connect(&main, &frmMain::unloaded, &batch->guard,
                     [weak = std::weak_ptr<Batch>(batch)] {
                         if (const auto b = weak.lock()) {
                             b->unloaded = true;
                             b->paths.clear();
                         }
                     });
    for (const QString& text : refused)
        platform::MsgBox(text, platform::vbExclamation, QString::fromLatin1(frmMain::AppTitle),
                         &main);
    if (toFront) bringToFront(main);
    later(batch, 0);
}

void finish(const std::shared_ptr<Batch>& batch) {
    if (batch->toFront && batch->window && !batch->unloaded) bringToFront(*batch->window);
    // The message, if any, shows here; files handed over while it is up wait for its answer.
    batch->oneMessage.reset();
    QList<std::function<void()>> done = std::move(batch->done);
    if (batch->window && !batch->unloaded && !s_waiting.isEmpty()) {
        // What came meanwhile opens together, and whoever waited for this batch waits for it.
        QStringList paths;
        bool toFront = false;
        for (Waiting& w : std::exchange(s_waiting, {})) {
            paths += w.paths;
            toFront = toFront || w.toFront;
            if (w.done) done << std::move(w.done);
        }
        return start(*batch->window, paths, toFront, std::move(done));
    }
    for (Waiting& w : std::exchange(s_waiting, {}))
        if (w.done) done << std::move(w.done);
    s_opening = false;
    for (const auto& d : done)
        d();
}

void step(const std::shared_ptr<Batch>& batch) {
    if (!batch->window) return finish(batch);
    // Not behind a dialog the user has open: the file waits for it to close.
    if (QApplication::activeModalWidget()) return later(batch, 50);
    if (!batch->paths.isEmpty()) app::OpenFiles(*batch->window, {batch->paths.takeFirst()});
    if (batch->window && !batch->paths.isEmpty()) return later(batch, 0);
    finish(batch);
}

} // namespace

bool OpeningFiles() {
    return s_opening;
}

void OpenFilesWithOneMessage(frmMain& main, const QStringList& paths, const QStringList& refused,
                             bool toFront, std::function<void()> done) {
    if (s_opening) {
        // Opened once the batch under way, and its message, are done.
        s_waiting.append({paths, toFront, std::move(done)});
        return;
    }
    QList<std::function<void()>> after;
    if (done) after << std::move(done);
    start(main, paths, toFront, std::move(after), refused);
}

void OpenHandedOverFiles(frmMain& main, const QStringList& paths) {
    OpenFilesWithOneMessage(main, paths, {}, true);
}

} // namespace app
