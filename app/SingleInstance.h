#pragma once
// Files for the running instance: a start with files hands them to the instance of the same
// user that is already running, which opens them and comes to the front. Starts without files
// are instances of their own, and so is a start whose files no running instance took.
//
// The instance that serves listens on a local socket of the user's own (InstanceServerName()),
// which no other user can connect to. A start with files connects, sends the absolute paths and
// waits for the running instance to say it took them; the running instance opens them after
// answering.

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;
class frmMain;

namespace app {

// The local socket the serving instance listens on: "NordigHTML-<uid>" in the user's runtime
// directory ($XDG_RUNTIME_DIR, or the one Qt makes when that is not set).
QString InstanceServerName();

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
    // instance now serves.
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

    QLocalServer* m_server = nullptr;
};

// The running instance's side of a hand-over: the main window comes to the front (shown again
// when minimised, raised and activated) and the files open as the command line's do
// (commands::OpenFiles).
void OpenHandedOverFiles(frmMain& main, const QStringList& paths);

} // namespace app
