// Rich-text markup: code pages and Unicode read, line break kinds, malformed escapes, the
// writer's escapes, and the text and colours surviving a write and a read.

#include "TestMain.h"
#include "platform/RichTextBox.h"
#include "platform/Rtf.h"

#include <QMimeData>
#include <QRandomGenerator>

using platform::readRtf;
using platform::RichTextBox;
using platform::RtfText;
using platform::writeRtf;

namespace {

// Colours are packed with red in the lowest byte and blue in the third: 8388608 is 128 * 65536,
// the \blue128 entry of the table in read_data().
constexpr int Red = 255, Navy = 8388608;

// Runs as "from-to:colour", comma separated.
QString runList(const RtfText& r) {
    QStringList out;
    for (const RtfText::Run& run : r.colors)
        out << QString("%1-%2:%3").arg(run.from).arg(run.to).arg(run.color);
    // No runs give an empty string, which is what the rows without colour expect.
    return out.join(',');
}

// The colour of every unit of the text, -1 where it has the default colour.
QList<int> unitColours(const RtfText& r) {
    // One entry for each UTF-16 unit, so an emoji takes two. A run's end is exclusive, and runs
    // must lie within the text because they index the list directly.
    QList<int> out(r.text.size(), -1);
    for (const RtfText::Run& run : r.colors)
        for (int i = run.from; i < run.to; ++i)
            out[i] = run.color;
    return out;
}

QString fromUcs4(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

} // namespace

// Qt Test pairs each _data slot with its namesake, which then runs once for every row.
class TestRtf : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void write_data();
    void write();
    void writeAndReadGiveTheTextBack();
    void clipboardKeepsBreakKindsAndCharacters();
};

void TestRtf::read_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colours");
    // The lone semicolon makes entry 0 empty, so \cf0 returns to the default colour, \cf1 is red
    // and \cf2 is navy.
    const QByteArray table = "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}";

    QTest::newRow("no code page: Windows-1252") << QByteArray("{\\rtf1\\ansi \\'80\\'93\\'94}")
                                                << QString::fromUtf16(u"\u20ac\u201c\u201d") << "";
    QTest::newRow("raw 8-bit bytes in Windows-1252")
        << QByteArray("{\\rtf1\\ansi caf\xe9 \x80}") << QString::fromUtf16(u"caf\u00e9 \u20ac")
        << "";
    QTest::newRow("1251 Cyrillic")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251 "
                      "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}")
        << QString::fromUtf16(u"\u041f\u0440\u0438\u0432\u0435\u0442") << "";
    QTest::newRow("1251 raw bytes") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \xcf\xf0\xe8}")
                                    << QString::fromUtf16(u"\u041f\u0440\u0438") << "";
    // The second trail byte, 5c, is the code of a backslash. It must join its lead byte 83 and not
    // start a control word.
    QTest::newRow("932 pairs, one with a backslash trail byte")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'83\\'5c}")
        << QString::fromUtf16(u"\u3042\u30bd") << "";
    // The escape takes only the two digits 82; the raw letter a (61) then completes the pair 8261.
    // Decoding escapes and raw bytes separately would break it.
    QTest::newRow("932 escaped lead byte, raw trail byte")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82a}") << QString::fromUtf16(u"\uff22") << "";
    QTest::newRow("936") << QByteArray("{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3}")
                         << QString::fromUtf16(u"\u4f60\u597d") << "";
    QTest::newRow("949") << QByteArray("{\\rtf1\\ansi\\ansicpg949 \\'c7\\'d1\\'b1\\'b9}")
                         << QString::fromUtf16(u"\ud55c\uad6d") << "";
    QTest::newRow("950") << QByteArray("{\\rtf1\\ansi\\ansicpg950 \\'a4\\'a4\\'a4\\'e5}")
                         << QString::fromUtf16(u"\u4e2d\u6587") << "";
    QTest::newRow("65001 raw bytes") << QByteArray("{\\rtf1\\ansi\\ansicpg65001 caf\xc3\xa9}")
                                     << QString::fromUtf16(u"caf\u00e9") << "";
    QTest::newRow("a code page Qt lacks is Windows-1252")
        << QByteArray("{\\rtf1\\ansi\\ansicpg42 \\'80}") << QString::fromUtf16(u"\u20ac") << "";
    // Plain ASCII letters would not come out as themselves in EBCDIC, so the bytes are read as
    // Windows-1252 instead.
    QTest::newRow("EBCDIC is no markup code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg37 ab\\'80}") << QString::fromUtf16(u"ab\u20ac") << "";
    QTest::newRow("UTF-16 is no markup code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1200 ab\\'80}") << QString::fromUtf16(u"ab\u20ac")
        << "";

    QTest::newRow("u: default fallback of one")
        << QByteArray("{\\rtf1 a\\u8364?b}") << QString::fromUtf16(u"a\u20acb") << "";
    // The space only ends the control word. With no fallback to skip, the question mark is text.
    QTest::newRow("u: uc0 has no fallback")
        << QByteArray("{\\rtf1\\uc0 a\\u8364 ?b}") << QString::fromUtf16(u"a\u20ac?b") << "";
    QTest::newRow("u: uc1 fallback is an escape")
        << QByteArray("{\\rtf1\\uc1 \\u8364\\'80c}") << QString::fromUtf16(u"\u20acc") << "";
    // An escape counts as one fallback character, the same as a raw one, so \'80? and \'93\'93 are
    // each skipped whole.
    QTest::newRow("u: uc2 fallback of escape and raw character")
        << QByteArray("{\\rtf1\\uc2 \\u8364\\'80?c\\u8220\\'93\\'93d}")
        << QString::fromUtf16(u"\u20acc\u201cd") << "";
    QTest::newRow("u: uc scoped by a group")
        << QByteArray("{\\rtf1\\uc2 {\\uc0 \\u8364 x}\\u8364??y}")
        << QString::fromUtf16(u"\u20acx\u20acy") << "";
    // One fallback character is still due when the group closes. The brace cancels it, so the
    // question mark outside is kept.
    QTest::newRow("u: a group end ends the fallback")
        << QByteArray("{\\rtf1 {\\u8364}?}") << QString::fromUtf16(u"\u20ac?") << "";
    // Negative values wrap by 65536: -3913 is 61623, or U+F0B7.
    QTest::newRow("u: negative") << QByteArray("{\\rtf1 \\u-3913?\\u-1?}")
                                 << QString::fromUtf16(u"\uf0b7\uffff") << "";
    QTest::newRow("u: unsigned above 32767")
        << QByteArray("{\\rtf1 \\u61623?\\u65535?}") << QString::fromUtf16(u"\uf0b7\uffff") << "";
    // Neither number fits 16 bits, signed or unsigned. Each gives one U+FFFD and its fallback is
    // still skipped.
    QTest::newRow("u: out of range") << QByteArray("{\\rtf1 \\u65536?\\u-32769?x}")
                                     << QString::fromUtf16(u"\ufffd\ufffdx") << "";
    // Each half has its own fallback, which must be dropped for the two units to meet: -10179 is
    // D83D and -8704 is DE00.
    QTest::newRow("u: surrogate pair, negative")
        << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << fromUcs4(0x1f600) << "";
    QTest::newRow("u: surrogate pair, unsigned")
        << QByteArray("{\\rtf1 \\u55357?\\u56832?}") << fromUcs4(0x1f600) << "";

    // Only the backslash is lost: the apostrophe and whatever follows it stay as text.
    QTest::newRow("malformed escape at the end") << QByteArray("{\\rtf1 a\\'") << "a'"
                                                 << "";
    QTest::newRow("malformed escape, one digit at the end") << QByteArray("{\\rtf1 a\\'4") << "a'4"
                                                            << "";
    // The brace after the single digit must still close its group. If the escape swallowed it, the
    // ignored \* group would run on and hide the last word.
    QTest::newRow("malformed escape, one digit, brace")
        << QByteArray("{\\rtf1 {a\\'4}b{\\*\\x a\\'4}visible}") << "a'4bvisible"
        << "";
    QTest::newRow("malformed escape, not hex") << QByteArray("{\\rtf1 \\'zz\\'g1}") << "'zz'g1"
                                               << "";
    // The apostrophe alone counts as the fallback character, so 4x remains.
    QTest::newRow("malformed escape as a fallback")
        << QByteArray("{\\rtf1 \\u8364\\'4x}") << QString::fromUtf16(u"\u20ac4x") << "";

    // The raw CR LF between the two \line words is source layout and adds nothing to the text.
    QTest::newRow("line is a lone LF, par sect page CR LF")
        << QByteArray("{\\rtf1 a\\line b\\par c\\sect d\\page e\\line\r\n\\line f}")
        << "a\nb\r\nc\r\nd\r\ne\n\nf"
        << "";
    QTest::newRow("colours: code page text")
        << ("{\\rtf1\\ansi\\ansicpg1251" + table + "a\\cf1\\'cf\\'f0\\cf2\\'e8\\cf0 b}")
        << QString::fromUtf16(u"a\u041f\u0440\u0438b") << "1-3:255,3-4:8388608";
    // Runs count decoded units, not bytes: the two bytes of the first character make the run 0-1.
    QTest::newRow("colours: double-byte text")
        << ("{\\rtf1\\ansi\\ansicpg932" + table + "\\cf1\\'82\\'a0\\cf0\\'82\\'a0}")
        << QString::fromUtf16(u"\u3042\u3042") << "0-1:255";
    // Breaks take the current colour and count by their units: the euro sign and LF fill 1-3, the
    // surrogate pair and CR LF fill 3-7.
    QTest::newRow("colours: unicode, surrogates, breaks")
        << ("{\\rtf1" + table + "a\\cf1\\u8364?\\line\\cf2\\u-10179?\\u-8704?\\par\\cf0 z}")
        << QString::fromUtf16(u"a\u20ac\n\U0001f600\r\nz") << "1-3:255,3-7:8388608";
    QTest::newRow("colours: malformed escape") << ("{\\rtf1" + table + "\\cf1 a\\'4}b") << "a'4b"
                                               << "0-3:255";
}

void TestRtf::read() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(QString, colours);
    const RtfText r = readRtf(rtf);
    QCOMPARE(r.text, text);
    QCOMPARE(runList(r), colours);
}

void TestRtf::write_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("Latin-1 and a Windows-1252 special")
        << QString::fromUtf16(u"caf\u00e9 \u20ac") << QByteArray("caf\\u233\\'e9 \\u8364\\'80");
    QTest::newRow("quotes") << QString::fromUtf16(u"\u201cq\u201d")
                            << QByteArray("\\u8220\\'93q\\u8221\\'94");
    QTest::newRow("no-break space") << QString::fromUtf16(u"\u00a0") << QByteArray("\\u160\\'a0");
    // Where Windows-1252 has no byte for the character, a question mark is the fallback.
    QTest::newRow("no Windows-1252 byte: C1 control, CJK")
        << QString::fromUtf16(u"\u0081\u4e2d") << QByteArray("\\u129?\\u20013?");
    QTest::newRow("above 32767 is negative")
        << QString::fromUtf16(u"\uf0b7\uffff") << QByteArray("\\u-3913?\\u-1?");
    QTest::newRow("emoji as its surrogate units")
        << fromUcs4(0x1f600) << QByteArray("\\u-10179?\\u-8704?");
    // A lone CR is written as \par, just like CR LF, so the two can't be told apart after a read.
    QTest::newRow("break kinds") << "a\nb\r\nc\rd"
                                 << QByteArray("a\\line\r\nb\\par\r\nc\\par\r\nd");
}

void TestRtf::write() {
    QFETCH(QString, text);
    QFETCH(QByteArray, body);
    const QByteArray rtf = writeRtf({text, {}});
    QVERIFY2(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\uc1"), rtf.constData());
    // The space ends the last control word of the header. What stands between the checked start
    // and this body is left open.
    QVERIFY2(rtf.endsWith(' ' + body + '}'), rtf.constData());
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass.
    for (char c : rtf)
        QVERIFY2(uchar(c) < 0x80, rtf.constData());
}

void TestRtf::writeAndReadGiveTheTextBack() {
    // Each piece is one character or break, in one colour.
    QRandomGenerator rng(20240611);
    // The 27 characters that Windows-1252 places in 0x80 to 0x9f, where its bytes differ from
    // Latin-1.
    const QList<char16_t> specials = {0x20ac, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
                                      0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017d, 0x2018,
                                      0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x02dc,
                                      0x2122, 0x0161, 0x203a, 0x0153, 0x017e, 0x0178};
    // With few colours, neighbouring pieces often share one. The 0 here is an explicit black,
    // which must stay distinct from the default, -1.
    const QList<int> palette = {0x0000ff, 0x008000, 0x800000, 0, 0xffffff};
    auto piece = [&]() -> QString {
        // Numbers 8 to 10 reach the default case, so about three pieces in eleven are braces or
        // backslashes, which the writer has to escape.
        switch (rng.bounded(11)) {
        case 0:
            return rng.bounded(8) ? QString(QChar(char16_t(0x20 + rng.bounded(0x5f))))
                                  : QStringLiteral("\t");
        case 1:
            // Covers 0x80 to 0xff, including the C1 controls that have no Windows-1252 byte of
            // their own.
            return QString(QChar(char16_t(0x80 + rng.bounded(0x80))));
        case 2:
            return QString(QChar(specials.at(rng.bounded(int(specials.size())))));
        case 3:
            return QString(QChar(char16_t(0x4e00 + rng.bounded(0x5200))));
        case 4:
            // Every value here lies above U+FFFF, so the piece is two units long and its run must
            // cover both.
            return fromUcs4(char32_t(0x1f300 + rng.bounded(0x800)));
        case 5:
            return QStringLiteral("\r\n");
        case 6:
            return QStringLiteral("\n");
        case 7:
            // A CR piece may be followed by an LF piece. Together they read as one CR LF, even if
            // their colours differ.
            return QStringLiteral("\r");
        default:
            return QString(QChar(u"{}\\"[rng.bounded(3)]));
        }
    };
    for (int round = 0; round < 400; ++round) {
        RtfText in;
        QList<int> pieceColours;
        const int pieces = int(rng.bounded(30));
        for (int p = 0; p < pieces; ++p) {
            const QString s = piece();
            int color = -1;
            // Half the pieces keep the default colour. Of the others, a quarter get any 24-bit
            // colour.
            if (rng.bounded(2))
                color = rng.bounded(4) ? palette.at(rng.bounded(int(palette.size())))
                                       : int(rng.bounded(0x1000000));
            const int from = int(in.text.size());
            in.text += s;
            // Touching runs of equal colour are not merged here; the comparison below goes unit by
            // unit, so it doesn't matter whether they come back joined.
            if (color >= 0) in.colors.push_back({from, int(in.text.size()), color});
            for (int i = 0; i < s.size(); ++i)
                pieceColours << color;
        }
        // A lone CR comes back as CR LF; the LF of a CR LF has the colour of its CR.
        QString text;
        QList<int> colours;
        for (int i = 0; i < in.text.size(); ++i) {
            const QChar c = in.text.at(i);
            if (c == u'\r') {
                text += QStringLiteral("\r\n");
                // Two units are expected for every CR, whether or not an LF followed. A red CR and
                // a navy LF give two red units.
                colours << pieceColours.at(i) << pieceColours.at(i);
                // Steps over the LF already accounted for; otherwise it would be expected a second
                // time.
                if (i + 1 < in.text.size() && in.text.at(i + 1) == u'\n') ++i;
                continue;
            }
            text += c;
            colours << pieceColours.at(i);
        }
        const QByteArray rtf = writeRtf(in);
        const RtfText out = readRtf(rtf);
        const QByteArray context =
            "round " + QByteArray::number(round) + ": " + QByteArray(rtf).replace("\r\n", " ");
        QVERIFY2(out.text == text, context.constData());
        int last = 0;
        for (const RtfText::Run& r : out.colors) {
            // Runs must come in order, without overlap, none empty and none past the end; they may
            // touch. This has to hold before unitColours() indexes by them.
            QVERIFY2(last <= r.from && r.from < r.to && r.to <= int(text.size()),
                     context.constData());
            last = r.to;
        }
        QVERIFY2(unitColours(out) == colours, context.constData());
    }
}

void TestRtf::clipboardKeepsBreakKindsAndCharacters() {
    // Copy and paste through the control: lone LFs and characters outside ASCII come back.
    const QString text = QString::fromUtf16(u"caf\u00e9 \u20ac\nx\r\n\u4e2d\U0001f600\ny");
    RichTextBox from;
    from.setText(text);
    from.setSelStart(3);
    // Units 3 to 7 turn red, from é to x, with the lone LF inside the run.
    from.setSelLength(5);
    from.setSelColor(Red);
    from.setSelStart(10);
    // Units 10 to 13 turn navy: the CJK character, both halves of the emoji and the last LF.
    from.setSelLength(4);
    from.setSelColor(Navy);
    // The colouring left a small selection, and the clipboard data is made from the selection, so
    // everything is selected first.
    from.setSelStart(0);
    from.setSelLength(from.textLength());
    const std::unique_ptr<QMimeData> mime(from.selectionMimeData());
    const QByteArray rtf = mime->data("text/rtf");
    // é, the space and the euro sign share one red run, so no colour word comes between them.
    QVERIFY(rtf.contains("\\u233\\'e9 \\u8364\\'80"));
    RichTextBox to;
    // Latin-1 maps each byte to one character, so the markup reaches the control unchanged.
    to.setSelRtf(QString::fromLatin1(rtf));
    QCOMPARE(to.text(), text);
    // Equal texts, checked just before, make the offsets of the two controls comparable.
    for (int i = 0; i < from.textLength(); ++i)
        QCOMPARE(to.colorAt(i), from.colorAt(i));
}

NORDIG_TEST_MAIN(TestRtf)
#include "tst_rtf.moc"
