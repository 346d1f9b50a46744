// The main window's side panel, bottom panel and right-hand strip, and their toggles.

#include "app/frmMain.h"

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

QPushButton* smallButton(QWidget* parent, const char* name, const QString& caption,
                         const QString& tooltip) {
    auto* b = make<QPushButton>(parent, name);
    b->setText(caption);
    b->setToolTip(tooltip);
    b->setFont(labelFont());
    // Mouse buttons only: never the first stop of the keyboard, where a Space would close a
    // document or hide a panel.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = make<QPushButton>(parent, name);
    b->setText(caption);
    return b;
}

} // namespace

namespace {
// The client area below the toolbar. Its regions are placed by hand, the bottom panel first:
// the document windows' resize step, which runs while the document area changes size, reads
// the bottom panel's width.
class ClientArea : public QWidget {
public:
    ClientArea(QWidget* parent, std::function<void()> arrange)
        : QWidget(parent), m_arrange(std::move(arrange)) {}

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        m_arrange();
    }

private:
    std::function<void()> m_arrange;
};
} // namespace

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

void frmMain::arrangeRegions() {
    QWidget* client = centralWidget();
    if (!client || !m_mdi) return;
    QRect r = client->rect();
    // The bottom panel spans the whole width above the status bar; it keeps following the
    // width while hidden, so that it comes back at the right size.
    const int bottomH = m_Bottom->height();
    m_Bottom->setGeometry(r.left(), r.bottom() + 1 - bottomH, r.width(), bottomH);
    if (!m_Bottom->isHidden()) r.setBottom(r.bottom() - bottomH);
    const int top = r.top(), height = std::max(0, r.height());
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

void frmMain::buildSidePanel(QWidget* client) {
    m_picB = make<QWidget>(client, "picB");
    m_picB->resize(platform::twips::toPixelsX(2220), m_picB->height());

    m_Picture1 = make<QWidget>(m_picB, "Picture1");
    m_Picture1->setAutoFillBackground(true);
    m_Picture1->setBackgroundRole(QPalette::ToolTipBase);
    place(m_Picture1, 0, 38, 2175, 135);

    m_Command1 = smallButton(m_picB, "Command1", QStringLiteral("x"), QString());
    m_Command1->setBackgroundRole(QPalette::ToolTipBase);
    QPalette pal = m_Command1->palette();
    pal.setColor(QPalette::Button, pal.color(QPalette::ToolTipBase));
    m_Command1->setPalette(pal);
    place(m_Command1, 0, 0, 200, 210);
    m_Command1->raise();
    connect(m_Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);

    m_SSTab = make<QTabWidget>(m_picB, "SSTab");
    place(m_SSTab, 0, 240, 2218, 6255);

    auto* fileTab = make<QWidget>(nullptr, "SSTabFile");
    m_drvDrive = make<platform::DriveListBox>(fileTab, "drvDrive");
    place(m_drvDrive, 70, 360, 2055, 315);
    m_DirDirectory = make<platform::DirListBox>(fileTab, "DirDirectory");
    place(m_DirDirectory, 70, 720, 2055, 2340);
    m_filFileName = make<platform::FileListBox>(fileTab, "filFileName");
    place(m_filFileName, 70, 3120, 2055, 3015);
    m_SSTab->addTab(fileTab, QStringLiteral("File"));

    auto* javaTab = make<QWidget>(nullptr, "SSTabJava");
    m_JavaList = make<QListWidget>(javaTab, "JavaList");
    place(m_JavaList, 120, 360, 1935, 5130);
    m_Command4 = button(javaTab, "Command4", QStringLiteral("Add"));
    place(m_Command4, 240, 5160, 855, 255);
    connect(m_Command4, &QPushButton::clicked, this, &frmMain::Command4_Click);
    m_SSTab->addTab(javaTab, QStringLiteral("Java"));

    auto* snippTab = make<QWidget>(nullptr, "SSTabSnipp");
    m_CoSnip = make<QComboBox>(snippTab, "CoSnip");
    m_CoSnip->setEditable(true);
    m_CoSnip->setInsertPolicy(QComboBox::NoInsert);
    m_CoSnip->setEditText(QStringLiteral("Select One ..."));
    place(m_CoSnip, 120, 600, 1935, 315);
    m_cmdAdd = button(snippTab, "cmdAdd", QStringLiteral("Add"));
    place(m_cmdAdd, 120, 1080, 855, 255);
    connect(m_cmdAdd, &QPushButton::clicked, this, &frmMain::cmdAdd_Click);
    m_Command2 = button(snippTab, "Command2", QStringLiteral("Open"));
    place(m_Command2, 1200, 1080, 855, 255);
    connect(m_Command2, &QPushButton::clicked, this, &frmMain::Command2_Click);
    m_SSTab->addTab(snippTab, QStringLiteral("Snipp"));
}

void frmMain::buildBottomPanel(QWidget* client) {
    m_Bottom = make<QWidget>(client, "Bottom");
    m_Bottom->resize(m_Bottom->width(), platform::twips::toPixelsY(1095));

    m_txtClib = make<platform::RichTextBox>(m_Bottom, "txtClib");
    place(m_txtClib, 120, 120, 8655, 855);
    m_cmdSave = button(m_Bottom, "cmdSave", QStringLiteral("Save"));
    place(m_cmdSave, 8880, 120, 975, 375);
    connect(m_cmdSave, &QPushButton::clicked, this, &frmMain::cmdSave_Click);
    m_cmdClear = button(m_Bottom, "cmdClear", QStringLiteral("Clear"));
    place(m_cmdClear, 8880, 600, 975, 375);
    connect(m_cmdClear, &QPushButton::clicked, this, &frmMain::cmdClear_Click);
    m_cmdClose = smallButton(m_Bottom, "cmdClose", QStringLiteral("x"), QString());
    place(m_cmdClose, 9960, 0, 200, 210);
    connect(m_cmdClose, &QPushButton::clicked, this, &frmMain::cmdClose_Click);
}

void frmMain::buildRightStrip(QWidget* client) {
    m_Picture2 = make<QWidget>(client, "Picture2");
    m_Picture2->resize(platform::twips::toPixelsX(465), m_Picture2->height());

    m_Command5 = smallButton(m_Picture2, "Command5", QStringLiteral("x"),
                             QStringLiteral("Close Activ Document"));
    place(m_Command5, 120, 360, 200, 205);
    connect(m_Command5, &QPushButton::clicked, this, &frmMain::Command5_Click);

    m_Command6 =
        smallButton(m_Picture2, "Command6", QStringLiteral("f"), QStringLiteral("Find & Replace"));
    place(m_Command6, 120, 600, 200, 205);
    connect(m_Command6, &QPushButton::clicked, this, &frmMain::Command6_Click);

    m_cmdOpenDoc =
        smallButton(m_Picture2, "cmdOpenDoc", QString(), QStringLiteral("Open Documents"));
    m_cmdOpenDoc->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    place(m_cmdOpenDoc, 120, 960, 200, 205);
    connect(m_cmdOpenDoc, &QPushButton::clicked, this, &frmMain::cmdOpenDoc_Click);

    m_CoDocs = make<QComboBox>(m_Picture2, "CoDocs");
    m_CoDocs->setEditable(false);
    place(m_CoDocs, 0, 960, 495, 315);
    m_CoDocs->hide();
    m_CoDocs->installEventFilter(this);

    m_cmdFullView =
        smallButton(m_Picture2, "cmdFullView", QString(), QStringLiteral("Full Screen"));
    m_cmdFullView->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
    place(m_cmdFullView, 120, 1200, 200, 205);
    connect(m_cmdFullView, &QPushButton::clicked, this, &frmMain::cmdFullView_Click);

    m_cmdColorEdit = smallButton(m_Picture2, "cmdColorEdit", QStringLiteral("c"),
                                 QStringLiteral("Color Editor"));
    place(m_cmdColorEdit, 120, 1440, 200, 205);
    connect(m_cmdColorEdit, &QPushButton::clicked, this, &frmMain::cmdColorEdit_Click);
}

void frmMain::fillFileManager() {
    // The lists start at the working directory.
    platform::startLists(*m_drvDrive, *m_DirDirectory, *m_filFileName);
    connect(m_drvDrive, &platform::DriveListBox::Change, this, &frmMain::drvDrive_Change);
    connect(m_DirDirectory, &platform::DirListBox::Change, this, &frmMain::DirDirectory_Change);
    connect(m_filFileName, &platform::FileListBox::DblClick, this, &frmMain::filFileName_DblClick);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // The "Open Documents" list disappears once the user leaves it; a focus change to its own
    // drop-down does not count.
    if (watched == m_CoDocs && event->type() == QEvent::FocusOut) {
        const auto* fe = static_cast<QFocusEvent*>(event);
        if (fe->reason() != Qt::PopupFocusReason) m_CoDocs->hide();
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::cmdOpenDoc_Click() {
    m_CoDocs->show();
    m_CoDocs->raise();
}

// ---- panel toggles --------------------------------------------------------------------------

void frmMain::Command1_Click() {
    m_picB->hide();
    settleLayout();
}

void frmMain::mnuFiles_Click() {
    m_picB->show();
    settleLayout();
}

void frmMain::cmdClose_Click() {
    m_Bottom->hide();
    // The document windows have laid out the panel controls during the change; these two
    // values then replace theirs.
    settleLayout();
    const int mainH = platform::twips::fromPixelsY(frameGeometry().height());
    platform::twips::setHeightTwips(m_filFileName, mainH - 5300);
    platform::twips::setHeightTwips(m_SSTab, platform::twips::heightTwips(m_picB) - 770);
}

void frmMain::mnuCaps_Click() {
    m_Bottom->show();
    settleLayout();
    const int mainH = platform::twips::fromPixelsY(frameGeometry().height());
    const int bottomH = platform::twips::heightTwips(m_Bottom);
    platform::twips::setHeightTwips(m_filFileName, mainH - bottomH - 5300);
    platform::twips::setHeightTwips(m_SSTab,
                                    platform::twips::heightTwips(m_picB) - 770 + bottomH - 270);
}

void frmMain::cmdFullView_Click() {
    m_picB->setVisible(m_picB->isHidden());
    m_Bottom->setVisible(m_Bottom->isHidden());
    settleLayout();
}
