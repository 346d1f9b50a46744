#pragma once
// The main window: menus, toolbar, status bar, the side, bottom and right-hand panels around
// the document area, the document windows and the stored window geometry.

#include "app/frmFrontEdit.h"
#include "editor/MainWindowHost.h"
#include "platform/Dialogs.h"
#include "platform/Encoding.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMdiArea;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolBar;
class QStatusBar;
class CaretStatus;
class ProblemsPane;
class DocumentRecovery;
class frmDocument;

namespace platform {
class DirListBox;
class DriveListBox;
class FileListBox;
class RichTextBox;
} // namespace platform

class frmMain : public QMainWindow, public MainWindowHost {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The one main window, or nullptr when none exists.
    static frmMain* instance();

    // Start-up: runs once, before the window is first shown.
    void Form_Load();
    // Shut-down: stores the geometry unless the window is minimised.
    void Form_Unload();
    // Offers the documents an ended instance left unsaved (app/DocumentRecovery.h); the program
    // entry calls it once the window is on screen.
    void OfferRecovery();
    // The recovery copies of this window's documents.
    DocumentRecovery& recovery() const { return *m_recovery; }

    // ---- document windows ----
    void NewDocument() override;
    int DocumentCount() const { return m_DocumentCount; }
    // The document window every document operation acts on; it stays the same while a dialog
    // or another program has the focus. nullptr while no document window is open.
    frmDocument* activeDocument() const override;
    QMdiSubWindow* activeSubWindow() const;
    // Open document windows in creation order.
    QList<frmDocument*> documents() const override;
    // Document 1 while it is still as the start-up left it: open, without a file, without
    // unsaved changes and holding the skeleton. nullptr once it is anything else or has closed.
    // Files opened from the command line or handed over by a second start go into it first.
    frmDocument* untouchedStartDocument() const override;
    // Makes the document's window the active one, as a click on it does.
    void activateDocument(frmDocument& doc) override;
    // Writes the new-document skeleton into the active document window.
    void HTMLTemplate();
    // Whole-document colouring of the active document window.
    void ColorDocument();
    // A file chosen with the chooser's "Open Existing": its text goes into the window for it
    // (commands::WindowToOpenInto), captioned with the path, and is coloured.
    void OpenExistingHandOver(const QString& path, const platform::DecodedText& text);

    // Arrangements of the Window menu.
    void CascadeDocuments();
    void TileHorizontal();
    void TileVertical();
    void ArrangeIcons();

    // ---- event handlers ----
    void tbToolBar_ButtonClick(QAction* Button);
    void mnuFileNew_Click();
    void mnuFileClose_Click();
    void mnuFileExit_Click();
    void mnuWindowNewWindow_Click();
    void mnuViewToolbar_Click();
    void mnuViewStatusBar_Click();
    void mnuViewLineNumbers_Click();
    // Tools > Options (app/frmOptions.h); OK applies the choices to every open window.
    void mnuToolsOptions_Click();
    void applyOptions();
    void mnuViewRefresh_Click();
    void mnuCaps_Click();
    void mnuFiles_Click();
    void Command1_Click();
    void Command5_Click();
    void cmdClose_Click();
    void cmdFullView_Click();
    void cmdOpenDoc_Click();
    void cmdColorEdit_Click();
    void mnuFileOpen_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFileSaveAll_Click();
    void drvDrive_Change();
    void DirDirectory_Change();
    void filFileName_DblClick();
    void mnuFilePrint_Click();
    void mnuEditUndo_Click();
    void mnuEditRedo_Click();
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void mnuOpenWWW_Click();
    void cmdSave_Click();
    void cmdClear_Click();
    void Command2_Click();
    void cmdAdd_Click();
    void Command4_Click();
    void mnuRplace_Click();
    void mnuFind_Click();
    void Command6_Click();
    void mnuHelpContents_Click();
    void mnuHelpSearchForHelpOn_Click();
    // Every key of the program (app/frmShortcuts.h), left open beside the work.
    void mnuHelpKeyboardShortcuts_Click();
    void mnuHelpAbout_Click();

    // Applies pending layout now, so that the document windows' resize step has run when this
    // returns (panel toggles compute their sizes right after a visibility change).
    void settleLayout();

    // ---- controls ----
    QToolBar* tbToolBar() const { return m_tbToolBar; }
    QAction* toolbarButton(const QString& key) const override;
    QStatusBar* sbStatusBar() const { return m_sbStatusBar; }
    QMdiArea* mdiArea() const { return m_mdi; }
    QWidget* picB() const { return m_picB; }
    QWidget* Bottom() const { return m_Bottom; }
    QWidget* Picture1() const { return m_Picture1; }
    QWidget* Picture2() const { return m_Picture2; }
    QPushButton* Command1() const { return m_Command1; }
    QTabWidget* SSTab() const { return m_SSTab; }
    platform::DriveListBox* drvDrive() const { return m_drvDrive; }
    platform::DirListBox* DirDirectory() const { return m_DirDirectory; }
    platform::FileListBox* filFileName() const { return m_filFileName; }
    QListWidget* JavaList() const { return m_JavaList; }
    QPushButton* Command4() const { return m_Command4; }
    QComboBox* CoSnip() const { return m_CoSnip; }
    QPushButton* cmdAdd() const { return m_cmdAdd; }
    QPushButton* Command2() const { return m_Command2; }
    platform::RichTextBox* txtClib() const { return m_txtClib; }
    QPushButton* cmdSave() const { return m_cmdSave; }
    QPushButton* cmdClear() const { return m_cmdClear; }
    QPushButton* cmdClose() const { return m_cmdClose; }
    QPushButton* Command5() const { return m_Command5; }
    QPushButton* Command6() const { return m_Command6; }
    QPushButton* cmdOpenDoc() const { return m_cmdOpenDoc; }
    QComboBox* CoDocs() const { return m_CoDocs; }
    QPushButton* cmdFullView() const { return m_cmdFullView; }
    QPushButton* cmdColorEdit() const { return m_cmdColorEdit; }
    QMenu* mnuWindow() const { return m_mnuWindow; }

    // The common dialog shared by Open, Print and the code clipboard's Save.
    platform::CommonDialog dlgCommonDialog;

    // The settings store's section (its application name is AppTitle).
    static constexpr const char* SettingsSection = "Settings";

    // ---- what the commands and document windows see (editor/MainWindowHost.h) ----
    QWidget* dialogOwner() override { return this; }
    QWidget* documentArea() const override;
    void showStatusMessage(const QString& text, int ms) override;
    platform::CommonDialog& commonDialog() override { return dlgCommonDialog; }
    QString chosenFile() const override;
    void showChooser() override;

signals:
    // Emitted at the end of the shut-down; the program entry quits on it.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Recovery copies cannot be kept: the status bar and a message say so.
    void recoveryLost(const QString& why);
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QMenu* createPopupMenu() override { return nullptr; }

    void holdChooser(bool on) override;

private:
    // The main window's side of a document window's resize: the file list's height and the
    // code clipboard's width and buttons follow the document window's outer size (twips).
    void followDocumentSize(int OW, int OH);
    std::vector<std::unique_ptr<frmFrontEdit::Hold>> m_chooserHolds;
    void setCaption(const QString& caption);
    // "Nordig HTML: " and the active document's file (or "Untitled"), marked "*" while it has
    // unsaved changes; the application title while no document window is open.
    void updateCaption();
    QString m_caption;
    // The active window's text as it stands is where its history starts.
    void startHistory();
    void buildPanels();
    // Places the bottom panel, the side panel, the right-hand strip and the document area.
    void arrangeRegions();
    void buildSidePanel(QWidget* client);
    void buildBottomPanel(QWidget* client);
    void buildRightStrip(QWidget* client);
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    // Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+F6 go from document window to document window.
    void buildWindowKeys();
    // F6 and Shift+F6 between the panes (app/PaneCycle.h).
    void buildPaneKeys();
    void fillFileManager();
    void updateClock();
    void updateWindowList();
    void applyOuterGeometry();
    void fitFrameToRequest();
    void tileDocuments(bool oneAboveAnother);
    QList<QMdiSubWindow*> documentSubWindows() const;

    int m_DocumentCount = 0;
    QPointer<QMdiSubWindow> m_active;
    QPointer<frmDocument> m_startDocument;
    std::unique_ptr<DocumentRecovery> m_recovery;

    // The outer geometry asked for at start-up, in pixels; applied again once the window
    // frame is known (m_frameAdjusted).
    QRect m_requestedOuter;
    bool m_frameAdjusted = false;
    bool m_shownOnce = false;
    bool m_activatedOnce = false;

    QToolBar* m_tbToolBar = nullptr;
    QHash<QString, QAction*> m_buttonsByKey;
    QStatusBar* m_sbStatusBar = nullptr;
    QLabel* m_sbStatus = nullptr;
    CaretStatus* m_caretStatus = nullptr;
    ProblemsPane* m_problems = nullptr;
    QLabel* m_sbDate = nullptr;
    QLabel* m_sbTime = nullptr;
    QTimer* m_clock = nullptr;
    QMdiArea* m_mdi = nullptr;

    QWidget* m_picB = nullptr;
    QPushButton* m_Command1 = nullptr;
    QWidget* m_Picture1 = nullptr;
    QTabWidget* m_SSTab = nullptr;
    platform::DriveListBox* m_drvDrive = nullptr;
    platform::DirListBox* m_DirDirectory = nullptr;
    platform::FileListBox* m_filFileName = nullptr;
    QListWidget* m_JavaList = nullptr;
    QPushButton* m_Command4 = nullptr;
    QComboBox* m_CoSnip = nullptr;
    QPushButton* m_cmdAdd = nullptr;
    QPushButton* m_Command2 = nullptr;

    QWidget* m_Bottom = nullptr;
    platform::RichTextBox* m_txtClib = nullptr;
    QPushButton* m_cmdSave = nullptr;
    QPushButton* m_cmdClear = nullptr;
    QPushButton* m_cmdClose = nullptr;

    QWidget* m_Picture2 = nullptr;
    QPushButton* m_Command5 = nullptr;
    QPushButton* m_Command6 = nullptr;
    QPushButton* m_cmdOpenDoc = nullptr;
    QComboBox* m_CoDocs = nullptr;
    QPushButton* m_cmdFullView = nullptr;
    QPushButton* m_cmdColorEdit = nullptr;

    QMenu* m_mnuWindow = nullptr;
    QAction* m_mnuWindowListBar = nullptr;
    QList<QAction*> m_windowListItems;
    QAction* m_mnuViewToolbar = nullptr;
    QAction* m_mnuViewStatusBar = nullptr;
    QAction* m_mnuViewLineNumbers = nullptr;
};
