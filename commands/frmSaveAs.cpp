/*
 * Lets the user choose a folder, type and name for the active document and writes it there.
 * Form_Load gives the lists their start; from then on a new drive moves the folder list, a new
 * folder moves the file list, and the type box sets which files are listed. OK turns the same
 * widgets into one path through targetPath, asks before another file is replaced, and hands the
 * path to WriteDocument. A refused question or a failed write leaves the dialog open with its
 * entries.
 */
#include "commands/frmSaveAs.h"

#include "commands/DocumentFile.h"
#include "editor/MainWindowHost.h"
#include "editor/frmDocument.h"
#include "platform/Dialogs.h"
#include "platform/FileLists.h"
#include "platform/RichTextBox.h"
#include "platform/SingleWindow.h"
#include "platform/TextCodec.h"
#include "platform/Twips.h"
#include "platform/Widgets.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {
platform::SingleWindow<frmSaveAs> s_open;
} // namespace

using platform::labelFont;
using platform::make;

void frmSaveAs::ShowSaveAs(MainWindowHost* owner) {
    s_open.show([owner] {
        auto* made = new frmSaveAs(owner);
        // Loaded once, as the dialog is created, so calling up an open dialog does not overwrite a
        // name being typed. It comes after the constructor because the type box must already be
        // connected to the file list.
        made->Form_Load();
        return made;
    });
}

frmSaveAs* frmSaveAs::current() {
    return s_open.current();
}

frmSaveAs::frmSaveAs(MainWindowHost* owner)
    : QDialog(owner ? owner->dialogOwner() : nullptr,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_main(owner) {
    using platform::twips::place;
    setObjectName(QStringLiteral("frmSaveAs"));
    setWindowTitle(QStringLiteral("Save As ..."));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(platform::twips::toPixelsX(5910), platform::twips::toPixelsY(3465));

    drvDrive = make<platform::DriveListBox>(this, "drvDrive");
    place(drvDrive, 120, 120, 2895, 315);
    DirDirectory = make<platform::DirListBox>(this, "DirDirectory");
    place(DirDirectory, 120, 480, 2895, 1890);
    filFileName = make<platform::FileListBox>(this, "filFileName");
    place(filFileName, 3120, 120, 2655, 1845);
    Co = make<QComboBox>(this, "Co");
    Co->setEditable(true);
    place(Co, 3120, 2040, 2655, 315);
    Label1 = make<QLabel>(this, "Label1");
    Label1->setText(QStringLiteral("Save As:"));
    Label1->setFont(labelFont());
    place(Label1, 120, 2535, 1335, 255);
    txtSaveAS = make<QLineEdit>(this, "txtSaveAS");
    place(txtSaveAS, 960, 2520, 4815, 285);
    cmdOK = make<QPushButton>(this, "cmdOK");
    cmdOK->setText(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    place(cmdOK, 2520, 3000, 1455, 375);
    cmdCancel = make<QPushButton>(this, "cmdCancel");
    cmdCancel->setText(QStringLiteral("Cancel"));
    place(cmdCancel, 4320, 3000, 1455, 375);

    connect(drvDrive, &platform::DriveListBox::Change, this, &frmSaveAs::drvDrive_Change);
    connect(DirDirectory, &platform::DirListBox::Change, this, &frmSaveAs::DirDirectory_Change);
    // The file list shows the files of the chosen type.
    connect(Co, &QComboBox::currentTextChanged, this,
            [this](const QString& type) { filFileName->setPattern(typePattern(type)); });
    connect(cmdOK, &QPushButton::clicked, this, &frmSaveAs::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSaveAs::cmdCancel_Click);

    if (const QScreen* s = owner ? owner->dialogOwner()->screen() : screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

frmSaveAs::~frmSaveAs() = default;

void frmSaveAs::Form_Load() {
    Co->addItem(QStringLiteral("HTML File  (*.html)"));
    Co->addItem(QStringLiteral("HTM  File  (*.htm )"));
    Co->addItem(QStringLiteral("All  Files (*.*   )"));
    // This text is none of the items, but typePattern reads only the brackets, so it stands for
    // "*.html" just as the first item does.
    Co->setEditText(QStringLiteral("HTML Files (*.html)"));
    // The dialog starts where the document is, its name ready to be kept or typed over; a new
    // document starts where the user last opened or saved a file.
    const frmDocument* doc = m_main ? m_main->activeDocument() : nullptr;
    const QString file = doc ? doc->FilePath : QString();
    const QString dir = file.isEmpty() ? commands::LastFolder() : QFileInfo(file).absolutePath();
    platform::startLists(*drvDrive, *DirDirectory, *filFileName, dir);
    if (!file.isEmpty()) {
        const QString name = QFileInfo(file).fileName();
        // A file of another type is shown under a type it fits, so its name is kept as it is.
        if (!QDir::match(typePattern(Co->currentText()), name)) {
            // The last item takes every name and must stay last, as it is the fallback that the
            // loop leaves out. "page.htm" fails "*.html" and fits the second item, index 1;
            // "style.css" fits neither and gets index 2.
            int fits = Co->count() - 1;
            for (int i = 0; i < Co->count() - 1; ++i)
                if (QDir::match(typePattern(Co->itemText(i)), name)) {
                    fits = i;
                    break;
                }
            Co->setCurrentIndex(fits);
        }
        // The type is settled first, so the file list already has the right pattern when it is
        // given the name.
        txtSaveAS->setText(name);
        filFileName->setFileName(name);
    }
    txtSaveAS->selectAll();
    txtSaveAS->setFocus(Qt::OtherFocusReason);
}

void frmSaveAs::drvDrive_Change() {
    // A drive that cannot be read leaves both lists where they were.
    if (platform::openDrive(*drvDrive, *DirDirectory)) DirDirectory_Change();
}

void frmSaveAs::DirDirectory_Change() {
    filFileName->setPath(DirDirectory->path());
}

// Reads the pattern between the last pair of brackets, so brackets earlier in a typed description
// do no harm. "HTM  File  (*.htm )" gives "*.htm" once trimmed. The box can be edited, so a text
// without a proper pair is possible and lists all files.
QString frmSaveAs::typePattern(const QString& type) {
    const qsizetype open = type.lastIndexOf(u'(');
    const qsizetype close = type.lastIndexOf(u')');
    if (open < 0 || close < open) return QStringLiteral("*");
    const QString pattern = type.mid(open + 1, close - open - 1).trimmed();
    // As a wildcard "*.*" asks for a dot in the name and would leave out a file called README, so
    // it is turned into "*".
    if (pattern.isEmpty() || pattern == QLatin1String("*.*")) return QStringLiteral("*");
    return pattern;
}

// Builds the path from what is in the widgets now. With "*.html" chosen, "index" becomes
// "index.html" and "notes.txt" stays as typed.
QString frmSaveAs::targetPath() const {
    QString typed = txtSaveAS->text();
    // "*.html": a name with no dot of its own gets ".html".
    const QString pattern = typePattern(Co->currentText());
    // Dropping the star leaves ".html"; the pattern "*" gives no extension, so nothing is added
    // for all files.
    const QString extension = pattern.startsWith(QLatin1String("*.")) ? pattern.mid(1) : QString();
    // A typed pattern such as "*.ht*" is no real extension and adds nothing. Only the last part of
    // the path is checked for a dot, so "site.old/index" still gets its extension.
    if (!extension.isEmpty() && !extension.contains(u'*') && !extension.contains(u'?') &&
        !QFileInfo(typed).fileName().contains(u'.'))
        typed += extension;
    // A full path typed by the user wins over the folder shown in the lists.
    if (QDir::isAbsolutePath(typed)) return QDir::cleanPath(typed);
    return platform::pathIn(*DirDirectory, *filFileName, typed);
}

namespace {

// Whether two paths name one file, however they are written.
bool sameFile(const QString& a, const QString& b) {
    // A document without a file of its own matches no path, so cmdOK_Click asks before replacing
    // any existing file with it.
    if (a.isEmpty() || b.isEmpty()) return false;
    const QFileInfo fa(a), fb(b);
    // The canonical path follows symbolic links, but it is empty for a file that does not exist.
    // Two missing files would then look the same, so it is used only when both exist.
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

} // namespace

void frmSaveAs::cmdOK_Click() {
    const QString title = QString::fromLatin1(MainWindowHost::AppTitle);
    if (txtSaveAS->text().isEmpty()) {
        platform::MsgBox(QStringLiteral("Please Enter The Name of The File"), platform::vbNoIcon,
                         title, this);
        return;
    }
    // The document saved is the one active now, not the one active when the dialog opened.
    if (frmDocument* doc = m_main ? m_main->activeDocument() : nullptr) {
        // The tests run from left to right: the question comes up only for a file that exists and
        // is not the document's own. Any answer but Yes goes back to the dialog.
        const QString path = targetPath();
        // Another file of that name is replaced only when the user says so.
        if (QFileInfo::exists(path) && !sameFile(path, doc->FilePath) &&
            platform::Ask(QStringLiteral("The file \"%1\" already exists. Do you want to "
                                         "replace it?")
                              .arg(QDir::toNativeSeparators(path)),
                          title, {platform::Answer::Yes, platform::Answer::No},
                          platform::Answer::No, platform::vbExclamation,
                          this) != platform::Answer::Yes)
            return;
        QString error;
        // On failure the dialog stays open, so the user can choose another name or folder.
        if (!commands::WriteDocument(*doc, path, &error)) {
            platform::MsgBox(QStringLiteral("Cannot save the file \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(path), error),
                             platform::vbExclamation, title, this);
            return;
        }
    }
    // Also reached when no document is active; the dialog then closes with nothing written.
    close();
}

void frmSaveAs::cmdCancel_Click() {
    close();
}
