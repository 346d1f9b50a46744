#include "commands/RecentFiles.h"

#include "commands/OpenFile.h"
#include "editor/MainWindowHost.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace commands {

namespace {

QString key(int n) {
    return QStringLiteral("File%1").arg(n);
}

void store(const QStringList& files) {
    const QString app = QString::fromLatin1(MainWindowHost::AppTitle);
    const QString section = QString::fromLatin1(RecentFiles::Section);
    QList<std::pair<QString, QString>> values;
    for (int i = 0; i < RecentFiles::Max; ++i)
        values.append({key(i + 1), files.value(i)});
    platform::SaveSettings(app, section, values);
}

bool samePath(const QString& a, const QString& b) {
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace

QStringList RecentFiles::list() {
    const QString app = QString::fromLatin1(MainWindowHost::AppTitle);
    const QString section = QString::fromLatin1(Section);
    QStringList files;
    for (int i = 1; i <= Max; ++i) {
        const QString f = platform::GetSetting(app, section, key(i));
        if (!f.isEmpty()) files << f;
    }
    return files;
}

void RecentFiles::add(const QString& path) {
    if (path.isEmpty()) return;
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList files = list();
    files.removeIf([&](const QString& f) { return samePath(f, full); });
    files.prepend(full);
    store(files.mid(0, Max));
}

void RecentFiles::remove(const QString& path) {
    QStringList files = list();
    files.removeIf([&](const QString& f) { return samePath(f, path); });
    store(files);
}

void FillRecentFilesMenu(MainWindowHost& main, QMenu* file, QAction* slot, QAction* separator) {
    for (QAction* a : file->actions())
        if (a != slot && a->objectName() == slot->objectName()) {
            file->removeAction(a);
            a->deleteLater();
        }
    slot->disconnect();
    const QStringList files = RecentFiles::list();
    slot->setVisible(!files.isEmpty());
    separator->setVisible(!files.isEmpty());
    QAction* before = separator;
    for (int i = 0; i < files.size(); ++i) {
        QString shown = QDir::toNativeSeparators(files.at(i));
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = i == 0 ? slot : new QAction(file);
        a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        a->setObjectName(slot->objectName());
        if (a != slot) file->insertAction(before, a);
        QObject::connect(a, &QAction::triggered, main.dialogOwner(),
                         [&main, path = files.at(i)] { OpenRecentFile(main, path); });
    }
}

void OpenRecentFile(MainWindowHost& main, const QString& path) {
    if (!QFileInfo::exists(path)) {
        RecentFiles::remove(path);
        platform::MsgBox(
            QStringLiteral("The file \"%1\" is not there any more; it is taken off the "
                           "list of recent files.")
                .arg(QDir::toNativeSeparators(path)),
            platform::vbExclamation, QString::fromLatin1(MainWindowHost::AppTitle),
            main.dialogOwner());
        return;
    }
    OpenFileInWindow(main, path);
}

} // namespace commands
