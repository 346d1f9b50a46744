// Syntax colouring on the real rich text control: each typed character, the caret colour, and
// the passes over the whole text, a range and inserted text.
//
// Expected colours are written as runs: "T3D1" is three characters in the tag colour, then one
// in the default colour. D default (0), V value, T tag, C comment, S script, X another colour
// (255) painted by the test, "." a line-break character (not checked).

#include "TestMain.h"
#include "colour/ColorCode.h"
#include "platform/RichTextBox.h"

#include <QTextDocument>

using platform::RichTextBox;
namespace CC = ColorCode;

namespace {

// Must differ from 0 and from every palette colour, or letterOf() would report it under another
// letter.
constexpr int Other = 255;

// A letter without digits counts once, so "T2..T5V1T1" becomes "TT..TTTTTVT", one letter for each
// of the 11 characters of "<a\r\nhref=x>".
QString expand(const QString& runs) {
    QString out;
    for (qsizetype i = 0; i < runs.size();) {
        const QChar letter = runs.at(i++);
        qsizetype j = i;
        while (j < runs.size() && runs.at(j).isDigit())
            ++j;
        const int n = j > i ? runs.mid(i, j - i).toInt() : 1;
        out += QString(n, letter);
        i = j;
    }
    return out;
}

// Compares with the palette as it stands now, so a test that alters the palette alters what the
// letters mean. Default is the literal 0, not DefaultColor, which changes as the caret moves. An
// unexpected colour gives "?", which matches no expected run.
QChar letterOf(int colour) {
    if (colour == 0) return u'D';
    if (colour == CC::ValueColor.toInt()) return u'V';
    if (colour == CC::TagColor.toInt()) return u'T';
    if (colour == CC::CommentColor.toInt()) return u'C';
    if (colour == CC::ScriptColor.toInt()) return u'S';
    if (colour == Other) return u'X';
    return u'?';
}

// The colour of every character, one letter each.
QString colours(const RichTextBox& rtf) {
    // One letter per text offset, so a CR LF pair gives two dots and the result lines up with
    // expand().
    QString out;
    const QString t = rtf.text();
    for (int i = 0; i < t.size(); ++i)
        out += (t.at(i) == u'\r' || t.at(i) == u'\n') ? QChar(u'.') : letterOf(rtf.colorAt(i));
    return out;
}

// What the key handlers do for one typed character: refresh the typing colour, colour the
// character, insert what comes through, refresh again.
void typeDirect(RichTextBox& rtf, const QString& chars) {
    for (const QChar ch : chars) {
        CC::UpdateDefaultColor(rtf);
        const int code = CC::ColorKey(rtf, ch.unicode());
        // A code of 0 means there is nothing left for the caller to insert. Text can still have
        // changed: typing "<!" ends up as "<!--".
        if (code != 0) rtf.setSelText(QString(QChar(char16_t(code))));
        CC::UpdateDefaultColor(rtf);
    }
}

// The same through real key events and the control's own insertion of the character.
void hookKeys(RichTextBox& rtf) {
    // The handlers hold the control by reference and are stored in that same control, so they do
    // not outlive it.
    rtf.onKeyDown = [&rtf](int&, int) { CC::UpdateDefaultColor(rtf); };
    // ascii is passed by reference: the control goes on with whatever ColorKey() leaves in it,
    // just as typeDirect() inserts the returned code.
    rtf.onKeyPress = [&rtf](int& ascii) { ascii = CC::ColorKey(rtf, ascii); };
    rtf.onKeyUp = [&rtf](int, int) { CC::UpdateDefaultColor(rtf); };
}

// The palette and ColorState are shared by all controls, so a new RichTextBox alone does not give
// a test a clean start.
void resetColouring() {
    CC::ResetPalette();
    CC::ColorState = {};
}

// Records what a pass does with its progress bar, and whether the control was hidden meanwhile.
class RecordingBar : public platform::IProgressBar {
public:
    // Keeps a reference, so the control must be declared before the bar and outlive it.
    explicit RecordingBar(const platform::ITextControl& rtf) : m_rtf(rtf) {}
    // Both conditions are sampled at each step. The two counters stay 0 only if the pass hides the
    // control and shows the bar before its first step, and keeps them so until the last.
    void setProgressValue(int value) override {
        values << value;
        if (m_rtf.controlVisible()) ++stepsWithControlShown;
        if (!m_visible) ++stepsWithBarHidden;
    }
    void setProgressVisible(bool visible) override {
        m_visible = visible;
        ++visibilityChanges;
    }
    bool progressVisible() const override { return m_visible; }

    QList<int> values;
    int stepsWithControlShown = 0;
    int stepsWithBarHidden = 0;
    int visibilityChanges = 0;

private:
    const platform::ITextControl& m_rtf;
    bool m_visible = false;
};

} // namespace

// Tests of typing use ColorKey() and the shared ColorState; tests of passes call ColorDocument(),
// ColorTags(), ReColor() or InsertColored() and read the result back from the control. Both
// compare one letter per character.
class TestColorCode : public QObject {
    Q_OBJECT

private slots:
    void init() { resetColouring(); }

    void typing_data();
    void typing();
    void stateCarriesIntoAnotherControl();

    void colorDocument_data();
    void colorDocument();
    void skipScripts_data();
    void skipScripts();
    void rangeColoursTagsFromStartToPastEnd();
    void passRestoresSelection();
    void progressAndVisibility_data();
    void progressAndVisibility();
    void textOutsideTagsTurnsBlack();
    void passIsOneUndoStep();
    void emptyDocument();
    void reColorResetsPalette();

    void updateDefaultColor_data();
    void updateDefaultColor();
    void updateDefaultColorKeepsColourOfMixedSelection();
    void inStrFromEnd_data();
    void inStrFromEnd();

    void insertColored_data();
    void insertColored();
};

// ---- typing ---------------------------------------------------------------------------------

void TestColorCode::typing_data() {
    // caret is a 0-based offset into initial. text and runs describe the whole control after
    // typing, including what was there before.
    QTest::addColumn<QString>("initial");
    QTest::addColumn<bool>("colourFirst");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("runs");

    QTest::newRow("tag then text") << "" << false << 0 << "<b>x"
                                   << "<b>x"
                                   << "T3D1";
    // The quotes belong to the value: 8 characters of "<a href=", 7 of the quoted name, 1 for ">"
    // and 4 of plain text.
    QTest::newRow("attribute value then text") << "" << false << 0 << "<a href=\"x.htm\">Home"
                                               << "<a href=\"x.htm\">Home"
                                               << "T8V7T1D4";
    // Two keys give four characters: typing "!" after "<" adds the two dashes, and the "<" already
    // there takes the comment colour as well.
    QTest::newRow("comment opener completes") << "" << false << 0 << "<!"
                                              << "<!--"
                                              << "C4";
    QTest::newRow("comment to its >") << "" << false << 0 << "<!x>"
                                      << "<!--x>"
                                      << "C6";
    // Unlike "!", the "%" adds no characters. It only turns the opener and what follows into
    // script colour.
    QTest::newRow("script opener completes") << "" << false << 0 << "<%x>"
                                             << "<%x>"
                                             << "S4";
    QTest::newRow("space inside a quoted value") << "" << false << 0 << "<a alt=\"a b\">c"
                                                 << "<a alt=\"a b\">c"
                                                 << "T7V5T1D1";
    QTest::newRow("space after a closing quote is tag") << "" << false << 0 << "<a b=\"c\" d>"
                                                        << "<a b=\"c\" d>"
                                                        << "T5V3T3";
    // While typing, the first ">" ends a comment even without dashes before it. A whole-document
    // pass differs: it looks for "->" and keeps such a ">" inside the comment.
    QTest::newRow("> ends a comment") << "" << false << 0 << "<! a > b"
                                      << "<!-- a > b"
                                      << "C8D2";
    // At offset 0 there is no character before the caret to be a "<", so the key is plain text.
    QTest::newRow("! at offset 0") << "" << false << 0 << "!"
                                   << "!"
                                   << "D1";
    QTest::newRow("% at offset 0") << "" << false << 0 << "%"
                                   << "%"
                                   << "D1";
    QTest::newRow("unquoted value: text after the tag is plain")
        << "" << false << 0 << "<a href=x>y"
        << "<a href=x>y"
        << "T8V1T1D1";
    QTest::newRow("= outside a tag sets nothing") << "" << false << 0 << "a=b\"c"
                                                  << "a=b\"c"
                                                  << "D5";
    // What counts is the character before the caret, not the last key typed. The "<" and the three
    // new characters turn comment colour, and "abc" keeps its own.
    QTest::newRow("! after a < typed long before") << "<abc" << false << 1 << "!"
                                                   << "<!--abc"
                                                   << "C4D3";
    QTest::newRow("% after a < in the text") << "x<" << false << 2 << "%"
                                             << "x<%"
                                             << "D1S2";
    // The caret stands before the ">" of a tag already coloured, and the new character takes the
    // colour found there although no "<" was typed in this session.
    QTest::newRow("inside a coloured tag typing continues its colour")
        << "<a href>" << true << 7 << "="
        << "<a href=>"
        << "T9";
    QTest::newRow("after a coloured tag typing is plain") << "<b>" << true << 3 << "x"
                                                          << "<b>x"
                                                          << "T3D1";
    QTest::newRow("on a new line") << "<p>\r\n"
                                   << true << 5 << "<i>"
                                   << "<p>\r\n<i>"
                                   << "T3..T3";
}

void TestColorCode::typing() {
    QFETCH(QString, initial);
    QFETCH(bool, colourFirst);
    QFETCH(int, caret);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, runs);

    // Both routes must give the same text and colours, so a failure on one side only points to the
    // handlers or to the direct calls.
    for (const bool keys : {false, true}) {
        // Needed inside the loop: the first route may leave ColorState in the middle of a tag,
        // which would colour the start of the second.
        resetColouring();
        RichTextBox rtf;
        rtf.setText(initial);
        if (colourFirst) CC::ColorDocument(rtf, nullptr);
        // Set after the colouring pass, because ColorDocument() moves the caret to 0.
        rtf.setSelStart(caret);
        if (keys) {
            hookKeys(rtf);
            QTest::keyClicks(&rtf, typed);
        } else {
            typeDirect(rtf, typed);
        }
        const char* how = keys ? "through key events" : "direct";
        QVERIFY2(rtf.text() == text, how);
        QVERIFY2(colours(rtf) == expand(runs), qPrintable(QString::fromLatin1(how) + ": " +
                                                          colours(rtf) + " != " + expand(runs)));
        // What stood after the caret must still stand after it. For "<abc" with the caret at 1,
        // three characters follow, so in the 7 characters of "<!--abc" the caret ends at 4.
        QCOMPARE(rtf.selStart(), int(text.size()) - (int(initial.size()) - caret));
    }
}

void TestColorCode::stateCarriesIntoAnotherControl() {
    RichTextBox first, second;
    typeDirect(first, QStringLiteral("<a"));
    // Still inside the tag: the space is a tag character, and the letter after it follows.
    typeDirect(second, QStringLiteral(" x"));
    QCOMPARE(colours(second), expand("T2"));
    // The flag uses -1 for true, so it is compared with that value and not with 1.
    QCOMPARE(CC::ColorState.InTag, qint16(-1));

    // The same two keys in a new control now come out plain, which shows that the shared state
    // made the difference and not the control.
    resetColouring();
    RichTextBox fresh;
    typeDirect(fresh, QStringLiteral(" x"));
    QCOMPARE(colours(fresh), expand("D2"));
}

// ---- whole-document colouring ----------------------------------------------------------------

void TestColorCode::colorDocument_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("runs");

    // The space after a quoted value belongs to the tag: " target=" makes up the second run of 8.
    QTest::newRow("quoted and unquoted values") << "<a href=\"x.htm\" target=_top>"
                                                << "T8V7T8V4T1";
    // An unquoted value runs up to and including the space that ends it, so "2 " is a value run of
    // 2 and "color=" a tag run of 6.
    QTest::newRow("unquoted values take their space") << "<font size=2 color=red>"
                                                      << "T11V2T6V3T1";
    QTest::newRow("no attributes") << "<br>"
                                   << "T4";
    QTest::newRow("attribute without value") << "<input disabled>"
                                             << "T16";
    QTest::newRow("trailing space before >") << "<td width=5 >"
                                             << "T10V2T1";
    // Only the first "=" starts a value; the one inside the quotes is part of the 11 value
    // characters.
    QTest::newRow("= inside a quoted value") << "<a href=\"p.asp?a=1\">"
                                             << "T8V11T1";
    QTest::newRow("single-quoted value with a space") << "<img alt='a b'>"
                                                      << "T9V5T1";
    QTest::newRow("single-quoted value then another") << "<img alt='a b' src=x>"
                                                      << "T9V5T5V1T1";
    QTest::newRow("two double-quoted values") << "<a href=\"x\" title=\"y z\">"
                                              << "T8V3T7V5T1";
    QTest::newRow("comment with > inside") << "<!-- a > b -->"
                                           << "C14";
    // "<!-" is enough to open a comment and "->" to close it; the second dash on either side is
    // not required.
    QTest::newRow("short comment") << "<!-x->"
                                   << "C6";
    QTest::newRow("empty comment") << "<!-->"
                                   << "C5";
    QTest::newRow("comment between text") << "x<!-- c -->y"
                                          << "D1C10D1";
    // "<!" without a dash does not open a comment, so the declaration is coloured as a tag.
    QTest::newRow("doctype is a tag") << "<!DOCTYPE html>"
                                      << "T15";
    QTest::newRow("script block") << "<% x %>"
                                  << "S7";
    // Taken as a tag, the block would end at the ">" after "a". The script colour covers all 14
    // characters, up to "%>".
    QTest::newRow("script block wins over the tag inside") << "<% if a > b %>"
                                                           << "S14";
    // A "<" with no ">" after it ends the scan, and " a < b" stays plain as 6 characters.
    QTest::newRow("unterminated <") << "<b>x</b> a < b"
                                    << "T3D1T4D6";
    QTest::newRow("unterminated < after a script") << "<%x%> a < b"
                                                   << "S5D6";
    // The opener is followed by a ">" but by no "->", so everything from it to the end is comment,
    // the <i> pair included: 18 characters.
    QTest::newRow("unterminated comment runs to the end") << "<b>a</b><!- x > y <i>z</i>"
                                                          << "T3D1T4C18";
    // Scripts are still found inside an unclosed comment and take over its colour: 8 comment
    // characters, then the 5 of the block.
    QTest::newRow("unterminated comment, scripts still run") << "<!- x > <%b%>"
                                                             << "C8S5";
    // With no ">" anywhere after it, the opener is treated like any unterminated "<" and nothing
    // is coloured.
    QTest::newRow("comment opener without >") << "a <!- x"
                                              << "D7";
    QTest::newRow("tag across a line break") << "<a\r\nhref=x>"
                                             << "T2..T5V1T1";
    QTest::newRow("tags on two lines") << "<p>\r\n<b>x</b>"
                                       << "T3..T3D1T4";
    QTest::newRow("tag across a lone LF") << "<a\nhref=x>"
                                          << "T2.T5V1T1";
    QTest::newRow("plain text") << "hello"
                                << "D5";
}

void TestColorCode::colorDocument() {
    QFETCH(QString, text);
    QFETCH(QString, runs);
    RichTextBox rtf;
    rtf.setText(text);
    // Starts the caret at the end, so that the later check for 0 shows the pass moved it.
    rtf.setSelStart(int(text.size()));
    CC::ColorDocument(rtf, nullptr);
    QCOMPARE(colours(rtf), expand(runs));
    QCOMPARE(rtf.text(), text);
    QCOMPARE(rtf.selStart(), 0);
    QCOMPARE(rtf.selLength(), 0);
    QVERIFY(!rtf.coloring());
    // A second pass over the coloured text gives the same colours.
    CC::ColorDocument(rtf, nullptr);
    QCOMPARE(colours(rtf), expand(runs));
}

void TestColorCode::skipScripts_data() {
    QTest::addColumn<int>("skip");
    QTest::addColumn<QString>("runs");
    QTest::newRow("scripts coloured") << 0 << "S7";
    QTest::newRow("scripts skipped keep the tag colours") << -1 << "T7";
}

void TestColorCode::skipScripts() {
    QFETCH(int, skip);
    QFETCH(QString, runs);
    RichTextBox rtf;
    rtf.setText(QStringLiteral("<% x %>"));
    // Positions in ColorTags() are 1-based and an end of -1 stands for the whole text. skip is a
    // flag with -1 for true; with it set, the block keeps the tag colour.
    CC::ColorTags(rtf, nullptr, 1, -1, qint16(skip));
    QCOMPARE(colours(rtf), expand(runs));
}

void TestColorCode::rangeColoursTagsFromStartToPastEnd() {
    RichTextBox rtf;
    rtf.setText(QStringLiteral("<b>a</b> <i>b</i> <u>c</u>"));
    // From position 2 the first "<" found is that of </b>; <i> ends past position 10 and is
    // the last one coloured.
    CC::ColorTags(rtf, nullptr, 2, 10, 0);
    QCOMPARE(colours(rtf), expand("D4T4D1T3D14"));
    // Nothing that starts after the range is touched: neither the next tag nor a script block,
    // so a pass over a pasted stretch costs what the stretch does.
    rtf.setText(QStringLiteral("ab <b> <% x %>"));
    // The range ends at 2 and the first "<" is at 4, so all 14 characters stay plain.
    CC::ColorTags(rtf, nullptr, 1, 2, 0);
    QCOMPARE(colours(rtf), expand("D14"));
}

void TestColorCode::passRestoresSelection() {
    RichTextBox rtf;
    rtf.setText(QStringLiteral("<b>abc</b>"));
    rtf.setSelStart(4);
    rtf.setSelLength(2);
    // ColorTags() gives the selection back as it was, whereas ColorDocument() leaves the caret at
    // 0 with nothing selected.
    CC::ColorTags(rtf, nullptr, 1, -1, 0);
    QCOMPARE(rtf.selStart(), 4);
    QCOMPARE(rtf.selLength(), 2);
    QCOMPARE(colours(rtf), expand("T3D3T4"));
}

void TestColorCode::progressAndVisibility_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("values");

    QList<int> wrapped;
    // The value is the step number modulo 100: step 99 gives 99, step 100 gives 0 and step 150
    // gives 50.
    for (int i = 1; i <= 150; ++i)
        wrapped << i % 100;
    QTest::newRow("one step per search, 1 to 99 then 0") << QString("<i>").repeated(150) << wrapped;
    // Two searches find the two tags and a third meets the "<" that is never closed, which makes
    // three steps.
    QTest::newRow("unterminated < ends the scan") << "<b>x</b> a < b" << QList<int>{1, 2, 3};
    // The search that finds nothing still counts as a step.
    QTest::newRow("no tags") << "abc" << QList<int>{1};
}

void TestColorCode::progressAndVisibility() {
    QFETCH(QString, text);
    QFETCH(QList<int>, values);
    RichTextBox rtf;
    rtf.setText(text);
    rtf.show();
    RecordingBar bar(rtf);
    CC::ColorDocument(rtf, &bar);
    QCOMPARE(bar.values, values);
    QCOMPARE(bar.stepsWithControlShown, 0);
    QCOMPARE(bar.stepsWithBarHidden, 0);
    QVERIFY(!bar.progressVisible());
    QVERIFY(rtf.controlVisible());
    QCOMPARE(rtf.selStart(), 0);
}

void TestColorCode::textOutsideTagsTurnsBlack() {
    // A refresh gives the same colours for the same text, whatever colour it had.
    RichTextBox rtf;
    rtf.setText(QStringLiteral("ab<b>cd"));
    rtf.setSelStart(0);
    rtf.setSelLength(2);
    // Painted in a colour outside the palette, so the pass has to set plain text to black and
    // cannot merely leave it alone.
    rtf.setSelColor(Other);
    CC::ColorDocument(rtf, nullptr);
    QCOMPARE(colours(rtf), expand("D2T3D2"));
}

void TestColorCode::passIsOneUndoStep() {
    RichTextBox rtf;
    const QString text = QStringLiteral("<a href=\"x\">y</a>\r\n<!-- c --><% s %>");
    rtf.setText(text);
    // An edit of the user's own comes before the pass.
    rtf.setSelStart(rtf.textLength());
    rtf.setSelText(QStringLiteral("z"));
    // The edit is an action of its own, over before the pass begins.
    QCoreApplication::processEvents();
    const QString typed = rtf.text();
    CC::ColorDocument(rtf, nullptr);
    const QString coloured = colours(rtf);
    QCOMPARE(coloured, expand("T8V3T1D1T4..C10S7D1"));
    // A second pass over coloured text changes nothing and adds no step.
    CC::ColorDocument(rtf, nullptr);

    // One undo takes back the pass, and only the pass.
    rtf.undo();
    QCOMPARE(rtf.text(), typed);
    // Only the colours go back: 17 characters of the first line, the line break, then 18 that
    // include the typed "z".
    QCOMPARE(colours(rtf), expand("D17..D18"));
    rtf.redo();
    QCOMPARE(colours(rtf), coloured);
    // After the redo the stack again holds the edit and the pass, so it takes two undos to reach
    // the original text. An extra step from the second pass would leave the "z" in place.
    rtf.undo();
    rtf.undo();
    QCOMPARE(rtf.text(), text);
}

void TestColorCode::emptyDocument() {
    RichTextBox rtf;
    RecordingBar bar(rtf);
    CC::ColorDocument(rtf, &bar);
    QCOMPARE(rtf.textLength(), 0);
    QCOMPARE(rtf.selStart(), 0);
    // Even an empty text takes one search, so the bar is stepped once and must then be hidden
    // again.
    QCOMPARE(bar.values, QList<int>{1});
    QVERIFY(!bar.progressVisible());
    // Nothing was recoloured, so the user must not find an undo step that does nothing.
    QCOMPARE(rtf.document()->availableUndoSteps(), 0);
}

void TestColorCode::reColorResetsPalette() {
    // Every palette entry starts with a wrong value, so an entry that ReColor() fails to reset
    // shows up below.
    CC::DefaultColor = QStringLiteral("255");
    CC::ValueColor = CC::TagColor = CC::CommentColor = CC::ScriptColor = QStringLiteral("1");
    RichTextBox rtf;
    rtf.setText(QStringLiteral("<a b=c>x<!-- d --><%e%>"));
    CC::ReColor(rtf, nullptr);
    // The literals are checked before the runs because letterOf() reads the same palette and would
    // accept any set of distinct colours.
    QCOMPARE(CC::DefaultColor, QStringLiteral("0"));
    QCOMPARE(CC::ValueColor, QStringLiteral("8388736"));
    QCOMPARE(CC::TagColor, QStringLiteral("10485760"));
    QCOMPARE(CC::CommentColor, QStringLiteral("8421440"));
    QCOMPARE(CC::ScriptColor, QStringLiteral("128"));
    QCOMPARE(colours(rtf), expand("T5V1T1D1C10S5"));
    QCOMPARE(rtf.selStart(), 0);
}

// ---- caret colour ---------------------------------------------------------------------------

void TestColorCode::updateDefaultColor_data() {
    // caret is a 0-based offset. inside tells whether UpdateDefaultColor() must take the colour at
    // the caret or fall back to "0".
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("inside");

    QTest::newRow("offset 0 is outside whatever follows") << "<b>" << 0 << false;
    QTest::newRow("> follows, < does not") << "<a href=\"x\">" << 7 << true;
    // The decision rests on what follows the caret: with neither "<" nor ">" ahead, an open "<"
    // behind it does not count.
    QTest::newRow("end of an unfinished tag, nothing after") << "<a href" << 7 << false;
    QTest::newRow("next < before next >") << "text<b>" << 4 << false;
    QTest::newRow("< with no > after it") << "ab<c" << 2 << true;
    QTest::newRow("no tags after the caret") << "<b>ab" << 4 << false;
    QTest::newRow("between two tags") << "<b>x</b>" << 4 << false;
    // The caret is at 2, where the ">" is, and the next "<" is at 4. The ">" comes first, so the
    // caret is inside.
    QTest::newRow("before the > of a tag") << "<b>x</b>" << 2 << true;
    QTest::newRow("tag across a line break") << "<a\r\nhref>" << 6 << true;
}

void TestColorCode::updateDefaultColor() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(bool, inside);
    RichTextBox rtf;
    rtf.setText(text);
    // The character before the caret carries a colour of its own, so "inside" is visible.
    if (caret > 0) {
        rtf.setSelStart(caret - 1);
        rtf.setSelLength(1);
        rtf.setSelColor(Other);
    }
    rtf.setSelStart(caret);
    // Neither of the two possible results, so a call that leaves DefaultColor untouched fails the
    // comparison.
    CC::DefaultColor = QStringLiteral("999");
    CC::UpdateDefaultColor(rtf);
    QCOMPARE(CC::DefaultColor, inside ? QString::number(Other) : QStringLiteral("0"));
}

void TestColorCode::updateDefaultColorKeepsColourOfMixedSelection() {
    RichTextBox rtf;
    rtf.setText(QStringLiteral("<b>x</b>"));
    CC::ColorDocument(rtf, nullptr);
    // "b>x<" holds two colours: there is no single colour to take.
    rtf.setSelStart(1);
    rtf.setSelLength(4);
    CC::DefaultColor = QStringLiteral("999");
    CC::UpdateDefaultColor(rtf);
    // The old value survives a mixed selection; falling back to "0" here would be wrong too.
    QCOMPARE(CC::DefaultColor, QStringLiteral("999"));
    // One colour selected inside the tag: that colour.
    rtf.setSelStart(1);
    rtf.setSelLength(1);
    CC::UpdateDefaultColor(rtf);
    QCOMPARE(CC::DefaultColor, CC::TagColor);
}

void TestColorCode::inStrFromEnd_data() {
    // start counts from 1. The result is the distance from the end of the text to the last
    // character of the match, counting that character as 1; 0 means no match.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("compare");
    QTest::addColumn<int>("result");
    QTest::newRow("match is the last character") << "abc<"
                                                 << "<" << 1 << 0 << 1;
    QTest::newRow("match is the first character") << "<abc"
                                                  << "<" << 1 << 0 << 4;
    QTest::newRow("no match") << "abc"
                              << "<" << 1 << 0 << 0;
    // The search runs forward from 3 and finds the "<" at 4; in a text of 5 that is the second
    // character from the end, so 2.
    QTest::newRow("first match at or after start") << "a<b<c"
                                                   << "<" << 3 << 0 << 2;
    // The "bc" at 2 begins before start and is passed over. The next one covers 5 and 6, and its
    // last character is the end of the text, so 1.
    QTest::newRow("longer needle ends at its last character") << "abcabc"
                                                              << "bc" << 3 << 0 << 1;
    QTest::newRow("start past the end") << "abc"
                                        << "a" << 4 << 0 << 0;
    QTest::newRow("exact compare is case-sensitive") << "ABC"
                                                     << "b" << 1 << 0 << 0;
    // A compare of 1 ignores case and 0 is exact. "B" is at 2 of 3, so the result is 2.
    QTest::newRow("text compare ignores case") << "ABC"
                                               << "b" << 1 << 1 << 2;
    QTest::newRow("empty text") << ""
                                << "<" << 1 << 0 << 0;
}

void TestColorCode::inStrFromEnd() {
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(int, start);
    QFETCH(int, compare);
    QFETCH(int, result);
    QCOMPARE(CC::InStrFromEnd(text, find, start, compare), result);
}

// ---- inserted text --------------------------------------------------------------------------

void TestColorCode::insertColored_data() {
    // selStart and selLength are the selection that the inserted text replaces; a length of 0
    // inserts at the caret.
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<int>("skip");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("runs");

    QTest::newRow("heading pair into an empty document")
        << "" << 0 << 0 << "<H2></H2>" << -1 << "<H2></H2>"
        << "T9";
    QTest::newRow("into the middle of coloured text")
        << "<p>ab</p>" << 4 << 0 << "<BR>" << -1 << "<p>a<BR>b</p>"
        << "T3D1T4D1T4";
    // The selected "y" is removed and "<P>" takes its place, while "x" and "z" on either side stay
    // plain.
    QTest::newRow("replaces the selection")
        << "<p>xyz</p>" << 4 << 1 << "<P>" << -1 << "<p>x<P>z</p>"
        << "T3D1T3D1T4";
    QTest::newRow("at the start of plain text") << "abc" << 0 << 0 << "<BR>" << -1 << "<BR>abc"
                                                << "T4D3";
    QTest::newRow("scripts skipped") << "" << 0 << 0 << "<%x%>" << -1 << "<%x%>"
                                     << "T5";
    QTest::newRow("scripts coloured") << "" << 0 << 0 << "<%x%>" << 0 << "<%x%>"
                                      << "S5";
}

void TestColorCode::insertColored() {
    QFETCH(QString, initial);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, insert);
    QFETCH(int, skip);
    QFETCH(QString, text);
    QFETCH(QString, runs);
    RichTextBox rtf;
    rtf.setText(initial);
    // Colours the surrounding text first, since the expected runs cover all of it. The selection
    // is set afterwards because this call moves the caret to 0.
    CC::ColorDocument(rtf, nullptr);
    rtf.setSelStart(selStart);
    rtf.setSelLength(selLength);
    RecordingBar bar(rtf);
    CC::InsertColored(rtf, &bar, insert, qint16(skip));
    QCOMPARE(rtf.text(), text);
    QCOMPARE(colours(rtf), expand(runs));
    // The caret ends just past the inserted text, whatever length was replaced: "<BR>" inserted at
    // 4 leaves it at 8.
    QCOMPARE(rtf.selStart(), selStart + int(insert.size()));
    QCOMPARE(rtf.selLength(), 0);
    QVERIFY(!bar.progressVisible());
    QCOMPARE(bar.stepsWithControlShown, 0);
    QVERIFY(rtf.controlVisible());
    QVERIFY(!rtf.coloring());
}

NORDIG_TEST_MAIN(TestColorCode)
#include "tst_colorcode.moc"
