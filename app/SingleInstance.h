#pragma once
// Files for the running instance: a start with files hands them to the instance of the same
// user that is already running, which opens them and comes to the front. Starts without files
// are instances of their own, and so is a start whose files no running instance took.
//
// The instance that serves listens on a local socket of the user's own (InstanceServerName()),
// one for each display, in a folder no other user can reach. A start with files connects, makes
// sure the other end runs as the same user, sends the absolute paths and waits for the running
// instance to say it took them; the running instance, which checks the user of every start that
// connects, opens them after answering.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalSocket;
class QSocketNotifier;
class QTimer;
class frmMain;

namespace app {

// The local socket the serving instance listens on: "NordigHTML-<uid>", followed by the display
// ("-x0" for DISPLAY :0 or :0.0, "-w" and the name for a Wayland display) when there is one, in
// the user's runtime folder ($XDG_RUNTIME_DIR) when that is a folder of the user's that only the
// user can use, else in a folder of the program's own, "NordigHTML-runtime-<uid>" in the
// temporary folder ($TMPDIR or /tmp), made owner-only when missing. Empty when neither is such a
// folder (another user made it first), or the path is too long for a socket: there is then no
// hand-over, and *whyNot says why.
QString InstanceServerName(QString* whyNot = nullptr);

// Hands the files to the running instance. True when it took them within timeoutMs (from the
// connection to its answer); false when none runs, or it did not answer in time, and the
// caller then starts as usual.
bool HandOverToRunningInstance(const QStringList& paths, int timeoutMs = 1000);

// The serving end: listens on InstanceServerName() and emits filesHandedOver for every start
// that hands files over.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Starts serving unless another instance already does. A socket file that no instance
    // answers on (one that crashed or was killed left it) is removed first. True when this
    // instance now serves. It holds at most a few connections at a time, the next ones waiting
    // until one is done, and keeps serving when the system has no file for another for a while.
    bool listen();
    // Stops serving, its socket gone: later starts are instances of their own.
    void close();
    bool isListening() const;
    // The socket's path while serving.
    QString fullServerName() const;

signals:
    // A second start handed these absolute paths over; emitted after it was answered.
    void filesHandedOver(const QStringList& paths);

private:
    void acceptConnections();
    void readRequest(QLocalSocket* socket);
    void updateAccepting();

    int m_fd = -1;
    QString m_path;
    unsigned long m_inode = 0;
    int m_connections = 0;
    QSocketNotifier* m_notifier = nullptr;
    // After a failed accept: accepting again a moment later.
    QTimer* m_retry = nullptr;
};

// The running instance's side of a hand-over: the main window comes to the front (shown again
// when minimised, raised and activated) and the files open as the command line's do
// (OpenFilesWithOneMessage).
void OpenHandedOverFiles(frmMain& main, const QStringList& paths);

// The command line's files and those of a hand-over open with app::OpenFiles, one an
// event-loop turn so that the window paints and takes keys meanwhile, in their order; what
// fails is told in one message once the last has opened, after the messages given (refused).
// Files that come while a batch is under way, or while its message is up, open after it,
// together and with one message of their own, so that no message ever opens inside another's.
// done runs once all of that is over.
void OpenFilesWithOneMessage(frmMain& main, const QStringList& paths,
                             const QStringList& refused = {}, bool toFront = false,
                             std::function<void()> done = {});
// Whether files are still opening (above).
bool OpeningFiles();

} // namespace app
