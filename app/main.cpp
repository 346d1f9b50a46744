// Program entry: the main window is created, loaded, then shown.

#include "app/frmMain.h"
#include "platform/Environment.h"

#include <QApplication>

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
    return app.exec();
}
