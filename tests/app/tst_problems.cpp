// The Problems pane and count of the main window: the active document's problems listed and
// counted, a click on one selecting what it is about, F8 from the pane, the new document's
// skeleton, and the switch.

#include "TestMain.h"
#include "app/ProblemsPane.h"
#include "app/ShellSupport.h"
#include "editor/DocumentValidation.h"
#include "editor/EditingSettings.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTreeWidget>

using namespace shell;
using editor::DocumentValidation;

namespace {

const QString Page = QStringLiteral(
    "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<title>T</title>\r\n</head>\r\n<body>\r\n"
    "<div id=\"a\">\r\n\t<p colr=\"red\">x</p>\r\n<p><zork>z</zork></p>\r\n</body>\r\n</html>\r\n");

QLabel* count(const frmMain& w) {
    return w.findChild<QLabel*>(QStringLiteral("sbProblems"));
}

QTreeWidget* list(const frmMain& w) {
    return w.findChild<QTreeWidget*>(QStringLiteral("lstProblems"));
}

// Flattens each top-level row to one string, so that a whole list can be compared at once: the
// columns 7, 1, Warning and "missing </div>" become "7:1 Warning missing </div>".
QStringList rows(const QTreeWidget& l) {
    QStringList out;
    for (int i = 0; i < l.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = l.topLevelItem(i);
        out << QStringLiteral("%1:%2 %3 %4")
                   .arg(it->text(0), it->text(1), it->text(2), it->text(3));
    }
    return out;
}

// A new window holding text, once its check has come back.
frmDocument* openChecked(frmMain& w, const QString& text) {
    w.findChild<QAction*>(QStringLiteral("mnuFileNew"))->trigger();
    frmDocument* doc = w.activeDocument();
    // The spy has to exist before the text is set, or a check that ends early would go unnoticed
    // and the wait would run to its limit.
    QSignalSpy done(doc->Validation, &DocumentValidation::checkFinished);
    doc->rtfText->setText(text);
    // A timeout only warns here, since a helper that returns a value cannot use QVERIFY; the
    // caller's own comparisons then fail.
    if (!done.wait(10000)) qWarning("no check came back");
    return doc;
}

} // namespace

// Each test opens its own main window after init() has stored the settings, so no window or
// document carries over from one test to the next.
class TestProblems : public QObject {
    Q_OBJECT
private slots:
    void init() {
        clearSettings();
        // Only validation is on. It is stored before a test calls startMain(), so that the
        // window's first document already has it.
        editor::EditingSettings on = editor::EditingSettings::AllOff();
        on.validate = true;
        on.Write();
    }
    void cleanup() { closeChooser(); }

    void skeletonHasNoProblems() {
        auto w = startMain();
        frmDocument* doc = w->activeDocument();
        QVERIFY(doc->Editing.validate);
        // The check finishes on its own time, so the label is polled; the lines after it can then
        // test at once.
        QTRY_COMPARE(count(*w)->text(), QStringLiteral("No problems"));
        QVERIFY(count(*w)->isVisible());
        QVERIFY(doc->Validation->problems().isEmpty());
        w->findChild<QAction*>(QStringLiteral("mnuViewProblems"))->trigger();
        QCOMPARE(list(*w)->topLevelItemCount(), 0);
    }

    void paneListsAndCountsTheActiveDocument() {
        auto w = startMain();
        frmDocument* skeleton = w->activeDocument();
        QAction* view = w->findChild<QAction*>(QStringLiteral("mnuViewProblems"));
        auto* pane = w->findChild<ProblemsPane*>();
        QVERIFY(!pane->isVisible() && !view->isChecked());
        frmDocument* page = openChecked(*w, Page);
        // The count shows with the pane hidden; the list fills when it shows.
        QCOMPARE(count(*w)->text(), QStringLiteral("1 error, 4 warnings"));
        view->trigger();
        QVERIFY(pane->isVisible() && view->isChecked());
        // Lines and columns as the gutter and the caret's status count them.
        const QStringList expected = {
            "7:1 Warning missing </div>",
            "8:2 Warning <p> proprietary attribute \"colr\"",
            "9:4 Error <zork> is not recognized!",
            "9:4 Warning discarding unexpected <zork>",
            "9:11 Warning discarding unexpected </zork>",
        };
        QCOMPARE(rows(*list(*w)), expected);

        // The pane follows the active document window.
        w->activateDocument(*skeleton);
        QCOMPARE(list(*w)->topLevelItemCount(), 0);
        QCOMPARE(count(*w)->text(), QStringLiteral("No problems"));
        w->activateDocument(*page);
        QCOMPARE(rows(*list(*w)), expected);
        QCOMPARE(count(*w)->text(), QStringLiteral("1 error, 4 warnings"));

        // A fix, once checked, leaves the list and the count.
        QSignalSpy done(page->Validation, &DocumentValidation::checkFinished);
        platform::RichTextBox& rtf = *page->rtfText;
        // The offset is taken from Page, so it fits only while the box counts each CRLF as two
        // characters, as the string does.
        rtf.setSelStart(Page.indexOf(QStringLiteral("<p><zork>")));
        rtf.setSelLength(QStringLiteral("<p><zork>z</zork></p>").size());
        rtf.setSelText(QStringLiteral("</div>"));
        QVERIFY(done.wait(5000));
        QCOMPARE(rows(*list(*w)), QStringList{"8:2 Warning <p> proprietary attribute \"colr\""});
        QCOMPARE(count(*w)->text(), QStringLiteral("1 warning"));
    }

    void clickAndF8InThePaneSelectTheTag() {
        auto w = startMain();
        frmDocument* doc = openChecked(*w, Page);
        w->findChild<QAction*>(QStringLiteral("mnuViewProblems"))->trigger();
        QTreeWidget* l = list(*w);
        // Row rectangles are of use only once the list is laid out on screen.
        QTRY_VERIFY(l->isVisible());
        platform::RichTextBox& rtf = *doc->rtfText;
        auto click = [&](int row) {
            // visualItemRect() gives viewport coordinates, so the click goes to the viewport and
            // not to the list itself.
            const QRect r = l->visualItemRect(l->topLevelItem(row));
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
        };
        click(1);
        QCOMPARE(rtf.selText(), QStringLiteral("<p colr=\"red\">"));
        QCOMPARE(l->currentItem(), l->topLevelItem(1));
        click(4);
        QCOMPARE(rtf.selText(), QStringLiteral("</zork>"));
        // The missing end tag has no text of its own to select, so its row selects the start tag
        // left open.
        click(0);
        QCOMPARE(rtf.selText(), QStringLiteral("<div id=\"a\">"));
        // F8 from the list goes on from there, and the list follows.
        l->setFocus();
        QTest::keyClick(l, Qt::Key_F8);
        QCOMPARE(rtf.selText(), QStringLiteral("<p colr=\"red\">"));
        QCOMPARE(l->currentItem(), l->topLevelItem(1));
        // Shift reverses the direction: from row 1 back to row 0.
        QTest::keyClick(l, Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(rtf.selText(), QStringLiteral("<div id=\"a\">"));
    }

    void switchedOffShowsNothing() {
        // Replaces what init() stored, and has to come before startMain() for the new window to
        // start with validation off.
        editor::EditingSettings::AllOff().Write();
        auto w = startMain();
        frmDocument* doc = w->activeDocument();
        QSignalSpy started(doc->Validation, &DocumentValidation::checkStarted);
        doc->rtfText->setText(Page);
        w->findChild<QAction*>(QStringLiteral("mnuViewProblems"))->trigger();
        // An absent signal cannot be waited for, so the test outlasts the quiet period by 200 ms;
        // a check due after the edit would have started by then.
        QTest::qWait(DocumentValidation::QuietMs + 200);
        QCOMPARE(started.size(), 0);
        QVERIFY(!count(*w)->isVisible());
        QCOMPARE(list(*w)->topLevelItemCount(), 0);
        // The editor's own marks are tested too, as an empty list alone would not show that the
        // text is left unmarked.
        QVERIFY(doc->rtfText->marks(platform::RichTextBox::MarkLayer::Problems).isEmpty());
    }
};

NORDIG_TEST_MAIN(TestProblems)
#include "tst_problems.moc"
