// Program entry: the command line is read, files go to a running instance when one takes them,
// else the main window is created, loaded, shown and opens the files.

#include "app/CommandLineFiles.h"
#include "app/SessionEnd.h"
#include "app/SingleInstance.h"
#include "app/Version.h"
#include "app/frmFrontEdit.h"
#include "app/frmMain.h"
#include "commands/OpenFile.h"
#include "platform/Environment.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

void describeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("An editor for HTML source. Each FILE opens in a document window of its "
                       "own; while NordigHTML runs, the files open in the running one."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Files to open."),
                                 QStringLiteral("[FILE...]"));
}

// --help and --version print and end: they need no display, and get a plain application.
bool onlyPrints(QCommandLineParser& parser, int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return parser.parse(args) &&
           (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")) ||
            parser.isSet(QStringLiteral("version")));
}

} // namespace

int main(int argc, char** argv) {
    platform::prepareProcessEnvironment();
    // The settings store names organisation and application itself (platform/Settings.h).
    QCoreApplication::setOrganizationName(QStringLiteral("NordigHTML"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("nordightml.org"));
    QCoreApplication::setApplicationName(QString::fromLatin1(frmMain::AppTitle));
    QCoreApplication::setApplicationVersion(QStringLiteral(NORDIG_VERSION));

    QCommandLineParser parser;
    describeCommandLine(parser);
    const std::unique_ptr<QCoreApplication> app =
        onlyPrints(parser, argc, argv) ? std::make_unique<QCoreApplication>(argc, argv)
                                       : std::make_unique<QApplication>(argc, argv);
    parser.process(*app); // --help, --version and a wrong option end here
    if (!qobject_cast<QApplication*>(app.get())) return 0;
    QStringList refused;
    const QStringList files = app::AbsolutePaths(parser.positionalArguments(), {}, &refused);

    // A running instance takes the files and comes to the front; this start is then done, and
    // says here what it could not hand over.
    if (!files.isEmpty() && app::HandOverToRunningInstance(files)) {
        for (const QString& r : refused)
            std::fprintf(stderr, "%s\n", qPrintable(r));
        return 0;
    }

    // The desktop file and the icon the program is installed with (cmake --install).
    QGuiApplication::setDesktopFileName(QStringLiteral(NORDIG_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/" NORDIG_APP_ID ".svg")));
    // The program ends with its main window, whatever tool windows are still open.
    QApplication::setQuitOnLastWindowClosed(false);

    // Started with files, it shows no template chooser: neither Document 1's load step nor the
    // end of the start-up shows one, nor do the windows the files open in.
    std::optional<frmFrontEdit::Hold> noChooser;
    if (!files.isEmpty() || !refused.isEmpty()) noChooser.emplace();

    frmMain main;
    QObject::connect(&main, &frmMain::unloaded, app.get(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Files a later start hands over open here (app/SingleInstance.h).
    app::InstanceServer server;
    QObject::connect(&server, &app::InstanceServer::filesHandedOver, &main,
                     [&main](const QStringList& paths) { app::OpenHandedOverFiles(main, paths); });
    server.listen();
    // A window on its way out takes no more files.
    QObject::connect(&main, &frmMain::unloaded, &server, &app::InstanceServer::close);

    main.Form_Load();
    main.show();
    // Logging out, SIGTERM and SIGHUP: every document with unsaved changes is written to its
    // recovery copy at once, the window's geometry is stored and nothing is asked; a signal then
    // ends the program, the copies kept for the next start (app/SessionEnd.h).
    app::KeepWorkAtSessionEnd(main);
    // The command line's files, then the copies an instance left behind when it crashed, was
    // killed or lost its session, from inside the event loop: a signal during a message or the
    // question must be able to end that loop. The question comes after the files' message.
    QTimer::singleShot(0, &main, [&main, &noChooser, files, refused] {
        app::OpenFilesWithOneMessage(main, files, refused, false, [&main, &noChooser] {
            main.OfferRecovery();
            noChooser.reset();
        });
    });
    return app->exec();
}
