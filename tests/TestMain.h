#pragma once
// Shared main() for the QtTest executables: offscreen platform, settings, caches and state in a
// temporary home, and the browser engine prepared as the program prepares it, its module taken
// from the build. A test that runs its own executable as a second process sets
// NORDIG_TEST_SHARED_HOME for it, so that both use the first one's home.

#include "editor/EditingSettings.h"
#include "platform/BrowserModule.h"
#include "platform/Environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#define NORDIG_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char** argv) {                                                              \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        /* A second process that is killed would leave a home of its own behind. */                \
        std::optional<QTemporaryDir> ownHome;                                                      \
        if (qEnvironmentVariableIsEmpty("NORDIG_TEST_SHARED_HOME")) {                              \
            const QTemporaryDir& home = ownHome.emplace();                                         \
            qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());                   \
            qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());                     \
            qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());                       \
            qputenv("XDG_STATE_HOME", (home.path() + "/state").toLocal8Bit());                     \
            QDir().mkpath(home.path() + "/runtime");                                               \
            QFile::setPermissions(home.path() + "/runtime", QFileDevice::ReadOwner |               \
                                                                QFileDevice::WriteOwner |          \
                                                                QFileDevice::ExeOwner);            \
            qputenv("XDG_RUNTIME_DIR", (home.path() + "/runtime").toLocal8Bit());                  \
        }                                                                                          \
        platform::prepareProcessEnvironment();                                                     \
        QApplication app(argc, argv);                                                              \
        /* The editing aids start off, so that a test sees the plain editor unless it asks. */    \
        if (qEnvironmentVariableIsEmpty("NORDIG_TEST_SHARED_HOME"))                                \
            editor::EditingSettings::AllOff().Write();                                             \
        platform::setBrowserModuleDirs({QStringLiteral(NORDIG_BROWSER_MODULE_DIR)});               \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
