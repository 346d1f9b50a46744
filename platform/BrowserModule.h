#pragma once
// Finding and loading the browser engine's module (platform/BrowserEngine.h). It is looked for
// only where the program itself put it, beside the program (a build) and where installing puts
// it relative to the program: nothing from outside the program chooses what code is loaded.

#include <QString>
#include <QStringList>

namespace platform {

class BrowserEngine;
struct BrowserSetup;

// The module's file name.
QString browserModuleFileName();
// The folders a program in programDir looks for the module in, in order.
QStringList browserModuleDirsBeside(const QString& programDir);
// The folders this process looks in: those beside the running program, or the ones set below.
QStringList browserModuleDirs();
// For tests and benchmarks, which run from folders of their own: where to look instead.
void setBrowserModuleDirs(const QStringList& dirs);

// The engine of the module in the first of dirs that holds it, the module loaded and the engine
// made on the first call for that file (setup is used then); nullptr, with the reason in
// *error, when there is none or it cannot be loaded.
BrowserEngine* loadBrowserEngine(const QStringList& dirs, const BrowserSetup& setup,
                                 QString* error);

} // namespace platform
