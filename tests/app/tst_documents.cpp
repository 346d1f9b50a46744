// Document windows: numbering, the active document window, Close, the "Open Documents" list,
// the Window menu's list and its arrangements.

#include "TestMain.h"
#include "app/PageTemplates.h"
#include "app/ShellSupport.h"
#include "app/Skeleton.h"
#include "commands/OpenFile.h"
#include "platform/RichTextBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

using namespace shell;

// Exercises the main window's document handling through the controls a user would touch: menu
// actions, toolbar buttons, mouse clicks and typed keys. Each test gets its own main window from
// startMain(), which already holds one document, then compares documents(), activeDocument(),
// captions and geometry with what is expected. documents() lists the open windows, while
// DocumentCount() and CoDocs() go by the numbers handed out so far. Qt Test calls init() before
// and cleanup() after each test and each data row, so settings, the template chooser and the
// dialog responder don't carry over.
class TestDocuments : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numbersAreNeverReused();
    void closeWithNoDocumentDoesNothing();
    void closeAsksBeforeEditsGo();
    void newDocumentCommands_data();
    void newDocumentCommands();
    void document1StartsWithItsSkeleton();
    void aChosenTemplateReplacesTheTextInOneStep();
    void activeDocumentSurvivesFocusElsewhere();
    void closingTheActiveWindowActivatesAnother();
    void windowMenuListsOpenWindows();
    void tiling_data();
    void tiling();
    void cascadeLeavesMinimisedWindows();
    void arrangeIconsLinesUpMinimisedWindows_data();
    void arrangeIconsLinesUpMinimisedWindows();
    void openDocumentsList();
    void mainCaptionNamesTheActiveDocument();
};

void TestDocuments::init() {
    clearSettings();
}

void TestDocuments::cleanup() {
    // The chooser and the dialog responder are reached without a main window, so they can outlast
    // the one a test created. A failed QCOMPARE returns from the test at once, yet Qt Test still
    // runs cleanup(), which makes this the reliable place to reset both.
    closeChooser();
    platform::setDialogResponder({});
}

void TestDocuments::numbersAreNeverReused() {
    auto w = startMain();
    auto* fileNew = w->findChild<QAction*>("mnuFileNew");
    // Document 1 is already open from startMain(), so two triggers are enough to make three.
    fileNew->trigger();
    fileNew->trigger();
    QCOMPARE(captions(w->documents()), (QStringList{"Document 1", "Document 2", "Document 3"}));
    QCOMPARE(w->activeDocument()->windowTitle(), QStringLiteral("Document 3"));
    QVERIFY(w->activeDocument()->rtfText->text().isEmpty());

    // Closing the middle window leaves a gap at 2. If the next number came from the count of open
    // windows, or from the first free one, the new window would not become Document 4.
    frmDocument* second = w->documents().at(1);
    w->mdiArea()->setActiveSubWindow(subWindowOf(second));
    QCOMPARE(w->activeDocument(), second);
    w->findChild<QAction*>("mnuFileClose")->trigger();
    QCOMPARE(captions(w->documents()), (QStringList{"Document 1", "Document 3"}));
    QCOMPARE(w->DocumentCount(), 3);

    fileNew->trigger();
    QCOMPARE(captions(w->documents()), (QStringList{"Document 1", "Document 3", "Document 4"}));
    QCOMPARE(w->DocumentCount(), 4);
    QStringList listed;
    for (int i = 0; i < w->CoDocs()->count(); ++i)
        listed << w->CoDocs()->itemText(i);
    // The list still shows 2 although that window is closed: its entries follow DocumentCount(),
    // not documents().
    QCOMPARE(listed, (QStringList{"1", "2", "3", "4"}));
    // Every new window opens maximised and becomes the active one.
    QCOMPARE(w->activeDocument()->windowTitle(), QStringLiteral("Document 4"));
    QVERIFY(subWindowOf(w->activeDocument())->isMaximized());
}

void TestDocuments::closeWithNoDocumentDoesNothing() {
    // Declared before the main window and therefore destroyed after it, so the recorder is still
    // in place while the window goes down.
    DialogRecorder dialogs;
    auto w = startMain();
    w->NewDocument();
    // The button and the menu action each close one of the two documents, so both ways are tried
    // with a document first and then again with none.
    QTest::mouseClick(w->Command5(), Qt::LeftButton);
    w->findChild<QAction*>("mnuFileClose")->trigger();
    QVERIFY(w->documents().isEmpty());
    QCOMPARE(w->activeDocument(), nullptr);

    w->findChild<QAction*>("mnuFileClose")->trigger();
    QTest::mouseClick(w->Command5(), Qt::LeftButton);
    // Commands that act on a document must neither open one nor ask anything when activeDocument()
    // is null.
    for (const char* key : {"Bold", "Center", "RefreshCol"})
        w->toolbarButton(QString::fromLatin1(key))->trigger();
    w->findChild<QAction*>("mnuViewRefresh")->trigger();
    w->HTMLTemplate();
    // Lets work queued by those commands run before the checks, so that a late effect would be
    // seen too.
    QCoreApplication::processEvents();
    QVERIFY(w->documents().isEmpty());
    // Two documents were made and both closed. The counter and the list stay at 2, while
    // documents() is empty.
    QCOMPARE(w->DocumentCount(), 2);
    QCOMPARE(w->CoDocs()->count(), 2);
    QVERIFY(dialogs.requests.isEmpty());
}

void TestDocuments::closeAsksBeforeEditsGo() {
    // Typed text goes only when the user says so; the questions themselves are tested with
    // closing and exiting.
    DialogAnswers dialogs;
    dialogs.reply.answer = platform::Answer::Discard;
    auto w = startMain();
    // QPointer turns null when the document is destroyed, so the test can follow it past its end
    // without a dangling pointer.
    QPointer<frmDocument> doc = w->activeDocument();
    QTest::keyClicks(doc->rtfText, "<b>typed</b>");
    QVERIFY(doc->IsModified());
    QTest::mouseClick(w->Command5(), Qt::LeftButton);
    QVERIFY(w->documents().isEmpty());
    // The window leaves documents() at once, but the object may be destroyed only when events run,
    // hence the retrying check.
    QTRY_VERIFY(doc.isNull());
    // One close must lead to exactly one question.
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests.first().kind, platform::DialogRequest::Question);
}

// The command column holds either the object name of a menu action or the key of a toolbar button;
// newDocumentCommands() tells them apart by lookup.
void TestDocuments::newDocumentCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("skeleton");
    QTest::newRow("File > New is empty") << "mnuFileNew" << false;
    QTest::newRow("Window > New Window has the skeleton") << "mnuWindowNewWindow" << true;
    QTest::newRow("toolbar New has the skeleton") << "New" << true;
}

void TestDocuments::newDocumentCommands() {
    QFETCH(QString, command);
    QFETCH(bool, skeleton);
    auto w = startMain();
    frmDocument* first = w->activeDocument();
    // A distinct text in the first window shows whether a command wrote into the old document
    // instead of the new one.
    first->rtfText->setText(QStringLiteral("first"));
    // A toolbar key such as "New" is found here. A name such as "mnuFileNew" is not a toolbar key,
    // gives null and is looked up among the menu actions instead.
    if (QAction* button = w->toolbarButton(command))
        button->trigger();
    else
        w->findChild<QAction*>(command)->trigger();
    QCOMPARE(w->documents().size(), 2);
    frmDocument* made = w->activeDocument();
    QVERIFY(made != first);
    QCOMPARE(made->windowTitle(), QStringLiteral("Document 2"));
    QCOMPARE(made->rtfText->text(), skeleton ? app::SkeletonText() : QString());
    QCOMPARE(first->rtfText->text(), QStringLiteral("first"));
    // A window's first text is where its history starts: Undo takes nothing of it away, its
    // colours neither.
    const QList<int> colours = shell::colours(*made->rtfText);
    QVERIFY(!made->rtfText->isUndoAvailable());
    // Undo is called even though none is available, since the command itself must also leave the
    // text, colours and modified state alone.
    w->mnuEditUndo_Click();
    QCOMPARE(made->rtfText->text(), skeleton ? app::SkeletonText() : QString());
    QCOMPARE(shell::colours(*made->rtfText), colours);
    QVERIFY(!made->IsModified());
}

void TestDocuments::document1StartsWithItsSkeleton() {
    auto w = startMain();
    frmDocument* doc = w->activeDocument();
    platform::RichTextBox* rtf = doc->rtfText;
    // Taken before Undo, because the text could stay the same while its colouring was lost.
    const QList<int> colours = shell::colours(*rtf);
    QVERIFY(!rtf->isUndoAvailable());
    w->mnuEditUndo_Click();
    QCOMPARE(rtf->text(), app::SkeletonText());
    QCOMPARE(shell::colours(*rtf), colours);
    QVERIFY(!doc->IsModified());
}

void TestDocuments::aChosenTemplateReplacesTheTextInOneStep() {
    app::setTemplateDirs({QStringLiteral(NORDIG_BUILD_DIR "/templates")});
    auto w = startMain();
    frmDocument* doc = w->activeDocument();
    platform::RichTextBox* rtf = doc->rtfText;
    const QList<int> skeletonColours = shell::colours(*rtf);
    // startMain() leaves the chooser open, and the template picked in it goes into the active
    // document.
    frmFrontEdit* chooser = frmFrontEdit::current();
    QVERIFY(chooser);
    // A single click only selects the template; Command1 then applies it.
    QTest::mouseClick(chooser->findChild<QAbstractButton*>(QStringLiteral("cmdContact")),
                      Qt::LeftButton);
    QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    QString page, error;
    // The expected page is read by its place in PageTemplates(), so index 5 must stay the entry
    // that cmdContact stands for. Reordering that list breaks this test.
    QVERIFY(app::ReadTemplate(app::PageTemplates().at(5), &page, &error));
    QCOMPARE(rtf->text(), page);
    // Coloured as a loaded page is: the tags in the tag colour, the text between them black.
    const int tag = int(page.indexOf(QStringLiteral("<address>")));
    QCOMPARE(rtf->colorAt(tag), 10485760);
    QCOMPARE(rtf->colorAt(int(page.indexOf(QStringLiteral("Company Name")))), 0);
    QVERIFY(rtf->colorsInStep());
    QVERIFY(doc->IsModified());
    // One Undo brings the skeleton back in its colours.
    w->mnuEditUndo_Click();
    QCOMPARE(rtf->text(), app::SkeletonText());
    QCOMPARE(shell::colours(*rtf), skeletonColours);
    // Back at the starting text, the document counts as unmodified again, although it has been
    // changed in between.
    QVERIFY(!doc->IsModified());

    // With no document open, the page gets a new window.
    doc->CloseWithoutAsking();
    QTRY_VERIFY(w->documents().isEmpty());
    // Closing this new document straight away leaves the chooser open with no document behind it,
    // the state the next step needs.
    w->NewDocument(); // shows the chooser again
    w->activeDocument()->CloseWithoutAsking();
    QTRY_VERIFY(w->documents().isEmpty());
    chooser = frmFrontEdit::current();
    QVERIFY(chooser);
    // A double click selects and applies in one go, so Command1 is not needed here.
    QTest::mouseDClick(chooser->findChild<QAbstractButton*>(QStringLiteral("cmdBlank")),
                       Qt::LeftButton);
    QCOMPARE(w->documents().size(), 1);
    QVERIFY(w->activeDocument()->rtfText->text().startsWith(QStringLiteral("<!DOCTYPE html>")));
}

void TestDocuments::activeDocumentSurvivesFocusElsewhere() {
    auto w = startMain();
    w->NewDocument();
    frmDocument* second = w->activeDocument();
    w->activateWindow();
    // Activation is up to the window system and arrives later, so the test waits for it before
    // relying on it.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QCOMPARE(w->activeDocument(), second);

    // Another top-level window takes the focus, as a dialog of the program would.
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!w->isActiveWindow());
    // QMdiArea treats no subwindow as active while a window outside it is the active one.
    // activeDocument() must still name the last one, or commands run from a dialog would lose
    // their target.
    QCOMPARE(w->activeDocument(), second);
    w->HTMLTemplate();
    QCOMPARE(second->rtfText->text(), app::SkeletonText());
    QCOMPARE(w->documents().at(0)->rtfText->text(), app::SkeletonText()); // start-up's, untouched
}

void TestDocuments::closingTheActiveWindowActivatesAnother() {
    auto w = startMain();
    w->NewDocument();
    w->NewDocument();
    frmDocument* third = w->activeDocument();
    w->mnuFileClose_Click();
    QVERIFY(!w->documents().contains(third));
    // Which window takes over is left open: the test asks only that it is one of those still open.
    // After the last close there is none, and the result is null.
    frmDocument* now = w->activeDocument();
    QVERIFY(now);
    QVERIFY(w->documents().contains(now));
    w->mnuFileClose_Click();
    QVERIFY(w->activeDocument());
    QCOMPARE(w->documents().size(), 1);
    w->mnuFileClose_Click();
    QCOMPARE(w->activeDocument(), nullptr);
}

void TestDocuments::windowMenuListsOpenWindows() {
    auto w = startMain();
    w->NewDocument();
    w->NewDocument();
    w->documents().at(1)->setWindowTitle(QStringLiteral("/tmp/R&D.html"));
    QMenu* menu = w->mnuWindow();
    // The entries are brought up to date when the menu is about to show, so emitting the signal
    // refreshes them without opening a menu.
    emit menu->aboutToShow();
    // The menu holds fixed commands as well; the object name picks out the window entries. Call
    // this again after each aboutToShow() rather than keep the old action pointers.
    auto listItems = [menu] {
        QList<QAction*> out;
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("mnuWindowListItem")) out << a;
        return out;
    };
    QList<QAction*> items = listItems();
    QCOMPARE(items.size(), 3);
    // Each entry's number is its access key; an ampersand in a caption is shown, not taken as
    // one.
    QCOMPARE(items.at(0)->text(), QStringLiteral("&1 Document 1"));
    QCOMPARE(items.at(1)->text(), QStringLiteral("&2 /tmp/R&&D.html"));
    QCOMPARE(items.at(2)->text(), QStringLiteral("&3 Document 3"));
    QVERIFY(items.at(2)->isChecked());
    QVERIFY(!items.at(0)->isChecked());

    // Makes Document 1 active, so the close below removes that one. The entries then renumber by
    // position: the second window becomes &1 and Document 3 becomes &2.
    items.at(0)->trigger();
    QCOMPARE(w->activeDocument(), w->documents().at(0));

    w->mnuFileClose_Click();
    emit menu->aboutToShow();
    items = listItems();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0)->text(), QStringLiteral("&1 /tmp/R&&D.html"));
    // A document with unsaved changes shows the mark.
    frmDocument* third = w->documents().at(1);
    QTest::keyClicks(third->rtfText, "x");
    emit menu->aboutToShow();
    QCOMPARE(listItems().at(1)->text(), QStringLiteral("&2 Document 3*"));
    // The asterisk appears in the subwindow's title and in the menu, while the document's own
    // title stays without it.
    QCOMPARE(subWindowOf(third)->windowTitle(), QStringLiteral("Document 3*"));
    QCOMPARE(third->windowTitle(), QStringLiteral("Document 3"));
    // Document 3 still holds the typed x, so a question about it from here on is answered with
    // Discard. The responder stays installed while the main window is destroyed; cleanup() removes
    // it afterwards.
    platform::setDialogResponder([](const platform::DialogRequest&) {
        platform::DialogReply r;
        r.answer = platform::Answer::Discard;
        return r;
    });
}

// The windows column counts all windows, the minimised one included, so the rows with an icon end
// up with two tiles out of three windows.
void TestDocuments::tiling_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("windows");
    QTest::addColumn<bool>("oneAboveAnother");
    QTest::addColumn<bool>("withIcon");
    QTest::newRow("horizontal, two") << "mnuWindowTileHorizontal" << 2 << true << false;
    QTest::newRow("horizontal, three") << "mnuWindowTileHorizontal" << 3 << true << false;
    QTest::newRow("vertical, two") << "mnuWindowTileVertical" << 2 << false << false;
    QTest::newRow("vertical, three") << "mnuWindowTileVertical" << 3 << false << false;
    QTest::newRow("horizontal, one minimised") << "mnuWindowTileHorizontal" << 3 << true << true;
    QTest::newRow("vertical, one minimised") << "mnuWindowTileVertical" << 3 << false << true;
}

void TestDocuments::tiling() {
    QFETCH(QString, command);
    QFETCH(int, windows);
    QFETCH(bool, oneAboveAnother);
    QFETCH(bool, withIcon);
    auto w = startMain();
    w->resize(900, 700);
    // Counts from 1 because startMain() has already opened the first document.
    for (int i = 1; i < windows; ++i)
        w->NewDocument();
    QMdiSubWindow* icon = nullptr;
    if (withIcon) {
        icon = subWindowOf(w->activeDocument());
        icon->showMinimized();
        // The newest window was minimised, so another one is made active; the active window must
        // be a tile for the check of first place at the end.
        w->mdiArea()->setActiveSubWindow(subWindowOf(w->documents().at(0)));
    }
    const QRect iconPlace = icon ? icon->geometry() : QRect();
    frmDocument* active = w->activeDocument();
    w->findChild<QAction*>(command)->trigger();

    QRect area = w->mdiArea()->viewport()->rect();
    // Minimised windows keep their row along the bottom; the tiles fill the rest.
    if (icon) {
        QVERIFY(icon->isMinimized());
        QCOMPARE(icon->geometry(), iconPlace);
        // Takes the icon row off the space to fill. With a bottom of 599 and an icon 30 high, the
        // bottom becomes 569 and the tiles share 570 pixels.
        area.setBottom(area.bottom() - icon->height());
    }
    QList<QRect> rects;
    for (frmDocument* d : w->documents()) {
        QMdiSubWindow* s = subWindowOf(d);
        if (s == icon) continue;
        QVERIFY(!s->isMaximized());
        rects << s->geometry();
    }
    const int tiles = int(rects.size());
    // documents() runs in order of creation, but the tiles start with the active window, so they
    // are sorted by position before being checked as neighbours.
    std::sort(rects.begin(), rects.end(), [oneAboveAnother](const QRect& a, const QRect& b) {
        return oneAboveAnother ? a.top() < b.top() : a.left() < b.left();
    });
    // Where the next tile has to begin. QRect's bottom() and right() are the last pixel inside, so
    // the next tile starts one further: a tile with top 0 and height 190 has bottom 189 and sets
    // the edge to 190.
    int edge = oneAboveAnother ? area.top() : area.left();
    for (const QRect& r : rects) {
        if (oneAboveAnother) {
            QCOMPARE(r.left(), area.left());
            QCOMPARE(r.width(), area.width());
            QCOMPARE(r.top(), edge);
            // The height rarely divides evenly, so a tile may differ by one pixel: 571 over three
            // tiles gives 190, and 189 to 191 are accepted.
            QVERIFY(qAbs(r.height() - area.height() / tiles) <= 1);
            edge = r.bottom() + 1;
        } else {
            QCOMPARE(r.top(), area.top());
            QCOMPARE(r.height(), area.height());
            QCOMPARE(r.left(), edge);
            QVERIFY(qAbs(r.width() - area.width() / tiles) <= 1);
            edge = r.right() + 1;
        }
    }
    // With the edge check in the loop, this proves that the tiles cover the area with no gap,
    // overlap or leftover strip.
    QCOMPARE(edge, oneAboveAnother ? area.bottom() + 1 : area.right() + 1);
    // The active window stays active and takes the first place.
    QCOMPARE(w->activeDocument(), active);
    QCOMPARE(subWindowOf(active)->geometry(), rects.first());
}

void TestDocuments::cascadeLeavesMinimisedWindows() {
    auto w = startMain();
    w->NewDocument();
    w->NewDocument();
    // Minimising the active, maximised window leaves the others as they are.
    QMdiSubWindow* minimised = subWindowOf(w->activeDocument());
    minimised->showMinimized();
    QVERIFY(minimised->isMinimized());
    // Taken after minimising, so the comparison below shows whether the cascade itself moved the
    // icon.
    const QRect iconPlace = minimised->geometry();
    w->findChild<QAction*>("mnuWindowCascade")->trigger();
    QVERIFY(minimised->isMinimized());
    QCOMPARE(minimised->geometry(), iconPlace);
    const QMdiSubWindow* a = subWindowOf(w->documents().at(0));
    const QMdiSubWindow* b = subWindowOf(w->documents().at(1));
    QVERIFY(!a->isMaximized() && !b->isMaximized());
    // Same size, each a step further right and down, and large enough to work in.
    QCOMPARE(a->size(), b->size());
    const QPoint stepAB = b->pos() - a->pos();
    // qAbs lets either window be the first of the cascade, while equal x and y keep the step
    // diagonal.
    QVERIFY(qAbs(stepAB.x()) > 0 && stepAB.x() == stepAB.y());
    const QRect area = w->mdiArea()->viewport()->rect();
    // Checking one window's size is enough, as both were just found equal.
    QVERIFY(a->width() >= area.width() / 2 && a->height() >= area.height() / 2);
    QVERIFY(area.contains(a->geometry()) && area.contains(b->geometry()));
}

// In the narrow row the three minimised windows don't fit side by side, so the last must land in a
// higher row.
void TestDocuments::arrangeIconsLinesUpMinimisedWindows_data() {
    QTest::addColumn<QSize>("mainSize");
    QTest::addColumn<bool>("oneRow");
    QTest::newRow("wide: one row along the bottom") << QSize(1000, 600) << true;
    QTest::newRow("narrow: rows upwards") << QSize(440, 600) << false;
}

void TestDocuments::arrangeIconsLinesUpMinimisedWindows() {
    QFETCH(QSize, mainSize);
    QFETCH(bool, oneRow);
    auto w = startMain();
    w->resize(mainSize);
    w->NewDocument();
    w->NewDocument();
    QList<QMdiSubWindow*> icons;
    for (frmDocument* d : w->documents()) {
        QMdiSubWindow* s = subWindowOf(d);
        // New windows open maximised, so each is brought back to its normal state before any is
        // minimised.
        s->showNormal();
        icons << s;
    }
    for (QMdiSubWindow* s : icons)
        s->showMinimized();
    // Puts the icons out of line, so the test can't pass merely because minimising had already
    // placed them well.
    icons.at(0)->move(30, 10);
    icons.at(1)->move(5, 40);
    icons.at(2)->move(60, 70);
    w->findChild<QAction*>("mnuWindowArrangeIcons")->trigger();
    const QRect area = w->mdiArea()->viewport()->rect();
    // The first document's icon takes the bottom left corner, and the others follow in the order
    // of documents().
    QCOMPARE(icons.at(0)->geometry().bottomLeft(), area.bottomLeft());
    // The left edge expected of the next icon when all share one row. With an area starting at 0
    // and icons 200 wide, the three belong at 0, 200 and 400.
    int x = area.left();
    for (int i = 0; i < icons.size(); ++i) {
        QMdiSubWindow* s = icons.at(i);
        QVERIFY(s->isMinimized());
        QVERIFY(area.contains(s->geometry()));
        // Compares each icon with those before it, which covers each pair once.
        for (int j = 0; j < i; ++j)
            QVERIFY(!s->geometry().intersects(icons.at(j)->geometry()));
        if (oneRow) {
            QCOMPARE(s->geometry().bottom(), area.bottom());
            QCOMPARE(s->x(), x);
            x += s->width();
        }
    }
    if (!oneRow) QVERIFY(icons.at(2)->geometry().bottom() < area.bottom());
}

void TestDocuments::openDocumentsList() {
    auto w = startMain();
    w->NewDocument();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    frmDocument* active = w->activeDocument();
    active->rtfText->setFocus();
    QComboBox* list = w->CoDocs();
    QVERIFY(list->isHidden());

    QTest::mouseClick(w->cmdOpenDoc(), Qt::LeftButton);
    QVERIFY(list->isVisible());
    // The list hides when focus leaves it, so showing it must not depend on having focus. Running
    // the queued events then makes sure that it doesn't vanish again at once.
    QVERIFY(!list->hasFocus());
    QCoreApplication::processEvents();
    QVERIFY(list->isVisible());

    // Picking a number changes nothing.
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    list->setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), which QComboBox keeps for a choice made by the
    // user, so the test sends the signal itself.
    emit list->activated(0);
    QCOMPARE(w->activeDocument(), active);
    QCOMPARE(w->documents().size(), 2);
    QVERIFY(list->isVisible());

    // Leaving it hides it again.
    active->rtfText->setFocus();
    QTRY_VERIFY(list->isHidden());
    // Hiding the list keeps its entries.
    QCOMPARE(list->count(), 2);
}

void TestDocuments::mainCaptionNamesTheActiveDocument() {
    // Declared before the main window, so the directory and its file are still there until that
    // window is gone.
    QTemporaryDir dir;
    const QString path = dir.filePath("index.html");
    writeFile(path, "<p>x</p>\r\n");
    auto w = startMain();
    closeChooser();
    // A document that has no file is "Untitled" in the main caption, even though its own window is
    // called Document 1.
    QCOMPARE(w->windowTitle(), QStringLiteral("Nordig HTML: Untitled"));
    frmDocument* page = w->activeDocument();
    QVERIFY(commands::OpenFileInto(*w, *page, path));
    QCOMPARE(w->windowTitle(), "Nordig HTML: " + path);
    QTest::keyClicks(page->rtfText, "a");
    QCOMPARE(w->windowTitle(), "Nordig HTML: " + path + "*");

    w->findChild<QAction*>("mnuFileNew")->trigger();
    frmDocument* fresh = w->activeDocument();
    QCOMPARE(fresh->windowTitle(), QStringLiteral("Document 2"));
    // The caption follows the active document: the edited page is still open, but its path and
    // asterisk give way to the new window's name.
    QCOMPARE(w->windowTitle(), QStringLiteral("Nordig HTML: Untitled"));
    QTest::keyClicks(fresh->rtfText, "b");
    QCOMPARE(w->windowTitle(), QStringLiteral("Nordig HTML: Untitled*"));

    // The maximised window's frame hides its caption; the main window's still names it.
    w->mdiArea()->setActiveSubWindow(subWindowOf(page));
    QVERIFY(subWindowOf(page)->isMaximized());
    QCOMPARE(w->windowTitle(), "Nordig HTML: " + path + "*");
    // The typed a is the only edit since the file was opened, so one undo reaches the loaded state
    // and the asterisk goes.
    page->rtfText->undo();
    QCOMPARE(w->windowTitle(), "Nordig HTML: " + path);

    page->CloseWithoutAsking();
    // Deletions put off with deleteLater() wait for an event loop to deliver them, and
    // processEvents() called straight from a test doesn't. Sending them here makes the caption
    // checks run after the closed window is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // The remaining document takes over, and its own unsaved mark comes back into the caption.
    QCOMPARE(w->activeDocument(), fresh);
    QCOMPARE(w->windowTitle(), QStringLiteral("Nordig HTML: Untitled*"));
    fresh->CloseWithoutAsking();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // With no document left, the caption is the bare name, written without the space that the
    // prefix "Nordig HTML: " has.
    QCOMPARE(w->windowTitle(), QStringLiteral("NordigHTML"));
}

NORDIG_TEST_MAIN(TestDocuments)
#include "tst_documents.moc"
