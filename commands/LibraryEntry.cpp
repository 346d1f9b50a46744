#include "commands/LibraryEntry.h"

#include "platform/Twips.h"
#include "platform/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using platform::labelFont;
using platform::make;
using platform::twips::place;

LibraryEntry::LibraryEntry(QWidget* owner, const Layout& layout)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QString::fromLatin1(layout.objectName));
    setWindowTitle(layout.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setSizeGripEnabled(false);
    setFixedSize(platform::twips::toPixelsX(layout.clientWidth),
                 platform::twips::toPixelsY(layout.clientHeight));

    Picture1 = make<QLabel>(this, "Picture1");
    place(Picture1, 120, 120, 480, 480);
    Picture1->setPixmap(style()->standardIcon(layout.icon).pixmap(Picture1->size()));

    lblName = make<QLabel>(this, "lblName");
    lblName->setText(layout.labelText);
    lblName->setFont(labelFont());
    place(lblName, layout.labelLeft, 360, layout.labelWidth, 255);

    txtName = make<QLineEdit>(this, "txtName");
    place(txtName, 4440, 345, 3975, 285);

    Text1 = make<QPlainTextEdit>(this, "Text1");
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(Text1, 120, 720, 8295, 3015);

    // Enter in the name box must not press a button.
    cmdSave = make<QPushButton>(this, "cmdSave");
    cmdSave->setText(QStringLiteral("Save"));
    cmdSave->setAutoDefault(false);
    place(cmdSave, 4920, 3840, 1695, 375);
    connect(cmdSave, &QPushButton::clicked, this, &LibraryEntry::cmdSave_Click);

    cmdDone = make<QPushButton>(this, "cmdDone");
    cmdDone->setText(QStringLiteral("Cancel"));
    cmdDone->setAutoDefault(false);
    place(cmdDone, 6720, 3840, 1695, 375);
    connect(cmdDone, &QPushButton::clicked, this, &LibraryEntry::cmdDone_Click);
}

// The libraries keep nothing: saving is closing.
void LibraryEntry::cmdSave_Click() {
    close();
}

void LibraryEntry::cmdDone_Click() {
    close();
}
