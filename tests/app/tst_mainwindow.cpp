// The main window: stored geometry across runs, start-up, menus, toolbar, status bar and the
// design places of its controls.

#include "TestMain.h"
#include "app/ShellSupport.h"
#include "platform/RichTextBox.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

using namespace shell;
using platform::twips::geometryOf;

// Most cases start a fresh main window with startMain and compare it with tables of expected
// names, texts and places. Sizes are written in twips, 1440 to the inch, and measured from the
// live widgets through outerTwips, geometryOf or the twips conversions. The geometry cases run the
// window twice or prepare the stored values first, since these are read at start and written on
// closing. Functions ending in _data supply rows to the case of the same name.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstRunOpensAtDefaults();
    void geometryRoundTrip_data();
    void geometryRoundTrip();
    void closingMinimisedKeepsStoredGeometry();
    void storedTextThatIsNotANumber_data();
    void storedTextThatIsNotANumber();
    void secondMainWindowAfterFirst();

    void startUpState();
    void exitClosesWindowAndDocumentsWithoutQuestions();

    void menuItems_data();
    void menuItems();
    void menuOrder_data();
    void menuOrder();
    void itemsWithoutBehaviourDoNothing();

    void toolbarButtons();
    void statusBarPanels();
    void controlPlaces_data();
    void controlPlaces();
    void smallButtonsUseTheBoldFont();
    void dockedRegions();
};

// Runs before each data row as well. The first-run case and the "<absent>" check on exit both need
// settings that start out empty.
void TestMainWindow::init() {
    clearSettings();
}

// Also runs when a case has failed, so an open chooser or a leftover responder does not reach the
// next one.
void TestMainWindow::cleanup() {
    closeChooser();
    platform::setDialogResponder({});
}

void TestMainWindow::firstRunOpensAtDefaults() {
    auto w = startMain();
    const QRect r = outerTwips(w.get());
    // At 96 dpi a pixel is 15 twips, so 1000 twips is 66.7 pixels and no whole pixel gives it
    // exactly. That is why these values go through QCOMPARE_TWIPS instead of a plain comparison.
    QCOMPARE_TWIPS(r.left(), 1000);
    QCOMPARE_TWIPS(r.top(), 1000);
    QCOMPARE_TWIPS(r.width(), 6500);
    QCOMPARE_TWIPS(r.height(), 6500);
    // The frame is part of the stored size: the client area is smaller than the outer size.
    QVERIFY(w->height() <= w->frameGeometry().height());
}

// framePixels is the outer frame in pixels. The maximised row leaves it empty because the case
// does not read it there.
void TestMainWindow::geometryRoundTrip_data() {
    QTest::addColumn<QRect>("framePixels");
    QTest::addColumn<bool>("maximise");
    QTest::addColumn<bool>("viaExit");
    QTest::newRow("moved and resized, close box") << QRect(40, 30, 520, 410) << false << false;
    QTest::newRow("moved and resized, File Exit") << QRect(90, 120, 600, 450) << false << true;
    QTest::newRow("maximised stores what it reports") << QRect() << true << false;
}

// Closes one window, checks the four stored texts against what that window last measured, then
// starts a second window and expects it in the same place.
void TestMainWindow::geometryRoundTrip() {
    QFETCH(QRect, framePixels);
    QFETCH(bool, maximise);
    QFETCH(bool, viaExit);
    // Declared outside the block because the first window is destroyed at the block's end, before
    // the second one starts, while its last geometry is still needed.
    QRect closedAt;
    {
        auto w = startMain();
        if (maximise) {
            w->showMaximized();
            QTRY_VERIFY(w->isMaximized());
        } else {
            // move() places the outer frame but resize() sets the size without it, so the frame's
            // share is taken off. With a frame adding 4 by 30 pixels, an outer size of 520 by 410
            // needs a resize to 516 by 380.
            const QSize frameExtra = w->frameGeometry().size() - w->size();
            w->move(framePixels.topLeft());
            w->resize(framePixels.size() - frameExtra);
            // The window system may apply the move and resize later, so the test waits for the
            // real frame before measuring.
            QTRY_COMPARE(w->frameGeometry(), framePixels);
        }
        // Measured before closing, as this is what the window should store. For the maximised row
        // it is the maximised rectangle.
        closedAt = outerTwips(w.get());
        QSignalSpy unloaded(w.get(), &frmMain::unloaded);
        if (viaExit)
            w->findChild<QAction*>("mnuFileExit")->trigger();
        else
            QVERIFY(w->close());
        // Both ways out must unload the window once. A second signal would mean that the closing
        // work ran twice.
        QCOMPARE(unloaded.count(), 1);
    }
    // Whole twips numbers, stored as their plain decimal text.
    QCOMPARE(stored("MainLeft"), QString::number(closedAt.left()));
    QCOMPARE(stored("MainTop"), QString::number(closedAt.top()));
    QCOMPARE(stored("MainWidth"), QString::number(closedAt.width()));
    QCOMPARE(stored("MainHeight"), QString::number(closedAt.height()));

    auto again = startMain();
    // Only the rectangle comes back, not the maximised state: a window closed maximised reopens as
    // a normal window of that size.
    QVERIFY(!again->isMaximized());
    const QRect r = outerTwips(again.get());
    QCOMPARE_TWIPS(r.left(), closedAt.left());
    QCOMPARE_TWIPS(r.top(), closedAt.top());
    QCOMPARE_TWIPS(r.width(), closedAt.width());
    QCOMPARE_TWIPS(r.height(), closedAt.height());
}

// A minimised window has no useful place of its own, so closing it must leave the earlier values
// as they were.
void TestMainWindow::closingMinimisedKeepsStoredGeometry() {
    storeGeometry(2000, 1500, 7200, 6300);
    {
        auto w = startMain();
        // Moves the window away from the stored place so that a wrong save would show. At 96 dpi,
        // 50 pixels are 750 twips, and MainLeft would become about 2750 instead of 2000.
        w->move(w->pos() + QPoint(50, 50));
        w->showMinimized();
        QTRY_VERIFY(w->isMinimized());
        QVERIFY(w->close());
    }
    QCOMPARE(stored("MainLeft"), QStringLiteral("2000"));
    QCOMPARE(stored("MainTop"), QStringLiteral("1500"));
    QCOMPARE(stored("MainWidth"), QStringLiteral("7200"));
    QCOMPARE(stored("MainHeight"), QStringLiteral("6300"));

    // The kept values must also be usable, so a second start has to open at them.
    auto next = startMain();
    const QRect r = outerTwips(next.get());
    QCOMPARE_TWIPS(r.left(), 2000);
    QCOMPARE_TWIPS(r.top(), 1500);
    QCOMPARE_TWIPS(r.width(), 7200);
    QCOMPARE_TWIPS(r.height(), 6300);
}

void TestMainWindow::storedTextThatIsNotANumber_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // Left, top, width and height in twips after start. Each row changes one key of the valid set
    // 3000, 2000, 8000, 7000, and an unusable text brings back that key's default alone: 1000 for
    // left or top, 6500 for width or height.
    QTest::addColumn<QRect>("expected");
    QTest::newRow("left is a word") << "MainLeft"
                                    << "abc" << QRect(1000, 2000, 8000, 7000);
    QTest::newRow("top is empty") << "MainTop"
                                  << "" << QRect(3000, 1000, 8000, 7000);
    // The leading digits are not used: the whole text has to be a number, so "8000px" gives 6500
    // and not 8000.
    QTest::newRow("width has trailing junk") << "MainWidth"
                                             << "8000px" << QRect(3000, 2000, 6500, 7000);
    // Qt's conversion to double accepts "inf", so a successful conversion is not enough and the
    // value has to be finite as well.
    QTest::newRow("height is not finite") << "MainHeight"
                                          << "inf" << QRect(3000, 2000, 8000, 6500);
    // The one row whose text is accepted: blanks around the number are ignored and left becomes
    // 2500.
    QTest::newRow("blanks around a number") << "MainLeft"
                                            << " 2500 " << QRect(2500, 2000, 8000, 7000);
}

void TestMainWindow::storedTextThatIsNotANumber() {
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QRect, expected);
    storeGeometry(3000, 2000, 8000, 7000);
    // Written after the valid set so that it replaces one of the four values. The other three then
    // show that a bad key does not spoil its neighbours.
    store(key.toLatin1().constData(), text);
    auto w = startMain();
    const QRect r = outerTwips(w.get());
    QCOMPARE_TWIPS(r.left(), expected.left());
    QCOMPARE_TWIPS(r.top(), expected.top());
    QCOMPARE_TWIPS(r.width(), expected.width());
    QCOMPARE_TWIPS(r.height(), expected.height());
}

// The window registers itself as the single instance and must clear that on destruction. Otherwise
// instance() would keep pointing at a deleted window when the next one starts.
void TestMainWindow::secondMainWindowAfterFirst() {
    {
        auto first = startMain(false);
        QCOMPARE(frmMain::instance(), first.get());
    }
    QCOMPARE(frmMain::instance(), nullptr);
    auto second = startMain(false);
    QCOMPARE(frmMain::instance(), second.get());
    // A fresh window numbers its documents from 1 again.
    QCOMPARE(shell::captions(second->documents()), QStringList{"Document 1"});
}

void TestMainWindow::startUpState() {
    auto w = startMain();
    QCOMPARE(w->windowTitle(), QStringLiteral("Nordig HTML: Untitled"));
    QCOMPARE(w->DocumentCount(), 1);
    QCOMPARE(captions(w->documents()), QStringList{"Document 1"});
    QCOMPARE(w->activeDocument(), w->documents().value(0));
    // The document window starts maximised inside the main window, which itself does not.
    QVERIFY(subWindowOf(w->activeDocument())->isMaximized());
    QCOMPARE(w->CoDocs()->count(), 1);
    QCOMPARE(w->CoDocs()->itemText(0), QStringLiteral("1"));
    QCOMPARE(w->txtClib()->text(), QStringLiteral("Notes Library ..."));
    QCOMPARE(w->CoSnip()->count(), 3);
    QCOMPARE(w->CoSnip()->currentText(), QStringLiteral("Select One ..."));
    // Override cursors are a stack shared by the whole application. A null result means that each
    // one set during start was also restored.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    platform::RichTextBox* rtf = w->activeDocument()->rtfText;
    QVERIFY(rtf->isVisible());
    // Tested as a bit because wider policies such as StrongFocus contain TabFocus together with
    // other flags.
    QVERIFY(rtf->focusPolicy() & Qt::TabFocus);
}

// Exit goes through although a document has unsaved text: no dialog is requested, the documents
// are gone and the geometry is stored.
void TestMainWindow::exitClosesWindowAndDocumentsWithoutQuestions() {
    // Has to exist before the exit is triggered in order to catch a question asked on the way out.
    DialogRecorder dialogs;
    auto w = startMain();
    w->NewDocument();
    w->activeDocument()->rtfText->setText(QStringLiteral("unsaved <b>work</b>"));
    // A QPointer turns null when its object is deleted. The document leaves documents() at once,
    // but its deletion may wait for the event loop, hence the QTRY_VERIFY below.
    QPointer<frmDocument> doc = w->activeDocument();
    QSignalSpy unloaded(w.get(), &frmMain::unloaded);
    w->findChild<QAction*>("mnuFileExit")->trigger();
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(!w->isVisible());
    QVERIFY(w->documents().isEmpty());
    QTRY_VERIFY(doc.isNull());
    QVERIFY(dialogs.requests.isEmpty());
    // The settings were cleared in init, so a value here can only come from this run.
    QVERIFY(stored("MainLeft") != QStringLiteral("<absent>"));
}

// One row per item. Captions are compared character by character, so ampersands, spelling and the
// blank at the end of "&About " all count.
void TestMainWindow::menuItems_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    // An empty sequence equals the shortcut of an action that has none, so these rows also fail if
    // a shortcut is added.
    const QKeySequence none;
    // The object name doubles as the row's name, so a failure says which item it was.
    auto row = [](const char* menu, const char* name, const char* caption,
                  const QKeySequence& key) {
        QTest::newRow(name) << QString::fromLatin1(menu) << QString::fromLatin1(name)
                            << QString::fromLatin1(caption) << key;
    };
    row("mnuFile", "mnuFileNew", "&New", QKeySequence(Qt::CTRL | Qt::Key_N));
    row("mnuFile", "mnuFileOpen", "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O));
    row("mnuFile", "mnuOpenWWW", "Open from Web", none);
    row("mnuFile", "mnuFileClose", "&Close", none);
    row("mnuFile", "mnuFileSave", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S));
    row("mnuFile", "mnuFileSaveAs", "Save &As...", none);
    row("mnuFile", "mnuFileSaveAll", "Save A&ll", none);
    row("mnuFile", "mnuFilePrint", "&Print...", QKeySequence(Qt::CTRL | Qt::Key_P));
    row("mnuFile", "mnuFileExit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q));
    row("mnuEdit", "mnuEditUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    row("mnuEdit", "mnuEditRedo", "&Redo", QKeySequence(Qt::CTRL | Qt::Key_Y));
    row("mnuEdit", "mnuRplace", "R&eplace", QKeySequence(Qt::CTRL | Qt::Key_H));
    // Taken from the platform's standard keys, unlike the neighbouring rows, which spell out their
    // keys.
    row("mnuEdit", "mnuFind", "&Find", QKeySequence(QKeySequence::Find));
    row("mnuEdit", "mnuFindNext", "Find &Next", QKeySequence(Qt::Key_F3));
    row("mnuEdit", "mnuEditCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X));
    row("mnuEdit", "mnuEditCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    row("mnuEdit", "mnuEditPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V));
    row("mnuEdit", "mnuEditPasteSpecial", "Paste &Special...", none);
    row("mnuView", "mnuViewToolbar", "&Toolbar", none);
    row("mnuView", "mnuViewStatusBar", "Status &Bar", none);
    row("mnuView", "mnuCaps", "Code Cliboard", none);
    row("mnuView", "mnuFiles", "File Manager", none);
    row("mnuView", "mnuViewRefresh", "&Refresh", none);
    row("mnuView", "MnuColorEdit", "Color Selector", none);
    row("mnuView", "mnuViewLineNumbers", "&Line Numbers", none);
    row("mnuView", "mnuViewProblems", "Problems", none);
    row("mnuView", "mnuViewPreviewBeside", "Preview Besi&de",
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    row("mnuTools", "mnuToolsFormatDocument", "Format Document", none);
    row("mnuTools", "mnuToolsFormatSelection", "Format Selection",
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    row("mnuTools", "mnuToolsOptions", "&Options...", none);
    row("mnuWindow", "mnuWindowNewWindow", "&New Window", none);
    row("mnuWindow", "mnuWindowCascade", "&Cascade", none);
    row("mnuWindow", "mnuWindowTileHorizontal", "Tile &Horizontal", none);
    row("mnuWindow", "mnuWindowTileVertical", "Tile &Vertical", none);
    row("mnuWindow", "mnuWindowArrangeIcons", "&Arrange Icons", none);
    row("mnuHelp", "mnuHelpContents", "&Contents", none);
    row("mnuHelp", "mnuHelpSearchForHelpOn", "&Search For Help On...", none);
    row("mnuHelp", "mnuHelpAbout", "&About ", none);
}

// Finds the menu and the action separately by name, then checks that they belong together and that
// the action looks as it should at start.
void TestMainWindow::menuItems() {
    QFETCH(QString, menu);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    auto w = startMain(false);
    auto* m = w->findChild<QMenu*>(menu);
    QVERIFY(m);
    auto* a = w->findChild<QAction*>(name);
    QVERIFY(a);
    // findChild searches the whole window, so this is what proves that the action sits in the
    // expected menu.
    QVERIFY(m->actions().contains(a));
    QCOMPARE(a->text(), caption);
    QCOMPARE(a->shortcut(), shortcut);
    QVERIFY(a->isVisible());
    QVERIFY(a->isEnabled());
    const bool checkMark = name == QLatin1String("mnuViewToolbar") ||
                           name == QLatin1String("mnuViewStatusBar") ||
                           name == QLatin1String("mnuViewLineNumbers");
    // Compared for each item: the three view switches start checked, and the others, checkable or
    // not, must report unchecked.
    QCOMPARE(a->isChecked(), checkMark);
}

// Full contents of each menu in order, separators included by object name. An item added to a menu
// has to be added here too. Hidden items are listed in both columns because they keep their place.
void TestMainWindow::menuOrder_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("hidden");
    // Under cleared settings, mnuFileMRU and the separator after it hold their positions but are
    // not shown.
    QTest::newRow("File") << "mnuFile"
                          << "&File"
                          << QStringList{"mnuFileNew",    "mnuFileOpen",    "mnuOpenWWW",
                                         "mnuFileClose",  "mnuFileBar0",    "mnuFileSave",
                                         "mnuFileSaveAs", "mnuFileSaveAll", "mnuFileBar1",
                                         "mnuFilePrint",  "mnuFileBar3",    "mnuFileMRU",
                                         "mnuFileBar5",   "mnuFileExit"}
                          << QStringList{"mnuFileMRU", "mnuFileBar5"};
    QTest::newRow("Edit") << "mnuEdit"
                          << "&Edit"
                          << QStringList{"mnuEditUndo",         "mnuEditRedo", "mnuEditBar0",
                                         "mnuRplace",           "mnuFind",     "mnuFindNext",
                                         "mnuEditCut",          "mnuEditCopy", "mnuEditPaste",
                                         "mnuEditPasteSpecial", "mnuEditBar1", "mnuEditMatchingTag"}
                          << QStringList{};
    QTest::newRow("View")
        << "mnuView"
        << "&View" << QStringList{"mnuViewToolbar",     "mnuViewStatusBar", "mnuCaps",
                                  "mnuFiles",           "mnuViewBar0",      "mnuViewRefresh",
                                  "MnuColorEdit",       "mnuViewBar1",      "mnuViewEncodingAction",
                                  "mnuViewLineNumbers", "mnuViewProblems",  "mnuViewPreviewBeside",
                                  "mnuViewBar2",        "mnuViewFoldAll",   "mnuViewUnfoldAll"}
        << QStringList{};
    QTest::newRow("Tools") << "mnuTools"
                           << "&Tools"
                           << QStringList{"mnuToolsFormatDocument", "mnuToolsFormatSelection",
                                          "mnuToolsBar0", "mnuToolsOptions"}
                           << QStringList{};
    // The list of open windows follows the fixed items.
    QTest::newRow("Window") << "mnuWindow"
                            << "&Window"
                            << QStringList{"mnuWindowNewWindow",    "mnuWindowBar0",
                                           "mnuWindowCascade",      "mnuWindowTileHorizontal",
                                           "mnuWindowTileVertical", "mnuWindowArrangeIcons",
                                           "mnuWindowListBar",      "mnuWindowListItem"}
                            << QStringList{};
    // Keyboard Shortcuts lists every key (tst_shortcuts).
    QTest::newRow("Help") << "mnuHelp"
                          << "&Help"
                          << QStringList{"mnuHelpContents", "mnuHelpSearchForHelpOn",
                                         "mnuHelpKeyboardShortcuts", "mnuHelpBar0", "mnuHelpAbout"}
                          << QStringList{};
}

// Compares the complete list of names, so a missing, extra or moved item fails, not just a wrong
// one.
void TestMainWindow::menuOrder() {
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, items);
    QFETCH(QStringList, hidden);
    auto w = startMain(false);
    auto* m = w->findChild<QMenu*>(menu);
    QVERIFY(m);
    // Sent by hand because the menu is not popped up. Entries built on opening, such as the list
    // of windows, are then present, with one entry for the single open document.
    emit m->aboutToShow();
    QCOMPARE(m->title(), title);
    QVERIFY(w->menuBar()->actions().contains(m->menuAction()));
    QStringList names;
    for (QAction* a : m->actions()) {
        names << a->objectName();
        // Checked in both directions: an item marked hidden must be invisible and the others must
        // be visible.
        QCOMPARE(a->isVisible(), !hidden.contains(a->objectName()));
    }
    QCOMPARE(names, items);
}

// Puts the window into a known state, triggers the items and checks that documents, text, caret,
// panels and dialogs are as before.
void TestMainWindow::itemsWithoutBehaviourDoNothing() {
    DialogRecorder dialogs;
    auto w = startMain();
    frmDocument* doc = w->activeDocument();
    doc->rtfText->setText(QStringLiteral("<p>text</p>"));
    // A caret away from 0 makes a reset noticeable.
    doc->rtfText->setSelStart(3);
    const QStringList items{"mnuEditPasteSpecial", "mnuToolsOptions"};
    for (const QString& name : items)
        w->findChild<QAction*>(name)->trigger();
    QCOMPARE(w->DocumentCount(), 1);
    QCOMPARE(w->documents().size(), 1);
    QCOMPARE(w->activeDocument(), doc);
    QCOMPARE(doc->rtfText->text(), QStringLiteral("<p>text</p>"));
    QCOMPARE(doc->rtfText->selStart(), 3);
    // isHidden() reads the widget's own flag, so these four checks ask whether one of the items
    // switched a panel off.
    QVERIFY(!w->picB()->isHidden());
    QVERIFY(!w->Bottom()->isHidden());
    QVERIFY(!w->tbToolBar()->isHidden());
    QVERIFY(!w->sbStatusBar()->isHidden());
    QVERIFY(dialogs.requests.isEmpty());
}

// Checks the bar's place first, then its buttons in order against a fixed table.
void TestMainWindow::toolbarButtons() {
    auto w = startMain();
    QToolBar* tb = w->findChild<QToolBar*>("tbToolBar");
    QVERIFY(tb);
    // 420 twips are 28 pixels at 96 dpi.
    QCOMPARE_TWIPS(platform::twips::fromPixelsY(tb->height()), 420);
    // QRect::bottom() is the last row inside the rectangle, top plus height minus 1, so the bar
    // touching the menu starts one pixel below it.
    QCOMPARE(tb->geometry().top(), w->menuBar()->geometry().bottom() + 1);
    QCOMPARE(tb->width(), w->width());

    struct B {
        const char* key;
        const char* tip;
        bool checkable;
    };
    // Key, tooltip and whether the button stays pressed. For most buttons key and tooltip agree,
    // but RefreshCol and FullSize show a different text, so the two must not be swapped.
    const B expected[] = {{"New", "New", false},
                          {"Open", "Open", false},
                          {"Save", "Save", false},
                          {"Print", "Print", false},
                          {"Cut", "Cut", false},
                          {"Copy", "Copy", false},
                          {"Paste", "Paste", false},
                          {"Bold", "Bold", true},
                          {"Italic", "Italic", true},
                          {"Underline", "Underline", true},
                          {"Align Left", "Align Left", true},
                          {"Center", "Center", true},
                          {"Align Right", "Align Right", true},
                          {"Test With Favorite Browser", "Test With Favorite Browser", false},
                          {"Color Editor", "Color Editor", false},
                          {"RefreshCol", "Coloring Refresh", false},
                          {"FullSize", "Full Screen", false}};
    QList<QAction*> buttons;
    // Separators are actions of the toolbar too. They are left out so that the indices line up
    // with the table.
    for (QAction* a : tb->actions())
        if (!a->isSeparator()) buttons << a;
    // Must come before the loop, which uses the same index for both lists and would otherwise read
    // past the table if a button were added.
    QCOMPARE(buttons.size(), int(std::size(expected)));
    for (int i = 0; i < buttons.size(); ++i) {
        QAction* a = buttons.at(i);
        const QString key = QString::fromLatin1(expected[i].key);
        QCOMPARE(a->objectName(), key);
        QCOMPARE(a->property("key").toString(), key);
        QCOMPARE(a->toolTip(), QString::fromLatin1(expected[i].tip));
        QCOMPARE(a->isCheckable(), expected[i].checkable);
        // Looking a button up by key has to give the very action on the bar, not another one with
        // the same name.
        QCOMPARE(w->toolbarButton(key), a);
        QVERIFY(a->isVisible() && a->isEnabled());
    }
    // Keys compare exactly, case included.
    QCOMPARE(w->toolbarButton(QStringLiteral("fullsize")), nullptr);
}

void TestMainWindow::statusBarPanels() {
    auto w = startMain();
    QStatusBar* sb = w->findChild<QStatusBar*>("sbStatusBar");
    QVERIFY(sb);
    // QMainWindow::statusBar() creates a new bar when none is set. Getting the same object back
    // shows that this bar is the one installed.
    QCOMPARE(w->statusBar(), sb);
    // 270 twips are 18 pixels at 96 dpi.
    QCOMPARE_TWIPS(platform::twips::fromPixelsY(sb->height()), 270);
    // Both rectangles are in the window's own coordinates, so equal bottoms mean that the bar ends
    // at the window's lower edge.
    QCOMPARE(sb->geometry().bottom(), w->rect().bottom());
    auto* status = sb->findChild<QLabel*>("sbStatusBarPanel1");
    auto* date = sb->findChild<QLabel*>("sbStatusBarPanel2");
    auto* time = sb->findChild<QLabel*>("sbStatusBarPanel3");
    QVERIFY(status && date && time);
    // The first panel shows where the caret of the open document is.
    QCOMPARE(status->text(), QStringLiteral("Ln 1, Col 1    UTF-8"));
    QCOMPARE(date->text(), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    // The time moves on while the test runs, so it is only checked for being there.
    QVERIFY(!time->text().isEmpty());
    QVERIFY(status->isVisible() && date->isVisible() && time->isVisible());
}

// Places are in twips. A value of -1 means that this side depends on the layout and is not
// compared.
void TestMainWindow::controlPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tooltip");
    auto row = [](const char* name, const char* container, QRect place, const char* caption,
                  const char* tip) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(container) << place
                            << QString::fromLatin1(caption) << QString::fromLatin1(tip);
    };
    // Many places fall between pixels: at 96 dpi the height of 205 twips is 13.7 pixels, so the
    // comparison has to go through QCOMPARE_TWIPS.
    row("Command5", "Picture2", {120, 360, 200, 205}, "x", "Close Activ Document");
    row("Command6", "Picture2", {120, 600, 200, 205}, "f", "Find & Replace");
    row("cmdOpenDoc", "Picture2", {120, 960, 200, 205}, "", "Open Documents");
    row("CoDocs", "Picture2", {0, 960, 495, 315}, "",
        "The open documents: choose one to bring it to the front");
    row("cmdFullView", "Picture2", {120, 1200, 200, 205}, "", "Full Screen");
    row("cmdColorEdit", "Picture2", {120, 1440, 200, 205}, "c", "Color Editor");
    row("Command1", "picB", {0, 0, 200, 210}, "x", "Close the file manager");
    // A thin strip without caption or tooltip; the empty tooltip is compared as well, so giving it
    // one fails the row.
    row("Picture1", "picB", {0, 38, 2175, 135}, "", "");
    row("SSTab", "picB", {0, 240, 2218, -1}, "",
        "The file manager, the script library and the snippets");
    row("drvDrive", "SSTab", {70, 360, 2055, 315}, "",
        "The drive or mounted volume the folders below are on");
    row("DirDirectory", "SSTab", {70, 720, 2055, 2340}, "",
        "Folders: a double-click or Enter opens one");
    row("filFileName", "SSTab", {70, 3120, 2055, -1}, "",
        "Files of the folder: a double-click opens one");
    row("JavaList", "SSTab", {120, 360, 1935, 5130}, "", "The script library");
    row("Command4", "SSTab", {240, 5160, 855, 255}, "Add", "Add a script to the library");
    row("CoSnip", "SSTab", {120, 600, 1935, 315}, "",
        "Snippets and web pages: choose one, then Open");
    row("cmdAdd", "SSTab", {120, 1080, 855, 255}, "Add", "Add a snippet to the library");
    row("Command2", "SSTab", {1200, 1080, 855, 255}, "Open", "Open the chosen snippet");
    // Left or width set by the layout step: only the design top and height are fixed.
    row("txtClib", "Bottom", {-1, 120, -1, 855}, "", "");
    row("cmdSave", "Bottom", {-1, 120, 975, 375}, "Save", "Save the notes to a text file");
    row("cmdClear", "Bottom", {-1, 600, 975, 375}, "Clear", "Clear the notes");
    row("cmdClose", "Bottom", {-1, 0, 200, 210}, "x", "Close the notes");
}

void TestMainWindow::controlPlaces() {
    // Takes one control per row and starts a window for it, so a misplaced control does not hide
    // the results of the others.
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);
    auto w = startMain();
    auto* c = w->findChild<QWidget*>(name);
    QVERIFY(c);
    auto* box = w->findChild<QWidget*>(container);
    QVERIFY(box);
    // Asks for an ancestor, not the direct parent: controls on a tab sit inside a page widget,
    // which in turn sits inside SSTab.
    QVERIFY(box->isAncestorOf(c));
    const QRect g = geometryOf(c);
    // Top has no such condition because each row gives one.
    if (place.left() >= 0) QCOMPARE_TWIPS(g.left(), place.left());
    QCOMPARE_TWIPS(g.top(), place.top());
    if (place.width() >= 0) QCOMPARE_TWIPS(g.width(), place.width());
    if (place.height() >= 0) QCOMPARE_TWIPS(g.height(), place.height());
    // Only push buttons have their caption compared. The column is ignored for other controls,
    // while a button with an empty caption, such as cmdOpenDoc, must really have none.
    if (auto* b = qobject_cast<QPushButton*>(c)) QCOMPARE(b->text(), caption);
    QCOMPARE(c->toolTip(), tooltip);
}

void TestMainWindow::smallButtonsUseTheBoldFont() {
    auto w = startMain(false);
    for (const char* name : {"Command5", "Command6", "cmdOpenDoc", "cmdFullView", "cmdColorEdit",
                             "cmdClose", "Command1"}) {
        auto* b = w->findChild<QPushButton*>(name);
        // The names share one loop instead of data rows, so the name is passed along to show which
        // button failed.
        QVERIFY2(b, name);
        // family() returns the family asked for, not the font found in its place, so this also
        // passes where MS Sans Serif is not installed.
        QCOMPARE(b->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(b->font().pointSizeF(), 8.25);
        QVERIFY2(b->font().bold(), name);
    }
    // The other buttons keep the ordinary font.
    QVERIFY(!w->cmdSave()->font().bold());
}

// Measures the four regions in one coordinate system and checks that they meet without gaps or
// overlap, then looks at a few start values of their contents.
void TestMainWindow::dockedRegions() {
    auto w = startMain();
    QWidget* client = w->centralWidget();
    // Maps a widget's corner into the central widget. The regions may have different parents, and
    // their own geometry() would then not be comparable.
    auto at = [client](QWidget* x) { return QRect(x->mapTo(client, QPoint(0, 0)), x->size()); };
    const QRect picB = at(w->picB());
    const QRect bottom = at(w->Bottom());
    const QRect strip = at(w->Picture2());
    const QRect mdi = at(w->mdiArea());

    // At 96 dpi these are 148 and 31 pixels for the two widths and 73 for the bottom panel's
    // height.
    QCOMPARE_TWIPS(platform::twips::fromPixelsX(picB.width()), 2220);
    QCOMPARE_TWIPS(platform::twips::fromPixelsX(strip.width()), 465);
    QCOMPARE_TWIPS(platform::twips::fromPixelsY(bottom.height()), 1095);
    // Side panel on the left, strip on the right, documents between, all above the bottom
    // panel, which spans the whole width directly above the status bar.
    QCOMPARE(picB.left(), 0);
    QCOMPARE(picB.top(), 0);
    // right() and bottom() name the last pixel inside a rectangle, so touching neighbours differ
    // by 1. A splitter or margin between them would make this fail.
    QCOMPARE(mdi.left(), picB.right() + 1);
    QCOMPARE(strip.left(), mdi.right() + 1);
    // The strip ends at the last column of the client area, which is width minus 1 when counting
    // from 0.
    QCOMPARE(strip.right(), client->width() - 1);
    QCOMPARE(picB.height(), mdi.height());
    QCOMPARE(strip.height(), mdi.height());
    QCOMPARE(bottom.top(), picB.bottom() + 1);
    QCOMPARE(bottom.width(), client->width());
    // Here geometry() is right for both, as the central widget and the status bar are placed by
    // the main window itself.
    QCOMPARE(client->geometry().bottom() + 1, w->sbStatusBar()->geometry().top());
    QCOMPARE(bottom.bottom(), client->height() - 1);

    // Found by name as a plain widget and cast afterwards, so the check is about the type: the
    // notes field is the same kind of control as the document text.
    QVERIFY(qobject_cast<platform::RichTextBox*>(w->findChild<QWidget*>("txtClib")));
    // The list starts hidden although it already holds the first document, as startUpState shows.
    // Its place is still checked in controlPlaces.
    QVERIFY(w->CoDocs()->isHidden());
    QVERIFY(!w->CoDocs()->isEditable());
    // Reading three tab texts and comparing the count below together fix both the order and the
    // number of tabs.
    const QStringList tabs{w->SSTab()->tabText(0), w->SSTab()->tabText(1), w->SSTab()->tabText(2)};
    QCOMPARE(tabs, (QStringList{"File", "Java", "Snipp"}));
    QCOMPARE(w->SSTab()->count(), 3);
    QVERIFY(w->mdiArea()->background().color() == QColor(Qt::white));
}

NORDIG_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
