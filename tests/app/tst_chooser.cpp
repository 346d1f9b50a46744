// The template chooser: one topmost, non-activating tool window, its controls, and "Open
// Existing" through the common dialog.

#include "TestMain.h"
#include "app/PageTemplates.h"
#include "app/frmFrontEdit.h"
#include "editor/Validation.h"
#include "platform/Dialogs.h"
#include "platform/TextCodec.h"
#include "platform/Twips.h"
#include "platform/WindowPos.h"

#include <QAbstractButton>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

using platform::DialogReply;
using platform::DialogRequest;

namespace {
// Names and patterns alternate between the bars, which makes three entries. The tests compare the
// filter of the request with this text as a whole, so the order and the blanks count too.
const QString OpenFilter =
    QStringLiteral("HTML Files .htm|*.htm*|HTML Files .html|*.html*|Text Files .txt|*.txt*");

// The order matters: the index of a button here is also the row of its entry in the Templates
// list, the index of its caption in controls_data and its place in the grid. cmdFAQ, for example,
// has index 6, so it belongs to row 6 and to the caption "F. A. Q.". Object names are matched by
// case, hence the capital in CmdService.
const QStringList PictureButtons = {"cmdBlank",    "cmdFeedBack", "cmdGlossary", "cmdContents",
                                    "cmdSecurity", "cmdContact",  "cmdFAQ",      "CmdService"};

// The chooser is deleted on close through a deferred delete, which waits in the event queue. A
// test function does not return to the event loop on its own, so the tests call this before they
// check whether a QPointer has gone null. The null receiver stands for all objects with such an
// event pending.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Visibility is part of the count because a closed chooser stays among the top-level widgets until
// its deferred delete has run.
int choosersOnScreen() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<frmFrontEdit*>(w) && w->isVisible()) ++n;
    return n;
}

// Position and size are converted one by one, left and width with the horizontal scale, top and
// height with the vertical one. At 96 DPI a pixel is 15 twips, so 120, 3000, 1815, 375 gives 8,
// 200, 121, 25.
QRect pixelsOf(int left, int top, int width, int height) {
    using namespace platform::twips;
    return {toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height)};
}
} // namespace

// Drives the chooser through its own buttons and list and reads the outcome from outside. The
// dialog responder set in init records what is asked and returns nextReply in place of a user; the
// static callbacks onOpenExisting and onTemplateChosen show what the form hands on.
// frmFrontEdit::current() turns null as soon as the form closes, while a QPointer held by a test
// turns null when the object is deleted. Because these are two moments, many tests call
// flushDeletes before they look at the pointer.
class TestChooser : public QObject {
    Q_OBJECT

    // Every dialog request and every message, and the hand-overs of "Open Existing".
    QList<DialogRequest> requests;
    // Kept apart from requests, so that a test can state that no message came up although a file
    // dialog did.
    QList<DialogRequest> messages;
    QList<QPair<QString, platform::DecodedText>> handOvers;
    // The responder reads this at the moment of the request, so a test can set it after init, just
    // before the click that opens the dialog.
    DialogReply nextReply;

private slots:
    // Qt Test runs initTestCase once, then init and cleanup around each test function, and around
    // each row where the function has a data table.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the function of the same name without that
    // ending. It is not run as a test of its own.
    void halfInnerSize_data();
    void halfInnerSize();
    void setWindowPosTopmost();
    void window();
    void showsWithoutActivating();
    void showWhileOpenLeavesItAsItIs();
    void controls_data();
    void controls();
    void buttonsAndEntriesChooseTheirTemplate();
    void writesTheChosenTemplate_data();
    void writesTheChosenTemplate();
    void okWithoutAChoiceOnlyCloses();
    void aMissingTemplateSaysSoAndStays();
    void templatesAreModernPages_data();
    void templatesAreModernPages();
    void closes_data();
    void closes();
    void openExistingCancelled();
    void openExistingReadsTheFile();
    void openExistingHandOverThatShowsTheChooser();
    void openExistingUnreadable_data();
    void openExistingUnreadable();
};

// The template folder is state of the program, not of a window, so setting it once is enough.
// aMissingTemplateSaysSoAndStays changes it for a while and has to put the same value back.
void TestChooser::initTestCase() {
    app::setTemplateDirs({QStringLiteral(NORDIG_BUILD_DIR "/templates")});
}

// One object serves all the tests, so whatever a test recorded would still be there for the next
// one. Lists and reply are therefore emptied before a new responder can fill them.
void TestChooser::init() {
    requests.clear();
    messages.clear();
    handOvers.clear();
    nextReply = {};
    platform::setDialogResponder([this](const DialogRequest& q) {
        if (q.kind == DialogRequest::Message)
            messages << q;
        else
            requests << q;
        return nextReply;
    });
    // Stores the path and the decoded text as a pair, so that a test can check both after the
    // chooser has closed. Tests that need other behaviour assign their own function over this one.
    frmFrontEdit::onOpenExisting = [this](const QString& path, const platform::DecodedText& text) {
        handOvers << qMakePair(path, text);
    };
}

// This runs after a failed test too, when the chooser may still be open. It has to go, because
// ShowChooser keeps a window that is already there, and the next test would start with an old
// position and choice.
void TestChooser::cleanup() {
    if (frmFrontEdit* f = frmFrontEdit::current()) f->close();
    flushDeletes();
    QCOMPARE(frmFrontEdit::current(), nullptr);
    frmFrontEdit::onOpenExisting = nullptr;
    // Tests put lambdas here that refer to their own local variables. Those variables are gone
    // once the test has returned, so the callback must not outlive it.
    frmFrontEdit::onTemplateChosen = nullptr;
    platform::setDialogResponder({});
}

void TestChooser::halfInnerSize_data() {
    // Inner size in pixels (1 px = 15 twips at 96 DPI) and the call's x and y: x is half the
    // inner height, y half the inner width, halves going to the even neighbour.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("4 x 4 px: 60 twips, exact halves") << 4 << 4 << 30 << 30;
    // One pixel is 15 twips and half of that is 7.5. The neighbours 7 and 8 are equally near, and
    // the even one is taken.
    QTest::newRow("1 px high: 7.5 goes up to 8") << 4 << 1 << 8 << 30;
    // Three pixels are 45 twips, half of which is 22.5, and here the even neighbour lies below.
    // Together with the row before, this tells the rule from plain rounding up, which would give
    // 23.
    QTest::newRow("3 px wide: 22.5 goes down to 22") << 3 << 4 << 30 << 22;
    // Both sides are odd and differ, so a mix-up of height and width would show as 22, 8 in place
    // of 8, 22.
    QTest::newRow("height and width not swapped") << 3 << 1 << 8 << 22;
    // 235 px are 3525 twips and half is 1762.5, which goes down to 1762. 402 px are 6030 twips,
    // and their half, 3015, needs no rounding.
    QTest::newRow("design size 402 x 235 px") << 402 << 235 << 1762 << 3015;
    // 250 px are 3750 twips, half 1875. 405 px are 6075 twips, half 3037.5, which goes up to the
    // even 3038.
    QTest::newRow("shown size 405 x 250 px") << 405 << 250 << 1875 << 3038;
}

void TestChooser::halfInnerSize() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, x);
    QFETCH(int, y);
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // At another resolution a pixel is not 15 twips and the expected numbers do not hold, so the
    // row is skipped and does not count as failed.
    if (screen->logicalDotsPerInchX() != 96 || screen->logicalDotsPerInchY() != 96)
        QSKIP("the table is for 96 DPI");
    QWidget w(nullptr, Qt::Tool);
    // The explicit minimum allows a window one pixel high. The comparison after the resize makes
    // sure that the size was really taken before anything is computed from it.
    w.setMinimumSize(1, 1);
    w.resize(width, height);
    QCOMPARE(w.size(), QSize(width, height));
    QCOMPARE(platform::twips::halfInnerSizeRounded(&w), QPoint(x, y));
}

// Works on a plain tool window, so a failure here points to the platform function and not to the
// chooser that uses it.
void TestChooser::setWindowPosTopmost() {
    QWidget w(nullptr, Qt::Tool);
    w.resize(100, 80);
    platform::SetWindowPosTopmost(&w, 17, 23, 405, 250);
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w.windowFlags().testFlag(Qt::Tool));
    QVERIFY(w.testAttribute(Qt::WA_ShowWithoutActivating));
    // With this flag the window could not take the keyboard at all. Coming up without activation
    // is left to the attribute checked above, so that a later click can still give the window the
    // focus.
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QCOMPARE(w.size(), QSize(405, 250));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(w.minimumSize(), QSize(405, 250));
    QCOMPARE(w.maximumSize(), QSize(405, 250));
    QCOMPARE(w.pos(), QPoint(17, 23));

    // On a shown window it stays shown.
    w.show();
    // Qt hides a visible widget when its window flags are set, so the function has to leave the
    // window shown again. The new size must also get past the 405 x 250 limits that the first call
    // put on it.
    platform::SetWindowPosTopmost(&w, 5, 6, 300, 200);
    QVERIFY(w.isVisible());
    QCOMPARE(w.size(), QSize(300, 200));
}

// Checks a fresh chooser against its whole outer description: name, title, size, flags, colour and
// place. ShowChooser returns nothing that is used here; the window is fetched through current().
void TestChooser::window() {
    frmFrontEdit::ShowChooser();
    frmFrontEdit* f = frmFrontEdit::current();
    QVERIFY(f);
    QVERIFY(f->isVisible());
    QCOMPARE(f->objectName(), QStringLiteral("frmFrontEdit"));
    QCOMPARE(f->windowTitle(), QStringLiteral("Slecet the Template ..."));
    QCOMPARE(f->parentWidget(), nullptr);
    QCOMPARE(f->size(), QSize(405, 250));
    QCOMPARE(f->minimumSize(), f->maximumSize());

    const Qt::WindowFlags flags = f->windowFlags();
    // Qt::Tool is a combination of bits which the splash screen type contains as well. Cutting out
    // the type bits and comparing for equality tells the two apart, which testFlag would not.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(f->testAttribute(Qt::WA_ShowWithoutActivating));
    // This attribute is why a closed chooser disappears by itself, and why the next ShowChooser
    // has to build a new one.
    QVERIFY(f->testAttribute(Qt::WA_DeleteOnClose));

    // Dark blue, 0x400000 as a blue-green-red number.
    QVERIFY(f->autoFillBackground());
    // In that number blue is the highest byte, 0x40 or 64, while green and red are 0. QColor takes
    // red first, so the 64 stands last here.
    QCOMPARE(f->palette().color(QPalette::Window), QColor(0, 0, 64));

    const QRect screen = f->screen()->geometry();
    // The frame is measured, title bar included, and not just the inner area. QRect::center drops
    // half pixels, on the window and on the screen alike, so a difference of one pixel is accepted
    // in both directions.
    const QPoint offset = f->frameGeometry().center() - screen.center();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("centre off by %1, %2").arg(offset.x()).arg(offset.y())));

    // The design places in twips fit the shown size.
    for (QWidget* child : f->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        QVERIFY2(f->rect().contains(child->geometry()), qPrintable(child->objectName()));
}

// Needs another window that is active before the chooser comes up; without it there would be no
// focus to leave alone.
void TestChooser::showsWithoutActivating() {
    QWidget main;
    main.setObjectName(QStringLiteral("main"));
    main.resize(300, 200);
    main.show();
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));

    frmFrontEdit::ShowChooser();
    QVERIFY(frmFrontEdit::current());
    QVERIFY(QTest::qWaitForWindowExposed(frmFrontEdit::current()));
    QCoreApplication::processEvents();
    // Fetched again after the events have run, so that the checks below use the chooser that is
    // open now and not a pointer from before.
    frmFrontEdit* f = frmFrontEdit::current();
    QVERIFY(f->isVisible());
    // What the platform window is told: stay on top, come up without activation.
    QWindow* handle = f->windowHandle();
    QVERIFY(handle);
    QVERIFY(handle->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!handle->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // Qt's widget code copies WA_ShowWithoutActivating to the window handle under this property
    // name, and the platform plugin looks there. The check therefore shows that the attribute was
    // set early enough to reach the handle.
    QCOMPARE(handle->property("_q_showWithoutActivating").toBool(), true);
    // The offscreen platform activates every window it shows; real platforms keep the focus
    // where it was.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QCOMPARE(QApplication::activeWindow(), &main);
    QVERIFY(main.isVisible());

    // It still takes clicks: OK works.
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(frmFrontEdit::current(), nullptr);
}

// Tells "left alone" from "closed and made again in the same place". The QPointer and the property
// belong to the one object, so a replacement would show up even with equal position and size.
void TestChooser::showWhileOpenLeavesItAsItIs() {
    frmFrontEdit::ShowChooser();
    QPointer<frmFrontEdit> first = frmFrontEdit::current();
    QVERIFY(first);
    // The user moves it and leaves a mark in its state.
    first->move(37, 41);
    // The position is read back and not taken as 37, 41, since the platform may place the window a
    // little differently.
    const QPoint moved = first->pos();
    first->setProperty("mark", 7);
    auto* ok = first->findChild<QPushButton*>(QStringLiteral("Command1"));
    ok->setFocus();

    frmFrontEdit::ShowChooser();
    QCOMPARE(frmFrontEdit::current(), first.data());
    QCOMPARE(first->pos(), moved);
    QCOMPARE(first->size(), QSize(405, 250));
    QCOMPARE(first->property("mark").toInt(), 7);
    QCOMPARE(choosersOnScreen(), 1);
    // If the second ShowChooser had closed the first window, its delete could still be pending
    // here. Running the deletes now makes the last check mean something.
    flushDeletes();
    QVERIFY(first);
}

void TestChooser::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("picture");
    QTest::newRow("Templates") << "Templates"
                               << "" << QRect(120, 120, 5775, 2655) << false;
    // In the same order as PictureButtons, because the loop below reads both lists with one index.
    const QStringList captions = {"Blank Page", "Feed Back", "Glossary", "Contents",
                                  "Security",   "Contact",   "F. A. Q.", "Services"};
    for (int i = 0; i < 8; ++i) {
        // Four columns 1200 twips apart and two rows. Index 6 gives column 2 and the lower row, so
        // x is 600 + 2400 = 3000 and y is 1560. The last button ends at 5175 across and 2415 down,
        // inside the list area, which reaches to 5895 and 2775; the buttons thus lie over the
        // list.
        const QRect r(600 + 1200 * (i % 4), i < 4 ? 480 : 1560, 975, 855);
        QTest::newRow(qPrintable(PictureButtons.at(i)))
            << PictureButtons.at(i) << captions.at(i) << r << true;
    }
    QTest::newRow("Command1") << "Command1"
                              << "OK" << QRect(120, 3000, 1815, 375) << false;
    QTest::newRow("Command2") << "Command2"
                              << "Open Existing" << QRect(2040, 3000, 1935, 375) << false;
    QTest::newRow("Command3") << "Command3"
                              << "Cancel" << QRect(4080, 3000, 1815, 375) << false;
}

void TestChooser::controls() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    QFETCH(bool, picture);
    frmFrontEdit::ShowChooser();
    frmFrontEdit* f = frmFrontEdit::current();
    QVERIFY(f);
    QWidget* w = f->findChild<QWidget*>(name);
    QVERIFY(w);
    // The geometry compared below is relative to the parent, so the design numbers fit only if the
    // form itself is the parent.
    QCOMPARE(w->parentWidget(), f);
    QVERIFY(w->isVisible());
    QCOMPARE(w->geometry(), pixelsOf(twips.x(), twips.y(), twips.width(), twips.height()));
    if (name == QLatin1String("Templates")) {
        auto* list = qobject_cast<QListWidget*>(w);
        QVERIFY(list);
        QCOMPARE(list->count(), 8);
        // The list is no button and has no caption, so the checks that follow do not apply to it.
        return;
    }
    auto* b = qobject_cast<QAbstractButton*>(w);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    // The two sides must agree in both directions: the eight template buttons carry a picture, and
    // the three command buttons must not.
    QCOMPARE(!b->icon().isNull(), picture);
    if (picture) {
        // Lies over the list, not under it.
        QWidget* list = f->findChild<QWidget*>(QStringLiteral("Templates"));
        // Qt paints and hits child widgets in the order of the children list, later ones on top.
        // childAt then confirms this at the centre of the button: were the list above, it or its
        // viewport would be returned.
        QVERIFY(f->children().indexOf(b) > f->children().indexOf(list));
        QCOMPARE(f->childAt(w->geometry().center()), w);
    }
}

// Button and list entry are two views of one choice. The loop clicks the buttons and looks at the
// list row; afterwards a row is set and the buttons are looked at, so the link is tested both
// ways.
void TestChooser::buttonsAndEntriesChooseTheirTemplate() {
    frmFrontEdit::ShowChooser();
    QPointer<frmFrontEdit> f = frmFrontEdit::current();
    QVERIFY(f);
    QStringList written;
    frmFrontEdit::onTemplateChosen = [&](const QString& text) { written << text; };
    auto* list = f->findChild<QListWidget*>(QStringLiteral("Templates"));
    QCOMPARE(list->count(), PictureButtons.size());
    // Collects the names of all checked buttons, so comparing with a list of one name also proves
    // that the button chosen before was released.
    auto checked = [&] {
        QStringList out;
        for (const QString& name : PictureButtons)
            if (f->findChild<QAbstractButton*>(name)->isChecked()) out << name;
        return out;
    };
    for (int i = 0; i < PictureButtons.size(); ++i) {
        auto* b = f->findChild<QAbstractButton*>(PictureButtons.at(i));
        QVERIFY(!b->toolTip().isEmpty());
        QCOMPARE(b->accessibleName(), b->text());
        // Each entry names its template and says what it is, on a line of its own.
        QVERIFY(list->item(i)->text().startsWith(b->text() + u'\n'));
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(checked(), QStringList{PictureButtons.at(i)});
        QCOMPARE(list->currentRow(), i);
    }
    // The loop has ended on row 7, so row 2 is a real change and the list has something to pass on
    // to the buttons.
    list->setCurrentRow(2);
    QCOMPARE(checked(), QStringList{QStringLiteral("cmdGlossary")});
    // Choosing alone writes nothing and keeps the chooser open.
    QVERIFY(f && f->isVisible());
    QVERIFY(written.isEmpty());
    QVERIFY(messages.isEmpty());
}

void TestChooser::writesTheChosenTemplate_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("button, then OK") << "button";
    QTest::newRow("entry, then OK") << "entry";
    QTest::newRow("double-click on the button") << "double-click button";
    QTest::newRow("double-click on the entry") << "double-click entry";
    QTest::newRow("Enter on the entry") << "enter";
}

// Takes five ways to one result: the F. A. Q. template is written once and the chooser closes. Row
// names that are not tested for by name, such as the double-click on the entry, end in the last
// branch.
void TestChooser::writesTheChosenTemplate() {
    QFETCH(QString, how);
    frmFrontEdit::ShowChooser();
    QPointer<frmFrontEdit> f = frmFrontEdit::current();
    QStringList written;
    frmFrontEdit::onTemplateChosen = [&](const QString& text) { written << text; };
    auto* list = f->findChild<QListWidget*>(QStringLiteral("Templates"));
    auto* faq = f->findChild<QAbstractButton*>(QStringLiteral("cmdFAQ"));
    const int row = int(PictureButtons.indexOf(QStringLiteral("cmdFAQ")));
    if (how == "button" || how == "entry") {
        if (how == "button")
            QTest::mouseClick(faq, Qt::LeftButton);
        else
            list->setCurrentRow(row);
        QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    } else if (how == "double-click button") {
        QTest::mouseDClick(faq, Qt::LeftButton);
    } else {
        list->setCurrentRow(row);
        // The entry may lie below the visible part of the list. Without scrolling, its rectangle
        // could be outside the viewport and the click would miss it.
        list->scrollToItem(list->item(row));
        const QRect r = list->visualItemRect(list->item(row));
        if (how == "enter")
            QTest::keyClick(list, Qt::Key_Return);
        else {
            // A double-click is a click and then the second press.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        }
    }
    flushDeletes();
    // One write, not two: a double-click also contains a single click, and that one must do no
    // more than choose.
    QCOMPARE(written.size(), 1);
    // The test takes the summary element as the mark of the F. A. Q. page, to see that the
    // template written is the one chosen.
    QVERIFY(written.first().contains(QStringLiteral("<summary>")));
    QVERIFY(!f); // closed after writing
}

// OK with nothing chosen is no error: the form closes and the callback is not called. The counter
// is there to prove the second part.
void TestChooser::okWithoutAChoiceOnlyCloses() {
    frmFrontEdit::ShowChooser();
    QPointer<frmFrontEdit> f = frmFrontEdit::current();
    int written = 0;
    frmFrontEdit::onTemplateChosen = [&](const QString&) { ++written; };
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    flushDeletes();
    QVERIFY(!f);
    QCOMPARE(written, 0);
}

void TestChooser::aMissingTemplateSaysSoAndStays() {
    app::setTemplateDirs({QStringLiteral("/nonexistent")});
    frmFrontEdit::ShowChooser();
    QPointer<frmFrontEdit> f = frmFrontEdit::current();
    int written = 0;
    frmFrontEdit::onTemplateChosen = [&](const QString&) { ++written; };
    QTest::mouseClick(f->findChild<QAbstractButton*>(QStringLiteral("cmdBlank")), Qt::LeftButton);
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    flushDeletes();
    // Put back before the checks, because a failed check leaves the function at once and the tests
    // after it would then find no templates.
    app::setTemplateDirs({QStringLiteral(NORDIG_BUILD_DIR "/templates")});
    // The chooser stays open after the message, so the user can take another template. The one
    // message has to name the file that was looked for.
    QVERIFY(f && f->isVisible());
    QCOMPARE(written, 0);
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().text.contains(QStringLiteral("blank.html")));
}

void TestChooser::templatesAreModernPages_data() {
    QTest::addColumn<int>("index");
    // Makes one row for each template the program knows, named after its file, so a new template
    // is tested without a change here.
    for (int i = 0; i < app::PageTemplates().size(); ++i)
        QTest::newRow(qPrintable(app::PageTemplates().at(i).file)) << i;
}

void TestChooser::templatesAreModernPages() {
    QFETCH(int, index);
    QString text, error;
    QVERIFY2(app::ReadTemplate(app::PageTemplates().at(index), &text, &error), qPrintable(error));
    QVERIFY(text.startsWith(QStringLiteral("<!DOCTYPE html>\r\n<html lang=\"")));
    // Counts all line feeds and those that follow a carriage return. One bare line feed would make
    // the first number larger than the second.
    QCOMPARE(text.count(u'\n'), text.count(QStringLiteral("\r\n")));
    for (const char* part :
         {"<meta charset=\"utf-8\">", "<meta name=\"viewport\"", "<style>", "<title>", "</html>"})
        QVERIFY2(text.contains(QLatin1String(part)), part);
    // Every form field has a label, every picture a text.
    static const QRegularExpression field(
        QStringLiteral("<(input|select|textarea)\\b[^>]*\\bid=\"([^\"]+)\""));
    // The second capture is the id of the field, and a label must point to that same id. Calling
    // next() in the body is what moves the loop on.
    for (auto m = field.globalMatch(text); m.hasNext();) {
        const QString id = m.next().captured(2);
        QVERIFY2(text.contains(QStringLiteral("<label for=\"%1\"").arg(id)), qPrintable(id));
    }
    // The pattern above passes over a field that has no id, so this one catches it: the lookahead
    // searches the rest of the tag, up to its closing bracket, for an id. The line for pictures
    // looks for alt in the same way.
    QVERIFY(!text.contains(
        QRegularExpression(QStringLiteral("<(input|select|textarea)(?![^>]*\\bid=)"))));
    QVERIFY(!text.contains(QRegularExpression(QStringLiteral("<img(?![^>]*\\balt=)"))));
    // And the page checker finds nothing wrong with it.
    QStringList problems;
    // The problems are gathered as text with line and column, so that a failing comparison prints
    // where the page is at fault.
    for (const editor::Problem& p : editor::CheckPage(text))
        problems << QStringLiteral("%1:%2 %3").arg(p.line).arg(p.column).arg(p.message);
    QCOMPARE(problems, QStringList());
}

void TestChooser::closes_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("OK") << "Command1";
    QTest::newRow("Cancel") << "Command3";
    QTest::newRow("close box") << "";
}

// Follows the chooser through its whole life: shown, closed in one of three ways, deleted, and
// shown again. Closing must not open a dialog or hand over a file.
void TestChooser::closes() {
    QFETCH(QString, button);
    frmFrontEdit::ShowChooser();
    QPointer<frmFrontEdit> f = frmFrontEdit::current();
    QVERIFY(f);
    if (button.isEmpty())
        QVERIFY(f->close());
    else
        QTest::mouseClick(f->findChild<QPushButton*>(button), Qt::LeftButton);
    // Gone at once, before the deferred delete runs.
    QCOMPARE(frmFrontEdit::current(), nullptr);
    // The object may be deleted already or merely hidden, and both are fine at this point. After
    // flushDeletes it must be gone.
    QVERIFY(!f || !f->isVisible());
    flushDeletes();
    QVERIFY(!f);
    QVERIFY(requests.isEmpty());
    QVERIFY(handOvers.isEmpty());

    // The next show creates it afresh, centred again.
    frmFrontEdit::ShowChooser();
    frmFrontEdit* again = frmFrontEdit::current();
    QVERIFY(again);
    QVERIFY(again->isVisible());
    QCOMPARE(again->size(), QSize(405, 250));
    const QPoint offset = again->frameGeometry().center() - again->screen()->geometry().center();
    QVERIFY(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1);
    QCOMPARE(choosersOnScreen(), 1);
}

// Cancel in the file dialog must leave no trace: no message, no hand-over, and the same chooser
// still on screen.
void TestChooser::openExistingCancelled() {
    frmFrontEdit::ShowChooser();
    QPointer<frmFrontEdit> f = frmFrontEdit::current();
    QVERIFY(f);
    nextReply.accepted = false;
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
    flushDeletes();

    QCOMPARE(requests.size(), 1);
    const DialogRequest& q = requests.first();
    QCOMPARE(q.kind, DialogRequest::Open);
    // The request asks to be told of a cancel, so the form can tell it from a chosen file.
    QVERIFY(q.cancelError);
    QCOMPARE(q.filter, OpenFilter);
    QCOMPARE(q.title, QString()); // the dialog's own default title
    QVERIFY(messages.isEmpty());
    QVERIFY(handOvers.isEmpty());
    QVERIFY(f && f->isVisible());
    QCOMPARE(frmFrontEdit::current(), f.data());
    QCOMPARE(f->cmd.FileName, QString());
}

void TestChooser::openExistingReadsTheFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("page one.htm"));
    // The byte 0xe9 followed by a bracket is not valid UTF-8, which forces the other decoding. The
    // bare line feed is there to show that line ends come through unchanged.
    QByteArray bytes = "<html>\r\n<p>caf\xe9</p>\r\nlone\nlf\r\n";
    // Adds all 128 upper bytes, including those to which Windows-1252 gives no character. The
    // counter is an int because an eight-bit one could not get past 0xff to end the loop.
    for (int b = 0x80; b <= 0xff; ++b)
        bytes += char(b);
    bytes += "\r\n";
    {
        // The file object lives in a block of its own: its end closes the file and writes out what
        // is buffered, before the chooser reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    frmFrontEdit::ShowChooser();
    QPointer<frmFrontEdit> f = frmFrontEdit::current();
    QVERIFY(f);
    nextReply.accepted = true;
    nextReply.fileName = path;
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);

    QCOMPARE(requests.size(), 1);
    QVERIFY(requests.first().cancelError);
    QCOMPARE(requests.first().filter, OpenFilter);
    QVERIFY(messages.isEmpty());
    QCOMPARE(handOvers.size(), 1);
    QCOMPARE(handOvers.first().first, path);
    // Bytes that are not UTF-8 are Windows-1252, each byte one character that writes back.
    const platform::DecodedText text = handOvers.first().second;
    QCOMPARE(text.encoding, platform::TextEncoding::windows1252());
    // 30 bytes of markup, 128 upper bytes and the final line end make 160 bytes, so 160 characters
    // are expected. Encoding them again must give back the same bytes, or saving an opened page
    // would change it.
    QCOMPARE(text.text.size(), bytes.size());
    QVERIFY(text.text.contains(QString::fromUtf8("caf\xc3\xa9")));
    QCOMPARE(platform::encodeText(text.text, text.encoding), bytes);

    QCOMPARE(frmFrontEdit::current(), nullptr);
    flushDeletes();
    QVERIFY(!f);
}

void TestChooser::openExistingHandOverThatShowsTheChooser() {
    // A hand-over that makes a new document window shows the chooser while it is still open;
    // that show changes nothing and the chooser then closes as usual.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(platform::writeFileBytes(path, "x", nullptr));
    frmFrontEdit::ShowChooser();
    QPointer<frmFrontEdit> f = frmFrontEdit::current();
    int shows = 0;
    // Replaces the recorder from init. A failed comparison in here leaves just the lambda, before
    // the counter is raised, so the check of shows after the click notices it as well.
    frmFrontEdit::onOpenExisting = [&](const QString&, const platform::DecodedText&) {
        frmFrontEdit::ShowChooser();
        QCOMPARE(frmFrontEdit::current(), f.data());
        ++shows;
    };
    nextReply = {true, path, {}};
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
    QCOMPARE(shows, 1);
    QCOMPARE(frmFrontEdit::current(), nullptr);
    flushDeletes();
    QVERIFY(!f);
    QCOMPARE(choosersOnScreen(), 0);
}

void TestChooser::openExistingUnreadable_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("a directory") << "directory";
    QTest::newRow("no read permission") << "unreadable";
}

// Whatever the reason a file cannot be read, the result is the same: one message with the path,
// nothing handed over, and the chooser still open for another try. The missing file is simply a
// path that is not created.
void TestChooser::openExistingUnreadable() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("gone.htm"));
    if (kind == QLatin1String("directory")) {
        path = dir.filePath(QStringLiteral("folder.htm"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.htm")));
    } else if (kind == QLatin1String("unreadable")) {
        path = dir.filePath(QStringLiteral("locked.htm"));
        QVERIFY(platform::writeFileBytes(path, "<html>", nullptr));
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        // A user such as root can read the file in spite of its permissions. Then there is no
        // failure to test, so the row is skipped.
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly)) QSKIP("this user reads files without read permission");
    }

    frmFrontEdit::ShowChooser();
    QPointer<frmFrontEdit> f = frmFrontEdit::current();
    QVERIFY(f);
    nextReply = {true, path, {}};
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
    flushDeletes();

    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().title, QStringLiteral("NordigHTML"));
    // The message shows the path with the separators of the platform, so the expected path is
    // converted as well.
    QVERIFY2(messages.first().text.contains(QDir::toNativeSeparators(path)),
             qPrintable(messages.first().text));
    QVERIFY(handOvers.isEmpty());
    QVERIFY(f && f->isVisible());
    QCOMPARE(frmFrontEdit::current(), f.data());
}

NORDIG_TEST_MAIN(TestChooser)
#include "tst_chooser.moc"
