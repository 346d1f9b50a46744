// A second start with files hands them to the running instance, which opens them and comes to
// the front; the second start then ends with 0. The program (build/nordightml) runs as child
// processes in this test's temporary home and runtime folder, so that it never meets a real
// running instance; this process is the running instance where what it opened is looked at.

#include "DeepFolder.h"
#include "TestMain.h"
#include "app/ShellSupport.h"
#include "app/SingleInstance.h"
#include "platform/RecoveryStore.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace shell;

namespace {

// Whether something accepts connections on the instance socket.
bool serving() {
    QLocalSocket probe;
    probe.connectToServer(app::InstanceServerName());
    const bool connected = probe.waitForConnected(500);
    probe.abort();
    return connected;
}

struct stat statOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) st.st_ino = 0;
    return st;
}

bool chooserShown() {
    const QWidgetList tops = QApplication::topLevelWidgets();
    return std::any_of(tops.begin(), tops.end(),
                       [](QWidget* t) { return qobject_cast<frmFrontEdit*>(t) && t->isVisible(); });
}

// The program as a child process, in this test's home; killed when the test is done with it.
struct Instance {
    QProcess process;

    explicit Instance(const QStringList& args, const QString& workingDirectory = QString(),
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                      const std::function<void()>& beforeExec = {}) {
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
        process.setProcessEnvironment(env);
        if (beforeExec) process.setChildProcessModifier(beforeExec);
        process.start(QStringLiteral(NORDIG_PROGRAM), args);
        if (!process.waitForStarted(30000)) qWarning("the program did not start");
    }
    ~Instance() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(30000);
        }
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    qint64 pid() const { return process.processId(); }
    void signal(int signo) const { ::kill(pid_t(pid()), signo); }
    bool running() const { return process.state() != QProcess::NotRunning; }
    // Waits for the end with this process's event loop running, so that it can answer.
    bool waitForEnd(int ms) {
        return QTest::qWaitFor([this] { return !running(); }, ms);
    }
    // Started as usual: its main window's recovery store holds this process's lock.
    bool waitForWindow(int ms) {
        const QString lock = platform::RecoveryStore::instance().dir() +
                             QStringLiteral("/instance-%1.lock").arg(pid());
        return QTest::qWaitFor([&] { return QFile::exists(lock) || !running(); }, ms) && running();
    }
    // Ends it as the session's end would, and waits for that.
    bool terminate() {
        signal(SIGTERM);
        return waitForEnd(60000);
    }
    QByteArray output() { return process.readAll(); }
};

// The bytes of a hand-over of the paths, as a start sends them.
QByteArray handOverRequest(const QStringList& paths) {
    QByteArray payload;
    for (const QString& p : paths)
        payload += QFile::encodeName(p) + '\0';
    char length[4];
    qToBigEndian(quint32(payload.size()), length);
    return QByteArray("NHO1") + QByteArray(length, 4) + payload;
}

sockaddr_un addressOf(const QString& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(addr.sun_path, native.constData(),
                size_t(std::min<qsizetype>(native.size(), sizeof addr.sun_path - 1)));
    return addr;
}

constexpr uid_t Nobody = 65534;

// A process of another user (nobody), forked from this one: it listens on the path or connects
// to it, and writes what it was sent or answered into a pipe, which this side reads. As root
// only: only root can be another user.
struct OtherUser {
    pid_t pid = -1;
    int pipeFd = -1;

    // Binds as this user, listens as nobody (a socket's user is the one that listens), and
    // passes on every byte sent to it.
    static void listenOn(const QString& path, OtherUser* out) {
        const sockaddr_un addr = addressOf(path);
        int fds[2];
        QVERIFY(::pipe(fds) == 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (s < 0 || ::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
                ::syscall(SYS_setresgid, Nobody, Nobody, Nobody) != 0 ||
                ::syscall(SYS_setresuid, Nobody, Nobody, Nobody) != 0 || ::listen(s, 8) != 0)
                ::_exit(1);
            (void)!::write(fds[1], "R", 1);
            for (;;) {
                const int c = ::accept(s, nullptr, nullptr);
                if (c < 0) continue;
                char buf[4096];
                ssize_t n;
                while ((n = ::read(c, buf, sizeof buf)) > 0)
                    (void)!::write(fds[1], buf, size_t(n));
                ::close(c);
            }
        }
        ::close(fds[1]);
        out->pid = pid;
        out->pipeFd = fds[0];
        char ready = 0;
        QVERIFY(pid > 0 && ::read(fds[0], &ready, 1) == 1 && ready == 'R');
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    }

    // Connects as nobody and sends the request; passes on the answer.
    static void sendTo(const QString& path, const QByteArray& request, OtherUser* out) {
        const sockaddr_un addr = addressOf(path);
        int fds[2];
        QVERIFY(::pipe(fds) == 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            if (::syscall(SYS_setresgid, Nobody, Nobody, Nobody) != 0 ||
                ::syscall(SYS_setresuid, Nobody, Nobody, Nobody) != 0)
                ::_exit(1);
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
                ::_exit(2);
            (void)!::write(s, request.constData(), size_t(request.size()));
            pollfd p{s, POLLIN, 0};
            char buf[64];
            ssize_t n;
            while (::poll(&p, 1, 3000) > 0 && (n = ::read(s, buf, sizeof buf)) > 0)
                (void)!::write(fds[1], buf, size_t(n));
            ::_exit(0);
        }
        ::close(fds[1]);
        out->pid = pid;
        out->pipeFd = fds[0];
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    }

    // What came through so far.
    QByteArray received() const {
        QByteArray all;
        char buf[65536];
        ssize_t n;
        while ((n = ::read(pipeFd, buf, sizeof buf)) > 0)
            all.append(buf, n);
        return all;
    }
    // Its exit status, waiting for it with the event loop running; -1 when it does not end.
    int waitForExit() const {
        int status = -1;
        const bool ended =
            QTest::qWaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 30000);
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~OtherUser() {
        if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (pipeFd >= 0) ::close(pipeFd);
    }
};

// The environment of a start, with these variables set (an empty value removes one).
QProcessEnvironment environmentWith(const QList<std::pair<QString, QString>>& vars) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : vars) {
        if (value.isEmpty())
            env.remove(name);
        else
            env.insert(name, value);
    }
    return env;
}

// Sets the process's environment variables for the object's life (an empty value removes one).
struct ScopedEnv {
    QList<std::pair<QByteArray, std::optional<QByteArray>>> saved;
    explicit ScopedEnv(const QList<std::pair<QByteArray, QByteArray>>& vars) {
        for (const auto& [name, value] : vars) {
            saved.append({name, qEnvironmentVariableIsSet(name.constData())
                                    ? std::optional<QByteArray>(qgetenv(name.constData()))
                                    : std::nullopt});
            if (value.isEmpty())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
    }
    ~ScopedEnv() {
        for (const auto& [name, value] : saved) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }
};

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root;

private slots:
    void initTestCase();
    void init() {
        clearSettings();
        closeChooser();
    }
    void cleanup() {
        platform::setDialogResponder({});
        closeChooser();
        QLocalServer::removeServer(app::InstanceServerName());
    }

    void socketIsTheUsersAlone();
    void oneInstanceServes();
    void secondStartHandsItsFilesOver();
    void handOverToAWindowThatWasWorkedIn();
    void deadInstanceSocketDoesNotStopTheNextStart();
    void silentInstanceIsGivenUpAfterASecond();
    void secondStartWithoutFilesIsAnInstanceOfItsOwn();
    void socketFolderIsTheUsersAlone_data();
    void socketFolderIsTheUsersAlone();
    void withoutARuntimeFolderTheProgramMakesItsOwn();
    void anotherUsersListenerGetsNoPaths();
    void anotherUsersStartIsNotServed();
    void eachDisplayHasItsOwnSocket_data();
    void eachDisplayHasItsOwnSocket();
    void secondStartOnAnotherDisplayIsAnInstanceOfItsOwn();
    void burstOfFailingHandOversGivesOneMessageAtATime();
    void longPathIsShortInTheMessage();
    void manyIdleConnectionsLeaveItServing();
    void failedAcceptLeavesItServing();
    void relativePathFromADeepOrGoneFolder();
};

void TestSingleInstance::initTestCase() {
    QVERIFY(QFile::exists(QStringLiteral(NORDIG_PROGRAM)));
    m_root = QDir(m_dir.path()).canonicalPath();
    QVERIFY(QDir(m_root).mkdir("sub"));
    writeFile(m_root + "/page.html", "<p>page</p>\r\n");
    writeFile(m_root + "/other.html", "<b>other</b>\r\n");
    writeFile(m_root + "/third.html", "<i>third</i>\r\n");
}

void TestSingleInstance::socketIsTheUsersAlone() {
    // One name per user, in the user's own runtime folder (this test's).
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QVERIFY(!runtime.isEmpty());
    QCOMPARE(app::InstanceServerName(),
             QDir(runtime).filePath(QStringLiteral("NordigHTML-%1").arg(::getuid())));
    app::InstanceServer server;
    QVERIFY(server.listen());
    QCOMPARE(server.fullServerName(), app::InstanceServerName());
    const struct stat st = statOf(app::InstanceServerName());
    QVERIFY(S_ISSOCK(st.st_mode));
    QCOMPARE(st.st_uid, ::getuid());
    // Nobody else may connect: connecting needs write permission on the socket.
    QCOMPARE(int(st.st_mode & 0077), 0);
    QVERIFY(serving());
}

void TestSingleInstance::oneInstanceServes() {
    app::InstanceServer first;
    QVERIFY(first.listen());
    const ino_t socket = statOf(app::InstanceServerName()).st_ino;
    // A second one does not take the name from the one that serves.
    app::InstanceServer second;
    QVERIFY(!second.listen());
    QVERIFY(!second.isListening());
    QCOMPARE(statOf(app::InstanceServerName()).st_ino, socket);
    QVERIFY(first.isListening());
    // Once the first stops, the next one serves.
    first.close();
    QVERIFY(!QFile::exists(app::InstanceServerName()));
    QVERIFY(second.listen());
}

void TestSingleInstance::secondStartHandsItsFilesOver() {
    DialogRecorder dialogs;
    auto w = startMain();
    frmDocument* document1 = w->activeDocument();
    QVERIFY(frmFrontEdit::current());
    w->setWindowState(Qt::WindowMinimized);
    QVERIFY(w->isMinimized());
    app::InstanceServer server;
    connect(&server, &app::InstanceServer::filesHandedOver, w.get(),
            [&w](const QStringList& paths) { app::OpenHandedOverFiles(*w, paths); });
    QVERIFY(server.listen());

    // Relative to the second start's working directory.
    QElapsedTimer clock;
    clock.start();
    Instance second({"page.html", "sub/../other.html"}, m_root);
    QVERIFY(second.waitForEnd(60000));
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(second.process.exitCode() == 0, second.output().constData());

    // Opened here as the command line opens them: Document 1 took the first.
    QTRY_COMPARE(w->documents().size(), 2);
    QCOMPARE(captions(w->documents()),
             QStringList({m_root + "/page.html", m_root + "/other.html"}));
    QCOMPARE(w->documents().first(), document1);
    QCOMPARE(document1->rtfText->text(), QString("<p>page</p>\r\n"));
    QCOMPARE(w->activeDocument()->rtfText->text(), QString("<b>other</b>\r\n"));
    QVERIFY(dialogs.requests.isEmpty());
    QVERIFY(!chooserShown());
    // And came to the front.
    QVERIFY(!w->isMinimized());
    QTRY_VERIFY(w->isActiveWindow());
    // The second start only handed over: it made no window of its own.
    QVERIFY2(clock.elapsed() < 30000, "the hand-over took too long");
}

void TestSingleInstance::handOverToAWindowThatWasWorkedIn() {
    auto w = startMain();
    closeChooser();
    QTest::keyClicks(w->activeDocument()->rtfText, "x");
    app::InstanceServer server;
    connect(&server, &app::InstanceServer::filesHandedOver, w.get(),
            [&w](const QStringList& paths) { app::OpenHandedOverFiles(*w, paths); });
    QVERIFY(server.listen());
    Instance second({m_root + "/third.html"});
    QVERIFY(second.waitForEnd(60000));
    QCOMPARE(second.process.exitCode(), 0);
    QTRY_COMPARE(w->documents().size(), 2);
    // The window worked in keeps its text; a new window takes the file.
    QVERIFY(w->documents().first()->IsModified());
    QCOMPARE(w->documents().first()->FilePath, QString());
    QCOMPARE(w->documents().at(1)->FilePath, m_root + "/third.html");
    QCOMPARE(w->activeDocument(), w->documents().at(1));
}

void TestSingleInstance::deadInstanceSocketDoesNotStopTheNextStart() {
    const QString name = app::InstanceServerName();
    {
        Instance killed({});
        QVERIFY(killed.waitForWindow(60000));
        QTRY_VERIFY_WITH_TIMEOUT(serving(), 30000);
        killed.signal(SIGKILL);
        QVERIFY(killed.waitForEnd(30000));
    }
    // Its socket is left behind, and nobody answers on it.
    QVERIFY(S_ISSOCK(statOf(name).st_mode));
    QVERIFY(!serving());
    // A start with files gives up on it at once...
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!app::HandOverToRunningInstance({m_root + "/page.html"}));
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    // ...and the next start serves in its place.
    Instance next({});
    QVERIFY(next.waitForWindow(60000));
    QTRY_VERIFY_WITH_TIMEOUT(serving(), 30000);
    Instance third({m_root + "/page.html"});
    QVERIFY(third.waitForEnd(60000));
    QCOMPARE(third.process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(third.process.exitCode() == 0, third.output().constData());
    QVERIFY(next.running());

    // The same within this process: a killed instance's socket, then a server that listens.
    next.signal(SIGKILL);
    QVERIFY(next.waitForEnd(30000));
    QVERIFY(S_ISSOCK(statOf(name).st_mode));
    app::InstanceServer server;
    QVERIFY(server.listen());
    QVERIFY(serving());
}

void TestSingleInstance::silentInstanceIsGivenUpAfterASecond() {
    // An instance that accepts but never answers (hung, or busy for long).
    QLocalServer silent;
    QList<QLocalSocket*> accepted;
    connect(&silent, &QLocalServer::newConnection, this, [&] {
        while (QLocalSocket* s = silent.nextPendingConnection())
            accepted << s;
    });
    QVERIFY(silent.listen(app::InstanceServerName()));

    QElapsedTimer clock;
    clock.start();
    QVERIFY(!app::HandOverToRunningInstance({m_root + "/page.html"}));
    const qint64 waited = clock.elapsed();
    QVERIFY2(waited >= 950 && waited < 3000, qPrintable(QString::number(waited)));

    // The program gives up after a second too, and starts as usual.
    clock.restart();
    Instance second({m_root + "/page.html"});
    QVERIFY2(second.waitForWindow(60000), second.output().constData());
    QVERIFY2(clock.elapsed() >= 950, qPrintable(QString::number(clock.elapsed())));
    // It asked, with its file...
    QTRY_VERIFY(std::any_of(accepted.begin(), accepted.end(), [&](QLocalSocket* s) {
        return s->bytesAvailable() > 0 &&
               s->peek(4096).contains(QFile::encodeName(m_root + "/page.html"));
    }));
    // ...and left the name to the instance that has it.
    QVERIFY(silent.isListening());
    const qsizetype before = accepted.size();
    QVERIFY(serving());
    QTRY_COMPARE(accepted.size(), before + 1);
    QVERIFY(second.running());
    QVERIFY(second.terminate());
}

void TestSingleInstance::secondStartWithoutFilesIsAnInstanceOfItsOwn() {
    app::InstanceServer server;
    QSignalSpy handedOver(&server, &app::InstanceServer::filesHandedOver);
    QVERIFY(server.listen());
    const ino_t socket = statOf(app::InstanceServerName()).st_ino;
    Instance second({});
    QVERIFY2(second.waitForWindow(60000), second.output().constData());
    QTest::qWait(500);
    QVERIFY(second.running());
    QCOMPARE(handedOver.size(), 0);
    // This one still serves.
    QVERIFY(server.isListening());
    QCOMPARE(statOf(app::InstanceServerName()).st_ino, socket);
    QVERIFY(second.terminate());
}

void TestSingleInstance::socketFolderIsTheUsersAlone_data() {
    QTest::addColumn<QString>("runtime"); // XDG_RUNTIME_DIR: unset, open (mode 0755), other's
    QTest::addColumn<bool>("ownTaken");   // the program's own folder made first by another user
    QTest::newRow("unset, Qt's folder another user's") << "unset" << false;
    QTest::newRow("unset, the program's folder another user's") << "unset" << true;
    QTest::newRow("runtime folder others can use") << "open" << false;
    QTest::newRow("runtime folder of another user") << "other" << false;
}

void TestSingleInstance::socketFolderIsTheUsersAlone() {
    QFETCH(QString, runtime);
    QFETCH(bool, ownTaken);
    if (::geteuid() != 0) QSKIP("only root can give a folder to another user");
    QTemporaryDir tmp;
    const QString t = tmp.path();
    const QString name = QFileInfo(app::InstanceServerName()).fileName();
    auto makeDir = [](const QString& dir, mode_t mode, bool nobodys) {
        const QByteArray native = QFile::encodeName(dir);
        return ::mkdir(native.constData(), mode) == 0 && ::chmod(native.constData(), mode) == 0 &&
               (!nobodys || ::chown(native.constData(), Nobody, Nobody) == 0);
    };
    // Another user listens where a start would look if it trusted these folders: at the name Qt
    // falls back to once that user holds its runtime folder, in the runtime folder given, and in
    // the program's own folder when that user made it first.
    QStringList decoys;
    QVERIFY(makeDir(t + "/runtime-" + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name),
                    0700, true));
    decoys << t + u'/' + name;
    QString runtimeDir;
    if (runtime != "unset") {
        runtimeDir = t + "/rt";
        QVERIFY(makeDir(runtimeDir, runtime == "open" ? 0755 : 0700, runtime == "other"));
        decoys << runtimeDir + u'/' + name;
    }
    const QString own = t + QStringLiteral("/NordigHTML-runtime-%1").arg(::geteuid());
    if (ownTaken) {
        QVERIFY(makeDir(own, 0777, true));
        decoys << own + u'/' + name;
    }
    std::vector<std::unique_ptr<QLocalServer>> listeners;
    QList<QLocalSocket*> accepted;
    for (const QString& decoy : decoys) {
        QLocalServer* l = listeners.emplace_back(std::make_unique<QLocalServer>()).get();
        QVERIFY2(l->listen(decoy), qPrintable(decoy));
        connect(l, &QLocalServer::newConnection, this, [l, &accepted] {
            while (QLocalSocket* c = l->nextPendingConnection())
                accepted << c;
        });
    }
    Instance second({m_root + "/page.html"}, {},
                    environmentWith({{"XDG_RUNTIME_DIR", runtimeDir}, {"TMPDIR", t}}));
    // It starts as an instance of its own, and none of them is asked anything.
    QVERIFY2(second.waitForWindow(60000), second.output().constData());
    QTest::qWait(300);
    QVERIFY(accepted.isEmpty());
    const struct stat st = statOf(own);
    if (ownTaken) {
        // The other user's folder is left as it is, and nothing is served.
        QCOMPARE(st.st_uid, Nobody);
        QCOMPARE(QDir(own).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList({name}));
    } else {
        // It serves from a folder of its own.
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_uid, ::geteuid());
        QCOMPARE(int(st.st_mode & 07777), 0700);
        QTRY_VERIFY(S_ISSOCK(statOf(own + u'/' + name).st_mode));
    }
    QVERIFY(second.terminate());
}

void TestSingleInstance::withoutARuntimeFolderTheProgramMakesItsOwn() {
    QTemporaryDir tmp;
    const QProcessEnvironment env =
        environmentWith({{"XDG_RUNTIME_DIR", QString()}, {"TMPDIR", tmp.path()}});
    Instance first({}, {}, env);
    QVERIFY2(first.waitForWindow(60000), first.output().constData());
    const QString own = tmp.path() + QStringLiteral("/NordigHTML-runtime-%1").arg(::geteuid());
    const QString socket = own + u'/' + QFileInfo(app::InstanceServerName()).fileName();
    QTRY_VERIFY_WITH_TIMEOUT(S_ISSOCK(statOf(socket).st_mode), 30000);
    QCOMPARE(int(statOf(own).st_mode & 07777), 0700);
    QCOMPARE(int(statOf(socket).st_mode & 0077), 0);
    // A second start there hands its file over.
    Instance second({m_root + "/page.html"}, {}, env);
    QVERIFY(second.waitForEnd(60000));
    QVERIFY2(second.process.exitCode() == 0, second.output().constData());
    QVERIFY(first.running());
    QVERIFY(first.terminate());
}

void TestSingleInstance::anotherUsersListenerGetsNoPaths() {
    if (::geteuid() != 0) QSKIP("only root can be another user");
    // Another user's program listens on the name (the folder let it, by mistake or by root).
    OtherUser hostile;
    OtherUser::listenOn(app::InstanceServerName(), &hostile);
    if (QTest::currentTestFailed()) return;
    QVERIFY(!app::HandOverToRunningInstance({m_root + "/page.html"}));
    // A start does not give it its files either: it is an instance of its own.
    Instance second({m_root + "/page.html"});
    QVERIFY2(second.waitForWindow(60000), second.output().constData());
    QTest::qWait(300);
    QCOMPARE(hostile.received(), QByteArray());
    QVERIFY(second.terminate());
}

void TestSingleInstance::anotherUsersStartIsNotServed() {
    if (::geteuid() != 0) QSKIP("only root can be another user");
    app::InstanceServer server;
    QSignalSpy handedOver(&server, &app::InstanceServer::filesHandedOver);
    QVERIFY(server.listen());
    // The socket opened to everyone by mistake, and linked into a folder everyone can reach:
    // another user's start gets through to it.
    QTemporaryDir open;
    QVERIFY(QFile::setPermissions(open.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner | QFileDevice::ExeOther));
    const QString link = open.path() + "/socket";
    const QByteArray socket = QFile::encodeName(server.fullServerName());
    QVERIFY(::link(socket.constData(), QFile::encodeName(link).constData()) == 0);
    QVERIFY(::chmod(socket.constData(), 0666) == 0);
    OtherUser other;
    OtherUser::sendTo(link, handOverRequest({m_root + "/page.html"}), &other);
    const int exit = other.waitForExit();
    ::chmod(socket.constData(), 0600);
    QCOMPARE(exit, 0); // it connected and sent
    // It is given no answer, and nothing opens.
    QCOMPARE(other.received(), QByteArray());
    QTest::qWait(100);
    QCOMPARE(handedOver.size(), 0);
    QVERIFY(server.isListening());
    QVERIFY(serving());
}

void TestSingleInstance::eachDisplayHasItsOwnSocket_data() {
    QTest::addColumn<QByteArray>("displayA");
    QTest::addColumn<QByteArray>("waylandA");
    QTest::addColumn<QByteArray>("displayB");
    QTest::addColumn<QByteArray>("waylandB");
    QTest::addColumn<bool>("same");
    QTest::newRow(":0 and :0.0") << QByteArray(":0") << QByteArray() << QByteArray(":0.0")
                                 << QByteArray() << true;
    QTest::newRow(":0 and unix:0")
        << QByteArray(":0") << QByteArray() << QByteArray("unix:0") << QByteArray() << true;
    QTest::newRow(":0 and :1") << QByteArray(":0") << QByteArray() << QByteArray(":1")
                               << QByteArray() << false;
    QTest::newRow(":0 and host:0")
        << QByteArray(":0") << QByteArray() << QByteArray("host:0") << QByteArray() << false;
    QTest::newRow("none and :0") << QByteArray() << QByteArray() << QByteArray(":0") << QByteArray()
                                 << false;
    QTest::newRow("wayland-0 and wayland-1")
        << QByteArray(":0") << QByteArray("wayland-0") << QByteArray(":0")
        << QByteArray("wayland-1") << false;
    QTest::newRow("wayland socket by its path")
        << QByteArray() << QByteArray("/run/user/1000/" + QByteArray(80, 'w')) << QByteArray()
        << QByteArray("/run/user/1000/" + QByteArray(80, 'w')) << true;
}

void TestSingleInstance::eachDisplayHasItsOwnSocket() {
    QFETCH(QByteArray, displayA);
    QFETCH(QByteArray, waylandA);
    QFETCH(QByteArray, displayB);
    QFETCH(QByteArray, waylandB);
    QFETCH(bool, same);
    auto nameWith = [](const QByteArray& display, const QByteArray& wayland) {
        const ScopedEnv env({{"DISPLAY", display}, {"WAYLAND_DISPLAY", wayland}});
        return app::InstanceServerName();
    };
    const QString a = nameWith(displayA, waylandA), b = nameWith(displayB, waylandB);
    QCOMPARE(a == b, same);
    // The user's alone, in the runtime folder, whatever the display's name.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    for (const QString& name : {a, b}) {
        QCOMPARE(QFileInfo(name).path(), runtime);
        QVERIFY2(
            QFileInfo(name).fileName().startsWith(QStringLiteral("NordigHTML-%1").arg(::geteuid())),
            qPrintable(name));
        QVERIFY(!QFileInfo(name).fileName().contains(u'/'));
    }
}

void TestSingleInstance::secondStartOnAnotherDisplayIsAnInstanceOfItsOwn() {
    app::InstanceServer server;
    QSignalSpy handedOver(&server, &app::InstanceServer::filesHandedOver);
    QVERIFY(server.listen());
    QVERIFY(qgetenv("DISPLAY") != ":7");
    Instance seven({m_root + "/page.html"}, {}, environmentWith({{"DISPLAY", ":7"}}));
    QVERIFY2(seven.waitForWindow(60000), seven.output().constData());
    QCOMPARE(handedOver.size(), 0);
    const QString sevens = [] {
        const ScopedEnv env(QList<std::pair<QByteArray, QByteArray>>{{"DISPLAY", ":7"}});
        return app::InstanceServerName();
    }();
    QVERIFY(sevens != app::InstanceServerName());
    QTRY_VERIFY_WITH_TIMEOUT(S_ISSOCK(statOf(sevens).st_mode), 30000);
    // A start on that display hands over to it, not here.
    Instance again({m_root + "/other.html"}, {}, environmentWith({{"DISPLAY", ":7.0"}}));
    QVERIFY2(again.waitForEnd(60000), again.output().constData());
    QVERIFY2(again.process.exitCode() == 0, again.output().constData());
    QTest::qWait(100);
    QCOMPARE(handedOver.size(), 0);
    QVERIFY(seven.running());
    QVERIFY(seven.terminate());
}

void TestSingleInstance::burstOfFailingHandOversGivesOneMessageAtATime() {
    auto w = startMain();
    closeChooser();
    app::InstanceServer server;
    connect(&server, &app::InstanceServer::filesHandedOver, w.get(),
            [&w](const QStringList& paths) { app::OpenHandedOverFiles(*w, paths); });
    QVERIFY(server.listen());
    // Six starts at once, each with two files that cannot be read (a file stands where their
    // folder would be).
    std::vector<std::unique_ptr<Instance>> starts;
    QStringList unreadable;
    for (int i = 0; i < 6; ++i) {
        const QStringList two = {m_root + QStringLiteral("/page.html/a%1.html").arg(i),
                                 m_root + QStringLiteral("/page.html/b%1.html").arg(i)};
        unreadable << two;
        starts.push_back(std::make_unique<Instance>(two));
    }
    // A message box runs an event loop while it is up, in which more hand-overs arrive: the
    // first stays up until every start has been answered.
    QList<platform::DialogRequest> messages;
    int depth = 0, deepest = 0;
    platform::setDialogResponder([&](const platform::DialogRequest& r) {
        messages << r;
        deepest = std::max(deepest, ++depth);
        if (!QTest::qWaitFor(
                [&] {
                    return std::none_of(starts.begin(), starts.end(),
                                        [](const auto& s) { return s->running(); });
                },
                60000))
            qWarning("the starts did not end");
        QTest::qWait(200);
        --depth;
        return platform::DialogReply{};
    });
    QTRY_VERIFY_WITH_TIMEOUT(messages.size() >= 2 && depth == 0, 60000);
    QTest::qWait(200);
    for (const auto& s : starts)
        QCOMPARE(s->process.exitCode(), 0);
    // Never one inside another: the first start's files in one message, then all that came
    // while it was up in one more, which names the first few and counts the rest.
    QCOMPARE(deepest, 1);
    QCOMPARE(messages.size(), 2);
    const int inFirst =
        int(std::count_if(unreadable.begin(), unreadable.end(),
                          [&](const QString& p) { return messages[0].text.contains(p); }));
    QCOMPARE(inFirst, 2);
    QVERIFY2(messages[1].text.contains("2 more could not be shown here."),
             qPrintable(messages[1].text));
    QCOMPARE(int(messages[1].text.count("Cannot open the file")), 8);
    QCOMPARE(w->documents().size(), 1);
}

void TestSingleInstance::longPathIsShortInTheMessage() {
    auto w = startMain();
    closeChooser();
    DialogAnswers answers;
    app::InstanceServer server;
    connect(&server, &app::InstanceServer::filesHandedOver, w.get(),
            [&w](const QStringList& paths) { app::OpenHandedOverFiles(*w, paths); });
    QVERIFY(server.listen());
    // Nearly all of a hand-over's 1 MiB in one path.
    const QString path = m_root + u'/' + QString(1000 * 1000, u'a') + ".html";
    auto handOver = std::async(std::launch::async,
                               [&path] { return app::HandOverToRunningInstance({path}, 30000); });
    QTRY_VERIFY_WITH_TIMEOUT(!answers.messages.isEmpty(), 30000);
    QVERIFY(handOver.get());
    QCOMPARE(answers.messages.size(), 1);
    const QString text = answers.messages.first().text;
    QVERIFY2(text.size() < 300, qPrintable(QString::number(text.size())));
    QVERIFY(text.startsWith("Cannot open the file \"" + m_root + "/aaa"));
    QVERIFY(text.contains(u'\u2026'));
    QVERIFY(text.contains("aaa.html\": "));
}

void TestSingleInstance::manyIdleConnectionsLeaveItServing() {
    // More idle connections than the program has files (1,024).
    rlimit own{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &own) == 0);
    if (own.rlim_max != RLIM_INFINITY && own.rlim_max < 2000) QSKIP("too few files allowed");
    const rlimit before = own;
    own.rlim_cur = 2000;
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &own) == 0);
    Instance running({}, {}, QProcessEnvironment::systemEnvironment(), [] {
        rlimit l{1024, 1024};
        ::setrlimit(RLIMIT_NOFILE, &l);
    });
    QVERIFY2(running.waitForWindow(60000), running.output().constData());
    QTRY_VERIFY_WITH_TIMEOUT(serving(), 30000);
    const QString name = app::InstanceServerName();
    const ino_t socket = statOf(name).st_ino;
    const sockaddr_un addr = addressOf(name);
    std::vector<int> idle;
    for (int i = 0; i < 1500; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (fd < 0) break;
        idle.push_back(fd);
        (void)::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        if (i % 50 == 0) QTest::qWait(20);
    }
    QTest::qWait(2000);
    QVERIFY(running.running());
    QCOMPARE(statOf(name).st_ino, socket);
    for (int fd : idle)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &before);
    // Once they are gone, a start hands over again.
    QVERIFY(
        QTest::qWaitFor([] { return app::HandOverToRunningInstance({"/nowhere.html"}); }, 30000));
    QVERIFY(running.terminate());
}

void TestSingleInstance::failedAcceptLeavesItServing() {
    app::InstanceServer server;
    QSignalSpy handedOver(&server, &app::InstanceServer::filesHandedOver);
    QVERIFY(server.listen());
    const QString name = server.fullServerName();
    const ino_t socket = statOf(name).st_ino;
    const sockaddr_un addr = addressOf(name);
    std::vector<int> clients, fillers;
    for (int i = 0; i < 4; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        QVERIFY(fd >= 0);
        QVERIFY(::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0);
        clients.push_back(fd);
    }
    // No file left for the server to accept them with.
    rlimit before{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &before) == 0);
    const int next = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    QVERIFY(next >= 0);
    fillers.push_back(next);
    rlimit low = before;
    low.rlim_cur = rlim_t(next) + 32;
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &low) == 0);
    for (int fd; (fd = ::dup(next)) >= 0;)
        fillers.push_back(fd);
    QTest::qWait(300);
    for (int fd : fillers)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &before);
    // It still serves under the same socket, and takes the next hand-over.
    QVERIFY(server.isListening());
    QCOMPARE(statOf(name).st_ino, socket);
    for (int fd : clients)
        ::close(fd);
    auto handOver = std::async(std::launch::async, [this] {
        return app::HandOverToRunningInstance({m_root + "/page.html"}, 10000);
    });
    QTRY_COMPARE_WITH_TIMEOUT(handedOver.size(), 1, 15000);
    QVERIFY(handOver.get());
}

void TestSingleInstance::relativePathFromADeepOrGoneFolder() {
    app::InstanceServer server;
    QSignalSpy handedOver(&server, &app::InstanceServer::filesHandedOver);
    QVERIFY(server.listen());
    {
        // Deeper than PATH_MAX: the whole path goes over, not one at the root.
        DeepFolder deep(m_root);
        QVERIFY(deep.path.size() > PATH_MAX);
        const int fd = deep.open();
        QVERIFY(fd >= 0);
        Instance second({"deep.html"}, {}, QProcessEnvironment::systemEnvironment(),
                        [fd] { (void)::fchdir(fd); });
        QVERIFY(second.waitForEnd(60000));
        ::close(fd);
        QVERIFY2(second.process.exitCode() == 0, second.output().constData());
        QTRY_COMPARE(handedOver.size(), 1);
        QCOMPARE(handedOver.first().first().toStringList(),
                 QStringList({deep.path + "/deep.html"}));
    }
    // A working folder that was deleted: nothing goes over, and the start says why itself.
    QVERIFY(QDir(m_root).mkdir("gone"));
    const int fd = ::open(QFile::encodeName(m_root + "/gone").constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(fd >= 0);
    QVERIFY(QDir(m_root).rmdir("gone"));
    Instance third({"gone.html"}, {}, QProcessEnvironment::systemEnvironment(),
                   [fd] { (void)::fchdir(fd); });
    QVERIFY2(third.waitForWindow(60000), third.output().constData());
    ::close(fd);
    QTest::qWait(300);
    QCOMPARE(handedOver.size(), 1);
    QVERIFY(third.terminate());
}

NORDIG_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
