// A second start with files hands them to the running instance, which opens them and comes to
// the front; the second start then ends with 0. The program (build/nordightml) runs as child
// processes in this test's temporary home and runtime folder, so that it never meets a real
// running instance; this process is the running instance where what it opened is looked at.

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

#include <csignal>
#include <sys/stat.h>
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

    explicit Instance(const QStringList& args, const QString& workingDirectory = QString()) {
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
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

NORDIG_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
