// Unsaved work outlives the program: a document with unsaved changes has a recovery copy that goes
// with the changes, and the start after a crash, a kill or SIGTERM offers what was left. The
// instances that end are this executable run again as a child process (NORDIG_RECOVERY_CHILD),
// in the same home as the test.

#include "TestMain.h"
#include "app/DocumentRecovery.h"
#include "app/SessionEnd.h"
#include "app/ShellSupport.h"
#include "commands/DocumentFile.h"
#include "platform/RecoveryStore.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace shell;
using platform::Answer;
using platform::DialogRequest;
using platform::RecoveryContent;

namespace {

constexpr char ChildRole[] = "NORDIG_RECOVERY_CHILD";
// No process ever has this pid: above the largest the kernel hands out.
constexpr qint64 NoSuchPid = 4194305;

// What the child's document holds when it ends: every kind of break, letters outside ASCII and
// an emoji, then what it typed.
const RecoveryContent& childDocument() {
    static const RecoveryContent c{
        QStringLiteral("/srv/www/caf\u00e9/index.html"),
        QStringLiteral("Caf\u00e9 index"),
        {QStringLiteral("UTF-16LE"), true},
        QString::fromUtf8("<p>one</p>\r\n<p>two</p>\n<p>caf\u00e9 \U0001F600</p>\r\n<b>typed</b>")};
    return c;
}
constexpr char Typed[] = "<b>typed</b>";

QString folder() {
    return platform::RecoveryStore::instance().dir();
}

QStringList copiesOf(qint64 pid) {
    return QDir(folder()).entryList({QStringLiteral("%1-*.copy").arg(pid)},
                                    QDir::Files | QDir::System, QDir::Name);
}

int modeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) ? int(st.st_mode & 07777) : -2;
}

RecoveryContent readCopy(const QString& path) {
    RecoveryContent c;
    QString error;
    if (!platform::readRecoveryFile(path, &c, &error))
        c.text = QStringLiteral("<unreadable: %1>").arg(error);
    return c;
}

RecoveryContent contentOf(const frmDocument& doc) {
    return {doc.FilePath, doc.windowTitle(), doc.Encoding, doc.rtfText->text()};
}

void type(frmDocument* doc, const QString& keys) {
    doc->rtfText->setSelStart(doc->rtfText->textLength());
    QTest::keyClicks(doc->rtfText, keys);
}

using Answers = shell::QuestionAnswers;

void say(const char* what, const QString& text) {
    std::printf("%s: %s\n", what, qPrintable(QString(text).replace(u'\n', u' ')));
    std::fflush(stdout);
}

// The child's side: the main window as the program starts it, with the offer of what was left
// ("asked:", answered with its default), what it was told ("told:") and a note in the status bar
// ("status:"). Role "offer" is then done; the others type into the document, wait for its copy
// on disk (unless writes wait for the end or none can be kept), place the window ("place:" its
// outer rectangle in twips), say "ready" and run the event loop until they are ended.
int runChild(const QByteArray& role) {
    // As the program does: its lock then names another program than its executable.
    QCoreApplication::setApplicationName(QStringLiteral("NordigHTML"));
    platform::setDialogResponder([](const DialogRequest& r) {
        if (r.kind == DialogRequest::Question) say("asked", r.text);
        if (r.kind == DialogRequest::Message) say("told", r.text);
        return platform::DialogReply{};
    });
    const bool writeAtEnd = role.startsWith("end");
    DocumentRecovery::setDelays(writeAtEnd ? 600000 : 20, 600000);
    auto w = startMain();
    closeChooser();
    app::KeepWorkAtSessionEnd(*w);
    w->OfferRecovery();
    if (const auto* off = w->findChild<QLabel*>(QStringLiteral("sbRecoveryOff"));
        off && off->isVisible())
        say("status", off->text());
    const RecoveryContent& c = childDocument();
    if (role == "offer") {
        for (const frmDocument* d : w->documents())
            if (contentOf(*d) == c) say("restored", d->windowTitle());
        return 0;
    }
    frmDocument* doc = w->activeDocument();
    doc->rtfText->setText(c.text.chopped(int(qstrlen(Typed))));
    doc->SetCurrentFile(c.path, c.encoding, c.caption);
    type(doc, QString::fromLatin1(Typed));
    if (doc->rtfText->text() != c.text) return 2;
    const QString copy = w->recovery().copyPathOf(*doc);
    if (!writeAtEnd && !copy.isEmpty() &&
        !QTest::qWaitFor([&] { return QFile::exists(copy); }, 60000))
        return 3;
    // A place no start-up gives, to be found in the settings if the end stores it.
    w->move(w->pos() + QPoint(37, 23));
    w->resize(w->size() - QSize(41, 29));
    if (role == "end-minimised") w->showMinimized();
    QTest::qWait(50);
    const QRect place = outerTwips(w.get());
    std::printf("place: %d %d %d %d\n", place.x(), place.y(), place.width(), place.height());
    std::puts("ready");
    std::fflush(stdout);
    const int code = QCoreApplication::exec();
    w.reset();
    std::printf("ended %d\n", code);
    std::fflush(stdout);
    return code;
}

// A child instance, ended by its pid when the test is done with it.
struct Child {
    QProcess process;
    QByteArray output;

    // The child's environment is the test's with the variables given.
    explicit Child(const QByteArray& role, const QHash<QString, QString>& vars = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = vars.begin(); it != vars.end(); ++it)
            env.insert(it.key(), it.value());
        env.insert(QString::fromLatin1(ChildRole), QString::fromLatin1(role));
        env.insert(QStringLiteral("NORDIG_TEST_SHARED_HOME"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-nocrashhandler")});
    }
    ~Child() {
        if (process.state() != QProcess::NotRunning) {
            signal(SIGKILL);
            process.waitForFinished(30000);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    qint64 pid() const { return process.processId(); }
    void signal(int signo) const { ::kill(pid_t(pid()), signo); }
    // Reads the child's output until a line says what is asked for or the child ends.
    bool waitForLine(const QByteArray& line) {
        const QDeadlineTimer deadline(90000);
        for (;;) {
            output += process.readAllStandardOutput();
            if (output.contains(line + '\n')) return true;
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning) return false;
            process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
    }
    bool waitForEnd() {
        const bool ended = process.waitForFinished(90000);
        output += process.readAllStandardOutput();
        return ended;
    }
    // The lines of the output that begin with what, without it.
    QStringList lines(const char* what) const {
        QStringList out;
        const QByteArray prefix = QByteArray(what) + ": ";
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith(prefix)) out << QString::fromUtf8(line.mid(prefix.size()));
        return out;
    }
};

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The restore of the child's document in a new window of this process, taken over from it.
    void verifyRestored(frmMain& w, qint64 childPid, const DialogRequest& question);
    // A new start, its offer answered with Restore, and what it brings back checked.
    void startAndRestore(qint64 childPid);

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void copyFollowsUnsavedChanges_data();
    void copyFollowsUnsavedChanges();
    void copiesComeAfterAPauseAndDuringTyping_data();
    void copiesComeAfterAPauseAndDuringTyping();
    void noCopyWithoutUnsavedChanges();
    void copiesAreOwnerOnlyAndNeverThroughALink();
    void killedInstanceIsRestored();
    void runningInstanceIsNotOffered();
    void endSignalKeepsTheWork_data();
    void endSignalKeepsTheWork();
    void unreadableCopiesStayUntilDiscarded_data();
    void unreadableCopiesStayUntilDiscarded();
    void unsafeFoldersKeepTheWorkOrSaySo_data();
    void unsafeFoldersKeepTheWorkOrSaySo();
    void copiesOfAnEarlierVersionAreOfferedOnce_data();
    void copiesOfAnEarlierVersionAreOfferedOnce();
    void folderLostWhileRunningIsToldOnce();
    void restoredTextIsWhereItsHistoryStarts();
};

void TestRecovery::initTestCase() {
    if (const QByteArray role = qgetenv(ChildRole); !role.isEmpty()) {
        // The child needs no folder of its own, and ends without cleaning up.
        m_dir.remove();
        ::_exit(runChild(role));
    }
}

void TestRecovery::init() {
    clearSettings();
    DocumentRecovery::setDelays(20, 100);
    // Every test starts with an empty folder, this process's lock apart.
    const QString lock = QStringLiteral("instance-%1.lock").arg(QCoreApplication::applicationPid());
    QDir dir(folder());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name != lock) dir.remove(name);
}

void TestRecovery::cleanup() {
    closeChooser();
    platform::setDialogResponder({});
}

void TestRecovery::copyFollowsUnsavedChanges_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("saved") << "save";
    QTest::newRow("changes discarded at the close") << "discard";
    QTest::newRow("changes discarded at the exit") << "exit";
    QTest::newRow("window closed") << "close";
    QTest::newRow("undone back to the saved text") << "undo";
}

void TestRecovery::copyFollowsUnsavedChanges() {
    QFETCH(QString, action);
    const QString file = m_dir.filePath("page.html");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("<p>x</p>\r\n") == 10);
    f.close();
    auto w = startMain();
    closeChooser();
    frmDocument* doc = w->activeDocument();
    doc->rtfText->setText("<p>x</p>\r\n");
    commands::AdoptFile(*doc, file, platform::TextEncoding::windows1252());
    const QString copy = w->recovery().copyPathOf(*doc);
    QVERIFY(!copy.isEmpty());
    type(doc, "typed");
    QTRY_VERIFY(QFile::exists(copy));
    w->recovery().waitForWrites();
    QCOMPARE(readCopy(copy), contentOf(*doc));

    Answers answers;
    answers.next = {Answer::Discard};
    if (action == "save") {
        w->mnuFileSave_Click();
    } else if (action == "discard") {
        w->mnuFileClose_Click();
    } else if (action == "exit") {
        w->close();
    } else if (action == "close") {
        doc->CloseWithoutAsking();
    } else {
        while (doc->IsModified())
            doc->rtfText->undo();
    }
    w->recovery().waitForWrites();
    QVERIFY(!QFile::exists(copy));
    QCOMPARE(answers.questions.size(), action == "discard" || action == "exit" ? 1 : 0);
    // Nothing brings it back later.
    QTest::qWait(150);
    QVERIFY(!QFile::exists(copy));
}

void TestRecovery::copiesComeAfterAPauseAndDuringTyping_data() {
    QTest::addColumn<int>("quiet");
    QTest::addColumn<int>("longest");
    QTest::newRow("after a pause") << 50 << 600000;
    QTest::newRow("while typing goes on") << 600000 << 50;
}

void TestRecovery::copiesComeAfterAPauseAndDuringTyping() {
    QFETCH(int, quiet);
    QFETCH(int, longest);
    DocumentRecovery::setDelays(quiet, longest);
    auto w = startMain();
    closeChooser();
    frmDocument* doc = w->activeDocument();
    const QString copy = w->recovery().copyPathOf(*doc);
    // Each edit after a write is written in its turn.
    for (const char* keys : {"a", "b", "c"}) {
        type(doc, keys);
        const QString text = doc->rtfText->text();
        QTRY_COMPARE(readCopy(copy).text, text);
    }
}

void TestRecovery::noCopyWithoutUnsavedChanges() {
    auto w = startMain();
    closeChooser();
    w->mnuWindowNewWindow_Click(); // a skeleton, coloured: no change of the user's
    frmDocument* doc = w->activeDocument();
    QVERIFY(!doc->IsModified());
    // Typed and undone before the copy is due: nothing to keep when it is.
    type(doc, "x");
    doc->rtfText->undo();
    QVERIFY(!doc->IsModified());
    QTest::qWait(300);
    w->recovery().waitForWrites();
    QCOMPARE(copiesOf(QCoreApplication::applicationPid()), QStringList());
}

void TestRecovery::copiesAreOwnerOnlyAndNeverThroughALink() {
    auto w = startMain();
    closeChooser();
    frmDocument* doc = w->activeDocument();
    const QString copy = w->recovery().copyPathOf(*doc);
    const QString target = m_dir.filePath("target.txt");
    QFile f(target);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("untouched") == 9);
    f.close();
    QVERIFY(QFile::link(target, copy));
    type(doc, "secret");
    QTRY_COMPARE(modeOf(copy), 0600);
    w->recovery().waitForWrites();
    QCOMPARE(readCopy(copy), contentOf(*doc));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("untouched"));
    QCOMPARE(modeOf(folder()), 0700);
}

void TestRecovery::startAndRestore(qint64 childPid) {
    auto w = startMain();
    closeChooser();
    Answers answers;
    answers.next = {Answer::Restore};
    w->OfferRecovery();
    QCOMPARE(answers.questions.size(), 1);
    verifyRestored(*w, childPid, answers.questions.first());
}

void TestRecovery::verifyRestored(frmMain& w, qint64 childPid, const DialogRequest& question) {
    const RecoveryContent& c = childDocument();
    QCOMPARE(question.buttons, (QList<Answer>{Answer::Restore, Answer::Discard}));
    QCOMPARE(question.defaultButton, Answer::Restore);
    QVERIFY2(question.text.contains(c.caption), qPrintable(question.text));
    QVERIFY2(question.text.contains(c.path), qPrintable(question.text));
    frmDocument* doc = w.activeDocument();
    QCOMPARE(w.documents().size(), 2);
    QCOMPARE(doc->rtfText->text().size(), c.text.size());
    QCOMPARE(doc->rtfText->text(), c.text);
    QCOMPARE(doc->FilePath, c.path);
    QCOMPARE(doc->windowTitle(), c.caption);
    QCOMPARE(doc->Encoding, c.encoding);
    QVERIFY(doc->IsModified());
    // Taken over: the copy is this process's now, and the child left nothing behind.
    QCOMPARE(copiesOf(childPid), QStringList());
    QVERIFY(!QFile::exists(folder() + QStringLiteral("/instance-%1.lock").arg(childPid)));
    QCOMPARE(QFileInfo(w.recovery().copyPathOf(*doc)).fileName(),
             copiesOf(QCoreApplication::applicationPid()).value(0));
    QCOMPARE(readCopy(w.recovery().copyPathOf(*doc)), c);
}

void TestRecovery::killedInstanceIsRestored() {
    qint64 pid = 0;
    {
        Child child("kill");
        QVERIFY2(child.waitForLine("ready"), child.output.constData());
        pid = child.pid();
        QCOMPARE(copiesOf(pid).size(), 1);
        child.signal(SIGKILL);
        QVERIFY(child.waitForEnd());
        QCOMPARE(child.process.exitStatus(), QProcess::CrashExit);
    }
    startAndRestore(pid);
}

void TestRecovery::runningInstanceIsNotOffered() {
    Child child("kill");
    QVERIFY2(child.waitForLine("ready"), child.output.constData());
    const QStringList copies = copiesOf(child.pid());
    QCOMPARE(copies.size(), 1);
    auto w = startMain();
    closeChooser();
    Answers answers;
    answers.next = {Answer::Discard};
    w->OfferRecovery();
    QCOMPARE(answers.questions.size(), 0);
    QCOMPARE(copiesOf(child.pid()), copies);

    // Once it has ended its copy is offered; Discard deletes it and opens nothing.
    child.signal(SIGKILL);
    QVERIFY(child.waitForEnd());
    w->OfferRecovery();
    QCOMPARE(answers.questions.size(), 1);
    QVERIFY(answers.questions.first().text.contains(childDocument().caption));
    QCOMPARE(copiesOf(child.pid()), QStringList());
    QCOMPARE(w->documents().size(), 1);
    // Nothing is left to offer.
    w->OfferRecovery();
    QCOMPARE(answers.questions.size(), 1);
}

void TestRecovery::endSignalKeepsTheWork_data() {
    QTest::addColumn<int>("signo");
    QTest::addColumn<bool>("minimised");
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
    QTest::newRow("SIGTERM while minimised") << int(SIGTERM) << true;
}

void TestRecovery::endSignalKeepsTheWork() {
    QFETCH(int, signo);
    QFETCH(bool, minimised);
    qint64 pid = 0;
    {
        Child child(minimised ? "end-minimised" : "end");
        QVERIFY2(child.waitForLine("ready"), child.output.constData());
        pid = child.pid();
        // Its writes wait for the end: the signal has to write the copy.
        QCOMPARE(copiesOf(pid), QStringList());
        child.signal(signo);
        QVERIFY(child.waitForEnd());
        QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.process.exitCode(), 128 + signo);
        QVERIFY2(!child.output.contains("asked:"), child.output.constData());
        QVERIFY2(child.output.contains(QByteArray("ended ") + QByteArray::number(128 + signo)),
                 child.output.constData());
        QCOMPARE(copiesOf(pid).size(), 1);
        // The window's place and size are stored as closing it stores them: not while minimised.
        const QStringList place = child.lines("place");
        QCOMPARE(place.size(), 1);
        const QStringList expected =
            minimised ? QStringList(4, QStringLiteral("<absent>")) : place.first().split(u' ');
        QCOMPARE((QStringList{stored("MainLeft"), stored("MainTop"), stored("MainWidth"),
                              stored("MainHeight")}),
                 expected);
    }
    startAndRestore(pid);
}

void TestRecovery::unreadableCopiesStayUntilDiscarded_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("restore") << int(Answer::Restore);
    QTest::newRow("discard") << int(Answer::Discard);
}

void TestRecovery::unreadableCopiesStayUntilDiscarded() {
    QFETCH(int, answer);
    const RecoveryContent kept{
        QString(), QStringLiteral("Document 7"), {}, QStringLiteral("<p>kept</p>")};
    const QString damaged = folder() + QStringLiteral("/%1-1.copy").arg(NoSuchPid);
    const QString whole = folder() + QStringLiteral("/%1-2.copy").arg(NoSuchPid);
    for (const auto& [path, bytes] : {std::pair{damaged, platform::encodeRecovery(kept).chopped(3)},
                                      std::pair{whole, platform::encodeRecovery(kept)}}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    auto w = startMain();
    closeChooser();
    Answers answers;
    answers.next = {Answer(answer)};
    w->OfferRecovery();
    QCOMPARE(answers.questions.size(), 1);
    const QString text = answers.questions.first().text;
    QVERIFY2(text.contains("cannot be read") && text.contains(damaged), qPrintable(text));
    QVERIFY2(text.contains("Document 7"), qPrintable(text));
    QVERIFY(!QFile::exists(whole));
    QCOMPARE(QFile::exists(damaged), answer == int(Answer::Restore));
    QCOMPARE(w->documents().size(), answer == int(Answer::Restore) ? 2 : 1);
    if (answer == int(Answer::Restore)) {
        QCOMPARE(w->activeDocument()->rtfText->text(), kept.text);
        QVERIFY(w->activeDocument()->IsModified());
    }
}

void TestRecovery::unsafeFoldersKeepTheWorkOrSaySo_data() {
    QTest::addColumn<QString>("home");    // "cache" or "state"
    QTest::addColumn<QString>("at");      // the planted path in it
    QTest::addColumn<QString>("planted"); // "open", "foreign" or "link"
    QTest::addColumn<bool>("kept");
    QTest::newRow("cache folder open to others") << "cache"
                                                 << "NordigHTML"
                                                 << "open" << true;
    QTest::newRow("cache folder of another user") << "cache"
                                                  << "NordigHTML"
                                                  << "foreign" << true;
    QTest::newRow("old recovery folder a link") << "cache"
                                                << "NordigHTML/recovery"
                                                << "link" << true;
    QTest::newRow("state folder open to others") << "state"
                                                 << "NordigHTML"
                                                 << "open" << true;
    QTest::newRow("state folder of another user") << "state"
                                                  << "NordigHTML"
                                                  << "foreign" << false;
    QTest::newRow("state folder a link") << "state"
                                         << "NordigHTML"
                                         << "link" << false;
    QTest::newRow("recovery folder a link") << "state"
                                            << "NordigHTML/recovery"
                                            << "link" << false;
}

void TestRecovery::unsafeFoldersKeepTheWorkOrSaySo() {
    QFETCH(QString, home);
    QFETCH(QString, at);
    QFETCH(QString, planted);
    QFETCH(bool, kept);
    if (planted == "foreign" && ::geteuid() != 0)
        QSKIP("only the superuser can give a folder to another user");
    // Both starts in homes of their own, as a user whose folders a sudo run or a link changed.
    QTemporaryDir homes, elsewhere;
    const QHash<QString, QString> vars{{"XDG_CACHE_HOME", homes.filePath("cache")},
                                       {"XDG_STATE_HOME", homes.filePath("state")}};
    const QString target = homes.filePath(home + '/' + at);
    const QByteArray native = QFile::encodeName(target);
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    if (planted == "link") {
        QVERIFY(QFile::link(elsewhere.path(), target));
    } else {
        QVERIFY(QDir().mkpath(target));
        QCOMPARE(::chmod(native.constData(), planted == "open" ? 0755 : 0700), 0);
        if (planted == "foreign") QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
    }
    const QString copies = homes.filePath("state/NordigHTML/recovery");
    const QString told = QStringLiteral("Unsaved work will not be recovered");

    qint64 pid = 0;
    {
        Child first("kill", vars);
        QVERIFY2(first.waitForLine("ready"), first.output.constData());
        pid = first.pid();
        if (kept) {
            QCOMPARE(first.lines("told"), QStringList());
            QCOMPARE(first.lines("status"), QStringList());
            QCOMPARE(QDir(copies).entryList({QStringLiteral("%1-*.copy").arg(pid)}).size(), 1);
            QCOMPARE(modeOf(copies), 0700);
            QCOMPARE(modeOf(QFileInfo(copies).path()), 0700);
        } else {
            // Once, in a message and in the status bar, naming what is wrong.
            const QStringList messages = first.lines("told");
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().contains(told) && messages.first().contains(target),
                     qPrintable(messages.first()));
            QCOMPARE(first.lines("status"), QStringList{told});
        }
        QVERIFY(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
        first.signal(SIGKILL);
        QVERIFY(first.waitForEnd());
    }
    // The next start finds the work, or says again that it keeps none.
    Child next("offer", vars);
    QVERIFY(next.waitForEnd());
    QCOMPARE(next.process.exitCode(), 0);
    if (kept) {
        QCOMPARE(next.lines("asked").size(), 1);
        QCOMPARE(next.lines("restored"), QStringList{childDocument().caption});
        QCOMPARE(QDir(copies).entryList({QStringLiteral("%1-*.copy").arg(pid)}), QStringList());
    } else {
        QCOMPARE(next.lines("told").size(), 1);
        QCOMPARE(next.lines("asked"), QStringList());
    }
}

void TestRecovery::copiesOfAnEarlierVersionAreOfferedOnce_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("restore") << int(Answer::Restore);
    QTest::newRow("discard") << int(Answer::Discard);
}

void TestRecovery::copiesOfAnEarlierVersionAreOfferedOnce() {
    QFETCH(int, answer);
    // Where the versions before kept them: the cache's own folder, owner-only.
    const QString old = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                        "/NordigHTML/recovery";
    QVERIFY(QDir().mkpath(old));
    QCOMPARE(::chmod(QFile::encodeName(old).constData(), 0700), 0);
    QVERIFY(old != folder());
    const QString oldCopy = old + QStringLiteral("/%1-1.copy").arg(NoSuchPid);
    QFile f(oldCopy);
    const QByteArray bytes = platform::encodeRecovery(childDocument());
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    f.close();

    auto w = startMain();
    closeChooser();
    Answers answers;
    answers.next = {Answer(answer)};
    w->OfferRecovery();
    QCOMPARE(answers.questions.size(), 1);
    QVERIFY(!QFile::exists(oldCopy));
    if (answer == int(Answer::Restore)) {
        verifyRestored(*w, NoSuchPid, answers.questions.first());
    } else {
        QCOMPARE(w->documents().size(), 1);
        QCOMPARE(copiesOf(QCoreApplication::applicationPid()), QStringList());
    }
    // Offered once: the next look finds nothing, and the emptied folder is gone.
    w->OfferRecovery();
    QCOMPARE(answers.questions.size(), 1);
    QVERIFY(!QFileInfo::exists(old));
}

void TestRecovery::folderLostWhileRunningIsToldOnce() {
    auto w = startMain();
    closeChooser();
    frmDocument* doc = w->activeDocument();
    const QString copy = w->recovery().copyPathOf(*doc);
    type(doc, "a");
    QTRY_VERIFY(QFile::exists(copy));
    w->recovery().waitForWrites();
    QVERIFY(!w->findChild<QLabel*>(QStringLiteral("sbRecoveryOff")));

    // The folder is moved away and a link put in its place: the next writes fail.
    QTemporaryDir elsewhere;
    const QString away = folder() + ".away";
    QVERIFY(QFile::rename(folder(), away));
    auto restore = qScopeGuard([&] {
        QFile::remove(folder());
        QFile::rename(away, folder());
    });
    QVERIFY(QFile::link(elsewhere.path(), folder()));
    Answers answers;
    for (const char* keys : {"b", "c"}) {
        type(doc, keys);
        QTest::qWait(60);
        w->recovery().waitForWrites();
        QCoreApplication::processEvents();
    }
    QCOMPARE(answers.messages.size(), 1);
    QVERIFY2(answers.messages.first().text.contains("Unsaved work will not be recovered") &&
                 answers.messages.first().text.contains("symbolic link"),
             qPrintable(answers.messages.first().text));
    const auto* off = w->findChild<QLabel*>(QStringLiteral("sbRecoveryOff"));
    QVERIFY(off && off->isVisible());
    QVERIFY(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

void TestRecovery::restoredTextIsWhereItsHistoryStarts() {
    const QString copy = folder() + QStringLiteral("/%1-1.copy").arg(NoSuchPid);
    QFile f(copy);
    const QByteArray bytes = platform::encodeRecovery(childDocument());
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    f.close();
    auto w = startMain();
    closeChooser();
    Answers answers;
    answers.next = {Answer::Restore};
    w->OfferRecovery();
    QCOMPARE(answers.questions.size(), 1);
    frmDocument* doc = w->activeDocument();
    QCOMPARE(doc->rtfText->text(), childDocument().text);
    // Unsaved, but with nothing to undo into: not even its colouring.
    QVERIFY(doc->IsModified());
    QVERIFY(!doc->rtfText->isUndoAvailable());
}

NORDIG_TEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
