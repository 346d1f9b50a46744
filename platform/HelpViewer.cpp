#include "platform/HelpViewer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace platform {

HelpResult ShowHelp(QWidget* owner, const QString& helpFile, int command, const QString& keyword) {
    // The desktop viewer runs on its own, so neither the owner nor the keyword reaches it.
    Q_UNUSED(owner);
    Q_UNUSED(keyword);
    if (command != HelpContents && command != HelpPartialKey)
        return {false, QStringLiteral("Unknown help command %1.").arg(command)};
    if (helpFile.isEmpty()) return {false, QStringLiteral("No help file is named.")};
    const QFileInfo info(helpFile);
    if (!info.isFile())
        return {false, QStringLiteral("The help file \"%1\" was not found.").arg(helpFile)};
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
        return {false, QStringLiteral("No viewer could open the help file \"%1\".").arg(helpFile)};
    return {true, QString()};
}

} // namespace platform
