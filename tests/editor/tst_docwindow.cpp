// The document window: its controls, the resize layout (also for windows too small for it),
// the preview toggle of the tab strip, and the tag list with its double-click.

#include "PreviewEngine.h"
#include "TestMain.h"
#include "app/ShellSupport.h"
#include "app/Skeleton.h"
#include "editor/Preview.h"
#include "platform/FileLists.h"
#include "platform/ProgressBar.h"
#include "platform/RichTextBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace shell;
using platform::twips::geometryOf;

namespace {

// The expected entries in their order. Tests address them by position as well as by text: 0 is "<A
// ", with its trailing blank, 10 is "<Img src=''" and 13 is "<p>". Inserting or moving an entry
// shifts those numbers.
const QStringList kTags{"<A ",  "<A href", "<A name",     "<Applet", "<Blockquote", "<Body",
                        "<Div", "<Font",   "<Form",       "<Frame",  "<Img src=''", "<li",
                        "<ol",  "<p>",     "<p Align=''", "<strong", "<Style",      "<Table",
                        "<td",  "<th",     "<tr",         "<ul"};

// Gives a marker text where the file can't be opened, so a missing file isn't mistaken for an
// empty one. The file is read without text conversion, which lets the tests see the \r\n at its
// end.
QByteArray previewBytes() {
    QFile f(editor::PreviewFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Sends a real click at the centre of the tab. Setting the current index instead would signal
// nothing for the tab already selected, and that case has to count too.
void clickTab(frmDocument* doc, int index) {
    QTabBar* bar = doc->TabV_E->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

} // namespace

// Unlike the completion tests, each test here starts its own main window through startMain() and
// holds it in a local variable, so it is gone before cleanup() runs. init() only prepares the
// settings, and therefore has to run before the window exists.
class TestDocWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsAndStackingOrder();
    void resizeLayout_data();
    void resizeLayout();
    void everyNewWindowShowsTheChooser();

    void previewToggleOnEveryClick();
    void previewFileThatCannotBeWritten_data();
    void previewFileThatCannotBeWritten();
    void previewShowsThePageWhereItsFileIs_data();
    void previewShowsThePageWhereItsFileIs();

    void tagListEntriesInOrder();
    void tagDoubleClick_data();
    void tagDoubleClick();
    void tagDoubleClickWithTheMouse();
    void tagDoubleClickInTheOpenList();
    void tagListKeys();
    void eachWindowHasItsOwnList();
    void placeCursorMovesBack();
};

// Clearing comes before storing, so that the stored geometry still stands when the test starts its
// window.
void TestDocWindow::init() {
    clearSettings();
    // Room for document windows larger than their design size.
    storeGeometry(1000, 1000, 15000, 12000);
}

void TestDocWindow::cleanup() {
    closeChooser();
    // Takes out a dialog responder that a test may have set, so it doesn't answer for the next
    // one.
    platform::setDialogResponder({});
}

void TestDocWindow::controlsAndStackingOrder() {
    auto w = startMain();
    frmDocument* doc = w->activeDocument();
    QCOMPARE(doc->objectName(), QStringLiteral("frmDocument"));
    // Finding each control by name and comparing it with the member shows that both lead to the
    // same object, not merely that some control has that name.
    QCOMPARE(doc->findChild<platform::ProgressBar*>("PrgBar"), doc->PrgBar);
    QCOMPARE(doc->findChild<QComboBox*>("CoSyn"), doc->CoSyn);
    QCOMPARE(doc->findChild<editor::BrowserView*>("View"), doc->View);
    QCOMPARE(doc->findChild<platform::RichTextBox*>("rtfText"), doc->rtfText);
    QCOMPARE(doc->findChild<QTabWidget*>("TabV_E"), doc->TabV_E);

    // Top of the stacking order first: progress bar, tag list, browser, text, tab strip.
    const QObjectList order = doc->children();
    QVERIFY(order.indexOf(doc->PrgBar) > order.indexOf(doc->CoSyn));
    QVERIFY(order.indexOf(doc->CoSyn) > order.indexOf(doc->View));
    QVERIFY(order.indexOf(doc->View) > order.indexOf(doc->rtfText));
    QVERIFY(order.indexOf(doc->rtfText) > order.indexOf(doc->TabV_E));

    // The progress bar and the tag list keep their design places.
    const QRect bar = geometryOf(doc->PrgBar);
    QCOMPARE_TWIPS(bar.left(), 3360);
    QCOMPARE_TWIPS(bar.top(), 0);
    QCOMPARE_TWIPS(bar.width(), 2415);
    QCOMPARE_TWIPS(bar.height(), 255);
    const QRect list = geometryOf(doc->CoSyn);
    QCOMPARE_TWIPS(list.left(), 1680);
    QCOMPARE_TWIPS(list.top(), 0);
    QCOMPARE_TWIPS(list.width(), 1575);
    QCOMPARE_TWIPS(list.height(), 315);

    QVERIFY(doc->PrgBar->isHidden());
    QVERIFY(doc->View->isHidden());
    QVERIFY(doc->rtfText->isVisible());
    QVERIFY(doc->CoSyn->isVisible());
    QVERIFY(!doc->CoSyn->isEditable());
    QCOMPARE(doc->TabV_E->count(), 2);
    QCOMPARE(doc->TabV_E->tabText(0), QStringLiteral("Edit"));
    QCOMPARE(doc->TabV_E->tabText(1), QStringLiteral("View"));
    QCOMPARE(doc->TabV_E->currentIndex(), 0);
    QCOMPARE(doc->rtfText->font().family(), QStringLiteral("Arial"));
    QCOMPARE(doc->rtfText->font().pointSizeF(), 9.75);

    // The text control's events reach the window's handlers.
    QVERIFY(doc->rtfText->onKeyDown && doc->rtfText->onKeyPress && doc->rtfText->onKeyUp);
    QVERIFY(doc->rtfText->onMouseDown && doc->rtfText->onSelChange);
}

// "refused" marks frames for which the text and browser would get a negative size. At 15 twips to
// a pixel, 350 twips are a little over 23 pixels, so a frame 40 pixels high is too low once the
// title bar and borders take 17 or more.
void TestDocWindow::resizeLayout_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<bool>("refused");
    QTest::newRow("normal") << QSize(600, 420) << false;
    QTest::newRow("larger than the area") << QSize(1100, 900) << false;
    QTest::newRow("lower than 350 twips") << QSize(640, 40) << true;
    QTest::newRow("narrower than 200 twips") << QSize(20, 640) << true;
}

void TestDocWindow::resizeLayout() {
    QFETCH(QSize, frame);
    QFETCH(bool, refused);
    auto w = startMain();
    frmDocument* doc = w->activeDocument();
    QMdiSubWindow* sub = subWindowOf(doc);
    sub->showNormal();
    // A known starting size, taken after leaving any maximised state, so that the geometry
    // recorded next is comparable and really differs from what the new size should give.
    sub->resize(480, 300);
    const QRect textBefore = doc->rtfText->geometry();
    const QRect viewBefore = doc->View->geometry();
    const int marginBefore = doc->rtfText->rightMargin();

    // Put the panel controls elsewhere, so that the steps that place them show.
    w->cmdClose()->move(0, w->cmdClose()->y());
    w->cmdSave()->move(0, w->cmdSave()->y());
    w->cmdClear()->move(0, w->cmdClear()->y());
    // The 7 here and the 50 on the next line are marks. Where a step is refused because its size
    // would be negative, the checks below must find them unchanged.
    w->filFileName()->resize(w->filFileName()->width(), 7);
    w->txtClib()->resize(50, w->txtClib()->height());

    sub->resize(frame);
    // If a minimum size held the window larger than asked, the row would no longer test the case
    // it names.
    QCOMPARE(sub->size(), frame);
    using namespace platform::twips;
    // W and H measure the document inside its frame, OW and OH the sub-window with the frame. The
    // layout uses the first pair for the document's own controls and the second for those of the
    // main window.
    const int W = fromPixelsX(doc->width());
    const int H = fromPixelsY(doc->height());
    const int OW = fromPixelsX(sub->width());
    const int OH = fromPixelsY(sub->height());
    // Confirms that the row really reaches the case it is meant for, whatever the frame's
    // thickness on the platform.
    QCOMPARE(W - 200 < 0 || H - 350 < 0, refused);

    if (refused) {
        // One negative measure stops the whole placement. In the row that is only too low the
        // width would have fitted, yet neither position nor width may change.
        QCOMPARE(doc->rtfText->geometry(), textBefore);
        QCOMPARE(doc->View->geometry(), viewBefore);
        QCOMPARE(doc->rtfText->rightMargin(), marginBefore);
    } else {
        // The casts give both pointers one common type; the braced list can't be deduced from two
        // different ones.
        for (QWidget* c : {static_cast<QWidget*>(doc->rtfText), static_cast<QWidget*>(doc->View)}) {
            const QRect g = geometryOf(c);
            QCOMPARE_TWIPS(g.left(), 250);
            QCOMPARE_TWIPS(g.top(), 250);
            QCOMPARE_TWIPS(g.width(), W - 200);
            QCOMPARE_TWIPS(g.height(), H - 350);
        }
        // The wrapping margin follows the control's new width: with W at 8000 the text is 7800
        // wide and its margin 7400.
        QCOMPARE(doc->rtfText->rightMargin(), platform::twips::widthTwips(doc->rtfText) - 400);
    }
    // The tab strip fills the document even where the text and browser were refused, so it doesn't
    // depend on their placement.
    const QRect tabs = geometryOf(doc->TabV_E);
    QCOMPARE(tabs.topLeft(), QPoint(0, 0));
    QCOMPARE_TWIPS(tabs.width(), W);
    QCOMPARE_TWIPS(tabs.height(), H);

    // Steps 5 to 8 run whatever happened before; a negative size among them is refused too.
    const int listHeight = OH - 4300 - platform::twips::heightTwips(w->Bottom());
    if (listHeight >= 0)
        QCOMPARE_TWIPS(platform::twips::heightTwips(w->filFileName()), listHeight);
    else
        QCOMPARE(w->filFileName()->height(), 7);
    if (OW - 2000 >= 0)
        QCOMPARE_TWIPS(platform::twips::widthTwips(w->txtClib()), OW - 2000);
    else
        QCOMPARE(w->txtClib()->width(), 50);
    // The buttons are placed by the width of the bottom panel alone, so they move in each row, the
    // refused ones included. For a panel 10000 wide, Close goes to 9700, and Save and Clear share
    // 8400.
    const int closeLeft = platform::twips::widthTwips(w->Bottom()) - 300;
    QCOMPARE_TWIPS(platform::twips::leftTwips(w->cmdClose()), closeLeft);
    QCOMPARE_TWIPS(platform::twips::leftTwips(w->cmdSave()), closeLeft - 1300);
    QCOMPARE_TWIPS(platform::twips::leftTwips(w->cmdClear()), closeLeft - 1300);
    // At least one of the two sizes must have been applied; if both were refused, the row couldn't
    // show that the later steps still ran.
    QVERIFY(listHeight >= 0 || OW - 2000 >= 0);
}

void TestDocWindow::everyNewWindowShowsTheChooser() {
    auto w = startMain();
    QVERIFY(frmFrontEdit::current());
    // The chooser from the start has to go first; otherwise the last check would find the old one
    // and pass without a new one.
    closeChooser();
    QCOMPARE(frmFrontEdit::current(), nullptr);
    w->NewDocument();
    QVERIFY(frmFrontEdit::current());
}

// Follows the toggle over three clicks: to the preview, back to the source, and to the preview
// again. The mode depends only on the number of clicks, not on which tab is hit.
void TestDocWindow::previewToggleOnEveryClick() {
    auto w = startMain();
    frmDocument* doc = w->activeDocument();
    doc->rtfText->setText(QStringLiteral("<p>one</p>"));

    // A click on the tab already selected counts like any other.
    clickTab(doc, 0);
    QVERIFY(!doc->View->isHidden());
    QVERIFY(doc->View->isVisible());
    // The file holds the text with one line end added.
    QCOMPARE(previewBytes(), QByteArray("<p>one</p>\r\n"));

    doc->rtfText->setText(QStringLiteral("<p>two</p>"));
    clickTab(doc, 1);
    QVERIFY(doc->View->isHidden());
    // The file is written on the way back to the source as well.
    QCOMPARE(previewBytes(), QByteArray("<p>two</p>\r\n"));
    // The source is showing again although the selected tab is the second one, so the index can't
    // be used to tell the mode.
    QCOMPARE(doc->TabV_E->currentIndex(), 1);

    clickTab(doc, 1);
    QVERIFY(!doc->View->isHidden());
    // The text control keeps its text under the browser.
    QCOMPARE(doc->rtfText->text(), QStringLiteral("<p>two</p>"));
}

void TestDocWindow::previewFileThatCannotBeWritten_data() {
    QTest::addColumn<bool>("inPreview");
    QTest::newRow("in source") << false;
    QTest::newRow("in preview") << true;
}

void TestDocWindow::previewFileThatCannotBeWritten() {
    QFETCH(bool, inPreview);
    // Set up before the window starts, so that requests made during the start would be counted as
    // well; the test later expects exactly one in all.
    DialogRecorder dialogs;
    auto w = startMain();
    frmDocument* doc = w->activeDocument();
    // The preview has to be opened while the file can still be written; after the path is blocked,
    // a click no longer gets there.
    if (inPreview) {
        clickTab(doc, 0);
        QVERIFY(!doc->View->isHidden());
    }
    // A directory where the file belongs makes the write fail, for root as for anyone.
    const QString path = editor::PreviewFilePath();
    // A file of that name would keep the directory from being created, so it is removed first.
    QFile::remove(path);
    QVERIFY(QDir().mkpath(path));
    // Runs on each way out, failed checks included. A directory left at that path would make the
    // preview writes of the following tests fail.
    auto cleanupDir = qScopeGuard([path] { QDir(path).removeRecursively(); });
    QString reason;
    // This trial write has two uses: it shows that the obstacle works on this system, and it
    // fetches the reason that the message must quote later.
    if (editor::WritePreviewFile(QStringLiteral("x"), &reason))
        QSKIP("a directory in place of the preview file did not make the write fail");

    doc->rtfText->setText(QStringLiteral("<p>kept</p>"));
    clickTab(doc, 1);
    // A failed write leaves the mode as it was: the browser stays hidden in the source and stays
    // shown in the preview.
    QCOMPARE(doc->View->isHidden(), !inPreview);
    QCOMPARE(dialogs.requests.size(), 1);
    const platform::DialogRequest& msg = dialogs.requests.first();
    QCOMPARE(msg.kind, platform::DialogRequest::Message);
    QVERIFY2(msg.text.contains(QDir::toNativeSeparators(path)), qPrintable(msg.text));
    QVERIFY2(msg.text.contains(reason), qPrintable(msg.text));
    QCOMPARE(msg.title, QStringLiteral("NordigHTML"));
    QCOMPARE(doc->rtfText->text(), QStringLiteral("<p>kept</p>"));
}

void TestDocWindow::previewShowsThePageWhereItsFileIs_data() {
    QTest::addColumn<bool>("saved");
    QTest::newRow("new document") << false;
    QTest::newRow("saved document") << true;
}

void TestDocWindow::previewShowsThePageWhereItsFileIs() {
    QFETCH(bool, saved);
    QTemporaryDir tmp;
    QFile css(tmp.filePath("look.css"));
    // The page links its style sheet by a relative name, so the colour is applied only if the page
    // is loaded as if from this folder. The odd colour can't be confused with the default black.
    QVERIFY(css.open(QIODevice::WriteOnly) && css.write("p { color: rgb(9, 8, 7); }") > 0);
    css.close();
    auto w = startMain();
    closeChooser();
    frmDocument* doc = w->activeDocument();
    // Only the path is set and no page.html is ever written, so the page shown must come from the
    // text in the window and not from a file on disk.
    if (saved) doc->FilePath = tmp.filePath("page.html");
    doc->rtfText->setText(QStringLiteral("<link rel=stylesheet href=look.css><p>shown</p>"));

    // The spy has to exist before the click, or a load that finishes quickly would be missed.
    QSignalSpy loaded(doc->View, &editor::BrowserView::loadFinished);
    doc->TabV_E_Click();
    // wait() looks only for a signal still to come and returns false if it arrived earlier; the
    // second half accepts that case.
    QVERIFY(loaded.wait(30000) || !loaded.isEmpty());
    QWebEngineView* engine = engineOf(doc->View);
    // The preview file is written either way; a page with a folder is shown in it.
    QCOMPARE(previewBytes(), QByteArray("<link rel=stylesheet href=look.css><p>shown</p>\r\n"));
    if (saved) {
        QCOMPARE(engine->url().scheme(), QStringLiteral("nordig-preview"));
        QCOMPARE(engine->url().path(), doc->FilePath);
    } else {
        QCOMPARE(engine->url(), QUrl::fromLocalFile(editor::PreviewFilePath()));
    }
    QVariant colour;
    // A flag of its own, because the script's result could itself be an empty value. The answer
    // arrives later through the event loop, hence the wait below.
    bool done = false;
    engine->page()->runJavaScript(
        QStringLiteral("document.body.innerText + ' ' + "
                       "getComputedStyle(document.querySelector('p')).color"),
        [&](const QVariant& v) {
            colour = v;
            done = true;
        });
    QVERIFY(QTest::qWaitFor([&] { return done; }, 30000));
    QCOMPARE(colour.toString(),
             saved ? QStringLiteral("shown rgb(9, 8, 7)") : QStringLiteral("shown rgb(0, 0, 0)"));
}

void TestDocWindow::tagListEntriesInOrder() {
    auto w = startMain();
    frmDocument* doc = w->activeDocument();
    QStringList entries;
    for (int i = 0; i < doc->CoSyn->count(); ++i)
        entries << doc->CoSyn->itemText(i);
    QCOMPARE(entries, kTags);
    // Nothing is picked at the start; an index of -1 is also what the rows "nothing picked" below
    // set.
    QCOMPARE(doc->CoSyn->currentIndex(), -1);
    QCOMPARE(doc->CoSyn->currentText(), QString());
}

// The caret has to end behind the inserted entry, at selStart plus the entry's length: 0 plus 11
// for "<Img src=''", and 4 plus 3 for "<p>" put over "def".
void TestDocWindow::tagDoubleClick_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<int>("picked");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");
    QTest::newRow("image tag into an empty document") << "" << 0 << 0 << 10 << "<Img src=''" << 11;
    QTest::newRow("replaces the selection") << "abc def" << 4 << 3 << 13 << "abc <p>" << 7;
    // The line break counts as two positions, so 4 is the start of "cd", and the three characters
    // of "<A " take the caret to 7.
    QTest::newRow("after a line break") << "ab\r\ncd" << 4 << 0 << 0 << "ab\r\n<A cd" << 7;
    // With nothing picked an empty text replaces the selection, which deletes "abc " and leaves
    // the caret at 0.
    QTest::newRow("nothing picked removes the selection")
        << "abc def" << 0 << 4 << -1 << "def" << 0;
    QTest::newRow("nothing picked, nothing selected") << "abc" << 1 << 0 << -1 << "abc" << 1;
}

void TestDocWindow::tagDoubleClick() {
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(int, picked);
    QFETCH(QString, expected);
    QFETCH(int, caret);
    auto w = startMain();
    frmDocument* doc = w->activeDocument();
    doc->rtfText->setText(text);
    // The start goes before the length, since the length is counted from it.
    doc->rtfText->setSelStart(selStart);
    doc->rtfText->setSelLength(selLength);
    doc->CoSyn->setCurrentIndex(picked);
    // Calls the handler directly to check the insertion alone; the next tests go through the
    // mouse.
    doc->CoSyn_DblClick();
    QCOMPARE(doc->rtfText->text(), expected);
    QCOMPARE(doc->rtfText->selStart(), caret);
    QCOMPARE(doc->rtfText->selLength(), 0);
    // The list keeps what was picked.
    QCOMPARE(doc->CoSyn->currentIndex(), picked);
}

void TestDocWindow::tagDoubleClickWithTheMouse() {
    auto w = startMain();
    frmDocument* doc = w->activeDocument();
    doc->rtfText->setText(QStringLiteral("<body></body>"));
    doc->rtfText->setSelStart(6);
    doc->CoSyn->setCurrentIndex(kTags.indexOf(QStringLiteral("<strong")));
    QTest::mouseDClick(doc->CoSyn, Qt::LeftButton);
    // The clicks can leave the list open, so it is closed before the text is checked.
    doc->CoSyn->hidePopup();
    QCOMPARE(doc->rtfText->text(), QStringLiteral("<body><strong</body>"));
    // From 6, just behind "<body>", the seven characters of "<strong" lead to 13. The text above
    // also shows that the double-click inserted the entry once, not twice.
    QCOMPARE(doc->rtfText->selStart(), 13);
}

void TestDocWindow::tagDoubleClickInTheOpenList() {
    auto w = startMain();
    frmDocument* doc = w->activeDocument();
    doc->rtfText->setText(QStringLiteral("<body></body>"));
    doc->rtfText->setSelStart(6);
    // Opens the list, clicks the middle of the entry's row, and returns that point in screen
    // coordinates, so that a later click can hit the same spot on whatever lies there once the
    // list is closed.
    auto clickEntry = [&](const QString& entry) {
        doc->CoSyn->showPopup();
        QAbstractItemView* list = doc->CoSyn->view();
        const QRect item = list->visualRect(list->model()->index(kTags.indexOf(entry), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        return list->viewport()->mapToGlobal(item.center());
    };
    // A single click on an entry of the open list inserts it as a double-click does.
    const QPoint at = clickEntry(QStringLiteral("<Div"));
    QCOMPARE(doc->CoSyn->currentText(), QStringLiteral("<Div"));
    QCOMPARE(doc->rtfText->text(), QStringLiteral("<body><Div</body>"));
    QCOMPARE(doc->rtfText->selStart(), 10);
    // The list closed at the first click of a double-click; its second lands on what was under
    // it, the text, and neither inserts the entry again nor moves the caret.
    QWidget* under = doc->rtfText->viewport();
    // The point is converted from screen to text coordinates, which makes this press the second
    // half of the user's double-click.
    QTest::mousePress(under, Qt::LeftButton, {}, under->mapFromGlobal(at));
    QTest::mouseRelease(under, Qt::LeftButton, {}, under->mapFromGlobal(at));
    QCOMPARE(doc->rtfText->text(), QStringLiteral("<body><Div</body>"));
    QCOMPARE(doc->rtfText->selStart(), 10);
    // A click long after a choice is a click of its own.
    clickEntry(QStringLiteral("<ul"));
    QCOMPARE(doc->rtfText->text(), QStringLiteral("<body><Div<ul</body>"));
    // Waits until the double-click interval has passed, so the next click can't be taken for the
    // second half of the last choice.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(under, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(doc->rtfText->text(), QStringLiteral("<body><Div<ul</body>"));
    // After "<ul" the caret stood at 13. If this click had been swallowed too, it would still be
    // there.
    QVERIFY(doc->rtfText->selStart() != 13);
}

void TestDocWindow::tagListKeys() {
    auto w = startMain();
    frmDocument* doc = w->activeDocument();
    doc->rtfText->setText(QStringLiteral("<body></body>"));
    doc->rtfText->setSelStart(6);
    QComboBox* list = doc->CoSyn;
    list->setFocus();
    // The arrow keys on the closed list pick without inserting.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), QStringLiteral("<A href"));
    QCOMPARE(doc->rtfText->text(), QStringLiteral("<body></body>"));
    // Enter inserts what is picked, as a double-click does, and the focus stays on the list.
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(doc->rtfText->text(), QStringLiteral("<body><A href</body>"));
    QCOMPARE(doc->rtfText->selStart(), 13);
    // The Enter of the number pad is a different key code from Return and has to be handled as
    // well. The focus must still be on the list from the step before.
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(doc->rtfText->text(), QStringLiteral("<body><A href<A href</body>"));
    // Choosing with the keys in the open list inserts the entry chosen.
    list->showPopup();
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Return);
    QCOMPARE(list->currentText(), QStringLiteral("<A name"));
    QCOMPARE(doc->rtfText->text(), QStringLiteral("<body><A href<A href<A name</body>"));
    // A list closed with Escape chooses nothing, and the arrow keys after it only pick.
    list->showPopup();
    QTest::keyClick(list->view(), Qt::Key_Escape);
    // Lets pending events from the closing list run before the next key. The arrow key afterwards
    // must only pick, even though the list was open a moment ago.
    QCoreApplication::processEvents();
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), QStringLiteral("<Applet"));
    QCOMPARE(doc->rtfText->text(), QStringLiteral("<body><A href<A href<A name</body>"));
}

void TestDocWindow::eachWindowHasItsOwnList() {
    auto w = startMain();
    w->NewDocument();
    frmDocument* a = w->documents().at(0);
    frmDocument* b = w->documents().at(1);
    QVERIFY(a->CoSyn != b->CoSyn);
    a->CoSyn->setCurrentIndex(3);
    QCOMPARE(b->CoSyn->currentIndex(), -1);
    QCOMPARE(b->CoSyn->count(), 22);
    b->rtfText->setText(QStringLiteral("b"));
    b->rtfText->setSelStart(1);
    // Nothing is picked or selected in this window, so nothing may change. If the two windows
    // shared a choice, "<Applet" from the first would appear here.
    b->CoSyn_DblClick();
    QCOMPARE(b->rtfText->text(), QStringLiteral("b"));
    QCOMPARE(a->rtfText->text(), app::SkeletonText());
}

void TestDocWindow::placeCursorMovesBack() {
    auto w = startMain();
    frmDocument* doc = w->activeDocument();
    doc->rtfText->setText(QStringLiteral("<H1></H1>"));
    doc->rtfText->setSelStart(9);
    // The 5 is the length of "</H1>": counted back from the caret at 9, it leaves the caret at 4,
    // between the opening and the closing tag.
    doc->PlaceCursor(QStringLiteral("<H1></H1>"), 5);
    QCOMPARE(doc->rtfText->selStart(), 4);
    QCOMPARE(doc->rtfText->selLength(), 0);
}

NORDIG_TEST_MAIN(TestDocWindow)
#include "tst_docwindow.moc"
