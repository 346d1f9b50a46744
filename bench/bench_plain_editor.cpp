// The toolkit's plain text widget as an editor, for bench_screen to measure beside the others:
// the floor this toolkit sets on a real display. It opens the files it is given (UTF-8), each
// in a window of its own; nothing is coloured, counted or shown beside the text.
//
//   bench_plain_editor FILE...

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<std::unique_ptr<QMainWindow>> windows;
    QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) files << QString();
    for (const QString& path : files) {
        auto window = std::make_unique<QMainWindow>();
        auto* text = new QPlainTextEdit;
        if (!path.isEmpty()) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) text->setPlainText(QString::fromUtf8(f.readAll()));
            window->setWindowTitle(path);
        }
        window->setCentralWidget(text);
        window->resize(1000, 750);
        window->show();
        windows.push_back(std::move(window));
    }
    return app.exec();
}
