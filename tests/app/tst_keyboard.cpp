// Keys land where the user means: the text of the active document has the focus after start-up
// and after every way of making or choosing a document, a shown preview takes the keys instead of
// the text under it, F12 toggles the preview, and Ctrl+Tab and Ctrl+F6 go from window to window.

#include "TestMain.h"
#include "app/ShellSupport.h"
#include "editor/Preview.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>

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
    void noPanelButtonTakesTheKeyboard();
    void previewTakesTheKeys();
    void windowKeysCycleThroughDocuments_data();
    void windowKeysCycleThroughDocuments();
    void chooserStaysWithTheMainWindowAndEscapeClosesIt();
    void browsersNeedAComposedWindowOnRealPlatformsOnly();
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

void TestKeyboard::noPanelButtonTakesTheKeyboard() {
    auto w = startMain();
    for (QPushButton* b : {w->Command1(), w->cmdClose(), w->Command5(), w->Command6(),
                           w->cmdOpenDoc(), w->cmdFullView(), w->cmdColorEdit()})
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    // A Space at start-up goes into the text, and closes or hides nothing.
    QApplication::setActiveWindow(w.get());
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(w->documents().size(), 1);
    QVERIFY(!w->picB()->isHidden());
    QVERIFY(w->activeDocument()->rtfText->text().startsWith(' '));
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
    QVERIFY(!textHasFocus(doc));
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
        << "previousDocumentKey" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab) << 1;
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

void TestKeyboard::browsersNeedAComposedWindowOnRealPlatformsOnly() {
    QVERIFY(editor::PlatformComposesBrowsers("xcb"));
    QVERIFY(editor::PlatformComposesBrowsers("wayland"));
    QVERIFY(!editor::PlatformComposesBrowsers("offscreen"));
    // Creating the browser leaves the main window's native window and state as they were.
    auto w = startMain();
    w->showMaximized();
    settle();
    const WId before = w->winId();
    frmDocument* doc = w->activeDocument();
    QSignalSpy loaded(doc->View, &editor::BrowserView::loadFinished);
    doc->TabV_E_Click();
    QVERIFY(loaded.wait(30000) || !loaded.isEmpty());
    settle();
    QCOMPARE(w->winId(), before);
    QVERIFY(w->isMaximized());
}

NORDIG_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
