#include "platform/BrowserModule.h"

#include "platform/BrowserEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <optional>

namespace platform {

namespace {

std::optional<QStringList>& chosenDirs() {
    static std::optional<QStringList> dirs;
    return dirs;
}

} // namespace

QString browserModuleFileName() {
    return QStringLiteral("libnordigbrowser.so");
}

QStringList browserModuleDirsBeside(const QString& programDir) {
    // NORDIG_MODULE_FROM_PROGRAM: the installed module's folder relative to the installed
    // program's, so that an installation works wherever its prefix is.
    return {programDir, QDir::cleanPath(programDir + u'/' + NORDIG_MODULE_FROM_PROGRAM)};
}

QStringList browserModuleDirs() {
    if (chosenDirs()) return *chosenDirs();
    return browserModuleDirsBeside(QCoreApplication::applicationDirPath());
}

void setBrowserModuleDirs(const QStringList& dirs) {
    chosenDirs() = dirs;
}

BrowserEngine* loadBrowserEngine(const QStringList& dirs, const BrowserSetup& setup,
                                 QString* error) {
    // A module stays loaded once its engine is made: the engine's objects use its code.
    static QHash<QString, BrowserEngine*> engines;
    QString reason;
    for (const QString& dir : dirs) {
        const QString path = QDir(dir).filePath(browserModuleFileName());
        if (!QFileInfo(path).isFile()) continue;
        if (BrowserEngine* engine = engines.value(path)) return engine;
        QLibrary library(path);
        if (!library.load()) {
            reason = library.errorString();
        } else if (auto make =
                       reinterpret_cast<BrowserEngineFactory>(library.resolve(BrowserEngineEntry));
                   !make) {
            reason = QStringLiteral("%1 is not the browser engine's module")
                         .arg(QDir::toNativeSeparators(path));
            library.unload();
        } else if (BrowserEngine* engine = make(BrowserEngineVersion, &setup)) {
            engines.insert(path, engine);
            return engine;
        } else {
            reason = QStringLiteral("%1 belongs to another version of the program")
                         .arg(QDir::toNativeSeparators(path));
        }
        break; // the first module found is the one meant; another is not tried behind its back
    }
    if (reason.isEmpty()) {
        QStringList shown;
        for (const QString& dir : dirs)
            shown << QDir::toNativeSeparators(dir);
        reason = QStringLiteral("%1 is in none of these folders: %2")
                     .arg(browserModuleFileName(), shown.join(QStringLiteral(", ")));
    }
    if (error) *error = reason;
    return nullptr;
}

} // namespace platform
