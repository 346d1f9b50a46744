// What a typed key repaints: the text control and, of the rest of the window, at most the line
// and column in the status bar. Every other widget painted for a key is time taken from typing.

#include "../app/ShellSupport.h"
#include "TestMain.h"
#include "platform/LineNumberArea.h"
#include "platform/RichTextBox.h"

#include <QLabel>
#include <QPaintEvent>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>

namespace {

struct PaintLog : QObject {
    bool on = false;
    QStringList painted;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (on && e->type() == QEvent::Paint) {
            QStringList rects;
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                rects << QStringLiteral("%1,%2 %3x%4")
                             .arg(r.x())
                             .arg(r.y())
                             .arg(r.width())
                             .arg(r.height());
            painted << QStringLiteral("%1/%2 [%3]")
                           .arg(o->metaObject()->className(), o->objectName(), rects.join(u' '));
            widgets << static_cast<QWidget*>(o);
        }
        return false;
    }
    QList<QWidget*> widgets;
};

// The main window with the aids off, its document holding the text.
std::unique_ptr<frmMain> mainWithText(const QString& text) {
    shell::clearSettings();
    auto main = shell::startMain();
    shell::closeChooser();
    main->activeDocument()->rtfText->setText(text);
    return main;
}

} // namespace

class TestRepaint : public QObject {
    Q_OBJECT
private slots:
    void typedKeyRepaintsOnlyTheText_data();
    void typedKeyRepaintsOnlyTheText();
    void colourChangesReachTheScreen();
    void typedTextIsPaintedBeforeTheCaretPanel();
};

void TestRepaint::typedKeyRepaintsOnlyTheText_data() {
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("lineNumbers");
    QTest::newRow("small page") << 1 << false;
    QTest::newRow("small page, line numbers") << 1 << true;
    QTest::newRow("large page, line numbers") << 2000 << true;
}

void TestRepaint::typedKeyRepaintsOnlyTheText() {
    QFETCH(int, copies);
    QFETCH(bool, lineNumbers);
    shell::clearSettings();
    auto main = shell::startMain();
    shell::closeChooser();
    frmDocument* doc = main->activeDocument();
    QVERIFY(doc);
    platform::RichTextBox* rtf = doc->rtfText;
    QString page;
    for (int i = 0; i < copies; ++i)
        page += QStringLiteral("<p class=\"x\">Some text <b>here</b></p>\r\n<!-- a note -->\r\n");
    rtf->setText(page);
    doc->LineNumbers->setVisible(lineNumbers);
    rtf->setFocus();
    rtf->setSelStart(rtf->textLength() / 2);
    QTest::qWait(50);

    const QLabel* caret =
        main->sbStatusBar()->findChild<QLabel*>(QStringLiteral("sbStatusBarPanel1"));
    PaintLog log;
    qApp->installEventFilter(&log);
    // The first key after a move may change more (the tag list follows the caret); the ones
    // after it are the typing a user does.
    QTest::keyClick(rtf, 'a');
    QTest::qWait(30);
    log.on = true;
    for (char c : {'b', 'c', 'd'}) {
        QTest::keyClick(rtf, c);
        QTest::qWait(30);
    }
    log.on = false;
    qApp->removeEventFilter(&log);

    QStringList outside;
    for (qsizetype i = 0; i < log.widgets.size(); ++i) {
        const QWidget* w = log.widgets[i];
        if (w == rtf->viewport() || w == caret) continue;
        if (lineNumbers && w == doc->LineNumbers) continue;
        outside << log.painted[i];
    }
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
    QVERIFY(log.widgets.contains(rtf->viewport()));
}

// Repainting less must not mean missing a change: what the window shows (its backing store, not
// a fresh rendering) follows a colour change, its undo and the caret moving off the line.
void TestRepaint::colourChangesReachTheScreen() {
    auto main = mainWithText(QStringLiteral("MMMMMMMM MMMMMMMM\r\nMMMMMMMM\r\n"));
    platform::RichTextBox* rtf = main->activeDocument()->rtfText;
    QTest::qWait(50);
    auto reds = [&] {
        const QImage shown = main->windowHandle()->screen()->grabWindow(main->winId()).toImage();
        const QRect area(rtf->viewport()->mapTo(main.get(), QPoint()), rtf->viewport()->size());
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                n += c.red() > 180 && c.green() < 80 && c.blue() < 80;
            }
        return n;
    };
    QCOMPARE(reds(), 0);
    rtf->setSelStart(9);
    rtf->setSelLength(8);
    rtf->setSelColor(platform::colorNumber(255, 0, 0));
    rtf->setSelStart(0);
    QTest::qWait(50);
    QVERIFY(reds() > 0);
    rtf->undo();
    QTest::qWait(50);
    QCOMPARE(reds(), 0);
    rtf->redo();
    QTest::qWait(50);
    QVERIFY(reds() > 0);
}

// A key's text goes to the screen in a paint of its own; the caret's line and column follow in
// the next, so that their layout and drawing do not hold the text up.
void TestRepaint::typedTextIsPaintedBeforeTheCaretPanel() {
    auto main = mainWithText(QStringLiteral("<p>one</p>\r\n<p>two</p>\r\n"));
    platform::RichTextBox* rtf = main->activeDocument()->rtfText;
    rtf->setFocus();
    rtf->setSelStart(5);
    QTest::keyClick(rtf, 'a');
    QTest::qWait(50);
    const QLabel* caret =
        main->sbStatusBar()->findChild<QLabel*>(QStringLiteral("sbStatusBarPanel1"));
    QCOMPARE(caret->text(), QStringLiteral("Ln 1, Col 7    UTF-8"));

    // Which of the window's paint requests each widget was painted in.
    struct Requests : QObject {
        QWidget* window = nullptr;
        int count = 0;
        QHash<const QObject*, int> paintedIn;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (o == window && e->type() == QEvent::UpdateRequest) ++count;
            if (e->type() == QEvent::Paint && !paintedIn.contains(o)) paintedIn[o] = count;
            return false;
        }
    } requests;
    requests.window = main.get();
    qApp->installEventFilter(&requests);
    QTest::keyClick(rtf, Qt::Key_B);
    QTRY_COMPARE(caret->text(), QStringLiteral("Ln 1, Col 8    UTF-8"));
    QTRY_VERIFY(requests.paintedIn.contains(caret));
    qApp->removeEventFilter(&requests);
    QVERIFY(requests.paintedIn.contains(rtf->viewport()));
    QVERIFY2(requests.paintedIn[rtf->viewport()] < requests.paintedIn[caret],
             qPrintable(QStringLiteral("text in request %1, panel in %2")
                            .arg(requests.paintedIn[rtf->viewport()])
                            .arg(requests.paintedIn[caret])));
    QCOMPARE(rtf->text(), QStringLiteral("<p>onabe</p>\r\n<p>two</p>\r\n"));
}

NORDIG_TEST_MAIN(TestRepaint)
#include "tst_repaint.moc"
