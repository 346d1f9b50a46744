// The main window's menu bar, toolbar and status bar.

#include "app/frmMain.h"

#include "app/CaretStatus.h"
#include "app/ProblemsPane.h"
#include "app/frmOptions.h"
#include "commands/EditCommands.h"
#include "commands/EncodingCommands.h"
#include "commands/FavoriteBrowser.h"
#include "commands/FormatCommands.h"
#include "commands/RecentFiles.h"
#include "commands/frmFind.h"
#include "commands/frmReplace.h"
#include "editor/ColourScheme.h"
#include "editor/DisplaySettings.h"
#include "editor/Folding.h"
#include "editor/MatchingTags.h"
#include "editor/frmDocument.h"
#include "platform/LineNumberArea.h"
#include "platform/RichTextBox.h"
#include "platform/StatusPanel.h"

#include "platform/Twips.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace {

// Creates a menu item whose object name is its handle for lookups by name, independent of the
// caption and its "&" mnemonic. Nothing is connected here: the caller connects the returned
// action, which the menu owns. With the default empty key sequence the item simply has no
// shortcut.
QAction* addItem(QMenu* menu, const char* name, const QString& caption,
                 const QKeySequence& shortcut = {}) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    return a;
}

// Separators are named and returned like items, because some of them are shown and hidden later,
// such as the one after the recent files and the one before the window list.
QAction* addBar(QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// A menu and the action that stands for it in the bar are two objects, so they get two names:
// "mnuFile" for the menu and "mnuFileAction" for its action. Sharing one name would make a lookup
// by name alone ambiguous.
QMenu* addMenu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
    return m;
}

} // namespace

// Builds the menus from left to right, in the order the user sees them. The document area must
// exist by now, since its signals are connected here, and buildStatusBar must have run: the View
// menu takes its Problems item from m_problems, and the window activation handler uses
// m_caretStatus. The keys that appear in no menu are set up from here as well.
void frmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));

    QMenu* file = addMenu(bar, "mnuFile", QStringLiteral("&File"));
    connect(addItem(file, "mnuFileNew", QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N)),
            &QAction::triggered, this, &frmMain::mnuFileNew_Click);
    connect(addItem(file, "mnuFileOpen", QStringLiteral("&Open..."),
                    QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, &frmMain::mnuFileOpen_Click);
    connect(addItem(file, "mnuOpenWWW", QStringLiteral("Open from Web")), &QAction::triggered, this,
            &frmMain::mnuOpenWWW_Click);
    connect(addItem(file, "mnuFileClose", QStringLiteral("&Close")), &QAction::triggered, this,
            &frmMain::mnuFileClose_Click);
    addBar(file, "mnuFileBar0");
    // Save and Find use the toolkit's standard keys, so their shortcut is the platform's own; the
    // other shortcuts are spelled out key by key.
    connect(addItem(file, "mnuFileSave", QStringLiteral("&Save"), QKeySequence::Save),
            &QAction::triggered, this, &frmMain::mnuFileSave_Click);
    connect(addItem(file, "mnuFileSaveAs", QStringLiteral("Save &As...")), &QAction::triggered,
            this, &frmMain::mnuFileSaveAs_Click);
    connect(addItem(file, "mnuFileSaveAll", QStringLiteral("Save A&ll")), &QAction::triggered, this,
            &frmMain::mnuFileSaveAll_Click);
    addBar(file, "mnuFileBar1");
    connect(addItem(file, "mnuFilePrint", QStringLiteral("&Print..."),
                    QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, &frmMain::mnuFilePrint_Click);
    addBar(file, "mnuFileBar3");
    // The recent-files slot: the list of files last opened or saved, and a separator after it,
    // shown when there is one.
    QAction* mru = addItem(file, "mnuFileMRU", QString());
    mru->setProperty("index", 3);
    // The slot and its separator stay in the menu as hidden placeholders. They mark where the
    // recent files belong, between Print and Exit, and are handed to FillRecentFilesMenu.
    mru->setVisible(false);
    QAction* mruBar = addBar(file, "mnuFileBar5");
    mruBar->setVisible(false);
    // Runs each time the File menu is about to open, so the list is brought up to date just before
    // it is seen and nothing has to refresh it when a file is opened or saved.
    connect(file, &QMenu::aboutToShow, this,
            [this, file, mru, mruBar] { commands::FillRecentFilesMenu(*this, file, mru, mruBar); });
    connect(
        addItem(file, "mnuFileExit", QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q)),
        &QAction::triggered, this, &frmMain::mnuFileExit_Click);

    QMenu* edit = addMenu(bar, "mnuEdit", QStringLiteral("&Edit"));
    // The text takes Ctrl+Z and Ctrl+Y itself while it has the keys, as it does Ctrl+X, C and V;
    // from elsewhere the items reach the active document.
    connect(
        addItem(edit, "mnuEditUndo", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z)),
        &QAction::triggered, this, &frmMain::mnuEditUndo_Click);
    connect(
        addItem(edit, "mnuEditRedo", QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y)),
        &QAction::triggered, this, &frmMain::mnuEditRedo_Click);
    addBar(edit, "mnuEditBar0");
    connect(
        addItem(edit, "mnuRplace", QStringLiteral("R&eplace"), QKeySequence(Qt::CTRL | Qt::Key_H)),
        &QAction::triggered, this, &frmMain::mnuRplace_Click);
    connect(addItem(edit, "mnuFind", QStringLiteral("&Find"), QKeySequence::Find),
            &QAction::triggered, this, &frmMain::mnuFind_Click);
    // F3 repeats the last search from the menu; Shift+F3, backwards, is a key of the window.
    connect(addItem(edit, "mnuFindNext", QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3)),
            &QAction::triggered, this, [this] { frmFind::FindAgain(this, false); });
    // This action sits in no menu. It differs from Find Next only in the flag passed to FindAgain,
    // true for backwards.
    auto* findPrevious = new QAction(this);
    findPrevious->setObjectName(QStringLiteral("findPreviousKey"));
    findPrevious->setText(QStringLiteral("Find Previous"));
    findPrevious->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    connect(findPrevious, &QAction::triggered, this, [this] { frmFind::FindAgain(this, true); });
    // A shortcut works only once its action belongs to a widget. Menu items get that from their
    // menu; this one has to be added to the window itself.
    addAction(findPrevious);
    connect(addItem(edit, "mnuEditCut", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X)),
            &QAction::triggered, this, &frmMain::mnuEditCut_Click);
    connect(
        addItem(edit, "mnuEditCopy", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C)),
        &QAction::triggered, this, &frmMain::mnuEditCopy_Click);
    connect(
        addItem(edit, "mnuEditPaste", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V)),
        &QAction::triggered, this, &frmMain::mnuEditPaste_Click);
    addItem(edit, "mnuEditPasteSpecial", QStringLiteral("Paste &Special..."));
    addBar(edit, "mnuEditBar1");
    connect(addItem(edit, "mnuEditMatchingTag", QStringLiteral("Go to Matching Tag"),
                    QKeySequence(Qt::CTRL | Qt::Key_M)),
            &QAction::triggered, this, [this] { editor::GoToMatchingTag(*this); });

    QMenu* view = addMenu(bar, "mnuView", QStringLiteral("&View"));
    m_mnuViewToolbar = addItem(view, "mnuViewToolbar", QStringLiteral("&Toolbar"));
    m_mnuViewToolbar->setCheckable(true);
    // The tick has to match the bar's state at start-up, since the handler does not toggle the bar
    // but copies the tick to it. The status bar item below works the same way.
    m_mnuViewToolbar->setChecked(true);
    // The triggered signal comes from the user's choice and not from setChecked, so code can set
    // the tick without running the handler. By the time the handler runs, the tick has already
    // changed.
    connect(m_mnuViewToolbar, &QAction::triggered, this, &frmMain::mnuViewToolbar_Click);
    m_mnuViewStatusBar = addItem(view, "mnuViewStatusBar", QStringLiteral("Status &Bar"));
    m_mnuViewStatusBar->setCheckable(true);
    m_mnuViewStatusBar->setChecked(true);
    connect(m_mnuViewStatusBar, &QAction::triggered, this, &frmMain::mnuViewStatusBar_Click);
    connect(addItem(view, "mnuCaps", QStringLiteral("Code Cliboard")), &QAction::triggered, this,
            &frmMain::mnuCaps_Click);
    connect(addItem(view, "mnuFiles", QStringLiteral("File Manager")), &QAction::triggered, this,
            &frmMain::mnuFiles_Click);
    addBar(view, "mnuViewBar0");
    connect(addItem(view, "mnuViewRefresh", QStringLiteral("&Refresh")), &QAction::triggered, this,
            &frmMain::mnuViewRefresh_Click);
    connect(addItem(view, "MnuColorEdit", QStringLiteral("Color Selector")), &QAction::triggered,
            this, &frmMain::cmdColorEdit_Click);
    addBar(view, "mnuViewBar1");
    QMenu* encoding = view->addMenu(QStringLiteral("&Encoding"));
    encoding->setObjectName(QStringLiteral("mnuViewEncoding"));
    QMenu* reopen = encoding->addMenu(QStringLiteral("&Reopen with Encoding"));
    reopen->setObjectName(QStringLiteral("mnuEncodingReopen"));
    QMenu* saveIn = encoding->addMenu(QStringLiteral("&Save with Encoding"));
    saveIn->setObjectName(QStringLiteral("mnuEncodingSave"));
    // The helper addMenu works on the menu bar only, so these nested menus get their action names
    // here by the same pattern, for example "mnuViewEncodingAction".
    for (QMenu* m : {encoding, reopen, saveIn})
        m->menuAction()->setObjectName(m->objectName() + QStringLiteral("Action"));
    // Opening the Encoding menu fills both submenus before either can be unfolded, and opening a
    // submenu fills them again. All three signals lead to the same call, so it must be able to run
    // repeatedly on menus that already have entries.
    for (QMenu* m : {encoding, reopen, saveIn})
        connect(m, &QMenu::aboutToShow, this,
                [this, reopen, saveIn] { commands::FillEncodingMenus(*this, reopen, saveIn); });
    m_mnuViewLineNumbers = addItem(view, "mnuViewLineNumbers", QStringLiteral("&Line Numbers"));
    m_mnuViewLineNumbers->setCheckable(true);
    // The tick starts from the stored setting. Later it changes by a click on the item or when
    // applyOptions reads the settings again.
    m_mnuViewLineNumbers->setChecked(editor::DisplaySettings::Read().lineNumbers);
    connect(m_mnuViewLineNumbers, &QAction::triggered, this, &frmMain::mnuViewLineNumbers_Click);
    // The pane supplies its own show and hide action, so the item needs no handler here. This line
    // is why the pane has to be created before the menus.
    view->addAction(m_problems->viewAction());
    // The preview beside the active document's source; the tick follows the active window.
    QAction* beside = addItem(view, "mnuViewPreviewBeside", QStringLiteral("Preview Besi&de"),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    beside->setCheckable(true);
    // The click has already flipped the tick, so it is set again from what the document really
    // shows. With no document open, for example, a click turns the tick on, SetPreviewBeside is
    // not called, and the last line turns the tick off again.
    connect(beside, &QAction::triggered, this, [this, beside](bool on) {
        if (frmDocument* doc = activeDocument()) doc->SetPreviewBeside(on);
        beside->setChecked(activeDocument() && activeDocument()->PreviewBesideShown());
    });
    // The action is the connection's context object, so the connection ends with it and the
    // captured pointer is not used after the action is gone.
    connect(m_mdi, &QMdiArea::subWindowActivated, beside, [beside](QMdiSubWindow* w) {
        // A null activation only means the main window lost the focus.
        if (auto* doc = w ? qobject_cast<frmDocument*>(w->widget()) : nullptr)
            beside->setChecked(doc->PreviewBesideShown());
    });
    addBar(view, "mnuViewBar2");
    connect(addItem(view, "mnuViewFoldAll", QStringLiteral("Fold All")), &QAction::triggered, this,
            [this] { editor::FoldAll(*this); });
    connect(addItem(view, "mnuViewUnfoldAll", QStringLiteral("Unfold All")), &QAction::triggered,
            this, [this] { editor::UnfoldAll(*this); });

    QMenu* tools = addMenu(bar, "mnuTools", QStringLiteral("&Tools"));
    connect(addItem(tools, "mnuToolsFormatDocument", QStringLiteral("Format Document")),
            &QAction::triggered, this, [this] { commands::FormatDocument(*this); });
    // Without a selection the key formats the whole document.
    connect(addItem(tools, "mnuToolsFormatSelection", QStringLiteral("Format Selection"),
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)),
            &QAction::triggered, this, [this] { commands::FormatSelection(*this); });
    addBar(tools, "mnuToolsBar0");
    connect(addItem(tools, "mnuToolsOptions", QStringLiteral("&Options...")), &QAction::triggered,
            this, &frmMain::mnuToolsOptions_Click);

    // Kept in a member because its contents change while the program runs: updateWindowList works
    // on the list of open windows at its end.
    m_mnuWindow = addMenu(bar, "mnuWindow", QStringLiteral("&Window"));
    connect(addItem(m_mnuWindow, "mnuWindowNewWindow", QStringLiteral("&New Window")),
            &QAction::triggered, this, &frmMain::mnuWindowNewWindow_Click);
    addBar(m_mnuWindow, "mnuWindowBar0");
    connect(addItem(m_mnuWindow, "mnuWindowCascade", QStringLiteral("&Cascade")),
            &QAction::triggered, this, &frmMain::CascadeDocuments);
    connect(addItem(m_mnuWindow, "mnuWindowTileHorizontal", QStringLiteral("Tile &Horizontal")),
            &QAction::triggered, this, &frmMain::TileHorizontal);
    connect(addItem(m_mnuWindow, "mnuWindowTileVertical", QStringLiteral("Tile &Vertical")),
            &QAction::triggered, this, &frmMain::TileVertical);
    connect(addItem(m_mnuWindow, "mnuWindowArrangeIcons", QStringLiteral("&Arrange Icons")),
            &QAction::triggered, this, &frmMain::ArrangeIcons);
    // The list of open document windows follows this separator.
    m_mnuWindowListBar = addBar(m_mnuWindow, "mnuWindowListBar");
    // Hidden at first, so that the menu does not end in a bare line while there is no window list
    // below it.
    m_mnuWindowListBar->setVisible(false);
    // The list is also brought up to date on each activation below. Doing it again as the menu
    // opens catches changes that came without an activation.
    connect(m_mnuWindow, &QMenu::aboutToShow, this, &frmMain::updateWindowList);
    // The central reaction to a change of document window, however it came about: a click, a key
    // or a call. The new window is stored first, because the refreshes that follow describe the
    // active document; the caret display and the Problems pane ask for it through activeDocument.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        // A null activation only means the main window lost the focus; the active document
        // window stays as it was.
        if (w) m_active = w;
        // These refreshes run for a null activation too. The area also sends one when its last
        // window has closed, and the caption, window list, caret display and problems must then
        // stop describing that document.
        updateWindowList();
        updateCaption();
        m_caretStatus->refresh();
        m_problems->refresh();
        // A window activated by a click, the Window menu or the keyboard takes the keys in
        // its text (or its preview), after the area has put the focus where it last was.
        if (w)
            QTimer::singleShot(0, this, [this, target = QPointer<QMdiSubWindow>(w)] {
                // The call is delayed until control returns to the event loop, and by then the
                // window may have closed or another may be active. If A and then B are activated
                // in quick succession, A's call finds B active and does nothing, so the focus is
                // not pulled back to A. The guarded pointer is null if the window has been
                // destroyed.
                if (target && target == activeSubWindow())
                    if (auto* doc = qobject_cast<frmDocument*>(target->widget())) doc->FocusShown();
            });
    });
    buildWindowKeys();
    buildPaneKeys();

    QMenu* help = addMenu(bar, "mnuHelp", QStringLiteral("&Help"));
    connect(addItem(help, "mnuHelpContents", QStringLiteral("&Contents")), &QAction::triggered,
            this, &frmMain::mnuHelpContents_Click);
    connect(addItem(help, "mnuHelpSearchForHelpOn", QStringLiteral("&Search For Help On...")),
            &QAction::triggered, this, &frmMain::mnuHelpSearchForHelpOn_Click);
    connect(addItem(help, "mnuHelpKeyboardShortcuts", QStringLiteral("&Keyboard Shortcuts")),
            &QAction::triggered, this, &frmMain::mnuHelpKeyboardShortcuts_Click);
    addBar(help, "mnuHelpBar0");
    connect(addItem(help, "mnuHelpAbout", QStringLiteral("&About ")), &QAction::triggered, this,
            &frmMain::mnuHelpAbout_Click);
}

// Sets up the keys for going through the document windows. The actions only ask the document area
// to activate a neighbour; storing the new window, refreshing the displays and moving the focus
// into the text are left to the activation handler in buildMenus, so keys and mouse end in the
// same state.
void frmMain::buildWindowKeys() {
    struct Key {
        const char* name;
        QKeySequence keys;
        bool next;
    };
    // Two pairs of keys do the same job, so each pair shares its visible text and only the object
    // names tell the actions apart.
    const Key keys[] = {
        {"nextDocumentKey", QKeySequence(Qt::CTRL | Qt::Key_Tab), true},
        // Written with Tab: an X keyboard reports the key so, and the toolkit also matches it
        // to the Backtab that other platforms report.
        {"previousDocumentKey", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), false},
        {"nextDocumentF6Key", QKeySequence(Qt::CTRL | Qt::Key_F6), true},
        {"previousDocumentF6Key", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), false}};
    for (const Key& k : keys) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(k.name));
        a->setText(k.next ? QStringLiteral("Next Document Window")
                          : QStringLiteral("Previous Document Window"));
        a->setShortcut(k.keys);
        // The keys work wherever the focus is within the main window, in a side panel as well as
        // in a document's text.
        a->setShortcutContext(Qt::WindowShortcut);
        // The direction is copied into the handler. The table is local to this function and no
        // longer exists when a key is pressed, so a reference to its entry would dangle.
        connect(a, &QAction::triggered, this, [this, next = k.next] {
            if (next)
                m_mdi->activateNextSubWindow();
            else
                m_mdi->activatePreviousSubWindow();
        });
        // Without this the shortcut would never fire, as the action is in no menu or toolbar.
        addAction(a);
    }
}

// Builds the toolbar from a table. A button's key ties the parts together: it is stored as a
// property for tbToolBar_ButtonClick, which chooses the command by it, and in m_buttonsByKey for
// toolbarButton. A key changed in the table must therefore change in those comparisons and in the
// callers' lookups too.
void frmMain::buildToolBar() {
    m_tbToolBar = new QToolBar(this);
    m_tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_tbToolBar->setMovable(false);
    m_tbToolBar->setFloatable(false);
    // The toolkit's own show and hide action would bypass the View menu's item and leave its tick
    // wrong, so it is kept out of sight.
    m_tbToolBar->toggleViewAction()->setVisible(false);
    // Sizes are given in twips, 1440 to the inch: 420 twips are 28 pixels on a 96 dpi screen.
    m_tbToolBar->setFixedHeight(platform::twips::toPixelsY(420));
    m_tbToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, m_tbToolBar);

    struct Button {
        const char* key;
        const char* tooltip;
        const char* label; // shown where no icon is available
        const char* theme;
        QStyle::StandardPixmap fallback;
        bool checkable;
        bool barBefore;
    };
    // In the fallback column SP_CustomBase means that there is no standard icon to fall back on;
    // it is not used as an icon itself. The order of the rows is the order of the buttons.
    static const Button buttons[] = {
        {"New", "New", "New", "document-new", QStyle::SP_FileIcon, false, false},
        {"Open", "Open", "Open", "document-open", QStyle::SP_DialogOpenButton, false, false},
        {"Save", "Save", "Save", "document-save", QStyle::SP_DialogSaveButton, false, false},
        {"Print", "Print", "Print", "document-print", QStyle::SP_CustomBase, false, true},
        {"Cut", "Cut", "Cut", "edit-cut", QStyle::SP_CustomBase, false, true},
        {"Copy", "Copy", "Copy", "edit-copy", QStyle::SP_CustomBase, false, false},
        {"Paste", "Paste", "Paste", "edit-paste", QStyle::SP_CustomBase, false, false},
        {"Bold", "Bold", "B", "format-text-bold", QStyle::SP_CustomBase, true, true},
        {"Italic", "Italic", "I", "format-text-italic", QStyle::SP_CustomBase, true, false},
        {"Underline", "Underline", "U", "format-text-underline", QStyle::SP_CustomBase, true,
         false},
        {"Align Left", "Align Left", "Left", "format-justify-left", QStyle::SP_CustomBase, true,
         true},
        {"Center", "Center", "Center", "format-justify-center", QStyle::SP_CustomBase, true, false},
        {"Align Right", "Align Right", "Right", "format-justify-right", QStyle::SP_CustomBase, true,
         false},
        {"Test With Favorite Browser", "Test With Favorite Browser", "Browser", "web-browser",
         QStyle::SP_CustomBase, false, true},
        {"Color Editor", "Color Editor", "Colors", "preferences-color", QStyle::SP_CustomBase,
         false, false},
        {"RefreshCol", "Coloring Refresh", "Refresh", "view-refresh", QStyle::SP_BrowserReload,
         false, false},
        {"FullSize", "Full Screen", "Full", "view-fullscreen", QStyle::SP_TitleBarMaxButton, false,
         false},
    };
    for (const Button& b : buttons) {
        if (b.barBefore) m_tbToolBar->addSeparator();
        QIcon icon = QIcon::fromTheme(QString::fromLatin1(b.theme));
        // The icon comes from the desktop theme, else from the widget style, else there is none
        // and the label is shown. Without a theme icon, "New" gets the style's file icon, while
        // "Bold" has no fallback and shows "B".
        if (icon.isNull() && b.fallback != QStyle::SP_CustomBase)
            icon = style()->standardIcon(b.fallback);
        auto* a = new QAction(icon, QString::fromLatin1(b.key), m_tbToolBar);
        a->setObjectName(QString::fromLatin1(b.key));
        // The click handler reads this property and not the visible text, so captions and labels
        // can change without breaking the choice of command.
        a->setProperty("key", QString::fromLatin1(b.key));
        // The map only refers to the action; the toolbar is its parent and deletes it.
        m_buttonsByKey.insert(QString::fromLatin1(b.key), a);
        a->setToolTip(QString::fromLatin1(b.tooltip));
        // Without its own icon text a button would take it from the action's text, which is the
        // key: "Test With Favorite Browser" in place of the short "Browser".
        a->setIconText(QString::fromLatin1(b.label));
        // A checkable button flips its state before the click is reported, and the handler has to
        // correct that state where it does not hold.
        a->setCheckable(b.checkable);
        m_tbToolBar->addAction(a);
        // The button's label ("B", "Full") is short; a screen reader says what it does.
        if (QWidget* w = m_tbToolBar->widgetForAction(a))
            w->setAccessibleName(QString::fromLatin1(b.tooltip));
    }
    // One connection serves every button; the handler receives the action that was clicked.
    connect(m_tbToolBar, &QToolBar::actionTriggered, this, &frmMain::tbToolBar_ButtonClick);
}

QAction* frmMain::toolbarButton(const QString& key) const {
    // Looked up on every caret move, for the format buttons.
    return m_buttonsByKey.value(key);
}

// Carries out a toolbar click by calling the same handlers as the menus, so that button and menu
// item cannot drift apart. The formatting buttons have no branch each: any key for which
// ToolbarTag returns a tag is treated as one. A key that matches nothing is ignored.
void frmMain::tbToolBar_ButtonClick(QAction* Button) {
    if (!Button) return;
    // Exact, case-sensitive keys.
    const QString key = Button->property("key").toString();
    if (key == QLatin1String("New")) {
        mnuWindowNewWindow_Click(); // the same three steps
    } else if (key == QLatin1String("Open")) {
        mnuFileOpen_Click();
    } else if (key == QLatin1String("Save")) {
        mnuFileSave_Click();
    } else if (key == QLatin1String("Print")) {
        mnuFilePrint_Click();
    } else if (key == QLatin1String("Cut")) {
        mnuEditCut_Click();
    } else if (key == QLatin1String("Copy")) {
        mnuEditCopy_Click();
    } else if (key == QLatin1String("Paste")) {
        mnuEditPaste_Click();
    } else if (!commands::ToolbarTag(key).isEmpty()) {
        // The lines after this block use the active document without a null check, so
        // InsertToolbarTag may return true only while a document window is open.
        if (!commands::InsertToolbarTag(*this, key)) {
            // Nothing happened, so the click's own toggle is taken back.
            Button->setChecked(!Button->isChecked());
            return;
        }
        // The style buttons show the style of the new selection; the tags never give one.
        const platform::RichTextBox* rtf = activeDocument()->rtfText;
        // The button ends up showing the text's real style, not the click. Clicking Bold in plain
        // text first presses the button; the tag goes in as text, selBold is still not true, and
        // the button comes up again. A selection without a definite value counts as not set. The
        // alignment buttons are not read back here and keep the state the click gave them.
        if (key == QLatin1String("Bold"))
            Button->setChecked(rtf->selBold().value_or(false));
        else if (key == QLatin1String("Italic"))
            Button->setChecked(rtf->selItalic().value_or(false));
        else if (key == QLatin1String("Underline"))
            Button->setChecked(rtf->selUnderline().value_or(false));
    } else if (key == QLatin1String("Test With Favorite Browser")) {
        commands::TestWithFavoriteBrowser(*this);
    } else if (key == QLatin1String("Color Editor")) {
        cmdColorEdit_Click();
    } else if (key == QLatin1String("RefreshCol")) {
        ColorDocument();
    } else if (key == QLatin1String("FullSize")) {
        cmdFullView_Click();
    }
}

// Builds the status bar and, along with it, the caret display and the Problems pane, which is why
// it has to run before buildMenus. The status panel is on the left; the problem count, date and
// time follow on the right in the order they are added.
void frmMain::buildStatusBar() {
    m_sbStatusBar = new QStatusBar(this);
    m_sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    // 270 twips are 18 pixels on a 96 dpi screen.
    m_sbStatusBar->setFixedHeight(platform::twips::toPixelsY(270));
    setStatusBar(m_sbStatusBar);

    auto* statusPanel = new platform::StatusPanel(m_sbStatusBar);
    m_sbStatus = statusPanel->label();
    m_sbStatus->setText(QStringLiteral("Status"));
    m_sbStatus->setObjectName(QStringLiteral("sbStatusBarPanel1"));
    m_sbDate = new QLabel(m_sbStatusBar);
    m_sbDate->setObjectName(QStringLiteral("sbStatusBarPanel2"));
    m_sbTime = new QLabel(m_sbStatusBar);
    m_sbTime->setObjectName(QStringLiteral("sbStatusBarPanel3"));
    // The stretch of 1 gives this panel the width the others leave over. As an ordinary widget it
    // is covered while a temporary message shows; the permanent ones on the right stay visible.
    m_sbStatusBar->addWidget(statusPanel, 1);
    // The caret display gets a function and not a document, so it asks anew for the active one and
    // holds no pointer to a window that may close. The function returns nullptr while no document
    // is open; the Problems pane below is given the same kind.
    m_caretStatus = new CaretStatus(m_sbStatus, [this] { return activeDocument(); });
    // A note (Find's) hides the caret's place for a few seconds at most, and not past the
    // user's next move of the caret.
    connect(m_caretStatus, &CaretStatus::caretMoved, m_sbStatusBar, &QStatusBar::clearMessage);
    // The Problems pane, below the document area, hidden until asked for; its count shows.
    m_problems = new ProblemsPane(this, [this] { return activeDocument(); });
    addDockWidget(Qt::BottomDockWidgetArea, m_problems);
    m_problems->hide();
    // Adding the label makes it a child of the status bar, so it stays visible while the pane
    // itself is hidden.
    m_sbStatusBar->addPermanentWidget(m_problems->countLabel());
    m_sbStatusBar->addPermanentWidget(m_sbDate);
    m_sbStatusBar->addPermanentWidget(m_sbTime);

    // The date and time panels show the clock, as the platform's status bar panels do.
    m_clock = new QTimer(this);
    // The short time format usually leaves out the seconds, but a tick each second keeps the
    // display at most about a second behind when the minute changes.
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &frmMain::updateClock);
    m_clock->start();
    // The first timeout is a full second away; without this call the date and time would be blank
    // until then.
    updateClock();
}

// Date and time come from a single reading of the clock. With two readings around midnight, the
// old date could appear beside the new day's time. Both are written in the short format of the
// current locale.
void frmMain::updateClock() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale loc;
    m_sbDate->setText(loc.toString(now.date(), QLocale::ShortFormat));
    m_sbTime->setText(loc.toString(now.time(), QLocale::ShortFormat));
}

void frmMain::mnuViewToolbar_Click() {
    // The item's check mark has just flipped; the toolbar follows it.
    m_tbToolBar->setVisible(m_mnuViewToolbar->isChecked());
    // Showing or hiding a bar changes the space left for the documents, but the toolkit would only
    // lay it out later. Settling it here means the sizes are right when the handler returns.
    settleLayout();
}

// Works like the toolbar's handler: the tick has already flipped and the bar copies it.
void frmMain::mnuViewStatusBar_Click() {
    m_sbStatusBar->setVisible(m_mnuViewStatusBar->isChecked());
    settleLayout();
}

void frmMain::mnuToolsOptions_Click() {
    auto* dialog = new frmOptions(this);
    // Showing the dialog with open() returns at once while the dialog stays up, so it cannot be a
    // local variable. It is created on the heap and deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Set before the dialog opens, so the callback is in place by the time the user can confirm
    // the choices.
    dialog->onApplied = [this] { applyOptions(); };
    dialog->open();
}

// Reads the stored settings once and gives the same values to every open document, so the windows
// cannot differ among themselves. With no document open only the menu's tick changes.
void frmMain::applyOptions() {
    const editor::DisplaySettings display = editor::DisplaySettings::Read();
    const editor::EditingSettings editing = editor::EditingSettings::Read();
    const editor::ColourScheme scheme = editor::CurrentScheme();
    // Setting the tick from code does not run mnuViewLineNumbers_Click, so the loop below has to
    // show or hide the line numbers itself.
    m_mnuViewLineNumbers->setChecked(display.lineNumbers);
    for (frmDocument* doc : documents()) {
        // The document gets its own copy of the editing settings. A later change in the store does
        // not reach it until the settings are applied again.
        doc->Editing = editing;
        editor::ApplyDisplay(*doc, display);
        editor::ApplyScheme(*doc->rtfText, scheme);
        doc->LineNumbers->setVisible(display.lineNumbers);
    }
}

// Acts on the open windows only and does not write the setting here; the next applyOptions sets
// tick and windows from the stored value again.
void frmMain::mnuViewLineNumbers_Click() {
    // Every document window follows the check mark; a new one takes it when it opens.
    for (frmDocument* doc : documents())
        doc->LineNumbers->setVisible(m_mnuViewLineNumbers->isChecked());
}

void frmMain::mnuRplace_Click() {
    frmReplace::ShowReplace(this);
}

// Opens the search dialog; F3 and Shift+F3 go to FindAgain in the same class instead.
void frmMain::mnuFind_Click() {
    frmFind::ShowFind(this);
}

// The panel button and Edit > Replace lead to the same dialog call, so a change to one belongs in
// the other.
void frmMain::Command6_Click() {
    frmReplace::ShowReplace(this);
}
