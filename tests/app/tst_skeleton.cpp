// The new-document skeleton: its exact text and the nine whole-text writes that build it.

#include "TestMain.h"
#include "app/Skeleton.h"
#include "platform/RichTextBox.h"

#include <QLineEdit>
#include <QStringList>

namespace {
// A real rich text box that records how the skeleton reaches it.
class RecordingBox : public platform::RichTextBox {
public:
    // Holds one full copy of the text per setText call, in call order, so a test can look at the
    // intermediate states as well as the final one.
    QStringList writes;
    int otherCalls = 0; // anything that would move the caret, colour or edit piecewise

    void setText(const QString& t) override {
        writes << t;
        // Forwarding to the base keeps the control's real content in step with the log, which lets
        // the tests read text() and textLength() afterwards.
        RichTextBox::setText(t);
    }
    void setSelStart(int o) override {
        ++otherCalls;
        RichTextBox::setSelStart(o);
    }
    void setSelLength(int l) override {
        ++otherCalls;
        RichTextBox::setSelLength(l);
    }
    void setSelText(const QString& t) override {
        ++otherCalls;
        RichTextBox::setSelText(t);
    }
    void setSelColor(int c) override {
        ++otherCalls;
        RichTextBox::setSelColor(c);
    }
    void setColoring(bool on) override {
        ++otherCalls;
        RichTextBox::setColoring(on);
    }
};
} // namespace

class TestSkeleton : public QObject {
    Q_OBJECT

private slots:
    void exactText();
    void lines_data();
    void lines();
    void nineWholeTextWrites();
    void replacesEarlierText();
    void focusesTheControl();
};

void TestSkeleton::exactText() {
    const QString s = app::SkeletonText();
    QCOMPARE(s.size(), 210);
    QCOMPARE(s.count(QStringLiteral("\r\n")), 15);
    // No line break other than CR LF.
    QCOMPARE(s.count(u'\r'), 15);
    QCOMPARE(s.count(u'\n'), 15);
    // The offsets pin the layout between the tags: 178 + 6 for "<body>" + 4 line ends of 2
    // characters = 192, and two closing lines of 9 characters each then reach 210.
    QCOMPARE(s.indexOf(QStringLiteral("<body>")), 178);
    QCOMPARE(s.indexOf(QStringLiteral("</body>")), 192);
    QVERIFY(s.endsWith(QStringLiteral("</html>\r\n")));
    // Equal first and last positions rule out a second occurrence of the word.
    QCOMPARE(s.indexOf(QStringLiteral("Untitled")), s.lastIndexOf(QStringLiteral("Untitled")));
}

void TestSkeleton::lines_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("content");
    const QStringList expected = {
        "<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.0 Transitional//EN' > ",
        "",
        "<!--X- Created with Nordig HTML Editor 1.02 -X--> ",
        "",
        "<html>",
        "<head>",
        "    <title>Untitled</title>",
        "</head>",
        "",
        "<body>",
        "",
        "",
        "",
        "</body>",
        "</html>",
        "",
    };
    // Rows are numbered from 1, so lines() subtracts 1 to index the split text.
    for (int i = 0; i < expected.size(); ++i)
        QTest::addRow("line %d", i + 1) << i + 1 << expected.at(i);
}

void TestSkeleton::lines() {
    QFETCH(int, line);
    QFETCH(QString, content);
    const QStringList got = app::SkeletonText().split(QStringLiteral("\r\n"));
    // 15 separators give 16 parts. The last part is empty because the text ends with a line break,
    // which is why the expected list ends with an empty entry.
    QCOMPARE(got.size(), 16);
    QCOMPARE(got.at(line - 1), content);
}

void TestSkeleton::nineWholeTextWrites() {
    RecordingBox rtf;
    app::WriteSkeleton(rtf);
    const QStringList pieces = {
        "<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.0 Transitional//EN' > \r\n\r\n",
        "<!--X- Created with Nordig HTML Editor 1.02 -X--> \r\n\r\n",
        "<html>\r\n",
        "<head>\r\n",
        "    <title>Untitled</title>\r\n",
        "</head>\r\n\r\n",
        "<body>\r\n\r\n\r\n\r\n",
        "</body>\r\n",
        "</html>\r\n",
    };
    // QCOMPARE leaves the function on failure, so a wrong count stops here before the loop indexes
    // writes.
    QCOMPARE(rtf.writes.size(), 9);
    QString expected;
    for (int i = 0; i < 9; ++i) {
        // Each write replaces the whole text, so it must repeat everything before it: the first is
        // 68 characters, the second 68 + 54 = 122, and the ninth 210.
        expected += pieces.at(i);
        QCOMPARE(rtf.writes.at(i), expected);
    }
    QCOMPARE(rtf.text(), app::SkeletonText());
    QCOMPARE(rtf.textLength(), 210);
    // Only whole-text writes: no caret moves, no colouring, no piecewise inserts.
    QCOMPARE(rtf.otherCalls, 0);
}

void TestSkeleton::replacesEarlierText() {
    RecordingBox rtf;
    rtf.setText(QStringLiteral("old text\r\nthat must go"));
    // Drops the record of the seeding call, so that first() below is the skeleton's own first
    // write.
    rtf.writes.clear();
    app::WriteSkeleton(rtf);
    QVERIFY(!rtf.writes.first().contains(QStringLiteral("old")));
    QCOMPARE(rtf.text(), app::SkeletonText());
}

void TestSkeleton::focusesTheControl() {
    // The window owns both child widgets and deletes them when it goes out of scope.
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* rtf = new platform::RichTextBox(&window);
    rtf->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    // A widget reports focus only while its window is active, so the focus checks have to wait for
    // this.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus starts on another widget, so the later check proves that WriteSkeleton moved it.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    app::WriteSkeleton(*rtf);
    // Checked without polling: focus must already have moved when WriteSkeleton returns.
    QVERIFY(rtf->hasFocus());
    QCOMPARE(rtf->text(), app::SkeletonText());
}

NORDIG_TEST_MAIN(TestSkeleton)
#include "tst_skeleton.moc"
