// Which words of an HTML source count as the page's text: a table of sources and the words the
// finder gives, and the same page scanned whole or a line at a time.

#include "TestMain.h"
#include "editor/PageWords.h"

using editor::PageWordScanner;

namespace {

// Feeds HTML pieces to one scanner and joins the words it reports with bars, so a test compares a
// single string. The table rows pass their source as one piece. The last test passes the same page
// both joined and line by line. Keeping a single scanner for the whole list is what lets markup
// left open at the end of one piece still hide words in the next.
QString wordsOf(const QStringList& pieces) {
    PageWordScanner scanner;
    QStringList out;
    for (const QString& piece : pieces) {
        // The reported starts and lengths count from the beginning of this piece, so the list
        // starts empty for it. Offsets kept from an earlier piece would cut the wrong text out of
        // this one.
        QList<PageWordScanner::Word> words;
        scanner.scan(piece, &words);
        for (const auto& w : words)
            out << piece.mid(w.start, w.length);
    }
    return out.join(u'|');
}

} // namespace

class TestPageWords : public QObject {
    Q_OBJECT
private slots:
    void words_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("words");
        QTest::newRow("text") << "Hello wrold, it's fine."
                              << "Hello|wrold|it's|fine";
        QTest::newRow("tags and attributes")
            << "<p class=\"mispelt\" title='teh'>one</p><img alt=\"wrold\">two"
            << "one|two";
        QTest::newRow("unquoted value and close") << "<a href=x.html id=foo>link</a>"
                                                  << "link";
        QTest::newRow("quote holds a >") << "<a title=\"a > b\">text</a>"
                                         << "text";
        QTest::newRow("comment") << "before <!-- teh wrold --> after"
                                 << "before|after";
        QTest::newRow("server script") << "a <% Response.Writ(\"teh\") %> b <?php ech ?> c"
                                       << "a|b|c";
        // The closing paragraph tag inside the script's string does not end the script. If it did,
        // the rest of that string and its semicolon would be scanned as page text.
        QTest::newRow("script and style")
            << "x<script>var teh = '</p>';</script>y<style>p{colr:red}</style>z"
            << "x|y|z";
        QTest::newRow("script end in capitals") << "<SCRIPT>foo bar</SCRIPT>after"
                                                << "after";
        QTest::newRow("code elements")
            << "see <code>println</code> and <pre>fn mian() {}</pre> done"
            << "see|and|done";
        QTest::newRow("nested code") << "<pre><code>a b</code> c</pre> d"
                                     << "d";
        QTest::newRow("doctype") << "<!DOCTYPE html>Start"
                                 << "Start";
        // A word with an entity inside it is dropped whole, not split at the entity. The
        // non-breaking space stands outside the word, so chips still counts.
        QTest::newRow("entities") << "caf&eacute; &amp; don&rsquo;t, fish &nbsp;chips"
                                  << "fish|chips";
        QTest::newRow("digits and underscores") << "h2 utf8 3rd my_var word"
                                                << "word";
        QTest::newRow("acronyms") << "HTML and CSS, A cat, I"
                                  << "and|A|cat|I";
        QTest::newRow("addresses")
            << "see https://exmaple.com/teh or www.exmaple.org, mail joe@exmaple.com now"
            << "see|or|mail|now";
        QTest::newRow("file names") << "open index.html or e.g. this"
                                    << "open|or|this";
        QTest::newRow("hyphens split") << "well-knwon"
                                       << "well|knwon";
        QTest::newRow("a lone <") << "a < b"
                                  << "a|b";
    }
    void words() {
        QFETCH(QString, html);
        QFETCH(QString, words);
        QCOMPARE(wordsOf({html}), words);
    }

    // Lines scanned one after another give what the whole text gives: a tag, comment, script
    // or code element open at a line's end carries over into the next.
    void stateCarriesAcrossLines() {
        // The breaks fall inside an attribute value, a comment, a script, a pre element and a
        // server block. No visible word runs across a break, so joining with a blank must not
        // change the result.
        const QStringList lines = {"<p title=\"one",        "two\">three <!-- four",
                                   "five --> six <script>", "seven</script> eight <pre>",
                                   "nine</pre> ten <%",     "eleven %> twelve"};
        const QString expected = "three|six|eight|ten|twelve";
        QCOMPARE(wordsOf({lines.join(u' ')}), expected);
        QCOMPARE(wordsOf(lines), expected);
    }
};

NORDIG_TEST_MAIN(TestPageWords)
#include "tst_pagewords.moc"
