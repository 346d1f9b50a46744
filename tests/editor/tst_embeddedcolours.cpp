// CSS in style elements and JavaScript in script elements, coloured by the whole-document pass,
// by typing through real key events and by a paste, with the HTML colours around them unchanged
// and everything as before with the switch off.

#include "../app/ShellSupport.h"
#include "TestMain.h"
#include "TypingDocument.h"
#include "colour/ColorCode.h"
#include "colour/EmbeddedColours.h"
#include "platform/ProgressBar.h"
#include "platform/RichTextBox.h"

#include <QClipboard>

namespace CC = ColorCode;

namespace {

// Each character's colour as a letter: D black, T tag, V value, C comment, S script; the
// embedded code's k code, c comment, s string, n number, w keyword, p property or selector.
QString letters(const platform::RichTextBox& rtf) {
    // The table names a letter for each colour the tests expect. Its first entry is the literal 0
    // for black text, and the other colours come from the ColorCode constants, so a changed
    // palette needs no change in the expected strings.
    const CC::EmbeddedPaletteType& e = CC::EmbeddedPalette;
    const std::pair<int, QChar> table[] = {{0, u'D'},
                                           {CC::TagColor.toInt(), u'T'},
                                           {CC::ValueColor.toInt(), u'V'},
                                           {CC::CommentColor.toInt(), u'C'},
                                           {CC::ScriptColor.toInt(), u'S'},
                                           {e.code, u'k'},
                                           {e.comment, u'c'},
                                           {e.string, u's'},
                                           {e.number, u'n'},
                                           {e.keyword, u'w'},
                                           {e.property, u'p'}};
    QString out;
    for (int i = 0; i < rtf.textLength(); ++i) {
        // Reads the colour stored for each character, so the result has one letter per character
        // and index i of the string matches position i of the text. A colour missing from the
        // table stays "?", which can never match a run from expand() and which two tests also
        // search for directly.
        const int c = rtf.colorAt(i);
        QChar letter = u'?';
        // The loop doesn't stop at the first match, so if two entries shared a colour, the later
        // letter would win. paletteIsReadableAndNew() keeps the embedded colours distinct from
        // each other and from the HTML ones.
        for (const auto& [colour, l] : table)
            if (colour == c) letter = l;
        out += letter;
    }
    return out;
}

// "T3k2" is TTTkk.
QString expand(const QString& runs) {
    QString out;
    // Each turn takes one letter and then all the digits after it, so counts may have several
    // digits: "T12V10T1" gives 12, 10 and 1 characters.
    for (qsizetype i = 0; i < runs.size();) {
        const QChar letter = runs.at(i++);
        qsizetype j = i;
        while (j < runs.size() && runs.at(j).isDigit())
            ++j;
        // A letter with no digits counts once. The test for j > i is needed because toInt() on an
        // empty string gives 0, which would drop the letter.
        out += QString(j > i ? runs.mid(i, j - i).toInt() : 1, letter);
        i = j;
    }
    return out;
}

} // namespace

// Each test loads a text into a real document window, acts on it through the control, and compares
// the letters() string with an expected one. QtTest calls init() and cleanup() around every test
// function and every data row, so no row inherits another's window.
class TestEmbeddedColours : public QObject {
    Q_OBJECT

    std::unique_ptr<frmMain> main;
    // Plain pointers that own nothing. init() sets both anew for each row, and they must not be
    // used after cleanup() has reset main.
    frmDocument* doc = nullptr;
    platform::RichTextBox* rtf = nullptr;

    // Sets the switch on the open window itself, not in the settings store, and does so before the
    // pass because ColorDocument() is to colour under it. Typing tests call this first, so that
    // their keys act on a text that is already coloured.
    void load(const QString& text, bool on) {
        doc->Editing.embeddedColours = on;
        rtf->setText(text);
        CC::ColorDocument(*rtf, doc->PrgBar);
    }

private slots:
    void init();
    void cleanup();
    void paletteIsReadableAndNew();
    void wholePass_data();
    void wholePass();
    void outsideUnchangedAndOffAsBefore_data();
    void outsideUnchangedAndOffAsBefore();
    void typing_data();
    void typing();
    void returnEndsALineComment();
    void typingWithSwitchOffAsBefore_data();
    void typingWithSwitchOffAsBefore();
    void pasteInsideScript();
    void typedClosingTagGivesHtmlBack();
    void undoTakesTheKeysBack_data();
    void undoTakesTheKeysBack();
    void undoTakesATypingRunBack_data();
    void undoTakesATypingRunBack();
};

// If no document comes back, QVERIFY returns before rtf is read from it. The box starts empty,
// whatever a new document would otherwise hold.
void TestEmbeddedColours::init() {
    doc = typing::startDocument(main);
    QVERIFY(doc);
    rtf = doc->rtfText;
    rtf->setText(QString());
    rtf->setFocus();
}

void TestEmbeddedColours::cleanup() {
    main.reset();
    shell::closeChooser();
}

// Checks three things about every embedded colour: it is none of the HTML colours, it differs from
// the other embedded ones, and it has enough contrast on white. The first two are also what lets
// letters() tell the colours apart.
void TestEmbeddedColours::paletteIsReadableAndNew() {
    const CC::EmbeddedPaletteType& e = CC::EmbeddedPalette;
    const int html[] = {CC::DefaultColor.toInt(), CC::ValueColor.toInt(), CC::TagColor.toInt(),
                        CC::CommentColor.toInt(), CC::ScriptColor.toInt()};
    const int mine[] = {e.code, e.comment, e.string, e.number, e.keyword, e.property};
    // Relative luminance as used for contrast ratios. The colour number holds red in its lowest
    // byte, then green, then blue, which is why the red weight 0.2126 goes with n & 0xff.
    auto luminance = [](int n) {
        auto channel = [](int v) {
            const double c = v / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(n & 0xff) + 0.7152 * channel((n >> 8) & 0xff) +
               0.0722 * channel((n >> 16) & 0xff);
    };
    // The bound 6 is the length of mine, so a colour added to that array needs the bound raised
    // too, or it goes unchecked.
    for (int i = 0; i < 6; ++i) {
        QVERIFY2(std::find(std::begin(html), std::end(html), mine[i]) == std::end(html),
                 qPrintable(QString::number(mine[i])));
        // Comparing only with earlier entries covers each pair once.
        for (int j = 0; j < i; ++j)
            QVERIFY(mine[i] != mine[j]);
        // White has luminance 1, hence 1.05 on top. A ratio of at least 4.5 means the colour's
        // luminance may be at most 1.05 / 4.5 - 0.05, about 0.183.
        QVERIFY2(1.05 / (luminance(mine[i]) + 0.05) >= 4.5, qPrintable(QString::number(mine[i])));
    }
}

void TestEmbeddedColours::wholePass_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("runs");
    // The runs must add up to the length of the text. Here "<style>" is T7, "p" p1, "{" k1,
    // "color" p5, ":" k1, "#f00" n4 with its hash, "}" k1 and "</style>" T8.
    QTest::newRow("css selector, property, hex") << "<style>p{color:#f00}</style>"
                                                 << "T7p1k1p5k1n4k1T8";
    // After the at-rule's brace, "b" is a selector again, not a property. The unit belongs to the
    // number, so "2em" is n3, and "!important" is a keyword with its mark, w10.
    QTest::newRow("css at-rule, comment, unit, important")
        << "<style>@media x{/*c*/b{width:2em!important}}</style>"
        << "T7w6k1p1k1c5p1k1p5k1n3w10k2T8";
    // Covers an upper-case element name and a semicolon inside a string: 'x;y' stays one run, s5,
    // and doesn't end the declaration.
    QTest::newRow("css string") << "<STYLE type=\"text/css\">a{content:'x;y'}</STYLE>"
                                << "T12V10T1p1k1p7k1s5k1T8";
    QTest::newRow("js keyword, string, line comment") << "<script>var s=\"a<b>\";// x</script>"
                                                      << "T8w3k3s6k1c4T9";
    // A name after a dot is a property: "x." is k2 and "y" is p1. The "module" type counts as
    // JavaScript, unlike the types that outsideUnchangedAndOffAsBefore() expects to stay plain.
    QTest::newRow("js module, property, hex, block comment")
        << "<script type=\"module\">x.y=0x1F/*z*/</script>"
        << "T13V8T1k2p1k1n4c5T9";
    // "</b>" in the string is part of s6. The script goes on to its own closing tag, and the "<b>"
    // after that is a tag again.
    QTest::newRow("js closing tag in a string does not end it")
        << "<script>f('</b>');1.5e-3</script><b>"
        << "T8k2s6k2n6T9T3";
    QTest::newRow("unclosed script runs to the end") << "<p><script>if(a<b)"
                                                     << "T3T8w2k5";
}

void TestEmbeddedColours::wholePass() {
    QFETCH(QString, text);
    QFETCH(QString, runs);
    load(text, true);
    QCOMPARE(letters(*rtf), expand(runs));
}

void TestEmbeddedColours::outsideUnchangedAndOffAsBefore_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("coloured"); // whether the element's content gets code colours
    // The surroundings hold a tag with a quoted value, text, a comment and a <% %> block, so a
    // change to any of the HTML colours around the element would show. arg() replaces only the %1.
    const QString around = QStringLiteral("<p class=\"a\">x <!-- c --></p>%1<b id=q>y</b><% s %>");
    QTest::newRow("style") << around.arg("<style>a{b:1}</style>") << true;
    QTest::newRow("script") << around.arg("<script>if (a<b) x = \"<i>\";</script>") << true;
    QTest::newRow("text/plain") << around.arg("<script type=\"text/plain\">a<b>c</script>")
                                << false;
    QTest::newRow("json") << around.arg("<script type='application/json'>{\"a\":<b>1}</script>")
                          << false;
    QTest::newRow("style of another type") << around.arg("<style type=x>a<b>c</style>") << false;
}

// Colours the same text with the switch off and then on, and uses the first result as the
// reference. Outside the element the two must agree. Inside, a coloured element must have no HTML
// letters left, while one of another type must be the same as with the switch off.
void TestEmbeddedColours::outsideUnchangedAndOffAsBefore() {
    QFETCH(QString, text);
    QFETCH(bool, coloured);
    load(text, false);
    const QString off = letters(*rtf);
    QVERIFY(!off.contains(QRegularExpression("[kcsnwp?]")));
    load(text, true);
    const QString on = letters(*rtf);
    // The content: from after the element's opening tag up to its closing tag.
    const qsizetype open = text.indexOf(QRegularExpression("<(style|script)"));
    // In the "style" row the element opens at 29, so the content starts at 36 and its closing tag
    // at 42. The search takes the first ">" after the element's name, so a row's opening tag must
    // not hold one in an attribute value.
    const qsizetype from = text.indexOf(u'>', open) + 1;
    const qsizetype to = text.indexOf(QRegularExpression("</(style|script)"));
    QCOMPARE(on.left(from), off.left(from));
    QCOMPARE(on.mid(to), off.mid(to));
    if (coloured)
        QVERIFY(!on.mid(from, to - from).contains(QRegularExpression("[DTVCS?]")));
    else
        QCOMPARE(on, off);
}

void TestEmbeddedColours::typing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("runs");
    // The caret is a character offset: "<p>a</p>" is 8 long and "<script>" another 8, so 16 lies
    // between the two script tags.
    QTest::newRow("script") << "<p>a</p><script></script><p>b</p>" << 16 << "var a='x';//c"
                            << "T3D1T4T8w3k3s3k1c3T9T3D1T4";
    QTest::newRow("script, a tag-like stretch") << "<script></script>" << 8 << "if(a<b)x=2"
                                                << "T8w2k7n1T9";
    QTest::newRow("style") << "<style></style><i>x</i>" << 7 << "b{color:red}"
                           << "T7p1k1p5k5T8T3D1T4";
    QTest::newRow("style, comment opened before code") << "<style>a{}</style>" << 7 << "/*"
                                                       << "T7c5T8";
}

void TestEmbeddedColours::typing() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(QString, runs);
    load(text, true);
    rtf->setSelStart(caret);
    QTest::keyClicks(rtf, keys);
    // Checked before the colours, because a swallowed key or text added by an editing aid would
    // shift every run after it.
    QCOMPARE(rtf->text(), QString(text).insert(caret, keys));
    QCOMPARE(letters(*rtf), expand(runs));
}

void TestEmbeddedColours::returnEndsALineComment() {
    load(QStringLiteral("<script>a//b</script>"), true);
    QCOMPARE(letters(*rtf), expand(QStringLiteral("T8k1c3T9")));
    // "<script>" takes 0 to 7, "a" is at 8, the slashes at 9 and 10, and "b" at 11.
    rtf->setSelStart(11); // before the "b"
    QTest::keyClick(rtf, Qt::Key_Return);
    QCOMPARE(rtf->text(), QStringLiteral("<script>a//\r\nb</script>"));
    // The comment ends with its line; the "b" on the new one is code again.
    QCOMPARE(letters(*rtf).mid(8, 3), QStringLiteral("kcc"));
    // The line break takes two characters in text(), at 11 and 12, so "b" has moved to 13. The
    // colours of the break itself are not checked.
    QCOMPARE(letters(*rtf).at(13), u'k');
}

void TestEmbeddedColours::typingWithSwitchOffAsBefore_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("on");
    QTest::newRow("off, script") << "<script></script>" << 8 << "var a='<b>x';" << false;
    QTest::newRow("off, style") << "<style>a{}</style>" << 9 << "color:red" << false;
    // This row has the switch on, but the script's type is not code, so typing must still give the
    // plain colours. The opening tag is 30 characters long, which puts the caret just inside it.
    QTest::newRow("on, json") << "<script type=application/json></script>" << 30 << "{\"a\":<i>1}"
                              << true;
}

// Types the same keys twice, first with the switch off and then with the row's setting, and
// expects the same letters both times.
void TestEmbeddedColours::typingWithSwitchOffAsBefore() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(bool, on);
    // The plain colouring, typed with the switch off from the start.
    load(text, false);
    rtf->setSelStart(caret);
    QTest::keyClicks(rtf, keys);
    const QString plain = letters(*rtf);
    QVERIFY(!plain.contains(QRegularExpression("[kcsnwp?]")));

    // ColorState belongs to the namespace and not to the box, so it would carry over from the
    // first typing. Both it and the text are cleared to give the second run a fresh start.
    CC::ColorState = {};
    rtf->setText(QString());
    load(text, on);
    rtf->setSelStart(caret);
    QTest::keyClicks(rtf, keys);
    QCOMPARE(letters(*rtf), plain);
}

void TestEmbeddedColours::pasteInsideScript() {
    load(QStringLiteral("<script>x;</script><b>y</b>"), true);
    rtf->setSelStart(10);
    // Goes through the clipboard and Ctrl+V so that the control's own paste handling does the
    // insertion and the colouring. The "<b>" in the pasted string must stay s5, while the real one
    // after the script stays a tag.
    QGuiApplication::clipboard()->setText(QStringLiteral("return \"<b>\";"));
    QTest::keyClick(rtf, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(rtf->text(), QStringLiteral("<script>x;return \"<b>\";</script><b>y</b>"));
    QCOMPARE(letters(*rtf), expand("T8k2w6k1s5k1T9T3D1T4"));
}

void TestEmbeddedColours::typedClosingTagGivesHtmlBack() {
    load(QStringLiteral("<p>b</p>"), true);
    rtf->setSelStart(0);
    QTest::keyClicks(rtf, QStringLiteral("<script>a"));
    // Until it is closed, the element takes in the rest of the page.
    QCOMPARE(letters(*rtf), expand("T8k9"));
    QTest::keyClicks(rtf, QStringLiteral("</script>"));
    QCOMPARE(rtf->text(), QStringLiteral("<script>a</script><p>b</p>"));
    // T12 is "</script>" and the "<p>" after it, so closing the element must also recolour text
    // that was not typed.
    QCOMPARE(letters(*rtf), expand("T8k1T12D1T4"));
}

namespace {

// A key as on a screen: the event loop runs between it going down and coming up, so whatever
// the control queues for the end of the key's action has run by the key-up.
void hit(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyPress(w, key, modifiers);
    QCoreApplication::processEvents();
    QTest::keyRelease(w, key, modifiers);
    QCoreApplication::processEvents();
}

// Like hit(), but by character, so that capitals and punctuation need no key codes. The keys must
// be ASCII, and a "\r" stands for Return.
void typeOnScreen(QWidget* w, const QString& keys) {
    for (const QChar c : keys) {
        const char ascii = char(c.toLatin1());
        QTest::keyPress(w, ascii);
        QCoreApplication::processEvents();
        QTest::keyRelease(w, ascii);
        QCoreApplication::processEvents();
    }
}

} // namespace

void TestEmbeddedColours::undoTakesTheKeysBack_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::newRow("script, a letter") << "<script>a</script><p>b</p>" << 9 << int(Qt::Key_X);
    QTest::newRow("script, a comment opened") << "<script>a/</script>" << 10 << int(Qt::Key_Slash);
    QTest::newRow("script, a string opened")
        << "<script>a=1</script>" << 10 << int(Qt::Key_Apostrophe);
    // The caret at 10 is between the two slashes, so Backspace removes the first and leaves "a/b",
    // which is no comment.
    QTest::newRow("script, backspace ends a comment")
        << "<script>a//b</script>" << 10 << int(Qt::Key_Backspace);
    // Delete at 10 removes the space, so the slashes meet and "//b" becomes a comment.
    QTest::newRow("script, delete starts a comment")
        << "<script>a/ /b</script>" << 10 << int(Qt::Key_Delete);
    QTest::newRow("style, a letter") << "<style>a{}</style>" << 9 << int(Qt::Key_C);
    QTest::newRow("style, a comment closed")
        << "<style>/*a*b{}</style>" << 12 << int(Qt::Key_Slash);
}

void TestEmbeddedColours::undoTakesTheKeysBack() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, key);
    load(text, true);
    rtf->setSelStart(caret);
    const QString before = letters(*rtf);
    hit(rtf, Qt::Key(key));
    const QString typed = rtf->text(), typedColours = letters(*rtf);
    // Without a change to the text, the Undo checks below would prove nothing.
    QVERIFY(typed != text);
    // One Undo takes the key back with its colouring, and colours nothing again on top: Redo
    // brings both forward.
    hit(rtf, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rtf->text(), text);
    QCOMPARE(letters(*rtf), before);
    hit(rtf, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(rtf->text(), typed);
    QCOMPARE(letters(*rtf), typedColours);
    hit(rtf, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rtf->text(), text);
    QCOMPARE(letters(*rtf), before);
}

void TestEmbeddedColours::undoTakesATypingRunBack_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys");
    QTest::newRow("script") << "<script>a</script><p>b</p>" << 9 << " = 1; // x";
    QTest::newRow("script, a new line") << "<script>a</script>" << 9 << ";\rvar b";
    QTest::newRow("style") << "<style>a{}</style>" << 9 << "color:red";
}

// Measures how many Undos a typing run takes in a paragraph, then requires the same run inside a
// script or style element to take exactly as many. Any extra undo step made by the embedded
// colouring would leave the text or its colours short of the start.
void TestEmbeddedColours::undoTakesATypingRunBack() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    // How many Undos the same keys need in plain text, where typing runs merge.
    load(QStringLiteral("<p>a</p>"), true);
    rtf->setSelStart(4);
    typeOnScreen(rtf, keys);
    int steps = 0;
    // The limit of one Undo per key ends the loop even if Undo does nothing, and the comparison
    // after it then fails.
    while (rtf->text() != QStringLiteral("<p>a</p>") && steps < keys.size()) {
        hit(rtf, Qt::Key_Z, Qt::ControlModifier);
        ++steps;
    }
    QCOMPARE(rtf->text(), QStringLiteral("<p>a</p>"));

    load(text, true);
    rtf->setSelStart(caret);
    const QString before = letters(*rtf);
    typeOnScreen(rtf, keys);
    const QString typed = rtf->text(), typedColours = letters(*rtf);
    // Return is stored as "\r\n", so with a "\r" among the keys the text is longer than a plain
    // insert would make it. For that row only the growth is checked.
    if (!keys.contains(u'\r')) QCOMPARE(typed, QString(text).insert(caret, keys));
    QVERIFY(typed.size() > text.size());
    for (int i = 0; i < steps; ++i)
        hit(rtf, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rtf->text(), text);
    QCOMPARE(letters(*rtf), before);
    // The same number of Redos must bring back the text and its colours together, as they stood
    // after the last key.
    for (int i = 0; i < steps; ++i)
        hit(rtf, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(rtf->text(), typed);
    QCOMPARE(letters(*rtf), typedColours);
}

NORDIG_TEST_MAIN(TestEmbeddedColours)
#include "tst_embeddedcolours.moc"
