// The main window's panels: their layout at start, the size arithmetic of the bottom panel's
// toggles, Full Screen, the side panel and the toolbar and status bar switches.

#include "TestMain.h"
#include "app/ShellSupport.h"
#include "platform/RichTextBox.h"

#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

using namespace shell;
using platform::twips::heightTwips;
using platform::twips::leftTwips;
using platform::twips::widthTwips;

namespace {
// The sizes checked here are in twips, 1/1440 of an inch; this is the main window's outer height,
// from which the file list's height is worked out.
int mainHeight(const frmMain& w) {
    return outerTwips(&w).height();
}
} // namespace

// Each test starts its own main window, since hiding a panel changes sizes that a later test would
// otherwise begin with.
class TestPanels : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void allRegionsVisibleAtStart();
    void loadLayoutBeforeTheWindowIsShown();
    void panelControlsFollowTheMaximisedDocument();
    void hideBottomPanel_data();
    void hideBottomPanel();
    void showBottomPanel_data();
    void showBottomPanel();
    void fullScreenFlipsEachPanel_data();
    void fullScreenFlipsEachPanel();
    void sidePanelButtons();
    void toolbarAndStatusBarSwitches_data();
    void toolbarAndStatusBarSwitches();
};

// Runs before every test function and every data row, so settings left by one can't shape the next
// window.
void TestPanels::init() {
    clearSettings();
}

void TestPanels::cleanup() {
    closeChooser();
}

void TestPanels::allRegionsVisibleAtStart() {
    auto w = startMain();
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget* region :
         {w->picB(), w->Bottom(), w->Picture2(), static_cast<QWidget*>(w->tbToolBar()),
          static_cast<QWidget*>(w->sbStatusBar())})
        QVERIFY2(region->isVisible(), qPrintable(region->objectName()));
    QVERIFY(w->findChild<QAction*>("mnuViewToolbar")->isChecked());
    QVERIFY(w->findChild<QAction*>("mnuViewStatusBar")->isChecked());
}

void TestPanels::loadLayoutBeforeTheWindowIsShown() {
    // Without a window on screen, Document 1 keeps its design size (6150 x 3075 outer): its
    // file-list step would be negative and is refused, so the main window's value stands.
    auto w = startMain(false);
    QCOMPARE_TWIPS(heightTwips(w->SSTab()), heightTwips(w->picB()));
    // 1095 is the bottom panel's height. With a 3075 twip document the step checked in the next
    // test would give 3075 - 4300 - 1095 = -2320, the negative value that is refused.
    QCOMPARE_TWIPS(heightTwips(w->filFileName()), mainHeight(*w) - 5300 - 1095);
    // The width does follow the document: its design width less 2000, which is 4150.
    QCOMPARE_TWIPS(widthTwips(w->txtClib()), 6150 - 2000);
    // Close sits 300 twips in from the panel's right edge, and Save and Clear share a left edge
    // 1300 before it. In a panel 8000 wide that makes 7700 and 6400.
    QCOMPARE_TWIPS(leftTwips(w->cmdClose()), widthTwips(w->Bottom()) - 300);
    QCOMPARE_TWIPS(leftTwips(w->cmdSave()), leftTwips(w->cmdClose()) - 1300);
    QCOMPARE_TWIPS(leftTwips(w->cmdClear()), leftTwips(w->cmdClose()) - 1300);
}

void TestPanels::panelControlsFollowTheMaximisedDocument() {
    // Stored before startMain, because the window takes up its stored place while starting.
    storeGeometry(1000, 1000, 9000, 9000);
    auto w = startMain();
    // Looks up the sub-window and its size on each call, so the same check serves before and after
    // the resize. A failing compare leaves only the lambda, but the failure is still recorded.
    auto check = [&w] {
        const QMdiSubWindow* sub = subWindowOf(w->activeDocument());
        const int OW = platform::twips::fromPixelsX(sub->width());
        const int OH = platform::twips::fromPixelsY(sub->height());
        // Here the document's height sets the list: a sub-window 6400 high gives 6400 - 4300 -
        // 1095 = 1005.
        QCOMPARE_TWIPS(heightTwips(w->filFileName()), OH - 4300 - 1095);
        QCOMPARE_TWIPS(widthTwips(w->txtClib()), OW - 2000);
        QCOMPARE_TWIPS(leftTwips(w->cmdClose()), widthTwips(w->Bottom()) - 300);
        QCOMPARE_TWIPS(leftTwips(w->cmdSave()), leftTwips(w->cmdClose()) - 1300);
        QCOMPARE_TWIPS(leftTwips(w->cmdClear()), leftTwips(w->cmdClose()) - 1300);
    };
    check();
    // A larger main window resizes the maximised document, and the controls follow.
    w->resize(w->size() + QSize(300, 200));
    // Waits until the sub-window has taken the new size; checking sooner could measure the old
    // one.
    QTRY_COMPARE(subWindowOf(w->activeDocument())->size(), w->mdiArea()->viewport()->size());
    check();
    // Shows that the formula was met with a real height and not with one near zero.
    QVERIFY(heightTwips(w->filFileName()) > 1000);
}

// The list gets the window's height less 5300: 6500 gives 1200 and 9000 gives 3700. 4500 would
// give -800, so -1 marks the row where the old height must stay.
void TestPanels::hideBottomPanel_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("fileList");
    QTest::newRow("6500-twip window") << 6500 << 1200;
    QTest::newRow("9000-twip window") << 9000 << 3700;
    QTest::newRow("too low: file list keeps its height") << 4500 << -1;
}

void TestPanels::hideBottomPanel() {
    QFETCH(int, height);
    QFETCH(int, fileList);
    storeGeometry(1000, 1000, 8000, height);
    auto w = startMain();
    frmDocument* doc = w->activeDocument();
    // Both heights have to be read before the click, which changes them.
    const int docHeightBefore = doc->height();
    const int listBefore = heightTwips(w->filFileName());

    QTest::mouseClick(w->cmdClose(), Qt::LeftButton);
    QVERIFY(w->Bottom()->isHidden());
    // The maximised document grew during the change, before the command set its sizes.
    QCOMPARE(doc->height(), docHeightBefore + w->Bottom()->height());
    QCOMPARE_TWIPS(heightTwips(doc->rtfText), heightTwips(doc) - 350);

    // Run twice, at once and after a wait. The table's figure and the formula are both checked, so
    // a window that didn't open at the stored height fails too.
    auto verify = [&] {
        if (fileList >= 0) {
            QCOMPARE_TWIPS(heightTwips(w->filFileName()), fileList);
            QCOMPARE_TWIPS(heightTwips(w->filFileName()), mainHeight(*w) - 5300);
        } else {
            QCOMPARE(heightTwips(w->filFileName()), listBefore);
        }
        QCOMPARE_TWIPS(heightTwips(w->SSTab()), heightTwips(w->picB()) - 770);
    };
    verify();
    // Nothing pending changes them afterwards.
    QTest::qWait(50);
    verify();
}

// Showing the panel must end in the same sizes whether or not it was hidden before.
void TestPanels::showBottomPanel_data() {
    QTest::addColumn<bool>("hiddenFirst");
    QTest::newRow("after the x hid it") << true;
    QTest::newRow("while already shown") << false;
}

void TestPanels::showBottomPanel() {
    QFETCH(bool, hiddenFirst);
    auto w = startMain();
    frmDocument* doc = w->activeDocument();
    if (hiddenFirst) QTest::mouseClick(w->cmdClose(), Qt::LeftButton);
    const int docHeightBefore = doc->height();
    w->findChild<QAction*>("mnuCaps")->trigger();
    QVERIFY(w->Bottom()->isVisible());
    // The document gives back the panel's height only if the panel was really hidden; otherwise it
    // must not shrink.
    QCOMPARE(doc->height(),
             hiddenFirst ? docHeightBefore - w->Bottom()->height() : docHeightBefore);
    const int bottomH = heightTwips(w->Bottom());
    QCOMPARE_TWIPS(bottomH, 1095);
    // A window 9000 high gives 9000 - 1095 - 5300 = 2605, less than the hidden panel's 3700 by
    // exactly the panel's height.
    QCOMPARE_TWIPS(heightTwips(w->filFileName()), mainHeight(*w) - bottomH - 5300);
    // The three figures come to -770 + 1095 - 270 = 55, so the tab ends up 55 twips taller than
    // picB.
    QCOMPARE_TWIPS(heightTwips(w->SSTab()), heightTwips(w->picB()) - 770 + bottomH - 270);
    QTest::qWait(50);
    QCOMPARE_TWIPS(heightTwips(w->filFileName()), mainHeight(*w) - bottomH - 5300);
}

// Two ways to give the command, each with the four combinations of hidden panels: eight rows.
void TestPanels::fullScreenFlipsEachPanel_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("sideHidden");
    QTest::addColumn<bool>("bottomHidden");
    for (const char* trigger : {"cmdFullView", "FullSize"}) {
        const QString t = QString::fromLatin1(trigger);
        QTest::addRow("%s, both shown", trigger) << t << false << false;
        QTest::addRow("%s, side hidden", trigger) << t << true << false;
        QTest::addRow("%s, bottom hidden", trigger) << t << false << true;
        QTest::addRow("%s, both hidden", trigger) << t << true << true;
    }
}

// Each panel is flipped on its own, not both set alike: with the side hidden and the bottom shown,
// one press shows the side and hides the bottom. A second press restores the start.
void TestPanels::fullScreenFlipsEachPanel() {
    QFETCH(QString, trigger);
    QFETCH(bool, sideHidden);
    QFETCH(bool, bottomHidden);
    auto w = startMain();
    if (sideHidden) QTest::mouseClick(w->Command1(), Qt::LeftButton);
    if (bottomHidden) QTest::mouseClick(w->cmdClose(), Qt::LeftButton);
    QCOMPARE(w->picB()->isHidden(), sideHidden);
    QCOMPARE(w->Bottom()->isHidden(), bottomHidden);
    // Read after the panels are hidden, because the bottom panel's close button sets this height
    // itself.
    const int tabHeight = heightTwips(w->SSTab());

    auto press = [&] {
        // One trigger may be a toolbar button and the other a push button; a name that the toolbar
        // doesn't know falls through to the click.
        if (QAction* button = w->toolbarButton(trigger))
            button->trigger();
        else
            QTest::mouseClick(w->findChild<QPushButton*>(trigger), Qt::LeftButton);
    };
    press();
    QCOMPARE(w->picB()->isHidden(), !sideHidden);
    QCOMPARE(w->Bottom()->isHidden(), !bottomHidden);
    // The command itself recomputes no size.
    QCOMPARE(heightTwips(w->SSTab()), tabHeight);
    press();
    QCOMPARE(w->picB()->isHidden(), sideHidden);
    QCOMPARE(w->Bottom()->isHidden(), bottomHidden);
}

void TestPanels::sidePanelButtons() {
    auto w = startMain();
    const int tabHeight = heightTwips(w->SSTab());
    frmDocument* doc = w->activeDocument();
    const int docWidth = doc->width();
    QTest::mouseClick(w->Command1(), Qt::LeftButton);
    QVERIFY(w->picB()->isHidden());
    // The document gains exactly the width of the side panel, which a hidden widget still reports.
    QCOMPARE(doc->width(), docWidth + w->picB()->width());
    auto* files = w->findChild<QAction*>("mnuFiles");
    files->trigger();
    QVERIFY(w->picB()->isVisible());
    QCOMPARE(doc->width(), docWidth);
    // The menu item only ever shows the panel; a second use must not hide it again.
    files->trigger();
    QVERIFY(w->picB()->isVisible());
    QCOMPARE(heightTwips(w->SSTab()), tabHeight);
}

// The strings are object names, looked up with findChild in the test.
void TestPanels::toolbarAndStatusBarSwitches_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("region");
    QTest::newRow("toolbar") << "mnuViewToolbar"
                             << "tbToolBar";
    QTest::newRow("status bar") << "mnuViewStatusBar"
                                << "sbStatusBar";
}

void TestPanels::toolbarAndStatusBarSwitches() {
    QFETCH(QString, item);
    QFETCH(QString, region);
    auto w = startMain();
    auto* action = w->findChild<QAction*>(item);
    auto* bar = w->findChild<QWidget*>(region);
    // Stops here if either name isn't found, before the pointers are used.
    QVERIFY(action && bar);
    frmDocument* doc = w->activeDocument();
    const int docHeight = doc->height();

    // Both items start out checked, so the first trigger switches the bar off and the second
    // brings it back.
    action->trigger();
    QVERIFY(!action->isChecked());
    QVERIFY(bar->isHidden());
    // The hidden bar still reports its height, and the document must have grown by just that much.
    QCOMPARE(doc->height(), docHeight + bar->height());

    action->trigger();
    QVERIFY(action->isChecked());
    QVERIFY(bar->isVisible());
    QCOMPARE(doc->height(), docHeight);
}

NORDIG_TEST_MAIN(TestPanels)
#include "tst_panels.moc"
