// The completion list from the HTML standard: element, attribute, value and character-reference
// names offered under the caret as the user types, chosen and accepted with the keyboard,
// driven through real key events on a started main window.

#include "../app/ShellSupport.h"
#include "TestMain.h"
#include "TypingDocument.h"
#include "colour/ColorCode.h"
#include "editor/Completion.h"
#include "editor/CompletionContext.h"
#include "platform/RichTextBox.h"

#include <QListWidget>
#include <QRegularExpression>

namespace {

using typing::colourLetters;

// Types a script of keys: plain characters, and {Down} {Up} {Enter} {Tab} {Esc} {Back} {Left}
// {Right}, {Open} (Ctrl+Shift+Space) and {Nbsp} (Ctrl+Space).
void play(QWidget* w, const QString& script) {
    // The braced form is the first alternative, so "{Down}" is taken as one token before the
    // fallback can split it into characters. The dot matches line breaks too, so a break inside a
    // script is sent as a key and not skipped.
    static const QRegularExpression token(QStringLiteral("\\{(\\w+)\\}|(.)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (const QRegularExpressionMatch& m : token.globalMatch(script)) {
        const QString name = m.captured(1);
        // An empty first capture means the single-character branch matched. A "{" that doesn't
        // open a braced word is typed as itself.
        if (name.isEmpty()) {
            QTest::keyClicks(w, m.captured(2));
            continue;
        }
        static const QHash<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
            {"Down", {Qt::Key_Down, {}}},
            {"Up", {Qt::Key_Up, {}}},
            {"Enter", {Qt::Key_Return, {}}},
            {"Tab", {Qt::Key_Tab, {}}},
            {"Esc", {Qt::Key_Escape, {}}},
            {"Back", {Qt::Key_Backspace, {}}},
            {"Left", {Qt::Key_Left, {}}},
            {"Right", {Qt::Key_Right, {}}},
            {"Open", {Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier}},
            {"Nbsp", {Qt::Key_Space, Qt::ControlModifier}},
        };
        // A name missing from the table gives a default pair with key 0 and no error, so a new
        // script name has to be added above before a test uses it.
        const auto k = keys.value(name);
        QTest::keyClick(w, k.first, k.second);
    }
}

// Reads items by index whether or not the list is on screen, and a row that was merely hidden
// would still be returned. Callers therefore check isVisible() separately, and the filtering tests
// need names that don't match to be really gone from the list.
QStringList rows(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

// Runs each test function, and each data row, in a main window of its own: init() starts it and
// cleanup() destroys it. Inside a test, start() can be called repeatedly to get a new text in the
// same window, play() sends the keys, and the checks read the text box and the list directly.
class TestCompletion : public QObject {
    Q_OBJECT

    std::unique_ptr<frmMain> main;
    // These three are borrowed, not owned. init() sets them again before each test function and
    // data row, so no test may rely on what an earlier one left in them.
    frmDocument* doc = nullptr;
    platform::RichTextBox* rtf = nullptr;
    QListWidget* list = nullptr;

    // A fresh text with the caret at "|", and the aid on or off.
    void start(const QString& text, bool on = true) {
        // The bar is located before it is taken out, so its index is the caret position in the
        // cleaned text: "<di|v>" becomes "<div>" with the caret at 3. Without a bar the index is
        // -1 and the caret goes to the end. A test text can't contain a literal bar, because all
        // of them are removed.
        const qsizetype caret = text.indexOf(u'|');
        rtf->setText(QString(text).remove(u'|'));
        rtf->setSelStart(caret < 0 ? rtf->textLength() : int(caret));
        // Set on each call, so a run with the aid off, as in acceptedTextColoursAsTyped, doesn't
        // carry over into the next start().
        doc->Editing.completion = on;
    }

private slots:
    void init();
    void cleanup();
    void context_data();
    void context();
    void accepting_data();
    void accepting();
    void listsTheStandardsNames_data();
    void listsTheStandardsNames();
    void typingFiltersAndBackspaceWidens();
    void offersOnlyWhatFits();
    void upDownChooseAndWrap();
    void escapeClosesForThatWord();
    void openKeyOpensWhereTheCaretIs_data();
    void openKeyOpensWhereTheCaretIs();
    void acceptingIsOneUndoStep();
    void acceptedTextColoursAsTyped_data();
    void acceptedTextColoursAsTyped();
    void listStaysOffTheFocusUnderTheCaret();
    void switchedOffEveryKeyIsPlain_data();
    void switchedOffEveryKeyIsPlain();
};

// A failed check in here makes QtTest skip the test function, so the tests can use the pointers
// without testing them again.
void TestCompletion::init() {
    doc = typing::startDocument(main);
    QVERIFY(doc);
    rtf = doc->rtfText;
    // The list is looked up by object name among the text box's descendants, so it has to exist as
    // soon as the document does, before any key has opened it.
    list = rtf->findChild<QListWidget*>(QStringLiteral("completionList"));
    QVERIFY(list);
    rtf->setText(QString());
    rtf->setFocus();
}

// QtTest runs this after a failed check too, where the test function has returned early, so the
// window and the chooser don't stay open for the next row.
void TestCompletion::cleanup() {
    main.reset();
    shell::closeChooser();
}

// The prefix is the part of the word to the left of the caret. The element is filled in for
// attributes and values and the attribute for values alone; elsewhere both are expected empty. So
// "<a target='_b|" gives the prefix "_b", the element "a" and the attribute "target".
void TestCompletion::context_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("attribute");
    using C = editor::CompletionContext;
    QTest::newRow("element") << "<p>x</p><di|" << int(C::Element) << "di"
                             << ""
                             << "";
    QTest::newRow("bare <") << "a <|" << int(C::Element) << ""
                            << ""
                            << "";
    // The "v" after the caret isn't part of the prefix, though accepting a name replaces it as
    // well.
    QTest::newRow("mid-name") << "<di|v>" << int(C::Element) << "di"
                              << ""
                              << "";
    QTest::newRow("attribute") << "<a href=\"x\" tar|" << int(C::Attribute) << "tar"
                               << "a"
                               << "";
    QTest::newRow("between attributes") << "<input type=\"text\" |>" << int(C::Attribute) << ""
                                        << "input"
                                        << "";
    // The search for the tag's start has to go back over the line break and over a finished quoted
    // value.
    QTest::newRow("over a line break") << "<input title='a' \r\n  na|" << int(C::Attribute) << "na"
                                       << "input"
                                       << "";
    QTest::newRow("value") << "<a target='_b|" << int(C::Value) << "_b"
                           << "a"
                           << "target";
    // In a list of keywords the prefix begins after the last blank: "style", not "preload style".
    QTest::newRow("value list") << "<link rel=\"preload style|\">" << int(C::Value) << "style"
                                << "link"
                                << "rel";
    QTest::newRow("unquoted value") << "<img src=x alt=|" << int(C::Value) << ""
                                    << "img"
                                    << "alt";
    QTest::newRow("entity") << "<p>Tom &am|" << int(C::Entity) << "am"
                            << ""
                            << "";
    // Inside a value an open "&" takes precedence over the value itself, and the element and
    // attribute then stay empty.
    QTest::newRow("entity in a value") << "<a href=\"?a=1&co|" << int(C::Entity) << "co"
                                       << ""
                                       << "";
    QTest::newRow("text") << "<div>te|xt" << int(C::None) << ""
                          << ""
                          << "";
    QTest::newRow("closing tag") << "<p></p|" << int(C::None) << ""
                                 << ""
                                 << "";
    QTest::newRow("comment opener") << "<!-- |" << int(C::None) << ""
                                    << ""
                                    << "";
    QTest::newRow("after a tag") << "<b>x</b> y|" << int(C::None) << ""
                                 << ""
                                 << "";
}

// Asks the context finder directly, with no key pressed and no list involved, so a failure here
// separates wrong recognition from wrong list handling.
void TestCompletion::context() {
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, prefix);
    QFETCH(QString, element);
    QFETCH(QString, attribute);
    start(text);
    const editor::CompletionContext ctx = editor::FindCompletionContext(*rtf, rtf->selStart());
    QCOMPARE(int(ctx.kind), kind);
    // Where nothing is offered only the kind is checked; these rows say nothing about the other
    // fields.
    if (kind == editor::CompletionContext::None) return;
    QCOMPARE(ctx.prefix, prefix);
    QCOMPARE(ctx.element, element);
    QCOMPARE(ctx.attribute, attribute);
    // The word must start exactly one prefix length before the caret. In "<p>x</p><di|" the caret
    // is at 11 and the prefix has 2 characters, so start must be 9, just after the "<".
    QCOMPARE(ctx.start + prefix.size(), rtf->selStart());
}

// Each row is a whole script typed into "before", so it covers the list opening, filtering and
// accepting together. Rows without {Down} accept the first row of the list.
void TestCompletion::accepting_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("after"); // "|" where the caret ends
    QTest::newRow("element, Enter") << ""
                                    << "<sec{Enter}"
                                    << "<section|";
    QTest::newRow("element, Tab") << ""
                                  << "<blockq{Tab}"
                                  << "<blockquote|";
    // Elements match whatever their case, and the name is completed in the case that was typed.
    // Character references differ, as the "entity case" row shows.
    QTest::newRow("element in capitals") << ""
                                         << "<TEX{Enter}"
                                         << "<TEXTAREA|";
    QTest::newRow("element then the tag goes on") << ""
                                                  << "<na{Enter} class"
                                                  << "<nav class|";
    // An attribute that takes a value brings =\"\" with it and leaves the caret between the
    // quotes, while a boolean one such as "required" is inserted bare.
    QTest::newRow("attribute") << ""
                               << "<a hre{Enter}"
                               << "<a href=\"|\"";
    QTest::newRow("attribute then its value") << ""
                                              << "<a href{Enter}x.html"
                                              << "<a href=\"x.html|\"";
    QTest::newRow("boolean attribute") << ""
                                       << "<input req{Enter}"
                                       << "<input required|";
    QTest::newRow("global attribute") << ""
                                      << "<span cla{Tab}"
                                      << "<span class=\"|\"";
    QTest::newRow("global boolean") << ""
                                    << "<p hidd{Enter}"
                                    << "<p hidden|";
    // No key is typed between the two Enters except {Down}, so the value list must open by itself
    // once the attribute is accepted. It starts on "button", and one step down is "reset".
    QTest::newRow("attribute, its value chosen") << ""
                                                 << "<button ty{Enter}{Down}{Enter}"
                                                 << "<button type=\"reset|\"";
    QTest::newRow("input type") << ""
                                << "<input type=\"chec{Enter}"
                                << "<input type=\"checkbox|";
    QTest::newRow("rel") << ""
                         << "<link rel=\"styl{Tab}"
                         << "<link rel=\"stylesheet|";
    // Only the keyword after the blank is replaced; "noopener " before it must survive.
    QTest::newRow("second rel keyword") << ""
                                        << "<a rel=\"noopener nore{Enter}"
                                        << "<a rel=\"noopener noreferrer|";
    // The opening quote was typed by hand, so accepting adds no closing one. The \"> that follows
    // is ordinary typing.
    QTest::newRow("target") << ""
                            << "<a target=\"_b{Enter}\">"
                            << "<a target=\"_blank\">|";
    QTest::newRow("dir") << ""
                         << "<p dir=\"r{Enter}"
                         << "<p dir=\"rtl|";
    QTest::newRow("method") << ""
                            << "<form method=\"p{Enter}"
                            << "<form method=\"post|";
    QTest::newRow("autocomplete") << ""
                                  << "<input autocomplete=\"new-{Enter}"
                                  << "<input autocomplete=\"new-password|";
    QTest::newRow("entity") << ""
                            << "Tom &am{Enter} Jerry"
                            << "Tom &amp; Jerry|";
    // Several reference names can begin with the same letters; the short "quot" has to come first
    // for a plain Enter to take it.
    QTest::newRow("entity, shortest first") << ""
                                            << "&quo{Enter}"
                                            << "&quot;|";
    // Reference names are case-sensitive, so "Aac" must give "Aacute" and not the small-letter
    // "aacute".
    QTest::newRow("entity case") << ""
                                 << "&Aac{Tab}"
                                 << "&Aacute;|";
    // The ";" already standing after the caret is used up, so the result is "&copy;" and not
    // "&copy;;", with the caret behind it.
    QTest::newRow("entity before its ;") << "x|;"
                                         << "&c{Enter}"
                                         << "x&copy;|";
    // For "di" the list begins with "dialog", so one {Down} reaches "div". Accepting replaces the
    // word on both sides of the caret; replacing the prefix alone would leave "<divv>".
    QTest::newRow("word after the caret replaced") << "<di|v>"
                                                   << "{Open}{Down}{Enter}"
                                                   << "<div|>";
}

void TestCompletion::accepting() {
    QFETCH(QString, before);
    QFETCH(QString, keys);
    QFETCH(QString, after);
    start(before);
    play(rtf, keys);
    const qsizetype caret = after.indexOf(u'|');
    QCOMPARE(rtf->text(), QString(after).remove(u'|'));
    // Nothing is removed before the bar, so its index in "after" is also the expected caret
    // position in the cleaned text.
    QCOMPARE(rtf->selStart(), int(caret));
}

// "has" is a sample and not the full list: further names may be shown without failing a row.
// "hasNot" holds names that must stay out, mostly because they belong to another element or aren't
// in the standard.
void TestCompletion::listsTheStandardsNames_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("has");
    QTest::addColumn<QStringList>("hasNot");
    QTest::newRow("elements") << "<d" << QStringList{"data", "datalist", "dd",  "del", "details",
                                                     "dfn",  "dialog",   "div", "dl",  "dt"}
                              << QStringList{"dir", "b"};
    QTest::newRow("input's own and global attributes")
        << "<input {Open}"
        << QStringList{"accept", "checked", "placeholder", "type", "class", "id", "lang"}
        << QStringList{"href", "colspan"};
    // "type" and "target" match the typed "t" as well, so only the check against the element keeps
    // them out of a div's list.
    QTest::newRow("no other element's") << "<div t" << QStringList{"tabindex", "title", "translate"}
                                        << QStringList{"type", "target"};
    // The handlers kept out here are those of the window, which the standard puts on body; the
    // next row finds "onbeforeunload" there.
    QTest::newRow("event handlers") << "<div on" << QStringList{"onclick", "onchange", "oninput"}
                                    << QStringList{"onbeforeunload", "onhashchange"};
    QTest::newRow("the window's on body")
        << "<body onb" << QStringList{"onbeforeunload", "onblur"} << QStringList{};
    // The opening quote alone opens the list. With an empty prefix it holds the whole set of
    // values for that element's attribute.
    QTest::newRow("button types") << "<button type=\"" << QStringList{"button", "reset", "submit"}
                                  << QStringList{"checkbox", "menu"};
    QTest::newRow("input types") << "<input type=\""
                                 << QStringList{"checkbox", "color", "date", "email",
                                                "password", "radio", "text"}
                                 << QStringList{"menu"};
    QTest::newRow("link types") << "<link rel=\""
                                << QStringList{"canonical", "icon", "preload", "stylesheet"}
                                << QStringList{"nofollow"};
    // A reference's row is its name, two blanks and the character it stands for, so the whole row
    // text has to be compared, not the name alone.
    QTest::newRow("entities") << "&" << QStringList{"amp  &", "lt  <", "nbsp  \u00a0", "copy  ©"}
                              << QStringList{};
}

void TestCompletion::listsTheStandardsNames() {
    QFETCH(QString, keys);
    QFETCH(QStringList, has);
    QFETCH(QStringList, hasNot);
    start("");
    play(rtf, keys);
    // rows() would also return items from a closed list, so visibility has to be checked on its
    // own.
    QVERIFY(list->isVisible());
    const QStringList shown = rows(list);
    for (const QString& name : has)
        QVERIFY2(shown.contains(name), qPrintable(name));
    for (const QString& name : hasNot)
        QVERIFY2(!shown.contains(name), qPrintable(name));
}

void TestCompletion::typingFiltersAndBackspaceWidens() {
    start("");
    play(rtf, "<t");
    QVERIFY(list->isVisible());
    // Kept as the yardstick: after narrowing and widening, the same rows must be back in the same
    // order.
    const QStringList all = rows(list);
    QVERIFY(all.contains("table") && all.contains("td") && all.contains("tr"));
    for (const QString& name : all)
        QVERIFY2(name.startsWith(u't'), qPrintable(name));
    play(rtf, "ab");
    QCOMPARE(rows(list), QStringList{"table"});
    // "table" is the only element name beginning with "ta", so the step back from "tab" to "ta"
    // changes nothing yet. The next one, to "t", brings the full list back.
    play(rtf, "{Back}");
    QCOMPARE(rows(list), QStringList{"table"});
    play(rtf, "{Back}");
    QCOMPARE(rows(list), all);
    // Nothing matching closes the list; a character that ends the name too.
    play(rtf, "zz");
    QVERIFY(!list->isVisible());
    start("");
    play(rtf, "<ta");
    QVERIFY(list->isVisible());
    // The ">" closes the list but still reaches the text; the list must not swallow it.
    play(rtf, ">");
    QVERIFY(!list->isVisible());
    QCOMPARE(rtf->text(), QString("<ta>"));
    // Backspace over the "<" closes it too.
    start("");
    // After the first Backspace just "<" is left. That is an empty name and still a place for
    // elements, so the list stays open.
    play(rtf, "<p{Back}");
    QVERIFY(list->isVisible());
    play(rtf, "{Back}");
    QVERIFY(!list->isVisible());
    QCOMPARE(rtf->text(), QString());
}

void TestCompletion::offersOnlyWhatFits() {
    // The tag's attributes before and after the caret are not offered again.
    start("<input id=\"a\" | NAME=b type='x'>");
    // The three names to be left out are written differently on purpose: one before the caret, one
    // after it in capitals and unquoted, one in single quotes. All of them have to be recognised
    // as already present.
    play(rtf, "{Open}");
    QVERIFY(list->isVisible());
    const QStringList shown = rows(list);
    QVERIFY(shown.contains("value") && shown.contains("class"));
    for (const char* name : {"id", "name", "type"})
        QVERIFY2(!shown.contains(name), name);
    // "&" offers the references, "&&" (a script's "and") does not.
    start("<script>if (a ");
    QVERIFY(!list->isVisible());
    play(rtf, "&");
    QVERIFY(list->isVisible());
    play(rtf, "&");
    QVERIFY(!list->isVisible());
    // With the list closed, Enter must break the line. Had the second "&" left it open, Enter
    // would have inserted a reference instead.
    play(rtf, " b{Enter}");
    QCOMPARE(rtf->text(), QString("<script>if (a && b\r\n"));
    // A blank in a value opens the next keyword's list only for a list of keywords.
    start("<link rel=\"preload");
    // "rel" holds keywords separated by blanks, so a blank starts a new one. "type" on an input
    // holds a single value, where a blank begins nothing.
    play(rtf, " ");
    QVERIFY(list->isVisible());
    start("<input type=\"text");
    play(rtf, " ");
    QVERIFY(!list->isVisible());
}

void TestCompletion::upDownChooseAndWrap() {
    start("");
    play(rtf, "<h");
    const QStringList shown = rows(list);
    QCOMPARE(shown.mid(0, 3), (QStringList{"h1", "h2", "h3"}));
    QCOMPARE(list->currentRow(), 0);
    play(rtf, "{Down}{Down}");
    QCOMPARE(list->currentRow(), 2);
    play(rtf, "{Up}");
    QCOMPARE(list->currentRow(), 1);
    // From row 1 the first step reaches row 0, and the second wraps round to the last row.
    play(rtf, "{Up}{Up}");
    QCOMPARE(list->currentRow(), shown.size() - 1);
    play(rtf, "{Down}");
    QCOMPARE(list->currentRow(), 0);
    // The keys moved the list's choice, not the caret, and typed nothing.
    QCOMPARE(rtf->text(), QString("<h"));
    QCOMPARE(rtf->selStart(), 2);
    // The choice is back on row 0, "h1", so one step down and Enter give "h2".
    play(rtf, "{Down}{Enter}");
    QCOMPARE(rtf->text(), QString("<h2"));
    QVERIFY(!list->isVisible());
}

// Escape is remembered for the word at that place, not for the whole text. The steps build on each
// other: the same word typed on, the word erased and begun again, a new word elsewhere, and the
// open key, which overrides the memory.
void TestCompletion::escapeClosesForThatWord() {
    start("");
    play(rtf, "<se");
    QVERIFY(list->isVisible());
    play(rtf, "{Esc}");
    QVERIFY(!list->isVisible());
    QCOMPARE(rtf->text(), QString("<se"));
    // Typing on in the same name opens nothing; Enter is Enter again.
    play(rtf, "c");
    QVERIFY(!list->isVisible());
    play(rtf, "{Enter}");
    QCOMPARE(rtf->text(), QString("<sec\r\n"));
    // The name erased and typed again at the same place opens it again.
    play(rtf, "{Back}{Back}{Back}{Back}");
    QCOMPARE(rtf->text(), QString("<"));
    QVERIFY(!list->isVisible());
    play(rtf, "s");
    QVERIFY(list->isVisible());
    // So does a new word.
    play(rtf, "{Esc}{Enter}<a t");
    QVERIFY(list->isVisible());
    // Ctrl+Shift+Space brings it back where Escape closed it.
    play(rtf, "{Esc}{Open}");
    QVERIFY(list->isVisible());
}

void TestCompletion::openKeyOpensWhereTheCaretIs_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("after"); // after Enter on the first row
    QTest::newRow("element name") << "<p>x</p><ar|>"
                                  << "area"
                                  << "<p>x</p><area|>";
    QTest::newRow("empty name") << "<|"
                                << "a"
                                << "<a|";
    QTest::newRow("attribute in a tag") << "<img | src=\"x.png\">"
                                        << "accesskey"
                                        << "<img accesskey=\"|\" src=\"x.png\">";
    // The attribute already has its "=", so only the name is replaced; adding =\"\" as for a new
    // attribute would double it.
    QTest::newRow("name before its =") << "<img s|=\"x.png\">"
                                       << "sizes"
                                       << "<img sizes|=\"x.png\">";
    QTest::newRow("value") << "<ol type=\"|\">"
                           << "1"
                           << "<ol type=\"1|\">";
    // Shows the row's text beside what it inserts: the row "amp  &" becomes "&amp;".
    QTest::newRow("entity") << "&|"
                            << "amp  &"
                            << "&amp;|";
}

void TestCompletion::openKeyOpensWhereTheCaretIs() {
    QFETCH(QString, text);
    QFETCH(QString, first);
    QFETCH(QString, after);
    start(text);
    // Setting a text with the caret in a completable place must not open the list by itself;
    // otherwise the check after {Open} would prove nothing.
    QVERIFY(!list->isVisible());
    play(rtf, "{Open}");
    QVERIFY(list->isVisible());
    QCOMPARE(list->currentItem()->text(), first);
    // The key typed nothing: neither a blank nor a non-breaking space.
    QCOMPARE(rtf->text(), QString(text).remove(u'|'));
    play(rtf, "{Enter}");
    QCOMPARE(rtf->text(), QString(after).remove(u'|'));
    QCOMPARE(rtf->selStart(), int(after.indexOf(u'|')));
    // In plain text there is nothing to offer; Ctrl+Space still gives its space.
    start("<p>x|</p>");
    play(rtf, "{Open}");
    QVERIFY(!list->isVisible());
    QCOMPARE(rtf->text(), QString("<p>x</p>"));
    // Ctrl+Space differs from the open key only by Shift. It types the reference "&nbsp;" followed
    // by a blank.
    play(rtf, "{Nbsp}");
    QCOMPARE(rtf->text(), QString("<p>x&nbsp; </p>"));
    QVERIFY(!list->isVisible());
}

void TestCompletion::acceptingIsOneUndoStep() {
    for (const QString& keys :
         {QStringLiteral("<inp{Enter}"), QStringLiteral("<a cl{Enter}"),
          QStringLiteral("&nbs{Tab}"), QStringLiteral("<a rel=\"no{Enter}")}) {
        start("<p>x</p>");
        // Splits the script at the accepting key, so the state just before accepting can be
        // recorded: "<inp{Enter}" becomes "<inp" and "{Enter}".
        const QString typed = keys.left(keys.indexOf(u'{'));
        play(rtf, typed);
        const QString before = rtf->text();
        const QString colours = colourLetters(*rtf);
        play(rtf, keys.mid(typed.size()));
        QVERIFY2(rtf->text() != before, qPrintable(keys));
        // A single undo has to bring back the half-typed word with its colours. Stopping halfway
        // through the insertion, or taking back the typed letters as well, would both fail the
        // comparison.
        rtf->undo();
        QCOMPARE(rtf->text(), before);
        QCOMPARE(colourLetters(*rtf), colours);
        rtf->redo();
        QVERIFY2(rtf->text() != before, qPrintable(keys));
    }
}

// Both columns must lead to the same text, one by accepting and one by plain typing.
void TestCompletion::acceptedTextColoursAsTyped_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("typed"); // the same text typed in full, the aid off
    QTest::newRow("element") << "<bo{Enter}>x"
                             << "<body>x";
    QTest::newRow("attribute and value") << "<input ty{Enter}ra{Enter}"
                                         << "<input type=\"radio\"";
    // The typed side enters both quotes and steps back between them, which is the caret position
    // that accepting an attribute leaves. {Right} then passes over the closing quote on both
    // sides.
    QTest::newRow("value, then on in the tag") << "<input ty{Enter}ra{Enter}{Right} x>y"
                                               << "<input type=\"\"{Left}radio{Right} x>y";
    QTest::newRow("boolean") << "<input dis{Enter}>y"
                             << "<input disabled>y";
    QTest::newRow("entity") << "a &nbs{Enter}b"
                            << "a &nbsp;b";
    QTest::newRow("entity in a value") << "<a title=\"&qu{Enter}\">z"
                                       << "<a title=\"&quot;\">z";
}

void TestCompletion::acceptedTextColoursAsTyped() {
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    start("");
    play(rtf, keys);
    const QString text = rtf->text();
    const QString colours = colourLetters(*rtf);
    // Puts the colouring state back to its default, so the second typing is coloured without
    // anything carried over from the first.
    ColorCode::ColorState = {};
    start("", false);
    play(rtf, typed);
    // The texts are compared before the colours, because the colour strings only correspond letter
    // by letter if the texts are equal.
    QCOMPARE(text, rtf->text());
    QCOMPARE(colours.count(u'?'), 0);
    QCOMPARE(colours, colourLetters(*rtf));
}

void TestCompletion::listStaysOffTheFocusUnderTheCaret() {
    // The caret ends up on the third line, which leaves text above the list for the click at the
    // end of the test.
    start("<p>\r\n\r\n");
    play(rtf, "<s");
    QVERIFY(list->isVisible());
    QCOMPARE(list->focusPolicy(), Qt::NoFocus);
    QVERIFY(rtf->hasFocus());
    // Being a child of the viewport puts the list's geometry in the same coordinates as
    // cursorRect(); the position checks below depend on that.
    QCOMPARE(list->parentWidget(), rtf->viewport());
    const QRect caret = rtf->cursorRect();
    QVERIFY(list->geometry().top() >= caret.bottom());
    QVERIFY(list->geometry().top() <= caret.bottom() + 4);
    // Under the name being typed, within the text.
    QTextCursor word = rtf->textCursor();
    // One position back from the caret in "<s" is the start of the name, so the list lines up with
    // the "s" and not with the "<" or the caret.
    word.setPosition(word.position() - 1);
    QVERIFY(std::abs(list->geometry().left() - rtf->cursorRect(word).left()) <= 2);
    QVERIFY(list->geometry().bottom() < rtf->viewport()->height());
    QVERIFY(list->geometry().height() >= 2 * list->sizeHintForRow(0));
    // A click in the text closes it.
    QTest::mouseClick(rtf->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(!list->isVisible());
}

void TestCompletion::switchedOffEveryKeyIsPlain_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("element and Enter") << "<di{Enter}"
                                       << "<di\r\n";
    QTest::newRow("attribute and Tab") << "<a hr{Tab}"
                                       << "<a hr\t";
    QTest::newRow("value, Down and Tab") << "<a target=\"_b{Down}{Tab}"
                                         << "<a target=\"_b\t";
    QTest::newRow("entity and Enter") << "&am{Enter}"
                                      << "&am\r\n";
    // With the aid off the open key has no meaning of its own and acts like Ctrl+Space.
    QTest::newRow("Ctrl+Shift+Space") << "<a {Open}"
                                      << "<a &nbsp; ";
}

// The list must stay closed and each key must do its ordinary work: Enter breaks the line and Tab
// types a tab.
void TestCompletion::switchedOffEveryKeyIsPlain() {
    QFETCH(QString, keys);
    QFETCH(QString, text);
    start("", false);
    play(rtf, keys);
    QCOMPARE(rtf->text(), text);
    QVERIFY(!list->isVisible());
}

// The test class is defined in this source file and not in a header, so moc's output has to be
// included after it; without that its meta-object would be missing when linking.
NORDIG_TEST_MAIN(TestCompletion)
#include "tst_completion.moc"
