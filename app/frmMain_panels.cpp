// The main window's side panel, bottom panel and right-hand strip, and their toggles.

#include "app/frmMain.h"

#include "app/PaneCycle.h"
#include "editor/Preview.h"
#include "editor/frmDocument.h"

#include "platform/FileLists.h"

#include "platform/RichTextBox.h"
#include "platform/Twips.h"
#include "platform/Widgets.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <functional>

using platform::labelFont;
using platform::make;
using platform::twips::place;

namespace {

// A one-letter button's name says what it does, for a screen reader as for a tooltip.
QPushButton* smallButton(QWidget* parent, const char* name, const QString& caption,
                         const QString& tooltip, const QString& accessibleName) {
    auto* b = make<QPushButton>(parent, name);
    b->setText(caption);
    b->setToolTip(tooltip);
    b->setAccessibleName(accessibleName);
    b->setFont(labelFont());
    // Reached with Tab, never taken by a click: the keyboard stays in the text after a click,
    // so that a Space there never closes a document or hides a panel.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// Leaves the font and focus policy as make gives them, unlike smallButton. The caption also stays
// the accessible name, so callers set a fuller one where "Add" alone could mean a script or a
// snippet.
QPushButton* button(QWidget* parent, const char* name, const QString& caption,
                    const QString& tooltip) {
    auto* b = make<QPushButton>(parent, name);
    b->setText(caption);
    b->setToolTip(tooltip);
    return b;
}

// Meant for controls that carry no caption of their own, such as lists and combo boxes, where a
// screen reader would otherwise have nothing to announce.
void describe(QWidget* w, const QString& name, const QString& tooltip) {
    w->setAccessibleName(name);
    w->setToolTip(tooltip);
}

} // namespace

namespace {
// The client area below the toolbar. Its regions are placed by hand, the bottom panel first:
// the document windows' resize step, which runs while the document area changes size, reads
// the bottom panel's width.
class ClientArea : public QWidget {
public:
    // The layout step comes in as a callback, so this widget needs to know nothing of frmMain's
    // members; the lambda from buildPanels captures the window, which is also this widget's
    // parent.
    ClientArea(QWidget* parent, std::function<void()> arrange)
        : QWidget(parent), m_arrange(std::move(arrange)) {}

protected:
    // Runs on a change of the client area's own size only. Hiding or showing a panel inside it
    // does not come through here, so the toggles further down call settleLayout themselves.
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        m_arrange();
    }

private:
    std::function<void()> m_arrange;
};
} // namespace

// Creates all four regions before setCentralWidget. That order matters: arrangeRegions returns
// early while there is no central widget, but after that it uses m_Bottom, m_picB and m_Picture2
// without testing them, so an earlier setCentralWidget could let a resize reach panels that do not
// exist yet.
void frmMain::buildPanels() {
    auto* central = new ClientArea(this, [this] { arrangeRegions(); });
    central->setObjectName(QStringLiteral("frmMainClient"));

    buildSidePanel(central);
    m_mdi = make<QMdiArea>(central, "mdiArea");
    m_mdi->setBackground(QColor(Qt::white));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    buildRightStrip(central);
    buildBottomPanel(central);
    setCentralWidget(central);
}

// Cuts the regions off one rectangle in turn: bottom, left, right, and the rest for the documents.
// With a client of 1000 by 700 pixels and panels of 73, 148 and 31 pixels, the bottom panel starts
// at y 627, the side panel covers x 0 to 147, the strip starts at x 969, and the document area is
// 821 by 627 at x 148.
void frmMain::arrangeRegions() {
    QWidget* client = centralWidget();
    if (!client || !m_mdi) return;
    QRect r = client->rect();
    // The bottom panel spans the whole width above the status bar; it keeps following the
    // width while hidden, so that it comes back at the right size.
    const int bottomH = m_Bottom->height();
    // QRect::bottom() is the last row inside the rectangle, not the one after it, hence the + 1:
    // for a height of 700 it returns 699, and 699 + 1 - 73 gives 627. The strip's left edge below
    // is worked out the same way from right().
    m_Bottom->setGeometry(r.left(), r.bottom() + 1 - bottomH, r.width(), bottomH);
    if (!m_Bottom->isHidden()) r.setBottom(r.bottom() - bottomH);
    // A window shorter than the bottom panel leaves a negative height: 50 rows less 73 gives -23,
    // which becomes 0 here. The width of the document area gets the same treatment at the end.
    const int top = r.top(), height = std::max(0, r.height());
    // isHidden asks about the panel's own state. isVisible would also be false while the window
    // itself is not on screen, and the panel would then lose its space in a layout done before the
    // window shows.
    if (!m_picB->isHidden()) {
        m_picB->setGeometry(r.left(), top, m_picB->width(), height);
        r.setLeft(r.left() + m_picB->width());
    }
    if (!m_Picture2->isHidden()) {
        m_Picture2->setGeometry(r.right() + 1 - m_Picture2->width(), top, m_Picture2->width(),
                                height);
        r.setRight(r.right() - m_Picture2->width());
    }
    m_mdi->setGeometry(r.left(), top, std::max(0, r.width()), height);
}

// The controls sit at fixed places given in twips, so they do not follow the panel's size by
// themselves; the heights of the tab widget and the file list are set again in cmdClose_Click and
// mnuCaps_Click.
void frmMain::buildSidePanel(QWidget* client) {
    m_picB = make<QWidget>(client, "picB");
    // Only the width counts here: arrangeRegions reads it back and supplies the height. At 96 dots
    // per inch a pixel is 15 twips, so 2220 twips make 148 pixels.
    m_picB->resize(platform::twips::toPixelsX(2220), m_picB->height());

    m_Picture1 = make<QWidget>(m_picB, "Picture1");
    m_Picture1->setAutoFillBackground(true);
    m_Picture1->setBackgroundRole(QPalette::ToolTipBase);
    place(m_Picture1, 0, 38, 2175, 135);

    m_Command1 = smallButton(m_picB, "Command1", QStringLiteral("x"),
                             QStringLiteral("Close the file manager"),
                             QStringLiteral("Close the file manager"));
    m_Command1->setBackgroundRole(QPalette::ToolTipBase);
    // A push button is painted by the style from the Button colour, so the background role alone
    // may not show; copying the tooltip colour into Button makes it match the strip behind it.
    QPalette pal = m_Command1->palette();
    pal.setColor(QPalette::Button, pal.color(QPalette::ToolTipBase));
    m_Command1->setPalette(pal);
    place(m_Command1, 0, 0, 200, 210);
    // The button covers 0 to 210 twips from the top and Picture1 covers 38 to 173, so the two
    // overlap and the button has to lie above.
    m_Command1->raise();
    connect(m_Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);

    m_SSTab = make<QTabWidget>(m_picB, "SSTab");
    describe(m_SSTab, QStringLiteral("Side panel"),
             QStringLiteral("The file manager, the script library and the snippets"));
    place(m_SSTab, 0, 240, 2218, 6255);

    // Each tab page is made without a parent, because addTab hands it to the tab widget, which
    // then owns it.
    auto* fileTab = make<QWidget>(nullptr, "SSTabFile");
    m_drvDrive = make<platform::DriveListBox>(fileTab, "drvDrive");
    describe(m_drvDrive, QStringLiteral("Drives"),
             QStringLiteral("The drive or mounted volume the folders below are on"));
    place(m_drvDrive, 70, 360, 2055, 315);
    m_DirDirectory = make<platform::DirListBox>(fileTab, "DirDirectory");
    describe(m_DirDirectory, QStringLiteral("Folders"),
             QStringLiteral("Folders: a double-click or Enter opens one"));
    place(m_DirDirectory, 70, 720, 2055, 2340);
    m_filFileName = make<platform::FileListBox>(fileTab, "filFileName");
    describe(m_filFileName, QStringLiteral("Files"),
             QStringLiteral("Files of the folder: a double-click opens one"));
    place(m_filFileName, 70, 3120, 2055, 3015);
    // The order of the addTab calls fixes the indexes: File is 0, Java 1 and Snipp 2. The array in
    // buildPaneKeys depends on this order and must change with it.
    m_SSTab->addTab(fileTab, QStringLiteral("File"));

    auto* javaTab = make<QWidget>(nullptr, "SSTabJava");
    m_JavaList = make<QListWidget>(javaTab, "JavaList");
    describe(m_JavaList, QStringLiteral("Script library"), QStringLiteral("The script library"));
    place(m_JavaList, 120, 360, 1935, 5130);
    m_Command4 = button(javaTab, "Command4", QStringLiteral("Add"),
                        QStringLiteral("Add a script to the library"));
    m_Command4->setAccessibleName(QStringLiteral("Add a script"));
    place(m_Command4, 240, 5160, 855, 255);
    connect(m_Command4, &QPushButton::clicked, this, &frmMain::Command4_Click);
    m_SSTab->addTab(javaTab, QStringLiteral("Java"));

    auto* snippTab = make<QWidget>(nullptr, "SSTabSnipp");
    m_CoSnip = make<QComboBox>(snippTab, "CoSnip");
    // An editable box can show the "Select One ..." prompt without having it as an item. NoInsert
    // keeps text typed there, and confirmed with Enter, from being added to the list.
    m_CoSnip->setEditable(true);
    m_CoSnip->setInsertPolicy(QComboBox::NoInsert);
    m_CoSnip->setEditText(QStringLiteral("Select One ..."));
    describe(m_CoSnip, QStringLiteral("Snippets"),
             QStringLiteral("Snippets and web pages: choose one, then Open"));
    place(m_CoSnip, 120, 600, 1935, 315);
    m_cmdAdd = button(snippTab, "cmdAdd", QStringLiteral("Add"),
                      QStringLiteral("Add a snippet to the library"));
    m_cmdAdd->setAccessibleName(QStringLiteral("Add a snippet"));
    place(m_cmdAdd, 120, 1080, 855, 255);
    connect(m_cmdAdd, &QPushButton::clicked, this, &frmMain::cmdAdd_Click);
    m_Command2 = button(snippTab, "Command2", QStringLiteral("Open"),
                        QStringLiteral("Open the chosen snippet"));
    m_Command2->setAccessibleName(QStringLiteral("Open the snippet"));
    place(m_Command2, 1200, 1080, 855, 255);
    connect(m_Command2, &QPushButton::clicked, this, &frmMain::Command2_Click);
    m_SSTab->addTab(snippTab, QStringLiteral("Snipp"));
}

// The panel's height is chosen here and kept, as arrangeRegions reads it and changes only the
// position and width. The controls keep fixed places from the left, so a wider window adds empty
// space to the right of them.
void frmMain::buildBottomPanel(QWidget* client) {
    m_Bottom = make<QWidget>(client, "Bottom");
    m_Bottom->resize(m_Bottom->width(), platform::twips::toPixelsY(1095));

    m_txtClib = make<platform::RichTextBox>(m_Bottom, "txtClib");
    m_txtClib->setAccessibleName(QStringLiteral("Notes"));
    m_txtClib->setAccessibleDescription(
        QStringLiteral("Notes, kept while the program runs; F6 moves to the next pane"));
    place(m_txtClib, 120, 120, 8655, 855);
    m_cmdSave = button(m_Bottom, "cmdSave", QStringLiteral("Save"),
                       QStringLiteral("Save the notes to a text file"));
    m_cmdSave->setAccessibleName(QStringLiteral("Save the notes"));
    place(m_cmdSave, 8880, 120, 975, 375);
    connect(m_cmdSave, &QPushButton::clicked, this, &frmMain::cmdSave_Click);
    m_cmdClear =
        button(m_Bottom, "cmdClear", QStringLiteral("Clear"), QStringLiteral("Clear the notes"));
    m_cmdClear->setAccessibleName(QStringLiteral("Clear the notes"));
    place(m_cmdClear, 8880, 600, 975, 375);
    connect(m_cmdClear, &QPushButton::clicked, this, &frmMain::cmdClear_Click);
    m_cmdClose = smallButton(m_Bottom, "cmdClose", QStringLiteral("x"),
                             QStringLiteral("Close the notes"), QStringLiteral("Close the notes"));
    place(m_cmdClose, 9960, 0, 200, 210);
    connect(m_cmdClose, &QPushButton::clicked, this, &frmMain::cmdClose_Click);
}

void frmMain::buildRightStrip(QWidget* client) {
    m_Picture2 = make<QWidget>(client, "Picture2");
    // As with the side panel, this sets the width that arrangeRegions reads back: 465 twips are 31
    // pixels at 96 dots per inch.
    m_Picture2->resize(platform::twips::toPixelsX(465), m_Picture2->height());

    m_Command5 = smallButton(m_Picture2, "Command5", QStringLiteral("x"),
                             QStringLiteral("Close Activ Document"),
                             QStringLiteral("Close the active document"));
    place(m_Command5, 120, 360, 200, 205);
    connect(m_Command5, &QPushButton::clicked, this, &frmMain::Command5_Click);

    m_Command6 = smallButton(m_Picture2, "Command6", QStringLiteral("f"),
                             QStringLiteral("Find & Replace"), QStringLiteral("Find and replace"));
    place(m_Command6, 120, 600, 200, 205);
    connect(m_Command6, &QPushButton::clicked, this, &frmMain::Command6_Click);

    // The button shows an icon and no caption, so the accessible name is the only text a screen
    // reader can use for it.
    m_cmdOpenDoc = smallButton(m_Picture2, "cmdOpenDoc", QString(),
                               QStringLiteral("Open Documents"), QStringLiteral("Open documents"));
    m_cmdOpenDoc->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    place(m_cmdOpenDoc, 120, 960, 200, 205);
    connect(m_cmdOpenDoc, &QPushButton::clicked, this, &frmMain::cmdOpenDoc_Click);

    m_CoDocs = make<QComboBox>(m_Picture2, "CoDocs");
    m_CoDocs->setEditable(false);
    describe(m_CoDocs, QStringLiteral("Open documents"),
             QStringLiteral("The open documents: choose one to bring it to the front"));
    place(m_CoDocs, 0, 960, 495, 315);
    // The list shares its top edge, 960 twips, with the cmdOpenDoc button and covers it when
    // shown. It stays hidden until cmdOpenDoc_Click, and the event filter installed here hides it
    // again.
    m_CoDocs->hide();
    m_CoDocs->installEventFilter(this);

    m_cmdFullView =
        smallButton(m_Picture2, "cmdFullView", QString(), QStringLiteral("Full Screen"),
                    QStringLiteral("Full screen: hide or show the side and bottom panels"));
    m_cmdFullView->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
    place(m_cmdFullView, 120, 1200, 200, 205);
    connect(m_cmdFullView, &QPushButton::clicked, this, &frmMain::cmdFullView_Click);

    m_cmdColorEdit = smallButton(m_Picture2, "cmdColorEdit", QStringLiteral("c"),
                                 QStringLiteral("Color Editor"), QStringLiteral("Color selector"));
    place(m_cmdColorEdit, 120, 1440, 200, 205);
    connect(m_cmdColorEdit, &QPushButton::clicked, this, &frmMain::cmdColorEdit_Click);
}

// Each pane is a pair of callbacks, the first giving the widget for the keyboard and the second
// the widget that stands for the whole pane. They look up the active document and the panel states
// at each call, so documents opened later are covered too. A null result means that the pane has
// nothing to offer at that moment.
void frmMain::buildPaneKeys() {
    auto shownText = [this]() -> QWidget* {
        frmDocument* doc = activeDocument();
        if (!doc) return nullptr;
        // The cast gives both branches of the conditional one pointer type.
        return doc->View->isVisible() ? static_cast<QWidget*>(doc->View) : doc->rtfText;
    };
    auto fileManager = [this]() -> QWidget* {
        if (m_picB->isHidden()) return nullptr;
        // One entry for each tab, in the order in which buildSidePanel adds them. An index outside
        // 0 to 2, such as the -1 of a tab widget without a current page, falls back to the tab
        // widget itself.
        QWidget* first[] = {m_drvDrive, m_JavaList, m_CoSnip};
        const int tab = m_SSTab->currentIndex();
        return tab >= 0 && tab < 3 ? first[tab] : m_SSTab;
    };
    auto tagList = [this]() -> QWidget* {
        frmDocument* doc = activeDocument();
        return doc ? doc->CoSyn : nullptr;
    };
    auto notes = [this]() -> QWidget* { return m_Bottom->isHidden() ? nullptr : m_txtClib; };
    new app::PaneCycle(this, {{fileManager, [this] { return m_picB; }},
                              {shownText, shownText},
                              {tagList, tagList},
                              {notes, [this] { return m_Bottom; }}});
}

void frmMain::fillFileManager() {
    // The lists start at the working directory.
    platform::startLists(*m_drvDrive, *m_DirDirectory, *m_filFileName);
    // The handlers are connected after startLists, so signals sent while the lists are being set
    // up do not reach them. The lists must exist by then, which means that buildSidePanel has to
    // run first.
    connect(m_drvDrive, &platform::DriveListBox::Change, this, &frmMain::drvDrive_Change);
    connect(m_DirDirectory, &platform::DirListBox::Change, this, &frmMain::DirDirectory_Change);
    connect(m_filFileName, &platform::FileListBox::DblClick, this, &frmMain::filFileName_DblClick);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // The "Open Documents" list disappears once the user leaves it; a focus change to its own
    // drop-down does not count.
    if (watched == m_CoDocs && event->type() == QEvent::FocusOut) {
        const auto* fe = static_cast<QFocusEvent*>(event);
        // Opening the drop-down moves the focus with PopupFocusReason; hiding the box at that
        // point would take the list away before a document could be chosen.
        if (fe->reason() != Qt::PopupFocusReason) m_CoDocs->hide();
    }
    // The event is passed on and not swallowed, so the combo box still does its own work on losing
    // the focus.
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::cmdOpenDoc_Click() {
    m_CoDocs->show();
    // Later siblings lie above earlier ones, and cmdFullView is created after this list. The list
    // reaches from 960 to 1275 twips and that button starts at 1200, so without raise the button
    // would cover part of the list.
    m_CoDocs->raise();
}

// ---- panel toggles --------------------------------------------------------------------------

void frmMain::Command1_Click() {
    m_picB->hide();
    settleLayout();
}

void frmMain::mnuFiles_Click() {
    // Only ever shows the panel, so choosing the command while it is already open leaves it open.
    m_picB->show();
    settleLayout();
}

void frmMain::cmdClose_Click() {
    m_Bottom->hide();
    // The document windows have laid out the panel controls during the change; these two
    // values then replace theirs.
    settleLayout();
    // frameGeometry includes the title bar and the window frame. For a frame 768 pixels high at 15
    // twips a pixel, mainH is 11520 and the file list becomes 6220 twips high.
    const int mainH = platform::twips::fromPixelsY(frameGeometry().height());
    platform::twips::setHeightTwips(m_filFileName, mainH - 5300);
    platform::twips::setHeightTwips(m_SSTab, platform::twips::heightTwips(m_picB) - 770);
}

void frmMain::mnuCaps_Click() {
    m_Bottom->show();
    settleLayout();
    const int mainH = platform::twips::fromPixelsY(frameGeometry().height());
    const int bottomH = platform::twips::heightTwips(m_Bottom);
    // The notes take their height from the file list: with the same 11520 twips and a panel of
    // 1095, the list gets 5125 twips, where cmdClose_Click gives it 6220.
    platform::twips::setHeightTwips(m_filFileName, mainH - bottomH - 5300);
    platform::twips::setHeightTwips(m_SSTab,
                                    platform::twips::heightTwips(m_picB) - 770 + bottomH - 270);
}

void frmMain::cmdFullView_Click() {
    // Each panel flips by its own state, so if just one of them is open, that one closes and the
    // other opens. The right-hand strip is left alone, which keeps the button that brings the
    // panels back within reach.
    m_picB->setVisible(m_picB->isHidden());
    m_Bottom->setVisible(m_Bottom->isHidden());
    settleLayout();
}
