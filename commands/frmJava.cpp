#include "commands/frmJava.h"

QPointer<LibraryEntry> frmJava::s_current;

frmJava* frmJava::ShowJava(QWidget* owner) {
    return showOne<frmJava>(s_current, owner);
}

frmJava* frmJava::current() {
    return static_cast<frmJava*>(s_current.data());
}

frmJava::frmJava(QWidget* owner)
    : LibraryEntry(owner,
                   {"frmJava", QStringLiteral("Java Script Library ..."), 8535, 4335,
                    QStringLiteral("Name The Java Script:"), 2280, 2055, QStyle::SP_FileIcon},
                   s_current) {}
