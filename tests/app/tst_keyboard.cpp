// Keys land where the user means: the text of the active document has the focus after start-up
// and after every way of making or choosing a document, a shown preview takes the keys instead of
// the text under it, F12 toggles the preview, and Ctrl+Tab and Ctrl+F6 go from window to window.

#include "TestMain.h"
#include "app/ShellSupport.h"
#include "commands/frmFind.h"
#include "commands/frmReplace.h"
#include "editor/Preview.h"
#include "platform/FileLists.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWindow>

using namespace shell;

namespace {

// Lets queued focus changes and the offscreen platform's activation run.
void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

bool textHasFocus(frmDocument* doc) {
    return QApplication::focusWidget() == doc->rtfText;
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void textHasTheFocusAfterStartUp();
    void everyNewDocumentTakesTheFocus_data();
    void everyNewDocumentTakesTheFocus();
    void activatingADocumentFocusesItsText();
    void openExistingFocusesTheText();
    void panelButtonsAreReachedButNeverClicked();
    void f6MovesBetweenThePanes();
    void panelListsWorkFromTheKeyboard();
    void everyControlSaysWhatItIs();
    void previewTakesTheKeys();
    void windowKeysCycleThroughDocuments_data();
    void windowKeysCycleThroughDocuments();
    void windowKeysFromTheKeyboard_data();
    void windowKeysFromTheKeyboard();
    void menuKeysFromTheText_data();
    void menuKeysFromTheText();
    void undoKeysActOnceInTheText();
    void chooserStaysWithTheMainWindowAndEscapeClosesIt();
    void firstPreviewLeavesTheMainWindowAlone();
    void pageGivesWayToTheDocumentOverIt();
};

void TestKeyboard::init() {
    clearSettings();
}

void TestKeyboard::cleanup() {
    closeChooser();
    platform::setDialogResponder({});
}

void TestKeyboard::textHasTheFocusAfterStartUp() {
    auto w = startMain();
    QApplication::setActiveWindow(w.get());
    settle();
    QVERIFY(frmFrontEdit::current()); // the chooser is up and takes no focus
    QTRY_VERIFY(textHasFocus(w->activeDocument()));
    QTest::keyClicks(QApplication::focusWidget(), "ab");
    QVERIFY(w->activeDocument()->rtfText->text().startsWith("ab"));
}

void TestKeyboard::everyNewDocumentTakesTheFocus_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("file > new") << "mnuFileNew";
    QTest::newRow("window > new window") << "mnuWindowNewWindow";
    QTest::newRow("toolbar new") << "New";
}

void TestKeyboard::everyNewDocumentTakesTheFocus() {
    QFETCH(QString, command);
    auto w = startMain();
    QApplication::setActiveWindow(w.get());
    settle();
    if (QAction* a = w->findChild<QAction*>(command))
        a->trigger();
    else
        w->toolbarButton(command)->trigger();
    settle();
    QCOMPARE(w->documents().size(), 2);
    QCOMPARE(w->activeDocument(), w->documents().at(1));
    QTRY_VERIFY(textHasFocus(w->activeDocument()));
}

void TestKeyboard::activatingADocumentFocusesItsText() {
    auto w = startMain();
    QApplication::setActiveWindow(w.get());
    w->NewDocument();
    settle();
    frmDocument* first = w->documents().at(0);
    // The focus left in the tag list does not come back with the window.
    first->CoSyn->setFocus();
    w->NewDocument();
    settle();
    QMenu* menu = w->mnuWindow();
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
        if (a->text() == QLatin1String("&1 Document 1")) a->trigger();
    settle();
    QCOMPARE(w->activeDocument(), first);
    QTRY_VERIFY(textHasFocus(first));
}

void TestKeyboard::openExistingFocusesTheText() {
    QTemporaryDir dir;
    const QString path = dir.filePath("page.html");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<p>x</p>\r\n");
    f.close();
    auto w = startMain();
    QApplication::setActiveWindow(w.get());
    w->mnuFileClose_Click(); // no window open: Open Existing makes one
    settle();
    frmFrontEdit::ShowChooser();
    platform::setDialogResponder([path](const platform::DialogRequest&) {
        return platform::DialogReply{true, path, {}};
    });
    QTest::mouseClick(frmFrontEdit::current()->findChild<QPushButton*>("Command2"), Qt::LeftButton);
    settle();
    QVERIFY(w->activeDocument());
    QCOMPARE(w->activeDocument()->rtfText->text(), QString("<p>x</p>\r\n"));
    QTRY_VERIFY(textHasFocus(w->activeDocument()));
}

void TestKeyboard::panelButtonsAreReachedButNeverClicked() {
    auto w = startMain();
    for (QPushButton* b : {w->Command1(), w->cmdClose(), w->Command5(), w->Command6(),
                           w->cmdOpenDoc(), w->cmdFullView(), w->cmdColorEdit()})
        QCOMPARE(b->focusPolicy(), Qt::TabFocus);
    // A Space at start-up goes into the text, and closes or hides nothing.
    QApplication::setActiveWindow(w.get());
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(w->documents().size(), 1);
    QVERIFY(!w->picB()->isHidden());
    QVERIFY(w->activeDocument()->rtfText->text().startsWith(' '));
    // A click on one leaves the keys in the text.
    QTest::mouseClick(w->cmdOpenDoc(), Qt::LeftButton);
    w->CoDocs()->hide();
    settle();
    QVERIFY(textHasFocus(w->activeDocument()));
}

void TestKeyboard::f6MovesBetweenThePanes() {
    auto w = startMain();
    QApplication::setActiveWindow(w.get());
    settle();
    frmDocument* doc = w->activeDocument();
    QVERIFY(textHasFocus(doc));
    // The release goes where the keys are by then, as a keyboard's does.
    auto f6 = [&](bool back = false) {
        const Qt::KeyboardModifiers m = back ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_F6, m);
        settle();
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_F6, m);
        settle();
        return QApplication::focusWidget();
    };
    QWidget* drives = w->findChild<QWidget*>(QStringLiteral("drvDrive"));
    QCOMPARE(f6(), doc->CoSyn);
    QCOMPARE(f6(), w->findChild<QWidget*>(QStringLiteral("txtClib")));
    QCOMPARE(f6(), drives);
    QCOMPARE(f6(), doc->rtfText);
    QCOMPARE(f6(true), drives);
    QCOMPARE(f6(true), w->findChild<QWidget*>(QStringLiteral("txtClib")));
    // Tab moves within the pane: from the drives to the folders.
    f6();
    QCOMPARE(QApplication::focusWidget(), drives);
    QTest::keyClick(drives, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->findChild<QWidget*>(QStringLiteral("DirDirectory")));
    // The pane of the tab shown; panes not shown are passed over; a pane of its own joins.
    w->SSTab()->setCurrentIndex(2);
    w->cmdClose_Click();
    doc->rtfText->setFocus();
    QCOMPARE(f6(), doc->CoSyn);
    QCOMPARE(f6(), w->CoSnip());
    QListWidget extra(w->Bottom()->parentWidget());
    extra.setProperty("keyboardPane", true);
    extra.show();
    QCOMPARE(f6(true), &extra);
    QCOMPARE(f6(true), doc->CoSyn);
    QCOMPARE(f6(true), doc->rtfText);
    QCOMPARE(f6(true), w->CoSnip());
    w->Command1_Click();
    doc->rtfText->setFocus();
    QCOMPARE(f6(), doc->CoSyn);
    QCOMPARE(f6(), &extra);
    QCOMPARE(f6(), doc->rtfText);
}

void TestKeyboard::panelListsWorkFromTheKeyboard() {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    QFile page(dir.filePath(QStringLiteral("sub/page.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<p>keys</p>");
    page.close();
    QDir::setCurrent(dir.path());
    auto w = startMain();
    auto* dirs = w->findChild<platform::DirListBox*>(QStringLiteral("DirDirectory"));
    auto* files = w->findChild<platform::FileListBox*>(QStringLiteral("filFileName"));
    const auto found = dirs->findItems(QStringLiteral("sub"), Qt::MatchEndsWith);
    QVERIFY(!found.isEmpty());
    dirs->setFocus();
    dirs->setCurrentItem(found.first());
    QTest::keyClick(dirs, Qt::Key_Return);
    QCOMPARE(dirs->path(), QDir(dir.filePath(QStringLiteral("sub"))).canonicalPath());
    QTRY_COMPARE(files->count(), 1);
    files->setFocus();
    files->setCurrentRow(0);
    QTest::keyClick(files, Qt::Key_Return);
    QTRY_VERIFY(w->activeDocument() &&
                w->activeDocument()->rtfText->text().startsWith(QStringLiteral("<p>keys</p>")));
}

void TestKeyboard::everyControlSaysWhatItIs() {
    auto w = startMain();
    QStringList nameless, tipless;
    auto check = [&](QWidget* c) {
        const QString name = c->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) ||
            qobject_cast<QTabBar*>(c->parentWidget()))
            return;
        const bool control =
            qobject_cast<QAbstractButton*>(c) || qobject_cast<QAbstractItemView*>(c) ||
            qobject_cast<QComboBox*>(c) || qobject_cast<QTabWidget*>(c) ||
            qobject_cast<QAbstractScrollArea*>(c) || qobject_cast<editor::BrowserView*>(c);
        if (!control || qobject_cast<QMdiArea*>(c)) return;
        // A one-letter caption ("x", "f", "c") says nothing to a screen reader.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
        const QString said = !c->accessibleName().isEmpty() ? c->accessibleName()
                             : a                            ? a->text(QAccessible::Name)
                                                            : QString();
        if (said.size() < 3) nameless << name;
        // The text panes say it in their description: a tooltip would cover the text.
        const bool pane =
            (qobject_cast<QAbstractScrollArea*>(c) && !qobject_cast<QAbstractItemView*>(c)) ||
            qobject_cast<editor::BrowserView*>(c);
        if (pane ? c->accessibleDescription().isEmpty() : c->toolTip().isEmpty()) tipless << name;
    };
    for (QWidget* c : w->findChildren<QWidget*>())
        check(c);
    QCOMPARE(nameless, QStringList());
    QCOMPARE(tipless, QStringList());
    for (QAction* a : w->tbToolBar()->actions()) {
        if (a->isSeparator()) continue;
        QVERIFY2(!a->toolTip().isEmpty(), qPrintable(a->objectName()));
        QAccessibleInterface* i =
            QAccessible::queryAccessibleInterface(w->tbToolBar()->widgetForAction(a));
        QVERIFY2(i && i->text(QAccessible::Name).size() >= 3, qPrintable(a->objectName()));
    }
}

void TestKeyboard::previewTakesTheKeys() {
    auto w = startMain();
    QApplication::setActiveWindow(w.get());
    settle();
    frmDocument* doc = w->activeDocument();
    const QString text = doc->rtfText->text();
    QSignalSpy loaded(doc->View, &editor::BrowserView::loadFinished);
    // F12 does what a click on the strip does.
    QTest::keyClick(doc->rtfText, Qt::Key_F12);
    QVERIFY(!doc->View->isHidden());
    QCOMPARE(doc->TabV_E->currentIndex(), 1);
    QVERIFY(loaded.wait(30000) || !loaded.isEmpty());
    // The view holds the keys and hands them to the page.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(doc->View));
    QCOMPARE(doc->rtfText->focusPolicy(), Qt::NoFocus);
    // Keys sent to the hidden text change nothing.
    QTest::keyClicks(doc->rtfText, "oops");
    QTest::keyClick(doc->rtfText, Qt::Key_Backspace);
    QTest::keyClick(doc->rtfText, Qt::Key_Space);
    QCOMPARE(doc->rtfText->text(), text);
    // F12 from the page goes back, and the text has the keys again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    QVERIFY(doc->View->isHidden());
    QCOMPARE(doc->TabV_E->currentIndex(), 0);
    QTRY_VERIFY(textHasFocus(doc));
    QTest::keyClicks(doc->rtfText, "k");
    QVERIFY(doc->rtfText->text() != text);
}

void TestKeyboard::windowKeysCycleThroughDocuments_data() {
    // The keys reach the actions only through a real keyboard's Ctrl press and release (checked
    // by hand on a display with a window manager); here the actions themselves are driven.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("after"); // the document active after it, from the last of three
    QTest::newRow("ctrl+tab") << "nextDocumentKey" << QKeySequence(Qt::CTRL | Qt::Key_Tab) << 0;
    QTest::newRow("ctrl+shift+tab")
        << "previousDocumentKey" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab) << 1;
    QTest::newRow("ctrl+f6") << "nextDocumentF6Key" << QKeySequence(Qt::CTRL | Qt::Key_F6) << 0;
    QTest::newRow("ctrl+shift+f6")
        << "previousDocumentF6Key" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6) << 1;
}

void TestKeyboard::windowKeysCycleThroughDocuments() {
    QFETCH(QString, action);
    QFETCH(QKeySequence, keys);
    QFETCH(int, after);
    auto w = startMain();
    QApplication::setActiveWindow(w.get());
    w->NewDocument();
    w->NewDocument();
    settle();
    QCOMPARE(w->activeDocument(), w->documents().at(2));
    QAction* a = w->findChild<QAction*>(action);
    QVERIFY(a);
    QCOMPARE(a->shortcut(), keys);
    QCOMPARE(a->shortcutContext(), Qt::WindowShortcut);
    a->trigger();
    settle();
    QCOMPARE(w->activeDocument(), w->documents().at(after));
    QTRY_VERIFY(textHasFocus(w->activeDocument()));
}

void TestKeyboard::windowKeysFromTheKeyboard_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("after"); // the document active after it, from the last of three
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("ctrl+tab") << int(Qt::Key_Tab) << ctrl << 0;
    // An X keyboard's shortcut keys for Ctrl+Shift+Tab are Tab with both modifiers; other
    // platforms send Backtab.
    QTest::newRow("ctrl+shift+tab, as X sends it") << int(Qt::Key_Tab) << ctrlShift << 1;
    QTest::newRow("ctrl+shift+tab, as backtab") << int(Qt::Key_Backtab) << ctrlShift << 1;
    QTest::newRow("ctrl+f6") << int(Qt::Key_F6) << ctrl << 0;
    QTest::newRow("ctrl+shift+f6") << int(Qt::Key_F6) << ctrlShift << 1;
}

void TestKeyboard::windowKeysFromTheKeyboard() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, after);
    auto w = startMain();
    w->NewDocument();
    w->NewDocument();
    closeChooser();
    QApplication::setActiveWindow(w.get());
    settle();
    QTRY_VERIFY(textHasFocus(w->documents().at(2)));
    // The release goes where the keys are by then, as a keyboard's does: the text a release
    // reaches takes the focus back.
    QTest::keyPress(QApplication::focusWidget(), Qt::Key(key), modifiers);
    settle();
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key(key), modifiers);
    settle();
    QCOMPARE(w->activeDocument(), w->documents().at(after));
    QTRY_VERIFY(textHasFocus(w->activeDocument()));
}

void TestKeyboard::menuKeysFromTheText_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("fired"); // how often the menu item runs for one press in the text
    QTest::newRow("replace") << "mnuRplace" << QKeySequence(Qt::CTRL | Qt::Key_H) << 1;
    QTest::newRow("find") << "mnuFind" << QKeySequence(QKeySequence::Find) << 1;
    QTest::newRow("find next") << "mnuFindNext" << QKeySequence(Qt::Key_F3) << 1;
    QTest::newRow("print") << "mnuFilePrint" << QKeySequence(Qt::CTRL | Qt::Key_P) << 1;
    QTest::newRow("exit") << "mnuFileExit" << QKeySequence(Qt::CTRL | Qt::Key_Q) << 1;
    // The text's own keys stay the text's.
    QTest::newRow("undo") << "mnuEditUndo" << QKeySequence(Qt::CTRL | Qt::Key_Z) << 0;
    QTest::newRow("redo") << "mnuEditRedo" << QKeySequence(Qt::CTRL | Qt::Key_Y) << 0;
    QTest::newRow("paste") << "mnuEditPaste" << QKeySequence(Qt::CTRL | Qt::Key_V) << 0;
}

void TestKeyboard::menuKeysFromTheText() {
    QFETCH(QString, item);
    QFETCH(QKeySequence, keys);
    QFETCH(int, fired);
    DialogRecorder dialogs; // Print is cancelled
    auto w = startMain();
    closeChooser();
    QApplication::setActiveWindow(w.get());
    settle();
    QAction* a = w->findChild<QAction*>(item);
    QVERIFY(a);
    QCOMPARE(a->shortcut(), keys);
    QPointer<platform::RichTextBox> rtf = w->activeDocument()->rtfText;
    QTRY_VERIFY(textHasFocus(w->activeDocument()));
    const QString text = rtf->text();
    QSignalSpy triggered(a, &QAction::triggered);
    QTest::keySequence(rtf, keys);
    settle();
    QCOMPARE(triggered.count(), fired);
    if (fired && rtf) QCOMPARE(rtf->text(), text); // the key typed nothing (Exit closes it)
    if (frmFind* f = frmFind::current()) f->close();
    if (frmReplace* r = frmReplace::current()) r->close();
}

void TestKeyboard::undoKeysActOnceInTheText() {
    auto w = startMain();
    closeChooser();
    QApplication::setActiveWindow(w.get());
    settle();
    platform::RichTextBox* rtf = w->activeDocument()->rtfText;
    QTRY_VERIFY(textHasFocus(w->activeDocument()));
    rtf->setText(QString());
    // Two undo steps: a key that ran twice would take both.
    QTest::keyClicks(rtf, "x");
    QTest::keyClick(rtf, Qt::Key_Home);
    QTest::keyClicks(rtf, "y");
    QCOMPARE(rtf->text(), QStringLiteral("yx"));
    QTest::keySequence(rtf, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(rtf->text(), QStringLiteral("x"));
    QTest::keySequence(rtf, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(rtf->text(), QString());
    QTest::keySequence(rtf, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(rtf->text(), QStringLiteral("x"));
}

void TestKeyboard::chooserStaysWithTheMainWindowAndEscapeClosesIt() {
    auto w = startMain();
    settle();
    frmFrontEdit* chooser = frmFrontEdit::current();
    QVERIFY(chooser);
    QVERIFY(!chooser->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(chooser->windowHandle()->transientParent(), w->windowHandle());
    QTest::keyClick(chooser, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(frmFrontEdit::current(), nullptr);
    // A chooser brought back by a new document belongs to the main window too.
    w->mnuFileNew_Click();
    QVERIFY(frmFrontEdit::current());
    QCOMPARE(frmFrontEdit::current()->windowHandle()->transientParent(), w->windowHandle());
}

namespace {

// Widgets whose presence makes a window compose all of itself with OpenGL at every flush.
QStringList composedWidgetsIn(QWidget* window) {
    QStringList found;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && (w->inherits("QOpenGLWidget") || w->inherits("QQuickWidget")))
            found << QString::fromLatin1(w->metaObject()->className());
    return found;
}

} // namespace

void TestKeyboard::firstPreviewLeavesTheMainWindowAlone() {
    QVERIFY(editor::PlatformComposesBrowsers("xcb"));
    QVERIFY(editor::PlatformComposesBrowsers("wayland"));
    QVERIFY(!editor::PlatformComposesBrowsers("offscreen"));
    auto w = startMain();
    w->showMaximized();
    settle();
    QCOMPARE(composedWidgetsIn(w.get()), QStringList());
    const WId before = w->winId();
    frmDocument* doc = w->activeDocument();
    QSignalSpy loaded(doc->View, &editor::BrowserView::loadFinished);
    doc->TabV_E_Click();
    QVERIFY(loaded.wait(30000) || !loaded.isEmpty());
    settle();
    // The page is composed in a window of its own, placed over the preview's area; the main
    // window keeps its native window, its raster surface and its state.
    QWidget* engine = doc->View->engineWidget();
    QVERIFY(engine);
    QCOMPARE(composedWidgetsIn(w.get()), QStringList());
    QVERIFY(engine->window() != w.get());
    QVERIFY(engine->windowHandle() && engine->windowHandle()->parent());
    QCOMPARE(engine->size(), doc->View->size());
    QCOMPARE(w->winId(), before);
    QCOMPARE(w->windowHandle()->surfaceType(), QSurface::RasterSurface);
    QVERIFY(w->isMaximized());
}

void TestKeyboard::pageGivesWayToTheDocumentOverIt() {
    // The page's window lies above all of the main window's widgets: a document window over
    // the previewing one must not show that page.
    auto w = startMain();
    settle();
    frmDocument* first = w->activeDocument();
    QSignalSpy loaded(first->View, &editor::BrowserView::loadFinished);
    first->TabV_E_Click();
    QVERIFY(loaded.wait(30000) || !loaded.isEmpty());
    auto* host = first->View->findChild<QWidget*>(QStringLiteral("browserHost"));
    QVERIFY(host);
    QTRY_VERIFY(host->isVisible());
    w->NewDocument();
    QTRY_VERIFY(!host->isVisible());
    auto* sub = qobject_cast<QMdiSubWindow*>(first->parentWidget());
    QVERIFY(sub);
    w->mdiArea()->setActiveSubWindow(sub);
    QTRY_VERIFY(host->isVisible());
}

NORDIG_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
