#include "commands/frmOpenWWW.h"

#include "colour/ColorCode.h"
#include "commands/DocumentFile.h"
#include "commands/OpenFile.h"
#include "editor/MainWindowHost.h"
#include "editor/frmDocument.h"
#include "platform/Dialogs.h"
#include "platform/InternetTransfer.h"
#include "platform/PrivateFiles.h"
#include "platform/ProgressBar.h"
#include "platform/RichTextBox.h"
#include "platform/SingleWindow.h"
#include "platform/TextCodec.h"
#include "platform/Twips.h"
#include "platform/Widgets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>

namespace {

const char kPageName[] = "Nordig~www~open.html";

} // namespace

namespace commands {

QString DownloadedPagePath() {
    return platform::privateCacheFile(QLatin1String(kPageName));
}

void ReadPageLines(platform::ITextControl& rtf, platform::IProgressBar* bar,
                   const QStringList& lines) {
    rtf.setText(QString());
    rtf.setControlVisible(false);
    if (bar) bar->setProgressVisible(true);
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    // The text goes into the control once; line by line would cost a layout per line.
    QString text;
    text.reserve(size);
    int counter = 0;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
        if (++counter == 100) counter = 0;
        if (bar) bar->setProgressValue(counter);
    }
    rtf.setText(text);
    ColorCode::ReColor(rtf, bar);
    rtf.setSelStart(0);
    rtf.setControlVisible(true);
    if (bar) bar->setProgressVisible(false);
}

} // namespace commands

using platform::make;

namespace {
platform::SingleWindow<frmOpenWWW> s_open;
} // namespace

void frmOpenWWW::ShowOpenWWW(MainWindowHost* owner) {
    bool created = false;
    frmOpenWWW* f = s_open.show([owner] { return new frmOpenWWW(owner); }, &created);
    if (created) f->txtURL->setFocus();
}

frmOpenWWW* frmOpenWWW::current() {
    return s_open.current();
}

frmOpenWWW::frmOpenWWW(MainWindowHost* owner)
    : QDialog(owner ? owner->dialogOwner() : nullptr,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_main(owner) {
    using platform::twips::place;
    setObjectName(QStringLiteral("frmOpenWWW"));
    setWindowTitle(QStringLiteral("Open from the Web ..."));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setSizeGripEnabled(false);
    setFixedSize(platform::twips::toPixelsX(7410), platform::twips::toPixelsY(1950));

    Frame1 = make<QFrame>(this, "Frame1");
    Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    place(Frame1, 120, 240, 7095, 1095);

    Label1 = make<QLabel>(Frame1, "Label1");
    Label1->setText(QStringLiteral("URL:"));
    place(Label1, 480, 480, 495, 255);

    txtURL = make<QLineEdit>(Frame1, "txtURL");
    place(txtURL, 1200, 465, 5415, 285);

    // The icon overlaps the frame's top edge and stays in front of it.
    Picture1 = make<QLabel>(this, "Picture1");
    place(Picture1, 240, 120, 480, 480);
    const QIcon icon = QIcon::fromTheme(QStringLiteral("applications-internet"),
                                        style()->standardIcon(QStyle::SP_DriveNetIcon));
    Picture1->setPixmap(icon.pixmap(Picture1->size()));
    Picture1->raise();

    // Enter in the address box fetches.
    Command1 = make<QPushButton>(this, "Command1");
    Command1->setText(QStringLiteral("OK"));
    Command1->setDefault(true);
    place(Command1, 3840, 1440, 1575, 375);
    connect(Command1, &QPushButton::clicked, this, &frmOpenWWW::Command1_Click);

    cmdCancel = make<QPushButton>(this, "cmdCancel");
    cmdCancel->setText(QStringLiteral("Cancel"));
    cmdCancel->setAutoDefault(false);
    place(cmdCancel, 5640, 1440, 1575, 375);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOpenWWW::cmdCancel_Click);

    Inet1 = new platform::InternetTransfer(this);
    Inet1->setObjectName(QStringLiteral("Inet1"));
    // A page that is slow to come can be given up on as the dialog itself is.
    Inet1->setCancelControls(this, cmdCancel);

    const QScreen* s = owner ? owner->dialogOwner()->screen() : QGuiApplication::primaryScreen();
    if (s) move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void frmOpenWWW::Command1_Click() {
    const QString title = QString::fromLatin1(MainWindowHost::AppTitle);
    const QString typed = txtURL->text();
    if (typed.isEmpty()) {
        platform::MsgBox(QStringLiteral(" Please Enter URL ! "), platform::vbNoIcon, title, this);
        return;
    }
    // Every failure names the address and the reason, and keeps the dialog so the user can
    // correct it; the document is not touched.
    auto report = [&](const QString& reason) {
        platform::MsgBox(QStringLiteral("Cannot open \"%1\": %2").arg(typed, reason),
                         platform::vbExclamation, title, this);
    };

    Inet1->setProtocol(platform::InternetTransfer::Protocol::Http);
    Inet1->setUrl(typed);
    QByteArray body;
    QString reason;
    if (!Inet1->fetch(&body, &reason)) {
        // Given up on by the user: the dialog goes, as it would have without a fetch.
        if (Inet1->cancelled())
            close();
        else
            report(reason);
        return;
    }

    const QString path = commands::DownloadedPagePath();
    if (!platform::ensurePrivateDir(QFileInfo(path).path(), &reason) ||
        !platform::writePrivateFile(path, body, &reason)) {
        report(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason));
        return;
    }
    // Read back before closing, so that an unreadable file still leaves the dialog open.
    QStringList lines;
    platform::TextEncoding encoding;
    if (!platform::readTextLines(path, &lines, &reason, &encoding, Inet1->charset())) {
        report(QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(path), reason));
        return;
    }

    MainWindowHost* main = m_main;
    close();
    if (!main) return;
    // The window active now, after the dialog has gone, receives the page, unless it has
    // unsaved changes: then, or with none open, the page gets a window of its own.
    frmDocument* doc = commands::WindowToOpenInto(*main);
    if (!doc) return;
    // Nobody's file: as a window's first text too it is unsaved, and Close asks about it. The
    // page is no file's text: Save asks where it goes rather than overwrite the file the window
    // held before (which Undo brings back, with its text).
    commands::NewText in;
    in.fill = [&lines, doc](platform::RichTextBox& rtf) {
        commands::ReadPageLines(rtf, doc->PrgBar, lines);
        return true;
    };
    in.colouring = commands::NewText::Colouring::ByFill;
    in.belongs = commands::NewText::Belongs::ToUnsaved;
    in.encoding = encoding;
    in.caption = doc->windowTitle();
    commands::LoadIntoDocument(*doc, in);
}

void frmOpenWWW::cmdCancel_Click() {
    close();
}
