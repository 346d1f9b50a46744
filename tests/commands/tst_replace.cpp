// Find and replace: Replace All over the active document window's text, the dialog's one
// instance, its fresh boxes on each show, Cancel, and its layout.

#include "TestMain.h"
#include "app/ShellSupport.h"
#include "colour/ColorCode.h"
#include "commands/frmReplace.h"
#include "platform/RichTextBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

using namespace shell;

namespace {

// Opens the dialog as the user does: the Edit menu's "Replace" or the strip's "f" button.
frmReplace* openDialog(frmMain* w, const QString& via) {
    if (via == QLatin1String("Command6"))
        QTest::mouseClick(w->Command6(), Qt::LeftButton);
    else
        w->findChild<QAction*>(via)->trigger();
    QCoreApplication::processEvents();
    // The search goes through the main window's children by object name, so it depends on the
    // dialog being owned by that window. It gives null when no dialog was made.
    return w->findChild<frmReplace*>("frmReplace");
}

QLineEdit* box(frmReplace* d, const char* name) {
    return d->findChild<QLineEdit*>(name);
}

void clickButton(frmReplace* d, const char* name) {
    QTest::mouseClick(d->findChild<QPushButton*>(name), Qt::LeftButton);
}

// Types the find and replacement texts, then clicks "Replace All" `clicks` times.
void typeAndReplace(frmReplace* d, const QString& find, const QString& with, int clicks = 1) {
    // Key clicks add to what a box already holds, so a second call on the same dialog must be
    // preceded by clearing both boxes. An empty string types nothing and leaves its box as it is.
    QTest::keyClicks(box(d, "txtFind"), find);
    QTest::keyClicks(box(d, "txtReplace"), with);
    for (int i = 0; i < clicks; ++i)
        clickButton(d, "replace");
}

// Takes one colour per character, line breaks included, so comparing two of these lists checks the
// text length as well as the colours.
QList<int> colorsOf(const platform::RichTextBox* rtf) {
    QList<int> out;
    for (int i = 0; i < rtf->textLength(); ++i)
        out << rtf->colorAt(i);
    return out;
}

} // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each test and each data
// row. A slot ending in _data supplies the rows for the slot of the same name without the ending.
class TestReplace : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void replaceAll_data();
    void replaceAll();
    void noMatchKeepsColoursAndMatchRecolours();
    void oneDialogWithFreshBoxes();
    void closingChangesNothing_data();
    void closingChangesNothing();
    void noDocumentDoesNothing();
    void actsOnTheActiveDocumentAtTheClick();
    void layout();
};

void TestReplace::init() {
    clearSettings();
}

// Runs after a failed test too, where QVERIFY or QCOMPARE has returned early and skipped the rest
// of the body, so a dialog left open does not become the current one of the next row.
void TestReplace::cleanup() {
    if (frmReplace* d = frmReplace::current()) d->close();
    closeChooser();
}

// The values of a row are streamed in the order of these columns and must have exactly their
// types; replaceAll fetches them by name.
void TestReplace::replaceAll_data() {
    QTest::addColumn<QString>("via");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("with");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("each a becomes bc")          << "mnuRplace" << "banana" << "a" << "bc" << 1 << "bbcnbcnbc";
    QTest::newRow("case-sensitive")             << "Command6"  << "bAnAna" << "a" << "x" << 1 << "bAnAnx";
    QTest::newRow("empty replacement removes")  << "mnuRplace" << "banana" << "a" << "" << 1 << "bnn";
    // The second click works on the result of the first: "banana" becomes "baanaanaa", and
    // doubling each a again gives four in a row.
    QTest::newRow("two clicks double twice")    << "Command6"  << "banana" << "a" << "aa" << 2 << "baaaanaaaanaaaa";
    QTest::newRow("empty document stays empty") << "mnuRplace" << "" << "a" << "b" << 1 << "";
    // QString::replace with an empty search string would match at every position and put an x
    // around each letter, so the empty case needs its own handling to leave "banana" alone.
    QTest::newRow("empty find changes nothing") << "Command6"  << "banana" << "" << "x" << 1 << "banana";
    QTest::newRow("no match")                   << "mnuRplace" << "banana" << "z" << "x" << 1 << "banana";
    // After the match at "b[ana]na" the search goes on behind it, so the "ana" that shares its
    // last a is not found. The next match is at the end of "bandana".
    QTest::newRow("whole-string match")         << "Command6"  << "banana bandana" << "ana" << "[]" << 1 << "b[]na band[]";
    // Pairs are taken from the left: positions 0-1 and 2-3 become b, and the fifth a has no
    // partner and stays.
    QTest::newRow("matches do not overlap")     << "mnuRplace" << "aaaaa" << "aa" << "b" << 1 << "bba";
    // "p>" is found in the opening and the closing tag alike, so one pass turns both into div
    // tags, and the \r\n pairs between them must come back unchanged.
    QTest::newRow("line breaks stay")           << "Command6"  << "<p>one</p>\r\n\r\n<p>two</p>\r\n" << "p>" << "div>" << 1
                                                << "<div>one</div>\r\n\r\n<div>two</div>\r\n";
    // clang-format on
    const QString longText = QStringLiteral("<b>x</b>\r\n").repeated(5000);
    // Ten characters repeated 5000 times make 50000, with two matches in each line, 10000 in all.
    // The letter b occurs in the tags alone, so a plain character replacement gives the expected
    // text.
    QString longExpected = longText;
    longExpected.replace(QLatin1Char('b'), QLatin1Char('i'));
    QTest::newRow("past 32767 characters") << "mnuRplace" << longText << "b"
                                           << "i" << 1 << longExpected;
}

void TestReplace::replaceAll() {
    QFETCH(QString, via);
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, with);
    QFETCH(int, clicks);
    QFETCH(QString, expected);
    auto w = startMain();
    platform::RichTextBox* rtf = w->activeDocument()->rtfText;
    rtf->setText(text);
    frmReplace* d = openDialog(w.get(), via);
    QVERIFY(d);
    typeAndReplace(d, find, with, clicks);
    QCOMPARE(rtf->text(), expected);
    // The dialog stays open for another round.
    QCOMPARE(frmReplace::current(), d);
    QVERIFY(d->isVisible());
}

void TestReplace::noMatchKeepsColoursAndMatchRecolours() {
    auto w = startMain();
    platform::RichTextBox* rtf = w->activeDocument()->rtfText;
    // Document 1 holds the coloured skeleton.
    const QString before = rtf->text();
    const QList<int> colours = colorsOf(rtf);
    // If all the colours were 0, the comparison after the failed search would pass without showing
    // that colours are kept.
    QVERIFY(std::any_of(colours.begin(), colours.end(), [](int c) { return c != 0; }));
    // A caret away from the start shows the difference between the two cases: it stays at 10 when
    // nothing matches and goes to 0 after a replacement.
    rtf->setSelStart(10);
    // Recorded rather than taken to be false, so the check is that a search without a match adds
    // no undo step, whatever the history was.
    const bool undoBefore = rtf->document()->isUndoAvailable();

    frmReplace* d = openDialog(w.get(), "mnuRplace");
    typeAndReplace(d, "<zz>", "x");
    QCOMPARE(rtf->text(), before);
    QCOMPARE(colorsOf(rtf), colours);
    QCOMPARE(rtf->selStart(), 10);
    QCOMPARE(rtf->document()->isUndoAvailable(), undoBefore);

    // Without clearing, the typed text would be added to the old and the search would be for
    // "<zz>HTML".
    box(d, "txtFind")->clear();
    box(d, "txtReplace")->clear();
    typeAndReplace(d, "HTML", "Html");
    QString expected = before;
    expected.replace(QStringLiteral("HTML"), QStringLiteral("Html"));
    QVERIFY(expected != before);
    QCOMPARE(rtf->text(), expected);
    // The new text is coloured as a whole document, the caret at the start...
    platform::RichTextBox fresh;
    // A separate box coloured from scratch is the reference, so stale colours left around a
    // replaced word would show up as a difference.
    fresh.setText(expected);
    ColorCode::ColorDocument(fresh, nullptr);
    QCOMPARE(colorsOf(rtf), colorsOf(&fresh));
    QCOMPARE(rtf->selStart(), 0);
    QCOMPARE(rtf->selLength(), 0);
    // ...and the replacement is one step: Undo brings back the text with its colours, Redo
    // takes it forward again.
    QVERIFY(w->activeDocument()->IsModified());
    // A single undo has to restore text and colours together. Were the recolouring a step of its
    // own, this undo would take back the colours and leave the new text.
    rtf->undo();
    QCOMPARE(rtf->text(), before);
    QCOMPARE(colorsOf(rtf), colours);
    QVERIFY(!w->activeDocument()->IsModified());
    rtf->redo();
    QCOMPARE(rtf->text(), expected);
    QCOMPARE(colorsOf(rtf), colorsOf(&fresh));
    QVERIFY(w->activeDocument()->IsModified());
}

void TestReplace::oneDialogWithFreshBoxes() {
    auto w = startMain();
    // The QPointer turns null when the dialog is destroyed, which lets the test watch for its
    // deletion without touching a dead object.
    QPointer<frmReplace> first = openDialog(w.get(), "mnuRplace");
    QVERIFY(first);
    QTest::keyClicks(box(first, "txtFind"), "abc");
    QTest::keyClicks(box(first, "txtReplace"), "xyz");

    // A show while open brings back the same dialog, boxes as they were.
    QCOMPARE(openDialog(w.get(), "Command6"), first.data());
    QCOMPARE(openDialog(w.get(), "mnuRplace"), first.data());
    QCOMPARE(w->findChildren<frmReplace*>().size(), 1);
    // Activation comes from the window system some time after the show, so the test polls for it.
    QTRY_VERIFY(first->isActiveWindow());
    QCOMPARE(box(first, "txtFind")->text(), QStringLiteral("abc"));

    clickButton(first, "Command1");
    // The dialog must stop being the current one at once, while the deletion of the object may
    // wait for the event loop and is polled for.
    QCOMPARE(frmReplace::current(), nullptr);
    QTRY_VERIFY(first.isNull());

    frmReplace* second = openDialog(w.get(), "Command6");
    QVERIFY(second);
    QVERIFY(second->isVisible());
    QVERIFY(box(second, "txtFind")->text().isEmpty());
    QVERIFY(box(second, "txtReplace")->text().isEmpty());
}

void TestReplace::closingChangesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("close box") << "close box";
    QTest::newRow("Escape") << "Escape";
}

void TestReplace::closingChangesNothing() {
    QFETCH(QString, how);
    auto w = startMain();
    platform::RichTextBox* rtf = w->activeDocument()->rtfText;
    rtf->setText(QStringLiteral("banana"));
    QPointer<frmReplace> d = openDialog(w.get(), "mnuRplace");
    // Both boxes are filled so that a close which also replaced would show, as "bonono" instead of
    // "banana".
    QTest::keyClicks(box(d, "txtFind"), "a");
    QTest::keyClicks(box(d, "txtReplace"), "o");
    if (how == QLatin1String("Cancel"))
        clickButton(d, "Command1");
    else if (how == QLatin1String("close box"))
        d->close();
    else
        QTest::keyClick(box(d, "txtFind"), Qt::Key_Escape);
    QCOMPARE(frmReplace::current(), nullptr);
    QTRY_VERIFY(d.isNull());
    QCOMPARE(rtf->text(), QStringLiteral("banana"));

    // Gone for good: the next show is a new dialog that works.
    frmReplace* again = openDialog(w.get(), "Command6");
    QVERIFY(again);
    typeAndReplace(again, "a", "o");
    QCOMPARE(rtf->text(), QStringLiteral("bonono"));
}

void TestReplace::noDocumentDoesNothing() {
    auto w = startMain();
    w->findChild<QAction*>("mnuFileClose")->trigger();
    QVERIFY(w->documents().isEmpty());
    frmReplace* d = openDialog(w.get(), "Command6");
    QVERIFY(d);
    typeAndReplace(d, "a", "b");
    QVERIFY(w->documents().isEmpty());
    QCOMPARE(frmReplace::current(), d);

    // A document opened while the dialog waits is the one the next click changes.
    w->findChild<QAction*>("mnuFileNew")->trigger();
    closeChooser();
    w->activeDocument()->rtfText->setText(QStringLiteral("banana"));
    // Nothing is typed again: the boxes still hold a and b from the click that had no document,
    // and "banana" becomes "bbnbnb".
    clickButton(d, "replace");
    QCOMPARE(w->activeDocument()->rtfText->text(), QStringLiteral("bbnbnb"));
}

void TestReplace::actsOnTheActiveDocumentAtTheClick() {
    auto w = startMain();
    w->findChild<QAction*>("mnuFileNew")->trigger();
    closeChooser();
    QCOMPARE(w->documents().size(), 2);
    frmDocument* first = w->documents().at(0);
    frmDocument* second = w->documents().at(1);
    first->rtfText->setText(QStringLiteral("banana"));
    second->rtfText->setText(QStringLiteral("banana"));
    // Activates the first document explicitly, so the result does not rest on which window File >
    // New left in front.
    w->mdiArea()->setActiveSubWindow(subWindowOf(first));

    frmReplace* d = openDialog(w.get(), "mnuRplace");
    typeAndReplace(d, "n", "N");
    QCOMPARE(first->rtfText->text(), QStringLiteral("baNaNa"));
    QCOMPARE(second->rtfText->text(), QStringLiteral("banana"));

    // The dialog stays open while the active window changes, so a target remembered from when it
    // was shown would leave the second text unchanged.
    w->mdiArea()->setActiveSubWindow(subWindowOf(second));
    QCOMPARE(w->activeDocument(), second);
    clickButton(d, "replace");
    QCOMPARE(second->rtfText->text(), QStringLiteral("baNaNa"));
    QCOMPARE(first->rtfText->text(), QStringLiteral("baNaNa"));
}

void TestReplace::layout() {
    using platform::twips::fromPixelsX;
    using platform::twips::fromPixelsY;
    using platform::twips::geometryOf;
    auto w = startMain();
    frmReplace* d = openDialog(w.get(), "mnuRplace");
    QVERIFY(d);
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QCOMPARE(d->windowTitle(), QStringLiteral("Find And Replace"));
    QVERIFY(!d->isModal());
    // Owned by the main window, so it stays above it; a tool window is kept off the task bar.
    QCOMPARE(d->parentWidget(), w.get());
    const Qt::WindowFlags flags = d->windowFlags();
    // Qt::Tool shares bits with other window types, so the type is masked out and compared whole
    // instead of testing for a bit.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // Equal minimum and maximum sizes mean that the dialog cannot be resized.
    QCOMPARE(d->minimumSize(), d->maximumSize());
    // Sizes are in twips, 1440 to the inch. At 96 dots per inch a pixel is 15 twips, so the dialog
    // is 301 by 96 pixels.
    QCOMPARE_TWIPS(fromPixelsX(d->width()), 4515);
    QCOMPARE_TWIPS(fromPixelsY(d->height()), 1440);
    // The Manhattan length adds the horizontal and vertical offsets, so 25 pixels across and 15
    // down still pass.
    const QPoint offCentre = d->geometry().center() - d->screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 40, "not centred on the screen");

    // The QRect merely carries left, top, width and height in twips. The text boxes and the Cancel
    // button end at the same right edge, 1440 + 2895 = 3120 + 1215 = 4335.
    struct Expected {
        const char* name;
        QRect place;
        const char* text;
    };
    const Expected controls[] = {
        {"Label1", {840, 120, 495, 255}, "Find: "},
        {"txtFind", {1440, 120, 2895, 285}, ""},
        {"Label2", {120, 480, 1335, 255}, "Replace With:"},
        {"txtReplace", {1440, 480, 2895, 285}, ""},
        {"replace", {1440, 960, 1215, 375}, "Replace All"},
        {"Command1", {3120, 960, 1215, 375}, "Cancel"},
    };
    for (const Expected& e : controls) {
        QWidget* c = d->findChild<QWidget*>(e.name);
        // A direct child is required because the expected positions count from the dialog's own
        // corner; inside a container they would count from the container's.
        QVERIFY2(c && c->parentWidget() == d, e.name);
        QCOMPARE_PLACE(c, e.place.left(), e.place.top(), e.place.width(), e.place.height());
        QString text;
        if (auto* l = qobject_cast<QLabel*>(c)) {
            text = l->text();
            QVERIFY2(l->font().bold(), e.name);
            QCOMPARE(l->font().pointSizeF(), 8.25);
        } else if (auto* b = qobject_cast<QPushButton*>(c)) {
            text = b->text();
        } else if (auto* t = qobject_cast<QLineEdit*>(c)) {
            text = t->text();
        }
        // A control that is none of the three types leaves the text empty, and so fails here where
        // a caption is expected.
        QCOMPARE(text, QString::fromLatin1(e.text));
    }
}

NORDIG_TEST_MAIN(TestReplace)
#include "tst_replace.moc"
