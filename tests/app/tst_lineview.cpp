// Lines as the main window shows them: View > Line Numbers in every document window.

#include "TestMain.h"
#include "app/ShellSupport.h"
#include "platform/LineNumberArea.h"
#include "platform/RichTextBox.h"

using namespace shell;

class TestLineView : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lineNumbersInEveryWindow();
};

void TestLineView::init() {
    clearSettings();
}

void TestLineView::cleanup() {
    closeChooser();
    platform::setDialogResponder({});
}

void TestLineView::lineNumbersInEveryWindow() {
    auto w = startMain();
    w->NewDocument();
    closeChooser();
    QAction* item = w->findChild<QAction*>("mnuViewLineNumbers");
    QVERIFY(item->isCheckable());
    QVERIFY(item->isChecked());
    struct Seen {
        QRect geometry;
        int textLeft;
        int margin;
    };
    QList<Seen> shown;
    for (frmDocument* doc : w->documents()) {
        QVERIFY(!doc->LineNumbers->isHidden());
        QVERIFY(doc->LineNumbers->isVisible());
        QCOMPARE(doc->rtfText->leftMargin(), doc->LineNumbers->areaWidth());
        shown << Seen{doc->rtfText->geometry(), doc->rtfText->viewport()->x(),
                      doc->rtfText->rightMargin()};
    }

    item->trigger();
    QVERIFY(!item->isChecked());
    const QList<frmDocument*> docs = w->documents();
    QCOMPARE(docs.size(), 2);
    for (int i = 0; i < docs.size(); ++i) {
        frmDocument* doc = docs.at(i);
        QVERIFY(doc->LineNumbers->isHidden());
        QCOMPARE(doc->rtfText->leftMargin(), 0);
        // The text starts where the gutter did; the control and its wrapping width stay.
        QCOMPARE(doc->rtfText->viewport()->x(),
                 shown.at(i).textLeft - doc->LineNumbers->areaWidth());
        QCOMPARE(doc->rtfText->geometry(), shown.at(i).geometry);
        QCOMPARE(doc->rtfText->rightMargin(), shown.at(i).margin);
    }
    // A window opened while the item is off shows none either, until it is on again.
    w->NewDocument();
    closeChooser();
    QVERIFY(w->activeDocument()->LineNumbers->isHidden());
    QCOMPARE(w->activeDocument()->rtfText->leftMargin(), 0);
    item->trigger();
    QVERIFY(item->isChecked());
    for (frmDocument* doc : w->documents()) {
        QVERIFY(doc->LineNumbers->isVisible());
        QCOMPARE(doc->rtfText->leftMargin(), doc->LineNumbers->areaWidth());
    }
}

NORDIG_TEST_MAIN(TestLineView)
#include "tst_lineview.moc"
