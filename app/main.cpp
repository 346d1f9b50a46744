// Program entry: the main window is created, loaded, then shown.

#include "app/SessionEnd.h"
#include "app/frmMain.h"
#include "platform/Environment.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    platform::prepareProcessEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(frmMain::AppTitle));
    // The program ends with its main window, whatever tool windows are still open.
    QApplication::setQuitOnLastWindowClosed(false);

    frmMain main;
    QObject::connect(&main, &frmMain::unloaded, &app, &QApplication::quit, Qt::QueuedConnection);
    main.Form_Load();
    main.show();
    // Logging out, SIGTERM and SIGHUP: every document with unsaved changes is written to its
    // recovery copy at once and nothing is asked; a signal then ends the program, the copies kept
    // for the next start (app/SessionEnd.h).
    app::KeepWorkAtSessionEnd(main.recovery());
    // Copies an instance left behind when it crashed, was killed or lost its session, offered
    // from inside the event loop: a signal during the question must be able to end that loop.
    QTimer::singleShot(0, &main, &frmMain::OfferRecovery);
    return app.exec();
}
