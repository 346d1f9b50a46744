/*
 * Puts up a small tool window that offers the text for a new document: one of the built-in
 * templates, or an existing file read from disk. Picking takes two steps: choose() records an
 * index and keeps the list and the picture buttons in step, then writeChosen() reads that template
 * and passes its text to a static callback. The window closes itself only when that step returns
 * true. At most one chooser is current, tracked in s_current, and living Hold objects, counted in
 * s_holds, keep it off the screen.
 */
#include "app/frmFrontEdit.h"

#include "app/PageTemplates.h"
#include "editor/EditingKeys.h"
#include "platform/TextCodec.h"
#include "platform/TextControl.h"
#include "platform/Twips.h"
#include "platform/WindowPos.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {
constexpr int DesignWidth = 6030, DesignHeight = 3525; // twips
constexpr int ShownWidth = 405, ShownHeight = 250;     // pixels, as the load step sets them
// 4194304 is 0x400000: blue 0x40 (64), green and red 0.
constexpr int BackColor = 4194304;                     // 0x00BBGGRR: dark blue
constexpr int PictureWidth = 975, PictureHeight = 855;
constexpr int ButtonTop = 3000, ButtonHeight = 375;
} // namespace

// Both pointers turn null by themselves when their widget is destroyed, so testing them is enough
// after a deferred delete.
QPointer<frmFrontEdit> frmFrontEdit::s_current;
QPointer<QWidget> frmFrontEdit::s_owner;
int frmFrontEdit::s_holds = 0;

frmFrontEdit::Hold::Hold() {
    // The count goes up before the close, so a ShowChooser() reached from the closing is already
    // refused. Nested holds only count.
    if (s_holds++ == 0 && s_current) s_current->close();
}

frmFrontEdit::Hold::~Hold() {
    // The last hold to go does not bring back a chooser that the first one closed; somebody has to
    // call ShowChooser() again.
    --s_holds;
}

bool frmFrontEdit::Held() {
    return s_holds > 0;
}

void frmFrontEdit::SetOwner(QWidget* owner) {
    s_owner = owner;
}

void frmFrontEdit::OwnerShown() {
    if (s_current) platform::KeepAbove(s_current, s_owner);
}
// Static, so they are shared by whichever chooser is up and outlast it. One left unset is skipped,
// and the chooser closes as if it had been served.
std::function<void(const QString&, const platform::DecodedText&)> frmFrontEdit::onOpenExisting;
std::function<void(const QString&)> frmFrontEdit::onTemplateChosen;

void frmFrontEdit::ShowChooser() {
    // A call during a hold is dropped, not remembered for later.
    if (Held()) return;
    if (s_current) {
        // Already on screen: left where the user put it, with its state.
        if (!s_current->isVisible()) s_current->show();
        return;
    }
    // Made without a parent: the window is freed by WA_DeleteOnClose when it closes.
    auto* f = new frmFrontEdit;
    s_current = f;
    f->Form_Load();
}

frmFrontEdit* frmFrontEdit::current() {
    return s_current.data();
}

frmFrontEdit::frmFrontEdit(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmFrontEdit"));
    setWindowTitle(QStringLiteral("Slecet the Template ..."));
    setAttribute(Qt::WA_DeleteOnClose);
    // Without an owner the chooser must not keep the program running once the main window has
    // closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, platform::colorOf(BackColor));
    setPalette(pal);
    setAutoFillBackground(true);
    resize(platform::twips::toPixelsX(DesignWidth), platform::twips::toPixelsY(DesignHeight));

    Templates = new QListWidget(this);
    Templates->setObjectName(QStringLiteral("Templates"));
    platform::twips::place(Templates, 120, 120, 5775, 2655);
    Templates->setAccessibleName(QStringLiteral("Templates"));
    Templates->setToolTip(QStringLiteral("The page a new document starts from"));
    // Rows follow the order of PageTemplates(), so one index serves the list, m_pictures and the
    // templates alike.
    for (const app::PageTemplate& page : app::PageTemplates()) {
        auto* item = new QListWidgetItem(page.name + u'\n' + page.description, Templates);
        item->setToolTip(page.description);
    }
    connect(Templates, &QListWidget::currentRowChanged, this, &frmFrontEdit::choose);
    connect(Templates, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        choose(Templates->row(item));
        if (writeChosen()) close();
    });

    // Created after the list so they lie over it.
    addPictureButton("cmdBlank", QStringLiteral("Blank Page"), 600, 480, QStyle::SP_FileIcon);
    // The order of these calls sets the index: this second button gets 1. Columns lie 1200 twips
    // apart and rows 1080, which leaves gaps of 225 around pictures of 975 by 855.
    addPictureButton("cmdFeedBack", QStringLiteral("Feed Back"), 1800, 480,
                     QStyle::SP_MessageBoxInformation);
    addPictureButton("cmdGlossary", QStringLiteral("Glossary"), 3000, 480,
                     QStyle::SP_FileDialogDetailedView);
    addPictureButton("cmdContents", QStringLiteral("Contents"), 4200, 480,
                     QStyle::SP_FileDialogListView);
    addPictureButton("cmdSecurity", QStringLiteral("Security"), 600, 1560,
                     QStyle::SP_MessageBoxWarning);
    addPictureButton("cmdContact", QStringLiteral("Contact"), 1800, 1560, QStyle::SP_DirHomeIcon);
    addPictureButton("cmdFAQ", QStringLiteral("F. A. Q."), 3000, 1560,
                     QStyle::SP_MessageBoxQuestion);
    addPictureButton("CmdService", QStringLiteral("Services"), 4200, 1560, QStyle::SP_ComputerIcon);

    connect(addButton("Command1", QStringLiteral("OK"), 120, 1815), &QPushButton::clicked, this,
            &frmFrontEdit::Command1_Click);
    connect(addButton("Command2", QStringLiteral("Open Existing"), 2040, 1935),
            &QPushButton::clicked, this, &frmFrontEdit::Command2_Click);
    connect(addButton("Command3", QStringLiteral("Cancel"), 4080, 1815), &QPushButton::clicked,
            this, &frmFrontEdit::Command3_Click);
}

frmFrontEdit::~frmFrontEdit() = default;

QToolButton* frmFrontEdit::addPictureButton(const char* name, const QString& caption, int left,
                                            int top, int icon) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The captions must fit the design width; shrink the font until the longest does.
    QFont f = b->font();
    // At 96 dpi a twip is 1/15 pixel: 975 twips give 65 pixels, less 6 leaves 59 for the caption.
    // The loop stops at about 6 points even if the caption is still too wide.
    const int room = platform::twips::toPixelsX(PictureWidth) - 6;
    while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(caption) > room)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    b->setFont(f);
    // The picture buttons' face takes the title-bar text colour, white in the usual schemes.
    QPalette pal = b->palette();
    pal.setColor(QPalette::Button, pal.color(QPalette::HighlightedText));
    b->setPalette(pal);
    b->setAutoFillBackground(true);
    platform::twips::place(b, left, top, PictureWidth, PictureHeight);
    // Each button chooses its template; a double-click writes it at once.
    const int index = int(m_pictures.size());
    const app::PageTemplate& page = app::PageTemplates().at(index);
    Q_ASSERT(page.button == b->objectName()); // made in the order of the templates
    b->setCheckable(true);
    b->setToolTip(page.description);
    b->setAccessibleName(caption);
    b->setAccessibleDescription(page.description);
    b->installEventFilter(this);
    // A click on the button already chosen would uncheck it; choose() sets it checked again.
    connect(b, &QToolButton::clicked, this, [this, index] { choose(index); });
    m_pictures << b;
    return b;
}

QPushButton* frmFrontEdit::addButton(const char* name, const QString& caption, int left,
                                     int width) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    platform::twips::place(b, left, ButtonTop, width, ButtonHeight);
    return b;
}

void frmFrontEdit::Form_Load() {
    platform::ShowTopmostCentred(this, ShownWidth, ShownHeight, s_owner);
}

void frmFrontEdit::choose(int index) {
    // The list reports row -1 when it has no current row; the earlier choice then stands.
    if (index < 0 || index >= m_pictures.size()) return;
    m_chosen = index;
    for (int i = 0; i < m_pictures.size(); ++i)
        m_pictures[i]->setChecked(i == index);
    // Setting the row calls choose() again through currentRowChanged. For button 2: choose(2), row
    // set to 2, choose(2) once more, and there the rows agree and it ends.
    if (Templates->currentRow() != index) Templates->setCurrentRow(index);
}

bool frmFrontEdit::writeChosen() {
    // True means the chooser may close, not that a template was written.
    if (m_chosen < 0) return true;
    QString text, error;
    if (!app::ReadTemplate(app::PageTemplates().at(m_chosen), &text, &error)) {
        platform::MsgBox(error, platform::vbExclamation, QStringLiteral("NordigHTML"), this);
        return false;
    }
    // The callback may lead to this window being closed and deleted, for instance by a Hold. False
    // then keeps the caller from calling close() on a destroyed object.
    QPointer<frmFrontEdit> self(this);
    if (onTemplateChosen) onTemplateChosen(text);
    return bool(self);
}

bool frmFrontEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A watched object that is no picture button gives -1 and falls through to the base class.
        const int index = int(m_pictures.indexOf(qobject_cast<QToolButton*>(watched)));
        if (index >= 0) {
            choose(index);
            if (writeChosen()) close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmFrontEdit::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Closed means gone, even before the deferred delete has run: the next show makes a new one.
    if (event->isAccepted() && s_current == this) s_current = nullptr;
}

void frmFrontEdit::keyPressEvent(QKeyEvent* event) {
    // A keyboard user is never stuck with it.
    if (editor::IsEditingKey(editor::EditingKeyId::ChooserClose, event)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmFrontEdit::Command1_Click() {
    // Without a template chosen OK only closes; a template that cannot be read keeps it open.
    if (writeChosen()) close();
}

void frmFrontEdit::Command3_Click() {
    close();
}

void frmFrontEdit::Command2_Click() {
    QPointer<frmFrontEdit> self(this);
    cmd.CancelError = true;
    cmd.Filter =
        QStringLiteral("HTML Files .htm|*.htm*|HTML Files .html|*.html*|Text Files .txt|*.txt*");
    // The chooser can go while the dialog is up. self is tested before cmd, a member, is read
    // again.
    if (cmd.ShowOpen(this) != 0 || !self) return; // cancelled: the chooser stays as it was
    const QString path = cmd.FileName;

    QByteArray bytes;
    QString error;
    // A file that cannot be read leaves the chooser open for another try.
    if (!platform::readFileBytes(path, &bytes, &error)) {
        platform::MsgBox(platform::cannotOpenMessage(QDir::toNativeSeparators(path), error),
                         platform::vbExclamation, QStringLiteral("NordigHTML"), this);
        return;
    }
    const platform::DecodedText text = platform::decodeText(bytes);
    // path and text are locals, so they stay valid even if the callback brings this window down;
    // self is tested again before closing.
    if (onOpenExisting) onOpenExisting(path, text);
    if (self) close();
}
