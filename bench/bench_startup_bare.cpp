// A bare QMainWindow's start-up, for bench_startup to time against the program's: it says
// "painted" at the window's first paint and ends.
//
//   bench_startup_bare              an empty QMainWindow
//   bench_startup_bare --furnished  one carrying what any editor's window carries: a menu bar,
//                                   a toolbar of the style's icons, a status bar with text and
//                                   an MDI area with one text control holding a page

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <cstdio>
#include <cstring>

namespace {
class Bare : public QMainWindow {
protected:
    void paintEvent(QPaintEvent* e) override {
        QMainWindow::paintEvent(e);
        if (m_done) return;
        m_done = true;
        std::printf("painted\n");
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    bool m_done = false;
};

void furnish(QMainWindow& window) {
    for (const char* title : {"&File", "&Edit", "&View", "&Insert", "&Window", "&Help"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        for (int i = 0; i < 10; ++i)
            menu->addAction(QStringLiteral("Item %1").arg(i));
    }
    QToolBar* bar = window.addToolBar(QStringLiteral("Tools"));
    const QStyle::StandardPixmap icons[] = {
        QStyle::SP_FileIcon,           QStyle::SP_DialogOpenButton,  QStyle::SP_DialogSaveButton,
        QStyle::SP_BrowserReload,      QStyle::SP_TitleBarMaxButton, QStyle::SP_DirHomeIcon,
        QStyle::SP_MessageBoxQuestion, QStyle::SP_ComputerIcon};
    for (QStyle::StandardPixmap icon : icons)
        bar->addAction(window.style()->standardIcon(icon), QStringLiteral("Tool"));
    window.statusBar()->showMessage(QStringLiteral("Status"));
    auto* mdi = new QMdiArea;
    window.setCentralWidget(mdi);
    auto* text = new QPlainTextEdit;
    text->setPlainText(QStringLiteral("<html>\n<head>\n<title></title>\n</head>\n<body>\n\n"
                                      "</body>\n</html>\n"));
    mdi->addSubWindow(text)->showMaximized();
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bare window;
    if (argc >= 2 && std::strcmp(argv[1], "--furnished") == 0) furnish(window);
    window.resize(433, 433);
    window.show();
    return app.exec();
}
