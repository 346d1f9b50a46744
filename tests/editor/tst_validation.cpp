// Checking the page as it is typed: Tidy's problems found and not found, their places in the
// control's lines, the check off the user-interface thread with stale results dropped, F8 and
// Shift+F8, and the switch.

#include "TestMain.h"
#include "app/Skeleton.h"
#include "editor/DocumentValidation.h"
#include "editor/Validation.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"

#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

using editor::CheckPage;
using editor::DocumentValidation;
using editor::Problem;
using Layer = platform::RichTextBox::MarkLayer;

namespace {

QString page(const QString& body) {
    return QStringLiteral("<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<title>T</title>\r\n"
                          "</head>\r\n<body>\r\n") +
           body + QStringLiteral("\r\n</body>\r\n</html>\r\n");
}

// What each problem is about, as the text reads there.
QStringList marked(const QString& text, const QList<Problem>& problems) {
    QStringList out;
    for (const Problem& p : problems)
        out << text.mid(p.offset, p.length);
    return out;
}

// A document window with the check on, holding text, once its check has come back.
struct CheckedWindow {
    frmDocument doc;
    explicit CheckedWindow(const QString& text) {
        doc.Editing.validate = true;
        doc.resize(700, 500);
        QSignalSpy done(doc.Validation, &DocumentValidation::checkFinished);
        doc.rtfText->setText(text);
        if (!done.wait(10000)) qWarning("no check came back");
    }
};

} // namespace

class TestValidation : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { DocumentValidation::beforeCheck = nullptr; }

    void problemsFound_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages"); // each a part of one message, in order
        QTest::addColumn<QStringList>("about");
        QTest::addColumn<bool>("error"); // the first one
        QTest::newRow("missing closing tag")
            << page("<div class=\"a\">\r\n<p>text</p>") << QStringList{"missing </div>"}
            << QStringList{"<div class=\"a\">"} << false;
        QTest::newRow("unknown attribute") << page("<p>one</p>\r\n<p colr=\"red\" id=\"x\">two</p>")
                                           << QStringList{"proprietary attribute \"colr\""}
                                           << QStringList{"<p colr=\"red\" id=\"x\">"} << false;
        QTest::newRow("stray closing tag")
            << page("<p>one</p></span>") << QStringList{"discarding unexpected </span>"}
            << QStringList{"</span>"} << false;
        QTest::newRow("unknown element")
            << page("<p><zork>x</zork></p>")
            << QStringList{"<zork> is not recognized", "discarding unexpected <zork>",
                           "discarding unexpected </zork>"}
            << QStringList{"<zork>", "<zork>", "</zork>"} << true;
    }
    void problemsFound() {
        QFETCH(QString, text);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, about);
        QFETCH(bool, error);
        const QList<Problem> found = CheckPage(text);
        QCOMPARE(found.size(), messages.size());
        for (int i = 0; i < found.size(); ++i)
            QVERIFY2(found.at(i).message.contains(messages.at(i)), qPrintable(found.at(i).message));
        QCOMPARE(found.constFirst().error, error);
        QCOMPARE(marked(text, found), about);
    }

    void acceptedPagesHaveNoProblems_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("custom elements")
            << page("<my-card id=\"c\"><div>block</div><p>para</p></my-card>\r\n"
                    "<x-list><x-item>k</x-item></x-list>\r\n<app-shell data-x=\"1\"></app-shell>");
        // Tidy calls them proprietary under this doctype.
        QTest::newRow("custom elements, upper-case doctype")
            << QStringLiteral("<!DOCTYPE HTML>\n<html lang=\"en\">\n<head>\n<title>T</title>\n"
                              "</head>\n<body>\n<nav aria-label=\"Contents\">\n"
                              "<my-box class=\"a\"></my-box>\n</nav>\n</body>\n</html>\n");
        QTest::newRow("HTML5 elements and attributes")
            << page("<main><article><header><h1>h</h1></header>\r\n"
                    "<figure><img src=\"a.png\" alt=\"a\"><figcaption>c</figcaption></figure>\r\n"
                    "<time datetime=\"2020-01-01\">t</time><details><summary>s</summary>d"
                    "</details>\r\n<section><nav><a href=\"#\">n</a></nav></section>"
                    "<aside>a</aside><footer>f</footer></article></main>\r\n"
                    "<video controls><source src=\"a.mp4\" type=\"video/mp4\"></video>"
                    "<canvas id=\"c\"></canvas>\r\n<form><input type=\"email\" required "
                    "placeholder=\"e\"><output>o</output></form><template><p>t</p></template>"
                    "\r\n<div></div><span class=\"icon\"></span><dialog open>d</dialog>");
        // The program's own new-document skeleton is a sound HTML 4.0 page.
        QTest::newRow("the skeleton") << app::SkeletonText();
    }
    void acceptedPagesHaveNoProblems() {
        QFETCH(QString, text);
        const QList<Problem> found = CheckPage(text);
        QStringList said;
        for (const Problem& p : found)
            said << QStringLiteral("%1:%2 %3").arg(p.line).arg(p.column).arg(p.message);
        QVERIFY2(found.isEmpty(), qPrintable(said.join(u'\n')));
    }

    // Tidy's lines and columns: tabs to its stops, a code point a column, a lone CR a break and
    // the character after it a plain column (as Tidy reads it back).
    void tidyPositions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("offset");
        const QString t =
            QStringLiteral("a\r\n\t\tx\tab<u>\n\U0001F600\u2028\u00e9<i>\r\t<b>\r\r<s>");
        QTest::newRow("second line after CR LF") << t << 2 << 1 << 3;
        QTest::newRow("after tab stops") << t << 2 << 27 << 9;
        QTest::newRow("a surrogate pair is one column") << t << 3 << 4 << 17;
        QTest::newRow("tab after a lone CR is one column") << t << 4 << 2 << 22;
        QTest::newRow("CR after a lone CR is no break") << t << 5 << 2 << 27;
        QTest::newRow("past the end") << t << 9 << 1 << int(t.size());
    }
    void tidyPositions() {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, offset);
        QCOMPARE(editor::TidyPositionToOffset(text, line, column), offset);
    }

    // The same places as Tidy gives them for a real page, checked through the control.
    void marksLieOnTheTagsInTheControl() {
        const QString text =
            page(QStringLiteral("\t\tx\tab<span\tfoo=\"1\">a</span>\r\n\U0001F600\u00e9<i z=1>q</i>"
                                "\r\n\t<div>\r\n<b>b</b>"));
        CheckedWindow w(text);
        platform::RichTextBox& rtf = *w.doc.rtfText;
        const QStringList about = {"<span\tfoo=\"1\">", "<i z=1>", "<div>"};
        QStringList inControl;
        const auto marks = rtf.marks(Layer::Problems);
        for (const auto& m : marks) {
            inControl << rtf.textRange(rtf.toOffset(m.cursor.selectionStart()),
                                       rtf.toOffset(m.cursor.selectionEnd()) -
                                           rtf.toOffset(m.cursor.selectionStart()));
            QCOMPARE(m.format.underlineStyle(), QTextCharFormat::WaveUnderline);
        }
        QCOMPARE(inControl, about);
        QCOMPARE(w.doc.Validation->problems().size(), 3);
        QCOMPARE(w.doc.Validation->warningCount(), 3);
    }

    // Every kind of line break the control keeps, with problems between them: each place is
    // the control's own position of the problem's offset.
    void placesAreTheControlsPositions() {
        const QString breaks[] = {"\r\n", "\n", "\r", "\r\n\r\n", "\u2029"};
        QString body;
        for (int i = 0; i < 40; ++i)
            body += QStringLiteral("<b k%1=1>\u2028x</b>").arg(i) + breaks[i % 5];
        CheckedWindow w(page(body));
        const platform::RichTextBox& rtf = *w.doc.rtfText;
        const DocumentValidation& v = *w.doc.Validation;
        QCOMPARE(v.problems().size(), 40);
        for (int i = 0; i < 40; ++i) {
            const Problem& p = v.problems().at(i);
            QCOMPARE(v.placeOf(i), std::pair(rtf.toDocPosition(p.offset),
                                             rtf.toDocPosition(p.offset + p.length)));
            QCOMPARE(rtf.textRange(p.offset, p.length), QStringLiteral("<b k%1=1>").arg(i));
        }
    }

    // A check that took long (a long page) waits for a pause of twice its time before the
    // next, so that the page is not checked over and over while the user types; a quick one
    // brings the short pause back.
    void aLongCheckWaitsForALongerPause() {
        DocumentValidation::beforeCheck = [] { QThread::msleep(400); };
        CheckedWindow w(page("<p>x</p>"));
        DocumentValidation& v = *w.doc.Validation;
        QVERIFY2(v.quietMs() >= 800, qPrintable(QString::number(v.quietMs())));
        QVERIFY(v.quietMs() <= DocumentValidation::MaxQuietMs);
        DocumentValidation::beforeCheck = nullptr;
        QSignalSpy started(&v, &DocumentValidation::checkStarted);
        QSignalSpy done(&v, &DocumentValidation::checkFinished);
        platform::RichTextBox& rtf = *w.doc.rtfText;
        rtf.setSelStart(rtf.text().indexOf("x"));
        QTest::keyClick(&rtf, Qt::Key_Y);
        QElapsedTimer sinceTyping;
        sinceTyping.start();
        QVERIFY(started.wait(5000));
        QVERIFY2(sinceTyping.elapsed() >= 800 * 9 / 10,
                 qPrintable(QString::number(sinceTyping.elapsed())));
        QVERIFY(done.wait(5000));
        QCOMPARE(v.quietMs(), DocumentValidation::QuietMs);
    }

    void checkRunsOffTheInterfaceThreadAfterTypingStops() {
        QThread* checkingThread = nullptr;
        DocumentValidation::beforeCheck = [&checkingThread] {
            checkingThread = QThread::currentThread();
        };
        CheckedWindow w(page("<p>x</p>"));
        QVERIFY(checkingThread && checkingThread != QThread::currentThread());
        QVERIFY(w.doc.Validation->problems().isEmpty());

        QSignalSpy started(w.doc.Validation, &DocumentValidation::checkStarted);
        QSignalSpy done(w.doc.Validation, &DocumentValidation::checkFinished);
        platform::RichTextBox& rtf = *w.doc.rtfText;
        rtf.setSelStart(rtf.text().indexOf("<p>"));
        for (const char c : QByteArray("<div>"))
            if (c) QTest::keyClick(&rtf, c);
        QElapsedTimer sinceTyping;
        sinceTyping.start();
        QTest::qWait(50);
        QCOMPARE(started.size(), 0); // not while the keys come
        QVERIFY(started.wait(5000));
        // The timer may fire a little early.
        QVERIFY(sinceTyping.elapsed() >= DocumentValidation::QuietMs * 9 / 10);
        QVERIFY(done.wait(5000));
        QCOMPARE(started.size(), 1);
        QCOMPARE(done.constFirst().constFirst().toBool(), true);
        QCOMPARE(w.doc.Validation->problems().size(), 1);
        QVERIFY(w.doc.Validation->problems().constFirst().message.contains("missing </div>"));
    }

    // An edit made while a check runs: that check's result is of an older text and is dropped;
    // the next check, of the text as it now is, shows.
    void staleResultDropped() {
        QSemaphore hold, entered;
        DocumentValidation::beforeCheck = [&] {
            entered.release();
            hold.acquire();
        };
        frmDocument doc;
        doc.Editing.validate = true;
        QSignalSpy done(doc.Validation, &DocumentValidation::checkFinished);
        QList<qsizetype> shown; // the number of problems each result showed
        connect(doc.Validation, &DocumentValidation::problemsChanged, this,
                [&] { shown << doc.Validation->problems().size(); });
        platform::RichTextBox& rtf = *doc.rtfText;
        const QString broken = page("<div>\r\n<p>x</p>");
        rtf.setText(broken);
        // The check of the broken text is under way.
        QTRY_VERIFY(doc.Validation->checking());
        QVERIFY(entered.tryAcquire(1, 5000));
        // The user closes the div meanwhile.
        rtf.setSelStart(broken.indexOf("\r\n</body>"));
        for (const char c : QByteArray("</div>"))
            if (c) QTest::keyClick(&rtf, c);
        hold.release();
        QVERIFY(done.wait(5000));
        QCOMPARE(done.constFirst().constFirst().toBool(), false);
        QVERIFY(doc.Validation->problems().isEmpty());
        QVERIFY(rtf.marks(Layer::Problems).isEmpty());
        // The newer text is checked in its turn.
        DocumentValidation::beforeCheck = nullptr;
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 5000);
        QCOMPARE(done.at(1).constFirst().toBool(), true);
        QVERIFY(doc.Validation->problems().isEmpty());
        QCOMPARE(shown, QList<qsizetype>{0}); // the broken text's problem never showed
    }

    void f8GoesFromProblemToProblem() {
        const QString text = page("<p foo=\"1\">a</p>\r\n<p>b</p>\r\n<div>\r\n<p bar=\"2\">c</p>");
        CheckedWindow w(text);
        platform::RichTextBox& rtf = *w.doc.rtfText;
        w.doc.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.doc));
        QCOMPARE(w.doc.Validation->problems().size(), 3);
        rtf.setFocus();
        rtf.setSelStart(0);
        const QStringList forward = {"<p foo=\"1\">", "<div>", "<p bar=\"2\">", "<p foo=\"1\">"};
        for (const QString& expected : forward) {
            QTest::keyClick(&rtf, Qt::Key_F8);
            QCOMPARE(rtf.selText(), expected);
        }
        QTest::keyClick(&rtf, Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(rtf.selText(), QStringLiteral("<p bar=\"2\">"));
        QTest::keyClick(&rtf, Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(rtf.selText(), QStringLiteral("<div>"));
        // From a caret between problems: the next one after it, or the one before it.
        rtf.setSelStart(text.indexOf("<p>b"));
        QTest::keyClick(&rtf, Qt::Key_F8);
        QCOMPARE(rtf.selText(), QStringLiteral("<div>"));
        rtf.setSelStart(text.indexOf("<p>b"));
        QTest::keyClick(&rtf, Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(rtf.selText(), QStringLiteral("<p foo=\"1\">"));
        // The places follow edits made since the check.
        rtf.setSelStart(0);
        rtf.setSelText(QStringLiteral("<!-- x -->"));
        QTest::keyClick(&rtf, Qt::Key_F8);
        QCOMPARE(rtf.selText(), QStringLiteral("<p foo=\"1\">"));
    }

    // A long page's problems: only those near what shows are underlined, and the places of the
    // others follow edits all the same.
    void longPageMarksWhatShowsAndFollowsEdits() {
        QString body;
        for (int i = 0; i < 400; ++i)
            body += QStringLiteral("<p n%1=\"x\">line %1</p>\r\n").arg(i);
        CheckedWindow w(page(body));
        platform::RichTextBox& rtf = *w.doc.rtfText;
        w.doc.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.doc));
        QCOMPARE(w.doc.Validation->problems().size(), 400);
        const qsizetype marked = rtf.marks(Layer::Problems).size();
        QVERIFY2(marked > 0 && marked < 200, qPrintable(QString::number(marked)));
        // An edit above every problem, then to one far down, then back up.
        rtf.setSelStart(0);
        rtf.setSelText(QStringLiteral("<!-- a comment -->\r\n"));
        rtf.setSelStart(rtf.text().indexOf(QStringLiteral("line 349<")));
        QTest::keyClick(&rtf, Qt::Key_F8);
        QCOMPARE(rtf.selText(), QStringLiteral("<p n350=\"x\">"));
        // What shows now is underlined, and what scrolled away no longer.
        auto markedAt = [&](int offset) {
            const auto marks = rtf.marks(Layer::Problems);
            const int position = rtf.toDocPosition(offset);
            return std::any_of(marks.begin(), marks.end(), [&](const auto& m) {
                return m.cursor.selectionStart() == position;
            });
        };
        QVERIFY2(rtf.marks(Layer::Problems).size() < 200,
                 qPrintable(QString::number(rtf.marks(Layer::Problems).size())));
        QVERIFY(markedAt(rtf.selStart()));
        QVERIFY(!markedAt(rtf.text().indexOf(QStringLiteral("<p n0="))));
        // Scrolled to the end, the last ones are underlined.
        rtf.verticalScrollBar()->setValue(rtf.verticalScrollBar()->maximum());
        QTRY_VERIFY(markedAt(rtf.text().indexOf(QStringLiteral("<p n399="))));
        QTest::keyClick(&rtf, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&rtf, Qt::Key_F8);
        QCOMPARE(rtf.selText(), QStringLiteral("<p n0=\"x\">"));
        QTest::keyClick(&rtf, Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(rtf.selText(), QStringLiteral("<p n399=\"x\">"));
        // Hundreds of keys between two readings, in a line with problems before and after it
        // (after the check that follows the first key, which splits the lines held together).
        rtf.setSelStart(rtf.text().indexOf(QStringLiteral("line 200<")));
        QSignalSpy checked(w.doc.Validation, &DocumentValidation::checkFinished);
        QTest::keyClick(&rtf, Qt::Key_Z);
        QTRY_VERIFY_WITH_TIMEOUT(!checked.isEmpty(), 10000);
        for (int i = 0; i < 300; ++i)
            QTest::keyClick(&rtf, i % 3 == 2 ? Qt::Key_Backspace : Qt::Key_Z);
        QTest::keyClick(&rtf, Qt::Key_F8);
        QCOMPARE(rtf.selText(), QStringLiteral("<p n201=\"x\">"));
        QTest::keyClick(&rtf, Qt::Key_F8, Qt::ShiftModifier);

        QCOMPARE(rtf.selText(), QStringLiteral("<p n200=\"x\">"));
    }

    void switchOffChecksNothing() {
        frmDocument doc; // the tests start with every aid off
        QVERIFY(!doc.Editing.validate);
        QSignalSpy started(doc.Validation, &DocumentValidation::checkStarted);
        doc.rtfText->setText(page("<div>"));
        QTest::keyClick(doc.rtfText, Qt::Key_A);
        QTest::qWait(DocumentValidation::QuietMs + 200);
        QCOMPARE(started.size(), 0);
        QVERIFY(doc.Validation->problems().isEmpty());
        QVERIFY(doc.rtfText->marks(Layer::Problems).isEmpty());

        // Switched off once problems show: the next edit takes them away.
        CheckedWindow w(page("<div>"));
        QCOMPARE(w.doc.rtfText->marks(Layer::Problems).size(), 1);
        w.doc.Editing.validate = false;
        QTest::keyClick(w.doc.rtfText, Qt::Key_A);
        QVERIFY(w.doc.Validation->problems().isEmpty());
        QVERIFY(w.doc.rtfText->marks(Layer::Problems).isEmpty());
    }
};

NORDIG_TEST_MAIN(TestValidation)
#include "tst_validation.moc"
