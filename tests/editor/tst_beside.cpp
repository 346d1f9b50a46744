// The preview beside the source: View > Preview Beside and Ctrl+Shift+P split the window, the
// page follows the typing (keeping its scroll position) and the caret (its element in view and
// outlined), a click in the page puts the caret at the element's opening tag, the page can be
// laid out at fixed widths, and the View tab and F12 work as before. The real engine throughout.

#include "PreviewEngine.h"
#include "TestMain.h"
#include "app/ShellSupport.h"
#include "editor/MarkupIndex.h"
#include "editor/Preview.h"
#include "editor/PreviewBeside.h"
#include "editor/PreviewElements.h"
#include "platform/RichTextBox.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace shell;
using editor::PreviewBeside;

namespace {

// Milliseconds, as an upper limit only: each wait ends as soon as its condition holds, so a
// generous value costs time only when something fails.
const int kLoadTimeout = 30000;

// Runs a script in the page's own world and waits for its result.
QVariant evalJs(QWebEngineView* view, const QString& script) {
    // The result and the flag are shared with the callback, which holds its own references. If the
    // wait below gives up first, a callback that comes later still writes to live storage.
    auto result = std::make_shared<QVariant>();
    auto done = std::make_shared<bool>(false);
    view->page()->runJavaScript(script, [result, done](const QVariant& v) {
        *result = v;
        *done = true;
    });
    // A timeout comes back as a text, so a comparison in a test fails with a readable value
    // instead of an empty one.
    if (!QTest::qWaitFor([&] { return *done; }, kLoadTimeout))
        return QStringLiteral("<script timed out>");
    return *result;
}

// A page of numbered paragraphs, each taller than a line, with an id of its number.
QString longPage(int count) {
    // Line breaks are "\r\n" throughout, so that offsets found in this string can be used as caret
    // positions in the text box and back again.
    QString page = QStringLiteral("<html><body>\r\n");
    for (int i = 0; i < count; ++i)
        page += QStringLiteral("<p id=p%1 style='height:40px'>para %1 <b>bold</b></p>\r\n").arg(i);
    return page + QStringLiteral("</body></html>");
}

// The offset of the text of paragraph n in longPage.
int paraText(const QString& page, int n) {
    // The space after the number makes the whole number match. The result is an offset in the
    // page's source, at the "p" of "para", which the tests pass straight to setSelStart().
    return int(page.indexOf(QStringLiteral("para %1 ").arg(n)));
}

} // namespace

// Drives a started main window with real keys, and looks at the result from both sides: the text
// box for the caret, and scripts run in the page for what is shown. A test usually calls
// showWith(), changes the text, calls waitRefreshed() and then reads the page with js(). Reading
// before the refresh would see the previous version. Caret moves produce no new version to wait
// for, so those tests poll the page or the caret until it has the expected state.
class TestBeside : public QObject {
    Q_OBJECT

    std::unique_ptr<frmMain> main;
    // Belongs to the main window, and is valid only between init() and cleanup().
    frmDocument* doc = nullptr;

    QWebEngineView* engine() const { return engineOf(doc->Beside->Browser()); }
    // Shows the beside preview with that text and waits for its page.
    bool showWith(const QString& text, int caret = 0) {
        // Text and caret are set before the split is shown, so the first page is already made from
        // them and a single wait covers it.
        doc->rtfText->setText(text);
        doc->rtfText->setSelStart(caret);
        doc->SetPreviewBeside(true);
        return waitRefreshed();
    }
    // Only a refresh that ends after this call is counted, so call it directly after the edit. If
    // the refresh has already been reported, the wait runs to its limit and returns false.
    bool waitRefreshed() {
        QSignalSpy spy(doc->Beside, &PreviewBeside::refreshed);
        return spy.wait(kLoadTimeout) || !spy.isEmpty();
    }
    // Each result is turned into text. That is why the tests compare with "true" or "false", and
    // wrap numbers in String() before reading them back with toInt().
    QString js(const QString& script) const { return evalJs(engine(), script).toString(); }
    // The origin of the page a browser control shows, asked through the control itself.
    static QString originOf(editor::BrowserView* view) {
        QString origin;
        bool done = false;
        view->RunScript(QStringLiteral("window.location.origin"), [&](const QVariant& v) {
            origin = v.toString();
            done = true;
        });
        return QTest::qWaitFor([&] { return done; }, kLoadTimeout) ? origin : QString();
    }

private slots:
    // Qt Test runs init() and cleanup() around each test function, and around each row of a
    // data-driven one, so a row never sees the window, text or caret of the row before.
    void init();
    void cleanup();

    void elementNumbers_data();
    void elementNumbers();

    void menuAndKeysSplitTheWindow();
    void theCaretStaysInViewAcrossTheSplit();
    void followsTheTyping();
    void refreshKeepsTheScrollPosition_data();
    void refreshKeepsTheScrollPosition();
    void caretElementInViewAndOutlined();
    void clickPutsTheCaretAtTheTag_data();
    void clickPutsTheCaretAtTheTag();
    void widths_data();
    void widths();
    void savedPageLoadsItsOwnFiles();
    void savedPageKeepsItsOriginBeside();
    void filesChangedOnDiskShowInTheNextVersion();
    void viewTabAndF12AsBefore();
};

// Settings and window geometry are put in place before the window is started, and the chooser is
// closed before the active document is asked for. The tests then work on that document.
void TestBeside::init() {
    clearSettings();
    storeGeometry(1000, 1000, 15000, 12000);
    main = startMain();
    closeChooser();
    doc = main->activeDocument();
}

// Destroying the main window takes its documents along, so the pointer to the document is cleared
// as well.
void TestBeside::cleanup() {
    main.reset();
    closeChooser();
    doc = nullptr;
}

// Numbers start at 0 and follow the order of the opening tags in the text. The attribute goes
// directly after the tag's name, before the attributes already there, and everything else in the
// text stays as it was.
void TestBeside::elementNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("numbered");
    // The caret, as `|` in a copy of the text, and the element it is in (-1: none).
    QTest::addColumn<QString>("caretIn");
    QTest::addColumn<int>("element");
    QTest::newRow("nested") << "<div><p>a<b>x</b>y</p>z</div>"
                            << "<div data-nordig-n=\"0\"><p data-nordig-n=\"1\">a<b "
                               "data-nordig-n=\"2\">x</b>y</p>z</div>"
                            << "<div><p>a<b>x</b>y|</p>z</div>" << 1;
    // The caret stands after "</p>", so the paragraph no longer holds it and the answer falls back
    // to the enclosing div, number 0.
    QTest::newRow("after a closed element") << "<div><p>a</p>z</div>"
                                            << "<div data-nordig-n=\"0\"><p "
                                               "data-nordig-n=\"1\">a</p>z</div>"
                                            << "<div><p>a</p>z|</div>" << 0;
    // A closing tag still belongs to the element it closes: inside "</p>" the answer is 1, not the
    // surrounding div.
    QTest::newRow("in a closing tag") << "<div><p>a</p></div>"
                                      << "<div data-nordig-n=\"0\"><p "
                                         "data-nordig-n=\"1\">a</p></div>"
                                      << "<div><p>a</|p></div>" << 1;
    QTest::newRow("in an opening tag, with attributes") << "<a href='x'>l</a>"
                                                        << "<a data-nordig-n=\"0\" href='x'>l</a>"
                                                        << "<a hr|ef='x'>l</a>" << 0;
    // br and img take numbers 1 and 2, but the text after them is in neither. The caret there is
    // in the paragraph, number 0.
    QTest::newRow("void and self-closed count, hold nothing")
        << "<p><br><img src=a.png/>t</p>"
        << "<p data-nordig-n=\"0\"><br data-nordig-n=\"1\"><img data-nordig-n=\"2\" "
           "src=a.png/>t</p>"
        << "<p><br><img src=a.png/>t|</p>" << 0;
    // The "<p>" in the comment, the "a<b" in the script and the style and the quoted '<p>' take no
    // number. The script is 0 and the style 1, so the i element gets 2.
    QTest::newRow("comments, scripts and styles hold no elements")
        << "<!-- <p> --><script>if (a<b) x('<p>')</script><style>a<b{}</style><i>s</i>"
        << "<!-- <p> --><script data-nordig-n=\"0\">if (a<b) x('<p>')</script><style "
           "data-nordig-n=\"1\">a<b{}</style><i data-nordig-n=\"2\">s</i>"
        << "<!-- <p> --><script>if (a<b) x('<p>')</script><style>a<b{}</style><i>s|</i>" << 2;
    // Tags written inside title and textarea are only text there: "<b>" and "<p>" get no number,
    // the caret after that "<p>" is in the textarea, and the u that follows is 2.
    QTest::newRow("the text of title and textarea")
        << "<title>a <b> c</title><textarea><p>t</textarea><u>"
        << "<title data-nordig-n=\"0\">a <b> c</title><textarea data-nordig-n=\"1\"><p>t"
           "</textarea><u data-nordig-n=\"2\">"
        << "<title>a <b> c</title><textarea><p>|t</textarea><u>" << 1;
    QTest::newRow("no element") << "plain <!-- note -->"
                                << "plain <!-- note -->"
                                << "pl|ain <!-- note -->" << -1;
    // The list items have no closing tags, so the second "<li>" has to end the first one. The
    // caret in "two" is in element 2, and the offsets have to come out right across line breaks.
    QTest::newRow("lines") << "<ul>\r\n<li>one\r\n<li>two\r\n</ul>"
                           << "<ul data-nordig-n=\"0\">\r\n<li data-nordig-n=\"1\">one\r\n<li "
                              "data-nordig-n=\"2\">two\r\n</ul>"
                           << "<ul>\r\n<li>one\r\n<li>t|wo\r\n</ul>" << 2;
}

void TestBeside::elementNumbers() {
    QFETCH(QString, text);
    QFETCH(QString, numbered);
    QFETCH(QString, caretIn);
    QFETCH(int, element);
    platform::RichTextBox rtf;
    editor::MarkupIndex index([&rtf] { return rtf.document(); });
    rtf.setText(text);
    QCOMPARE(editor::NumberElements(rtf, index), numbered);
    // The marker's index in the copy is the caret's offset in the unmarked text. ElementAt() takes
    // a document position instead, so the offset is converted here, and ElementStart()'s answer is
    // converted back with toOffset() below.
    const int caret = rtf.toDocPosition(int(caretIn.indexOf(u'|')));
    QCOMPARE(editor::ElementAt(rtf, index, caret), element);
    // Each element's number leads back to its "<".
    for (int n = 0;; ++n) {
        // The loop has no limit of its own. It ends at the first number missing from the expected
        // text, where ElementStart() must return -1; in "no element" that is already number 0.
        const int start = editor::ElementStart(rtf, index, n);
        const QString tag = QStringLiteral(" data-nordig-n=\"%1\"").arg(n);
        if (!numbered.contains(tag)) {
            QCOMPARE(start, -1);
            break;
        }
        // The expected offset comes from the numbered text. For element 1 of "nested" the part
        // before its attribute is "<div data-nordig-n="0"><p"; without the earlier attribute that
        // is "<div><p", whose last "<" is at 5.
        const QString before = numbered.left(numbered.indexOf(tag));
        QString plainBefore = before;
        plainBefore.remove(QRegularExpression(QStringLiteral(" data-nordig-n=\"\\d+\"")));
        QCOMPARE(rtf.toOffset(start), int(plainBefore.lastIndexOf(u'<')));
    }
}

void TestBeside::theCaretStaysInViewAcrossTheSplit() {
    QString page;
    for (int i = 0; i < 300; ++i)
        page +=
            QStringLiteral("<p>a line of text that wraps once the text is half as wide</p>\r\n");
    platform::RichTextBox* rtf = doc->rtfText;
    rtf->setText(page);
    // The caret goes to the very end, below all 300 paragraphs, where a change in the height of
    // the wrapped text shifts it the most.
    rtf->setSelStart(rtf->textLength());
    rtf->ensureCursorVisible();
    // Both directions are tried: halving the width wraps the lines and makes the text taller, and
    // giving the width back makes it shorter again. Either would leave the caret's line outside
    // the visible part if the scroll position simply stayed.
    for (const bool shown : {true, false}) {
        doc->SetPreviewBeside(shown);
        // Polled, because the new layout and the scrolling may only settle once events have been
        // processed.
        QTRY_VERIFY(rtf->viewport()->rect().contains(rtf->cursorRect().center()));
    }
}

void TestBeside::menuAndKeysSplitTheWindow() {
    using namespace platform::twips;
    auto* item = main->findChild<QAction*>(QStringLiteral("mnuViewPreviewBeside"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Preview Besi&de"));
    QVERIFY(item->isCheckable());
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    doc->rtfText->setText(QStringLiteral("<p>split</p>"));
    // Kept to compare with later: hiding the page must give back exactly this place, however often
    // the split is toggled.
    const QRect whole = geometryOf(doc->rtfText);

    QTest::keyClick(doc->rtfText, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(doc->PreviewBesideShown());
    QVERIFY(item->isChecked());
    QVERIFY(waitRefreshed());
    // The checks are in twips, so the document's pixel size is converted first. The text alone is
    // W - 200 wide, as the View tab test expects of its preview; at W = 10000 the half is 4900.
    const int W = fromPixelsX(doc->width()), H = fromPixelsY(doc->height());
    // The text keeps its top, left and height and takes half the width; the page the rest.
    QCOMPARE_PLACE(doc->rtfText, 250, 250, (W - 200) / 2, H - 350);
    const QRect beside = geometryOf(doc->Beside);
    QVERIFY(beside.left() >= geometryOf(doc->rtfText).right());
    // The right edge may be off by two pixels, since both sides of the comparison went through a
    // conversion between pixels and twips.
    QVERIFY(qAbs(beside.right() - W) <= 2 * onePixel());
    QCOMPARE_TWIPS(beside.top(), 250);
    QCOMPARE(js("document.body.innerText"), QStringLiteral("split"));

    // Another window has no preview beside: the tick follows the active window.
    main->NewDocument();
    closeChooser();
    QVERIFY(!item->isChecked());
    // Going back to the first document must tick the item again without a toggle, since its split
    // was never closed.
    main->activateDocument(*doc);
    QVERIFY(item->isChecked());

    item->trigger();
    QVERIFY(!doc->PreviewBesideShown());
    QVERIFY(!item->isChecked());
    QCOMPARE(geometryOf(doc->rtfText), whole);
    item->trigger();
    QVERIFY(doc->PreviewBesideShown());
    // Shown from the menu and hidden with the keys: both have to act on the same state, or the
    // second would show the page again instead of hiding it.
    QTest::keyClick(doc->rtfText, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!doc->PreviewBesideShown());
    QCOMPARE(geometryOf(doc->rtfText), whole);
}

void TestBeside::followsTheTyping() {
    // "<p id=t>" has 8 characters, so 11 is the offset just after "one", and what is typed there
    // lands inside the paragraph.
    QVERIFY(showWith(QStringLiteral("<p id=t>one</p>"), 11));
    QCOMPARE(js("document.getElementById('t').textContent"), QStringLiteral("one"));
    QTest::keyClicks(doc->rtfText, QStringLiteral(" two"));
    QVERIFY(waitRefreshed());
    QCOMPARE(js("document.getElementById('t').textContent"), QStringLiteral("one two"));
    // Undo is an edit like any other.
    doc->rtfText->undo();
    QVERIFY(waitRefreshed());
    // Checks only that the typed word is gone, so it does not matter how many of the typed
    // characters one undo takes back.
    QVERIFY(!js("document.getElementById('t').textContent").contains(QStringLiteral("two")));
}

void TestBeside::refreshKeepsTheScrollPosition_data() {
    QTest::addColumn<bool>("saved");
    QTest::newRow("new document") << false;
    // A saved page's versions share an address: the engine's own restoring must not get in the
    // way.
    QTest::newRow("saved document") << true;
}

void TestBeside::refreshKeepsTheScrollPosition() {
    QFETCH(bool, saved);
    QTemporaryDir tmp;
    // The path alone makes the document a saved one here. No page.html is written, so what is
    // shown comes from the text box. It is set before showWith(), so the first version already
    // counts as saved.
    if (saved) doc->FilePath = tmp.filePath("page.html");
    const QString page = longPage(300);
    QVERIFY(showWith(page, paraText(page, 150)));
    // The caret's paragraph is in view; scrolled a little further, it still is.
    const int y = js("String(Math.round(window.scrollY) + 60)").toInt();
    // Makes sure that the page really is scrolled far down; a page still at its top would keep its
    // position without any effort.
    QVERIFY(y > 1000);
    js(QStringLiteral("window.scrollTo(0, %1)").arg(y));
    // The browser limits scrolling to the page's height, so the position is read back before the
    // test relies on it.
    QCOMPARE(js("String(window.scrollY)").toInt(), y);
    // The caret is at the start of "para 150", so the typed text goes in front of it, and the
    // paragraph's new content proves that the page read below is the new version.
    QTest::keyClicks(doc->rtfText, QStringLiteral("new "));
    QVERIFY(waitRefreshed());
    QCOMPARE(js("document.getElementById('p150').textContent"),
             QStringLiteral("new para 150 bold"));
    QCOMPARE(js("String(window.scrollY)").toInt(), y);
}

void TestBeside::caretElementInViewAndOutlined() {
    const QString page = longPage(300);
    QVERIFY(showWith(page, 0));
    // Gives two answers in one text, such as "true,false": whether the paragraph is entirely
    // within the window's height, and whether its own style has an outline.
    const auto inViewAndOutlined = [this](int n) {
        return js(QStringLiteral("(function() { var e = document.getElementById('p%1');"
                                 " var r = e.getBoundingClientRect();"
                                 " return [r.top >= 0 && r.bottom <= innerHeight,"
                                 " e.style.getPropertyValue('outline') != ''].join(); })()")
                      .arg(n));
    };
    // Paragraph 200 has to start out of view and without an outline, otherwise the check after the
    // caret move would prove nothing.
    QCOMPARE(inViewAndOutlined(200), QStringLiteral("false,false"));
    // Three characters into "para", well inside the paragraph's own text and outside its bold
    // part.
    doc->rtfText->setSelStart(paraText(page, 200) + 3);
    QTRY_COMPARE_WITH_TIMEOUT(inViewAndOutlined(200), QStringLiteral("true,true"), kLoadTimeout);
    // Into the bold text of another: that element, and the first loses its outline.
    doc->rtfText->setSelStart(int(page.indexOf(QStringLiteral("bold"), paraText(page, 20))) + 1);
    QTRY_COMPARE_WITH_TIMEOUT(
        js("(function() { var e = document.querySelector('#p20 b'); var r = "
           "e.getBoundingClientRect(); return [r.top >= 0 && r.bottom <= innerHeight, "
           "e.style.getPropertyValue('outline') != ''].join(); })()"),
        QStringLiteral("true,true"), kLoadTimeout);
    // Only the part after the comma counts here: the outline must be gone, while whether paragraph
    // 200 is still in view does not matter.
    QCOMPARE(inViewAndOutlined(200).section(u',', 1), QStringLiteral("false"));
    // A new version of the page outlines it again.
    QTest::keyClicks(doc->rtfText, QStringLiteral("x"));
    QVERIFY(waitRefreshed());
    // The caret stood one character into "bold", so the typed "x" makes it "bxold". This confirms
    // that the outline is checked on the new version.
    QCOMPARE(js("document.querySelector('#p20 b').textContent"), QStringLiteral("bxold"));
    QCOMPARE(js("document.querySelector('#p20 b').style.getPropertyValue('outline') != ''"),
             QStringLiteral("true"));
}

void TestBeside::clickPutsTheCaretAtTheTag_data() {
    QTest::addColumn<QString>("clicked"); // a selector in the page
    QTest::addColumn<QString>("tag");     // where the caret goes: the text from there on
    QTest::newRow("paragraph") << "#p7"
                               << "<p id=p7 ";
    // Since each paragraph has the same bold text, the expected text runs on to the next
    // paragraph's id, which shows that the caret is at the "<b>" of paragraph 9 and not at another
    // one.
    QTest::newRow("bold text in it") << "#p9 b"
                                     << "<b>bold</b></p>\r\n<p id=p10 ";
    QTest::newRow("a link, which is not followed") << "#away"
                                                   << "<a id=away href=";
}

void TestBeside::clickPutsTheCaretAtTheTag() {
    QFETCH(QString, clicked);
    QFETCH(QString, tag);
    QString page = longPage(40);
    // The link is put in before paragraph 30, as an element of its own between two paragraphs.
    page.insert(page.indexOf(QStringLiteral("<p id=p30")),
                QStringLiteral("<a id=away href='elsewhere.html'>away</a>\r\n"));
    QVERIFY(showWith(page, 0));
    // Remembered to show later that clicking the link has not navigated the page away.
    const QUrl url = engine()->url();
    js(QStringLiteral("document.querySelector('%1').click()").arg(clicked));
    // The caret started at 0 and none of the expected tags is there, so any other position means
    // that the click has reached the text.
    QTRY_VERIFY_WITH_TIMEOUT(doc->rtfText->selStart() != 0, kLoadTimeout);
    const int at = doc->rtfText->selStart();
    QCOMPARE(page.mid(at, tag.size()), tag);
    QVERIFY(doc->rtfText->hasFocus());
    QCOMPARE(js(QStringLiteral("document.querySelector('%1').style.getPropertyValue('outline') "
                               "!= ''")
                    .arg(clicked)),
             QStringLiteral("true"));
    // That no navigation happens cannot be waited for, so the page is given a moment in which one
    // would begin before its address is compared.
    QTest::qWait(200);
    QCOMPARE(engine()->url(), url);
    // What the page writes to the console itself moves nothing.
    doc->rtfText->setSelStart(0);
    js("console.log('nordig-click-0000000000000000:3'); console.log('3')");
    // The caret was put at 0 first, so a move caused by either console line would show after this
    // pause.
    QTest::qWait(200);
    QCOMPARE(doc->rtfText->selStart(), 0);
}

void TestBeside::widths_data() {
    // The index of the entry in the width list; "Full width" is the first, and has PageWidth() 0.
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("width"); // 0: the room beside the text
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("saved");
    QTest::newRow("phone") << 1 << 360 << "360 px" << false;
    QTest::newRow("tablet") << 2 << 768 << "768 px" << false;
    QTest::newRow("desktop, wider than the room") << 3 << 1280 << "1280 px" << false;
    // Each version of a saved page is at an address of its own.
    QTest::newRow("desktop, saved page") << 3 << 1280 << "1280 px" << true;
    QTest::newRow("full width") << 0 << 0 << "Full width" << false;
}

void TestBeside::widths() {
    QFETCH(int, entry);
    QFETCH(int, width);
    QFETCH(QString, label);
    QFETCH(bool, saved);
    QTemporaryDir tmp;
    if (saved) doc->FilePath = tmp.filePath("page.html");
    QVERIFY(showWith(QStringLiteral("<p>wide</p>")));
    QComboBox* box = doc->Beside->findChild<QComboBox*>(QStringLiteral("besideWidth"));
    QVERIFY(box);
    QCOMPARE(box->count(), 4);
    QVERIFY(!box->accessibleName().isEmpty());
    QVERIFY(!box->toolTip().isEmpty());
    QCOMPARE(box->itemText(entry), label);
    // Chosen from the keyboard, from another entry.
    box->setFocus();
    // Starts from the far end, so the entry under test is always reached by a real change. For
    // entry 2 this is Home and Down twice; for entry 0 it is End, then Up three times from entry
    // 3.
    QTest::keyClick(box, entry == 0 ? Qt::Key_End : Qt::Key_Home);
    for (int i = entry == 0 ? 3 : 0; i != entry; i += entry == 0 ? -1 : 1)
        QTest::keyClick(box, entry == 0 ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(box->currentIndex(), entry);
    QCOMPARE(doc->Beside->PageWidth(), width);
    auto* area = doc->Beside->findChild<QWidget*>(QStringLiteral("besideArea"));
    QVERIFY(area);
    // Laid out at that width, whatever the room; drawn within the area, never past it.
    const int expected = width ? width : area->width();
    // Compares what the page itself takes for its window's width. One pixel of difference is
    // allowed for rounding, and the check is repeated until the page has been laid out anew.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(js("String(window.innerWidth)").toInt() - expected) <= 1,
                             kLoadTimeout);
    const QRect drawn = doc->Beside->Browser()->geometry();
    QVERIFY(area->rect().contains(drawn));
    QCOMPARE(drawn.height(), area->height());
    // The width on screen is the smaller of the two. In an area of 500 pixels the 1280 entry is
    // drawn 500 wide while the page still reports about 1280; the 360 entry is drawn at 360.
    QCOMPARE(drawn.width(), std::min(width ? width : area->width(), area->width()));
    // The next version too.
    QTest::keyClicks(doc->rtfText, QStringLiteral("x"));
    QVERIFY(waitRefreshed());
    // The caret is at 0, so the "x" stands before the paragraph. simplified() turns the line
    // breaks between the two into one space.
    QCOMPARE(js("document.body.innerText").simplified(), QStringLiteral("x wide"));
    QVERIFY(qAbs(js("String(window.innerWidth)").toInt() - expected) <= 1);
}

void TestBeside::savedPageLoadsItsOwnFiles() {
    QTemporaryDir tmp;
    QFile css(tmp.filePath("look.css"));
    QVERIFY(css.open(QIODevice::WriteOnly) && css.write("p { color: rgb(9, 8, 7); }") > 0);
    css.close();
    // Only the style sheet exists on disk. The document's path supplies the folder in which the
    // relative name look.css is found.
    doc->FilePath = tmp.filePath("page.html");
    QVERIFY(showWith(QStringLiteral("<link rel=stylesheet href=look.css><p>shown</p>")));
    QCOMPARE(engine()->url().scheme(), QStringLiteral("nordig-preview"));
    QCOMPARE(js("getComputedStyle(document.querySelector('p')).color"),
             QStringLiteral("rgb(9, 8, 7)"));
    // The page's scripts still cannot read other files, the beside preview's copy included.
    QCOMPARE(js("typeof window.__nordigBeside"), QStringLiteral("undefined"));
}

void TestBeside::savedPageKeepsItsOriginBeside() {
    QTemporaryDir tmp;
    doc->FilePath = tmp.filePath("page.html");
    QVERIFY(showWith(QStringLiteral("<p id=t>one</p>"), 11));
    // The origin is compared as a whole later on, so it first has to be one of the preview's own,
    // not an empty or general one.
    const QString beside = originOf(doc->Beside->Browser());
    QVERIFY2(beside.startsWith(QLatin1String("nordig-preview://p")), qPrintable(beside));
    // The next version is a navigation within the same origin, which keeps the last one painted
    // until it paints.
    QTest::keyClicks(doc->rtfText, QStringLiteral(" two"));
    QVERIFY(waitRefreshed());
    QCOMPARE(js("document.getElementById('t').textContent"), QStringLiteral("one two"));
    QCOMPARE(originOf(doc->Beside->Browser()), beside);
    // The View tab's previews still get an origin of their own each time.
    QStringList tab;
    // Two rounds, since only two previews can show that the View tab's origin changes from one to
    // the next.
    for (int i = 0; i < 2; ++i) {
        // The spy is set up before the key, so a load that ends while the key is handled counts
        // too. wait() reports only signals that arrive while it waits, hence the second condition.
        QSignalSpy loaded(doc->View, &editor::BrowserView::loadFinished);
        QTest::keyClick(doc->rtfText, Qt::Key_F12);
        QVERIFY(!doc->View->isHidden());
        QVERIFY(loaded.wait(kLoadTimeout) || !loaded.isEmpty());
        tab << originOf(doc->View);
        QVERIFY2(tab.last().startsWith(QLatin1String("nordig-preview://p")),
                 qPrintable(tab.last()));
        // The web view may pass its focus on to an inner widget. The key is sent there if so, as a
        // real key press would be, and otherwise to the view itself.
        QTest::keyClick(doc->View->focusProxy() ? doc->View->focusProxy() : doc->View, Qt::Key_F12);
        QVERIFY(doc->View->isHidden());
    }
    QVERIFY(tab.at(0) != tab.at(1));
    QVERIFY(!tab.contains(beside));
    // Another document path is another site.
    doc->FilePath = tmp.filePath("other.html");
    // Changing the path does not make a new version by itself in this test; the typing does, and
    // it is that version's origin that must differ.
    QTest::keyClicks(doc->rtfText, QStringLiteral(" three"));
    QVERIFY(waitRefreshed());
    QVERIFY(originOf(doc->Beside->Browser()) != beside);
}

void TestBeside::filesChangedOnDiskShowInTheNextVersion() {
    QTemporaryDir tmp;
    // Writes both files the page uses, replacing earlier ones. The colour and the picture's width
    // can be read back from the page, so they tell which state of the files it was made from.
    const auto write = [&](const QString& rgb, int width) {
        QFile css(tmp.filePath("look.css"));
        if (!css.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        css.write(QStringLiteral("p { color: rgb(%1); }").arg(rgb).toLatin1());
        css.close();
        QImage pic(width, 2, QImage::Format_RGB32);
        pic.fill(Qt::red);
        return pic.save(tmp.filePath("pic.png"));
    };
    QVERIFY(write(QStringLiteral("9, 8, 7"), 3));
    doc->FilePath = tmp.filePath("page.html");
    const QString page = QStringLiteral("<link rel=stylesheet href=look.css><img id=i src=pic.png>"
                                        "<p id=t>one</p>");
    // "</p>" has 4 characters, so the caret goes directly after "one".
    QVERIFY(showWith(page, int(page.size()) - 4));
    const QString origin = originOf(doc->Beside->Browser());
    QCOMPARE(js("getComputedStyle(document.getElementById('t')).color"),
             QStringLiteral("rgb(9, 8, 7)"));
    QCOMPARE(js("String(document.getElementById('i').naturalWidth)"), QStringLiteral("3"));
    // Both files change under their old names while the page's origin stays the same, so a copy
    // kept from the first version would show up as the old colour or a width of 3.
    QVERIFY(write(QStringLiteral("1, 2, 3"), 5));
    QTest::keyClicks(doc->rtfText, QStringLiteral(" two"));
    QVERIFY(waitRefreshed());
    QCOMPARE(js("document.getElementById('t').textContent"), QStringLiteral("one two"));
    QCOMPARE(originOf(doc->Beside->Browser()), origin);
    QCOMPARE(js("getComputedStyle(document.getElementById('t')).color"),
             QStringLiteral("rgb(1, 2, 3)"));
    QCOMPARE(js("String(document.getElementById('i').naturalWidth)"), QStringLiteral("5"));
}

void TestBeside::viewTabAndF12AsBefore() {
    using namespace platform::twips;
    QVERIFY(showWith(QStringLiteral("<p>both</p>")));
    const int W = fromPixelsX(doc->width()), H = fromPixelsY(doc->height());
    QTest::keyClick(doc->rtfText, Qt::Key_F12);
    QVERIFY(!doc->View->isHidden());
    // Tab 1 is the View tab and tab 0 the source; the key has to move the tab along with the
    // preview.
    QCOMPARE(doc->TabV_E->currentIndex(), 1);
    // The View tab's preview covers the source and the page beside it.
    QCOMPARE_PLACE(doc->View, 250, 250, W - 200, H - 350);
    QVERIFY(doc->View->geometry().contains(doc->Beside->geometry().center()));
    // childAt() gives the topmost and innermost widget at the point, which may be a part inside
    // the View tab's browser. An ancestor check therefore counts as well.
    QWidget* top = doc->childAt(doc->Beside->geometry().center());
    QVERIFY(top && (top == doc->View || doc->View->isAncestorOf(top)));
    QSignalSpy loaded(doc->View, &editor::BrowserView::loadFinished);
    QVERIFY(loaded.wait(kLoadTimeout) || !loaded.isEmpty());
    QCOMPARE(evalJs(engineOf(doc->View), "document.body.innerText").toString(),
             QStringLiteral("both"));
    // Its page has no element numbers: it is the text as written.
    QCOMPARE(
        evalJs(engineOf(doc->View), "document.querySelector('[data-nordig-n]') == null").toBool(),
        true);
    QTest::keyClick(doc->View->focusProxy() ? doc->View->focusProxy() : doc->View, Qt::Key_F12);
    QVERIFY(doc->View->isHidden());
    QCOMPARE(doc->TabV_E->currentIndex(), 0);
    // Leaving the View tab must not have closed the split.
    QVERIFY(doc->PreviewBesideShown());
}

NORDIG_TEST_MAIN(TestBeside)
#include "tst_beside.moc"
