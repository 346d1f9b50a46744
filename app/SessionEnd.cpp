#include "app/SessionEnd.h"

#include "app/DocumentRecovery.h"
#include "app/frmMain.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {

// A signal handler may do next to nothing: it writes the signal's number into a pipe, and the
// event loop, watching the pipe's other end, does the work.
int s_pipe[2] = {-1, -1};

extern "C" void onEndSignal(int signo) {
    const int saved = errno;
    const unsigned char code = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(s_pipe[1], &code, 1);
    errno = saved;
}

bool catchEndSignals() {
    if (s_pipe[0] >= 0) return true;
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("SIGTERM and SIGHUP are not caught: no pipe for them");
        return false;
    }
    struct sigaction sa {};
    sa.sa_handler = onEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
    return true;
}

} // namespace

void KeepWorkAtSessionEnd(frmMain& main) {
    DocumentRecovery& recovery = main.recovery();
    // The copies first: they are what cannot be had again.
    auto keepWork = [&main, &recovery] {
        recovery.writeAllNow();
        main.Form_Unload();
    };
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, &recovery,
                     [keepWork](QSessionManager& manager) {
                         keepWork();
                         // Never asking for interaction and releasing the manager tells it the
                         // session may go on at once.
                         manager.release();
                     });

    if (!catchEndSignals()) return;
    auto* notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, &recovery);
    QObject::connect(notifier, &QSocketNotifier::activated, &recovery, [keepWork, &recovery] {
        unsigned char code = 0;
        while (::read(s_pipe[0], &code, 1) == 1) {
        }
        keepWork();
        recovery.keepCopies();
        // exit, not quit: quit closes the windows first, and they would ask about their changes.
        QCoreApplication::exit(128 + code);
    });
}

} // namespace app
