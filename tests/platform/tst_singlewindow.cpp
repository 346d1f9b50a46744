// The one-at-a-time holder of modeless windows: asked again it brings back the open window, and
// every way of closing one lets go of it at once, so the next show makes a new window.

#include "TestMain.h"
#include "platform/SingleWindow.h"

#include <QLineEdit>
#include <memory>

using platform::SingleWindow;

class TestSingleWindow : public QObject {
    Q_OBJECT
private slots:
    void askedAgainBringsBackTheOpenOne();
    void everyCloseLetsGo_data();
    void everyCloseLetsGo();
};

namespace {

// A window as the program's are: deleted once closed, with a box to type in.
QDialog* makeWindow(int* made) {
    auto* w = new QDialog(nullptr, Qt::Tool);
    w->setAttribute(Qt::WA_DeleteOnClose);
    new QLineEdit(w);
    ++*made;
    return w;
}

} // namespace

void TestSingleWindow::askedAgainBringsBackTheOpenOne() {
    SingleWindow<QDialog> one;
    int made = 0;
    bool created = false;
    QCOMPARE(one.current(), nullptr);
    QPointer<QDialog> first = one.show([&] { return makeWindow(&made); }, &created);
    QVERIFY(created);
    QVERIFY(first->isVisible());
    QCOMPARE(one.current(), first.data());
    first->findChild<QLineEdit*>()->setText("kept");

    QCOMPARE(one.show([&] { return makeWindow(&made); }, &created), first.data());
    QVERIFY(!created);
    QCOMPARE(made, 1);
    QCOMPARE(first->findChild<QLineEdit*>()->text(), QString("kept"));
    delete first;
}

void TestSingleWindow::everyCloseLetsGo_data() {
    QTest::addColumn<QString>("how");
    for (const char* how :
         {"close", "Escape", "accept", "reject", "hidden, then closed", "deleted"})
        QTest::newRow(how) << how;
}

void TestSingleWindow::everyCloseLetsGo() {
    QFETCH(QString, how);
    SingleWindow<QDialog> one;
    int made = 0;
    QPointer<QDialog> first = one.show([&] { return makeWindow(&made); });
    if (how == "close") {
        first->close();
    } else if (how == "Escape") {
        QTest::keyClick(first->findChild<QLineEdit*>(), Qt::Key_Escape);
    } else if (how == "accept") {
        first->accept();
    } else if (how == "reject") {
        first->reject();
    } else if (how == "hidden, then closed") {
        first->hide();
        QCOMPARE(one.current(), first.data());
        first->close();
    } else {
        delete first;
    }
    // Gone at once, before the deferred delete.
    QCOMPARE(one.current(), nullptr);

    bool created = false;
    std::unique_ptr<QDialog> second(one.show([&] { return makeWindow(&made); }, &created));
    QVERIFY(created);
    QCOMPARE(made, 2);
    QVERIFY(second.get() != first.data());
    // The first one's end does not take the second one with it.
    if (first) first->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QCOMPARE(one.current(), second.get());
}

NORDIG_TEST_MAIN(TestSingleWindow)
#include "tst_singlewindow.moc"
