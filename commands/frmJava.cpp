/*
 * Opens the Java Script library window, one at a time through s_open; the window is a LibraryEntry
 * that differs by the texts, measures and icon given here.
 */
#include "commands/frmJava.h"

#include "platform/SingleWindow.h"

namespace {
platform::SingleWindow<frmJava> s_open;
} // namespace

frmJava* frmJava::ShowJava(QWidget* owner) {
    return s_open.show([owner] { return new frmJava(owner); });
}

frmJava* frmJava::current() {
    return s_open.current();
}

frmJava::frmJava(QWidget* owner)
    : LibraryEntry(owner,
                   {"frmJava", QStringLiteral("Java Script Library ..."), 8535, 4335,
                    QStringLiteral("Name The Java Script:"), 2280, 2055, QStyle::SP_FileIcon}) {}
