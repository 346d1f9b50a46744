// Editors measured side by side on a real X display: each start gets an Xvfb of its own, with
// openbox, a session bus, HOME and XDG_RUNTIME_DIR of its own, so no start hands its files to
// another. A window's paints are seen through XDamage on its top-level, keys go in through XTest.
//
//   bench_screen [--runs N] [--keys N] [--idle SECONDS] [--page FILE] [--only RUN]
//                LABEL=COMMAND...
//
// Each COMMAND is split at spaces; the page files are added after it. Figures are medians. A
// LABEL starting "nordightml" also has its first preview measured (F12). --only small, large,
// many or preview makes one of the runs alone.

#include "PageFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <set>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = QElapsedTimer;

struct Editor {
    QString label;
    QStringList command;
};

struct Options {
    int runs = 5;
    int keys = 15;
    int idleSeconds = 10;
    QString page;
    QString only; // one of the runs alone: small, large, many or preview
    std::vector<Editor> editors;
};

// One figure's samples for one editor.
using Samples = std::vector<double>;

double median(Samples s) {
    if (s.empty()) return -1;
    std::sort(s.begin(), s.end());
    const size_t n = s.size();
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

int ignoreXErrors(Display*, XErrorEvent*) {
    return 0; // windows come and go under us; a damage on a window gone is no fault
}

// CPU time the process has used, in ms.
double cpuMs(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = f.readAll();
    // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / sysconf(_SC_CLK_TCK);
}

double rssMiB(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toDouble() / 1024;
    return -1;
}

// Ends a process this program started: politely, then for certain.
void endProcess(QProcess& p) {
    const qint64 pid = p.processId();
    if (pid <= 0) return;
    ::kill(pid_t(pid), SIGTERM);
    if (!p.waitForFinished(2000)) {
        ::kill(pid_t(pid), SIGKILL);
        p.waitForFinished(2000);
    }
}

// A display of its own with a window manager and session bus, and the editor started on it.
class Session {
public:
    ~Session() { stop(); }

    bool start(const QStringList& command) {
        if (!dir.isValid()) return false;
        QDir(dir.path()).mkpath(QStringLiteral("home"));
        QDir(dir.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                       QFileDevice::WriteOwner |
                                                                       QFileDevice::ExeOwner);
        if (!startDisplay()) return false;
        env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
              "XDG_STATE_HOME", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "SESSION_MANAGER"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("DISPLAY"), displayName);
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        if (!startHelpers()) return false;

        display = XOpenDisplay(displayName.toLatin1().constData());
        if (!display) return false;
        XSetErrorHandler(ignoreXErrors);
        int error = 0;
        if (!XDamageQueryExtension(display, &damageEvent, &error)) return false;
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);

        editor.setProcessEnvironment(env);
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.setStandardOutputFile(QProcess::nullDevice());
        launched.start();
        editor.start(command.first(), command.mid(1));
        return editor.waitForStarted(5000);
    }

    qint64 pid() const { return editor.processId(); }
    // Started just before the editor was.
    const Clock& launchClock() const { return launched; }

    // Reads X events until the editor's windows are damaged or `ms` pass; the time of the first
    // damage (ms on `clock`), or nothing.
    std::optional<double> waitDamage(int ms, const Clock& clock) {
        Clock waited;
        waited.start();
        for (;;) {
            while (XPending(display)) {
                XEvent e;
                XNextEvent(display, &e);
                if (handle(e)) return clock.nsecsElapsed() / 1e6;
            }
            const int left = ms - int(waited.elapsed());
            if (left <= 0) return std::nullopt;
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            ::poll(&fd, 1, left);
        }
    }

    // Lets `ms` pass, reading X events meanwhile.
    void idle(int ms) {
        Clock c;
        c.start();
        while (c.elapsed() < ms)
            waitDamage(int(ms - c.elapsed()), c);
    }

    // Waits until the editor has settled: under 10 % of a core over a third of a second.
    void waitCalm(int maxMs) {
        Clock c;
        c.start();
        while (c.elapsed() < maxMs) {
            const double before = cpuMs(pid());
            idle(330);
            if (cpuMs(pid()) - before < 33) return;
        }
    }

    void key(KeySym sym, KeySym modifier = NoSymbol) {
        const KeyCode mod = modifier == NoSymbol ? 0 : XKeysymToKeycode(display, modifier);
        const KeyCode code = XKeysymToKeycode(display, sym);
        if (mod) XTestFakeKeyEvent(display, mod, True, 0);
        XTestFakeKeyEvent(display, code, True, 0);
        XTestFakeKeyEvent(display, code, False, 0);
        if (mod) XTestFakeKeyEvent(display, mod, False, 0);
        XFlush(display);
    }

    // Pixels damaged on the editor's windows since the last call.
    double takeDamagedPixels() { return std::exchange(damagedPixels, 0.0); }

    void stop() {
        endProcess(editor);
        if (display) XCloseDisplay(display);
        display = nullptr;
        endProcess(windowManager);
        endProcess(bus);
        endProcess(server);
    }

private:
    bool startDisplay() {
        // A display number no other server holds; each session takes the next.
        static int next = 300 + int(getpid() % 200) * 5;
        for (int tries = 0; tries < 50; ++tries, ++next) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(next)) ||
                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(next)))
                continue;
            displayName = QStringLiteral(":%1").arg(next++);
            server.setProcessChannelMode(QProcess::MergedChannels);
            server.setStandardOutputFile(QProcess::nullDevice());
            server.start(QStringLiteral("Xvfb"),
                         {displayName, QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")});
            if (!server.waitForStarted(5000)) return false;
            for (int i = 0; i < 100; ++i) {
                if (Display* d = XOpenDisplay(displayName.toLatin1().constData())) {
                    XCloseDisplay(d);
                    return true;
                }
                QThread::msleep(50);
            }
            return false;
        }
        return false;
    }

    bool startHelpers() {
        const QString busAddress =
            QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("run/bus"));
        bus.setProcessEnvironment(env);
        bus.setStandardOutputFile(QProcess::nullDevice());
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--address=") + busAddress});
        if (!bus.waitForStarted(5000)) return false;
        for (int i = 0; i < 100 && !QFile::exists(dir.filePath(QStringLiteral("run/bus"))); ++i)
            QThread::msleep(20);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);

        windowManager.setProcessEnvironment(env);
        windowManager.setProcessChannelMode(QProcess::MergedChannels);
        windowManager.setStandardOutputFile(QProcess::nullDevice());
        windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!windowManager.waitForStarted(5000)) return false;
        // The manager is up once it names itself on the root window.
        Display* d = XOpenDisplay(displayName.toLatin1().constData());
        if (!d) return false;
        const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
        bool up = false;
        for (int i = 0; i < 200 && !up; ++i) {
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType,
                                   &type, &format, &count, &after, &data) == Success &&
                count > 0)
                up = true;
            if (data) XFree(data);
            if (!up) QThread::msleep(25);
        }
        XCloseDisplay(d);
        QThread::msleep(200); // openbox's first redraws of the root are not the editor's
        return up;
    }

    // True for a damage to one of the editor's managed windows.
    bool handle(const XEvent& e) {
        if (e.type == CreateNotify && !e.xcreatewindow.override_redirect) {
            // Watched from creation, so the first paint after the manager maps it is seen.
            XDamageCreate(display, e.xcreatewindow.window, XDamageReportRawRectangles);
            created.insert(e.xcreatewindow.window);
        } else if (e.type == ReparentNotify) {
            // The windows the manager takes into a frame are the editor's top-levels.
            if (created.count(e.xreparent.window) &&
                e.xreparent.parent != DefaultRootWindow(display))
                managed.insert(e.xreparent.window);
        } else if (e.type == damageEvent + XDamageNotify) {
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
            if (!managed.count(d.drawable)) return false;
            damagedPixels += double(d.area.width) * d.area.height;
            return double(d.area.width) * d.area.height >= smallestCounted;
        }
        return false;
    }

    QTemporaryDir dir;
    QString displayName;
    QProcessEnvironment env;
    QProcess server, bus, windowManager, editor;
    Display* display = nullptr;
    int damageEvent = 0;
    std::set<Window> created, managed;
    Clock launched;
    double damagedPixels = 0;

public:
    // Damage smaller than this many pixels is read but not waited for (a clock's tick).
    double smallestCounted = 0;
};

struct Figures {
    QMap<QString, Samples> byName;
    void add(const QString& name, std::optional<double> v) {
        if (v) byName[name].push_back(*v);
    }
};

const char* const StartUp = "start-up to first paint, ms";
const char* const KeySmall = "key on a 2 KB page, to the screen, ms";
const char* const KeyLarge = "key at the end of the 8.6 MB page, ms";
const char* const LargeShown = "8.6 MB page: first paint, ms";
const char* const Memory = "memory with the 2 KB page, MiB";
const char* const IdleCpu = "idle CPU over the idle time, ms";
const char* const IdleDamage = "damage over the idle time";
const char* const ManyPages = "50 pages on the command line: first paint, ms";
const char* const PreviewShown = "first preview (F12): until the screen settles, ms";
const char* const PreviewIdleCpu = "idle CPU after a preview, ms";
const char* const PreviewKey = "key on the 2 KB page after a preview, ms";

// Keys typed into the focused text, each timed to the first damage it causes. A key goes in
// just after a caret blink's damage, so the next blink cannot be taken for it.
void measureKeys(Session& s, int keys, Samples& out) {
    s.key(XK_End, XK_Control_L);
    s.waitCalm(20000);
    for (int i = 0; i < keys; ++i) {
        Clock none;
        none.start();
        s.waitDamage(700, none);
        s.idle(5);
        Clock sent;
        sent.start();
        s.key(XK_x);
        if (const auto t = s.waitDamage(2000, sent)) out.push_back(*t);
        s.waitCalm(5000);
    }
}

void cannotStart(const Editor& e) {
    std::fprintf(stderr, "cannot start %s with its display\n", qPrintable(e.label));
}

void runSmall(const Editor& e, const Options& o, const QString& small, Figures& f) {
    Session s;
    if (!s.start(e.command + QStringList{small})) return cannotStart(e);
    const auto painted = s.waitDamage(30000, s.launchClock());
    f.add(QString::fromLatin1(StartUp), painted);
    if (!painted) return;
    s.waitCalm(10000);
    f.add(QString::fromLatin1(Memory), rssMiB(s.pid()));
    const double before = cpuMs(s.pid());
    s.takeDamagedPixels();
    s.idle(o.idleSeconds * 1000);
    f.add(QString::fromLatin1(IdleCpu), cpuMs(s.pid()) - before);
    f.add(QString::fromLatin1(IdleDamage), s.takeDamagedPixels() / 1e6);
    measureKeys(s, o.keys, f.byName[QString::fromLatin1(KeySmall)]);
}

// This program only: F12 shows the preview, timed to the last damage before a second of calm;
// F12 again goes back to the text, where idle CPU and keys are measured once more.
void runPreview(const Editor& e, const Options& o, const QString& small, Figures& f) {
    Session s;
    if (!s.start(e.command + QStringList{small})) return cannotStart(e);
    if (!s.waitDamage(30000, s.launchClock())) return;
    s.waitCalm(10000);
    s.key(XK_Escape); // the template chooser
    s.waitCalm(5000);
    Clock sent;
    sent.start();
    s.key(XK_F12);
    std::optional<double> last;
    // The status bar's clock ticks every second: its ticks and caret blinks are no preview
    // coming in.
    s.smallestCounted = 5000;
    while (const auto t = s.waitDamage(1000, sent)) {
        last = t;
        if (sent.elapsed() > 30000) break;
    }
    s.smallestCounted = 0;
    f.add(QString::fromLatin1(PreviewShown), last);
    s.key(XK_F12);
    s.waitCalm(10000);
    const double before = cpuMs(s.pid());
    s.idle(o.idleSeconds * 1000);
    f.add(QString::fromLatin1(PreviewIdleCpu), cpuMs(s.pid()) - before);
    measureKeys(s, o.keys, f.byName[QString::fromLatin1(PreviewKey)]);
}

void runLarge(const Editor& e, const Options& o, const QString& large, Figures& f) {
    Session s;
    if (!s.start(e.command + QStringList{large})) return cannotStart(e);
    const auto painted = s.waitDamage(60000, s.launchClock());
    f.add(QString::fromLatin1(LargeShown), painted);
    if (!painted) return;
    s.waitCalm(60000);
    measureKeys(s, o.keys, f.byName[QString::fromLatin1(KeyLarge)]);
}

void runMany(const Editor& e, const QStringList& pages, Figures& f) {
    Session s;
    if (!s.start(e.command + pages)) return cannotStart(e);
    f.add(QString::fromLatin1(ManyPages), s.waitDamage(60000, s.launchClock()));
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (a == QLatin1String("--runs") && hasValue)
            o.runs = atoi(argv[++i]);
        else if (a == QLatin1String("--keys") && hasValue)
            o.keys = atoi(argv[++i]);
        else if (a == QLatin1String("--idle") && hasValue)
            o.idleSeconds = atoi(argv[++i]);
        else if (a == QLatin1String("--page") && hasValue)
            o.page = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--only") && hasValue)
            o.only = QString::fromLocal8Bit(argv[++i]);
        else if (a.contains(QLatin1Char('='))) {
            const qsizetype eq = a.indexOf(QLatin1Char('='));
            Editor e{a.left(eq), a.mid(eq + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)};
            if (e.command.isEmpty()) return false;
            o.editors.push_back(e);
        } else
            return false;
    }
    return !o.editors.empty() && o.runs > 0;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    o.page = qEnvironmentVariable("NORDIG_PAGE", QStringLiteral(NORDIG_DEFAULT_PAGE));
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s [--runs N] [--keys N] [--idle SECONDS] [--page FILE] "
                     "[--only RUN] LABEL=COMMAND...\n",
                     argv[0]);
        return 2;
    }
    QString error;
    const QByteArray page = bench::readPageBytes(o.page, &error);
    if (page.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir pages;
    // The small page ends at a line's end, the large one is the page repeated to 8.6 MB.
    const QByteArray smallText = page.left(page.lastIndexOf('\n', 2048) + 1);
    const QString small = pages.filePath(QStringLiteral("small.html"));
    const QString large = pages.filePath(QStringLiteral("large.html"));
    QStringList many;
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    bool written = write(small, smallText) && write(large, bench::repeatTo(page, 8600 * 1024));
    for (int i = 1; i <= 50; ++i) {
        many << pages.filePath(QStringLiteral("page%1.html").arg(i, 2, 10, QLatin1Char('0')));
        written = written && write(many.last(), smallText);
    }
    if (!written) {
        std::fprintf(stderr, "cannot write the pages\n");
        return 1;
    }

    std::vector<Figures> figures(o.editors.size());
    for (int run = 0; run < o.runs; ++run) {
        // Editors take turns, each start fresh, so a slow spell of the machine falls on all.
        for (size_t i = 0; i < o.editors.size(); ++i) {
            const size_t k = (i + size_t(run)) % o.editors.size();
            std::fprintf(stderr, "run %d: %s\n", run + 1, qPrintable(o.editors[k].label));
            auto wanted = [&o](const char* run) {
                return o.only.isEmpty() || o.only == QLatin1String(run);
            };
            if (wanted("small")) runSmall(o.editors[k], o, small, figures[k]);
            if (wanted("large")) runLarge(o.editors[k], o, large, figures[k]);
            if (wanted("many")) runMany(o.editors[k], many, figures[k]);
            if (wanted("preview") && o.editors[k].label.startsWith(QLatin1String("nordightml")))
                runPreview(o.editors[k], o, small, figures[k]);
        }
    }

    std::printf("| figure, median |");
    for (const Editor& e : o.editors)
        std::printf(" %s |", qPrintable(e.label));
    std::printf("\n|---|");
    for (size_t i = 0; i < o.editors.size(); ++i)
        std::printf("---|");
    std::printf("\n");
    for (const char* name : {StartUp, KeySmall, KeyLarge, LargeShown, Memory, IdleCpu, IdleDamage,
                             ManyPages, PreviewShown, PreviewIdleCpu, PreviewKey}) {
        QString row = QString::fromLatin1(name);
        if (name == IdleCpu)
            row = QStringLiteral("idle CPU over %1 s, caret blinking, ms").arg(o.idleSeconds);
        if (name == PreviewIdleCpu)
            row = QStringLiteral("idle CPU over %1 s after a preview, ms").arg(o.idleSeconds);
        if (name == IdleDamage)
            row = QStringLiteral("pixels damaged over those %1 s, millions").arg(o.idleSeconds);
        std::printf("| %s |", qPrintable(row));
        for (const Figures& f : figures) {
            const Samples s = f.byName.value(QString::fromLatin1(name));
            if (s.empty())
                std::printf(" – |");
            else
                std::printf(" %.1f (%zu) |", median(s), s.size());
        }
        std::printf("\n");
    }
    // Each start's figure beside the median, so a spread shows (keys are many a start: left out).
    for (size_t i = 0; i < figures.size(); ++i)
        for (const char* name :
             {StartUp, LargeShown, Memory, IdleCpu, ManyPages, PreviewShown, PreviewIdleCpu}) {
            Samples s = figures[i].byName.value(QString::fromLatin1(name));
            std::sort(s.begin(), s.end());
            std::fprintf(stderr, "%s, %s:", qPrintable(o.editors[i].label), name);
            for (double v : s)
                std::fprintf(stderr, " %.1f", v);
            std::fprintf(stderr, "\n");
        }
    return 0;
}
