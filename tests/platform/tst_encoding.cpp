// Reading bytes into text in their encoding and writing the text back: which encoding each kind
// of page is read in, that unedited text writes back byte for byte, and what characters an
// encoding cannot hold become.

#include "TestMain.h"

#include "platform/Encoding.h"
#include "platform/TextCodec.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

using platform::DecodedText;
using platform::TextEncoding;

// QtTest calls each private slot in the order declared. A slot whose name ends in _data runs just
// before the slot it is named after, which is then called once for each row of that table. No
// state is kept in the object, so any slot can be run alone.
class TestEncoding : public QObject {
    Q_OBJECT
private slots:
    void readingRule_data();
    void readingRule();
    void randomBytesComeBack();
    void everySingleByteComesBack();
    void writing_data();
    void writing();
    void decodeAs_data();
    void decodeAs();
    void charsetLabels_data();
    void charsetLabels();
    void charsetNamed_data();
    void charsetNamed();
    void labelsAndOffered();
    void everyCharacterReadsBackAsItself_data();
    void everyCharacterReadsBackAsItself();
    void finalLineBreak_data();
    void finalLineBreak();
};

namespace {

// Gives each UTF-16 unit as two bytes, low byte first, and adds no mark, so a row wanting one puts
// it in front itself. The euro sign U+20AC becomes AC 20.
QByteArray utf16le(const QString& s) {
    QByteArray b;
    for (QChar c : s) {
        b += char(c.unicode() & 0xff);
        b += char(c.unicode() >> 8);
    }
    return b;
}

// The same units with the high byte first: U+20AC becomes 20 AC.
QByteArray utf16be(const QString& s) {
    QByteArray b;
    for (QChar c : s) {
        b += char(c.unicode() >> 8);
        b += char(c.unicode() & 0xff);
    }
    return b;
}

const QString kCafe = QString::fromUtf8("caf\u00e9 \u2014 na\u00efve \u20ac");

} // namespace

// The transport column is the bare charset label handed to decodeText, empty when there is none.
// The bytes column is used twice, as input and as what the decoded text must be written back to,
// so a row fits here only if its reading loses nothing.
void TestEncoding::readingRule_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QString>("text");

    const QByteArray utf8 = kCafe.toUtf8();
    QTest::newRow("utf-8 without mark") << utf8 << ""
                                        << "UTF-8" << false << kCafe;
    QTest::newRow("utf-8 with mark") << "\xEF\xBB\xBF" + utf8 << ""
                                     << "UTF-8" << true << kCafe;
    // Just the first three bytes are taken off and remembered in the flag. The next three stay in
    // the text as U+FEFF; dropping them too would leave the written file three bytes short.
    QTest::newRow("a second mark is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << ""
                                           << "UTF-8" << true << QString(QChar(0xfeff)) + "x";
    QTest::newRow("utf-16 le with mark") << "\xFF\xFE" + utf16le(kCafe + "\r\n") << ""
                                         << "UTF-16LE" << true << kCafe + "\r\n";
    QTest::newRow("utf-16 be with mark") << "\xFE\xFF" + utf16be(kCafe) << ""
                                         << "UTF-16BE" << true << kCafe;
    // Three bytes cannot be split into two-byte units, and FF never occurs in UTF-8, so the bytes
    // fall to windows-1252 and the mark reads as two letters. The literal is broken before the a
    // because a is a hex digit and would be taken into the \xFE escape.
    QTest::newRow("a utf-16 mark on an odd length is not utf-16")
        << QByteArray("\xFF\xFE"
                      "a")
        << ""
        << "windows-1252" << false << QString::fromUtf8("\u00ff\u00fea");
    QTest::newRow("pure ascii is utf-8") << QByteArray("<p>plain</p>\r\n") << ""
                                         << "UTF-8" << false << "<p>plain</p>\r\n";
    QTest::newRow("empty is utf-8") << QByteArray() << ""
                                    << "UTF-8" << false << "";
    // The length 4 is given because a constructor taking only the pointer would stop at the first
    // NUL and leave just the a.
    QTest::newRow("nul bytes are ascii") << QByteArray("a\0b\0", 4) << ""
                                         << "UTF-8" << false << QString::fromLatin1("a\0b\0", 4);
    QTest::newRow("windows-1252 specials")
        << QByteArray("\x80\x93\x94\x85 caf\xe9") << ""
        << "windows-1252" << false << QString::fromUtf8("\u20ac\u201c\u201d\u2026 caf\u00e9");
    // Each of these bytes reads as the control character of the same number, 81 as U+0081. One
    // shared replacement character would lose which byte it had been, and the text could not be
    // written back.
    QTest::newRow("the five unassigned windows-1252 bytes")
        << QByteArray("\x81\x8d\x8f\x90\x9d") << ""
        << "windows-1252" << false << QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d");
    // C3 needs a following byte from 80 to BF but gets 28, and E2 82 lacks its third byte. Such a
    // fault turns the whole text to windows-1252, not just the bad bytes, so 82 comes out as
    // U+201A.
    QTest::newRow("invalid utf-8 mixed with ascii")
        << QByteArray("ok \xc3\x28 \xe2\x82 end") << ""
        << "windows-1252" << false << QString::fromUtf8("ok \u00c3( \u00e2\u201a end");
    // ED A0 80 has the shape of a three-byte sequence and would give U+D800, but UTF-8 does not
    // allow surrogates. The check has to look at the value, not only at lead and following bytes.
    QTest::newRow("an encoded surrogate is not utf-8")
        << QByteArray("\xed\xa0\x80") << ""
        << "windows-1252" << false << QString::fromUtf8("\u00ed\u00a0\u20ac");
    // A4 and A6 are the euro and Š here but ¤ and ¦ in windows-1252, so the text shows which of
    // the two did the reading.
    QTest::newRow("declared iso-8859-15")
        << QByteArray("<meta charset=\"ISO-8859-15\"><p>\xa4 \xa6</p>") << ""
        << "ISO-8859-15" << false
        << QString::fromUtf8("<meta charset=\"ISO-8859-15\"><p>\u20ac \u0160</p>");
    QTest::newRow("declared by http-equiv")
        << QByteArray("<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=windows-1251'>"
                      "\xcf\xf0\xe8")
        << ""
        << "windows-1251" << false
        << QString::fromUtf8("<META HTTP-EQUIV='Content-Type' CONTENT='text/html; "
                             "charset=windows-1251'>\u041f\u0440\u0438");
    // These bytes are valid UTF-8 too, but with nothing above 7F they prove nothing, so the
    // declaration decides. Compare the row where valid UTF-8 wins over a declaration: there the
    // text has multi-byte characters. The name matters later, when typed characters are written.
    QTest::newRow("declared on pure ascii names the encoding")
        << QByteArray("<meta charset=iso-8859-15>") << ""
        << "ISO-8859-15" << false << "<meta charset=iso-8859-15>";
    // The label iso-8859-1 in a page stands for windows-1252, where 80 is the euro. Real
    // ISO-8859-1 would give the control character U+0080, which is what decodeAs returns when
    // asked for it by name.
    QTest::newRow("declared latin-1 reads as browsers read it")
        << QByteArray("<meta charset=iso-8859-1>\x80") << ""
        << "windows-1252" << false << QString::fromUtf8("<meta charset=iso-8859-1>\u20ac");
    QTest::newRow("a declaration qt has no converter for")
        << QByteArray("<meta charset=no-such-set>\xe9") << ""
        << "windows-1252" << false << QString::fromUtf8("<meta charset=no-such-set>\u00e9");
    // The lone E9 opens a three-byte sequence that never comes, so the declaration cannot be
    // followed and the fallback is used.
    QTest::newRow("declared utf-8 that is not is windows-1252")
        << QByteArray("<meta charset=utf-8>\xe9") << ""
        << "windows-1252" << false << QString::fromUtf8("<meta charset=utf-8>\u00e9");
    QTest::newRow("a mark wins over a declaration")
        << "\xEF\xBB\xBF<meta charset=windows-1251>" + kCafe.toUtf8() << ""
        << "UTF-8" << true << "<meta charset=windows-1251>" + kCafe;
    QTest::newRow("valid utf-8 wins over a declaration")
        << "<meta charset=windows-1251>" + kCafe.toUtf8() << ""
        << "UTF-8" << false << "<meta charset=windows-1251>" + kCafe;
    // E9 is é in iso-8859-15 and a Cyrillic letter in windows-1251, so the text as well as the
    // name tells which label was followed.
    QTest::newRow("the transport's charset comes before the page's")
        << QByteArray("<meta charset=windows-1251>\xe9") << "iso-8859-15"
        << "ISO-8859-15" << false << QString::fromUtf8("<meta charset=windows-1251>\u00e9");
    // A lone CF is not valid UTF-8, so the transport's label is passed over. The search then goes
    // on to the page's own label, where CF is U+041F, instead of dropping straight to
    // windows-1252.
    QTest::newRow("a transport charset that does not fit gives way to the page's")
        << QByteArray("<meta charset=windows-1251>\xcf") << "utf-8"
        << "windows-1251" << false << QString::fromUtf8("<meta charset=windows-1251>\u041f");
    // 5000 blanks push the tag beyond 4096 bytes. CF then reads as Ï by the fallback, where the
    // declared windows-1251 would have given U+041F.
    QTest::newRow("a declaration past the first 4 KiB is not looked for")
        << QByteArray(5000, ' ') + "<meta charset=windows-1251>\xcf"
        << ""
        << "windows-1252" << false
        << QString(5000, u' ') + QString::fromUtf8("<meta charset=windows-1251>\u00cf");
}

void TestEncoding::readingRule() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, transport);
    QFETCH(QString, name);
    QFETCH(bool, bom);
    QFETCH(QString, text);
    // The encoding is compared before the text because QCOMPARE leaves the slot at the first
    // failure: a wrong choice is then reported by its name rather than as garbled text.
    const DecodedText d = platform::decodeText(bytes, transport);
    QCOMPARE(d.encoding.name, name);
    QCOMPARE(d.encoding.bom, bom);
    QCOMPARE(d.text, text);
    // Unedited text goes back as the bytes it came from.
    QCOMPARE(platform::encodeText(d.text, d.encoding), bytes);
}

// Checks no particular encoding, only that whatever decodeText picks can write the bytes back. The
// fixed seed makes the 3000 strings the same on each run, so a failure can be repeated.
void TestEncoding::randomBytesComeBack() {
    // Byte strings of every kind: mostly ASCII, a few high bytes, marks, breaks and NULs.
    QRandomGenerator rng(8);
    // Whole marks, sequences and tags are listed because single random bytes would hardly ever
    // form them. The NUL is built with a count, since a "\0" literal would make an empty array.
    const QByteArray pieces[] = {"\r",
                                 "\n",
                                 "\r\n",
                                 QByteArray(1, '\0'),
                                 "<",
                                 ">",
                                 "a",
                                 "\xEF\xBB\xBF",
                                 "\xFF\xFE",
                                 "\xc3\xa9",
                                 "\xe2\x82\xac",
                                 "\x80",
                                 "\x81",
                                 "\x9d",
                                 "\xe9",
                                 "<meta charset=utf-8>",
                                 "<meta charset=windows-1251>"};
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        // bounded leaves out its upper limit, so n runs from 0 to 39 and the empty string is tried
        // as well.
        const int n = int(rng.bounded(40));
        for (int i = 0; i < n; ++i) {
            if (rng.bounded(3) == 0)
                bytes += char(rng.bounded(256));
            else
                bytes += pieces[rng.bounded(int(std::size(pieces)))];
        }
        const DecodedText d = platform::decodeText(bytes);
        QCOMPARE(platform::encodeText(d.text, d.encoding), bytes);
    }
}

// Byte 80 comes straight after 7F with no lead byte before it, so the run is not valid UTF-8 and
// must be read as windows-1252. The size of 256 shows that no byte was dropped or merged with its
// neighbour.
void TestEncoding::everySingleByteComesBack() {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const DecodedText d = platform::decodeText(all);
    QCOMPARE(d.encoding, TextEncoding::windows1252());
    QCOMPARE(d.text.size(), 256);
    QCOMPARE(platform::encodeText(d.text, d.encoding), all);
}

// One direction only: text and encoding in, exact bytes out. A character the encoding cannot hold
// is written as a decimal reference, so these rows need not give the same text when read again.
void TestEncoding::writing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QByteArray>("bytes");
    // Three characters of two, three and four UTF-8 bytes. The last lies outside the basic plane,
    // so the QString holds it as the pair D83D DE00 and has four units in all.
    const QString typed = QString::fromUtf8("\u00e9\u20ac\U0001F600");
    QTest::newRow("utf-8") << typed << "UTF-8" << false
                           << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    QTest::newRow("utf-8 with mark")
        << typed << "UTF-8" << true
        << QByteArray("\xEF\xBB\xBF\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    // The length is given because of the zero bytes inside: 2 for the mark and 2 for each of four
    // units make 10.
    QTest::newRow("utf-16 le") << typed << "UTF-16LE" << true
                               << QByteArray("\xFF\xFE\xe9\x00\xac\x20\x3d\xd8\x00\xde", 10);
    QTest::newRow("utf-16 be") << typed << "UTF-16BE" << true
                               << QByteArray("\xFE\xFF\x00\xe9\x20\xac\xd8\x3d\xde\x00", 10);
    // The surrogate pair has to become one reference to the whole character, 1F600 hex or 128512,
    // and not one for each half.
    QTest::newRow("windows-1252") << typed << "windows-1252" << false
                                  << QByteArray("\xe9\x80&#128512;");
    // The exact name ISO-8859-1 is kept when writing. Byte 80 is not the euro there, so the euro
    // turns into 8364, which is 20AC hex.
    QTest::newRow("iso-8859-1 has no euro")
        << typed << "ISO-8859-1" << false << QByteArray("\xe9&#8364;&#128512;");
    QTest::newRow("windows-1251 keeps its own letters")
        << QString::fromUtf8("\u041f\u00e9") << "windows-1251" << false << QByteArray("\xcf&#233;");
    // The reference stands between two-byte characters, which checks that the encoder carries on
    // correctly after a character it could not hold.
    QTest::newRow("shift_jis, a multi-byte encoding")
        << QString::fromUtf8("\u3042x\u00e9\u3044") << "Shift_JIS" << false
        << QByteArray("\x82\xa0x&#233;\x82\xa2");
    // D800 hex is 55296. The number keeps which unit it was, where a replacement character would
    // not.
    QTest::newRow("a lone surrogate in utf-8 is a reference")
        << QString(QChar(0xd800)) + "x"
        << "UTF-8" << false << QByteArray("&#55296;x");
    QTest::newRow("a lone high surrogate in windows-1257 is a reference")
        << QString(QChar(0xd83d)) + "x"
        << "windows-1257" << false << QByteArray("&#55357;x");
    // Having bytes for a character is not enough: they must also read back as that same character.
    // F86F hex fails this and is written as 63599.
    QTest::newRow("a character shift_jis would read back as another is a reference")
        << QString(QChar(0xf86f)) << "Shift_JIS" << false << QByteArray("&#63599;");
}

void TestEncoding::writing() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(bool, bom);
    QFETCH(QByteArray, bytes);
    QCOMPARE(platform::encodeText(text, {name, bom}), bytes);
}

// Here the caller names the encoding, so there is no guessing and no fallback: the bytes fit or
// the call fails. Rows that fail leave name, mark and text empty because the test stops before
// comparing them.
void TestEncoding::decodeAs_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QString>("text");
    // decodeText would take these bytes for UTF-8. Asked for by name, windows-1252 is obeyed and
    // C3 A9 becomes two characters.
    QTest::newRow("utf-8 bytes as windows-1252")
        << QByteArray("caf\xc3\xa9") << "windows-1252" << true << "windows-1252" << false
        << QString::fromUtf8("caf\u00c3\u00a9");
    QTest::newRow("windows-1252 bytes are not utf-8")
        << QByteArray("caf\xe9") << "UTF-8" << false << "" << false << "";
    QTest::newRow("the mark of the encoding asked is taken off")
        << QByteArray("\xEF\xBB\xBFx") << "UTF-8" << true << "UTF-8" << true << "x";
    // Only the asked encoding's own mark may be taken off. These three bytes stay as text with the
    // flag unset, so writing gives them back once and not twice.
    QTest::newRow("another encoding's mark is text")
        << QByteArray("\xEF\xBB\xBFx") << "ISO-8859-1" << true << "ISO-8859-1" << false
        << QString::fromUtf8("\u00ef\u00bb\u00bfx");
    QTest::newRow("iso-8859-1 as asked, not as browsers read it")
        << QByteArray("\x80") << "ISO-8859-1" << true << "ISO-8859-1" << false
        << QString(QChar(0x80));
    QTest::newRow("an unknown name")
        << QByteArray("x") << "no-such-set" << false << "" << false << "";
}

void TestEncoding::decodeAs() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, asked);
    QFETCH(bool, ok);
    QFETCH(QString, name);
    QFETCH(bool, bom);
    QFETCH(QString, text);
    // Filled beforehand so that a refused call can be seen to leave the caller's result as it was.
    DecodedText d{QStringLiteral("untouched"), {}};
    QCOMPARE(platform::decodeAs(bytes, asked, &d), ok);
    if (!ok) {
        QCOMPARE(d.text, QStringLiteral("untouched"));
        return;
    }
    QCOMPARE(d.encoding.name, name);
    QCOMPARE(d.encoding.bom, bom);
    QCOMPARE(d.text, text);
    QCOMPARE(platform::encodeText(d.text, d.encoding), bytes);
}

// An empty name means that the label is not accepted. Several labels may lead to one name: latin1,
// us-ascii and cp1252 all give windows-1252.
void TestEncoding::charsetLabels_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::newRow("utf8") << "utf8"
                          << "UTF-8";
    QTest::newRow("quoted blanks") << "  UTF-8 "
                                   << "UTF-8";
    QTest::newRow("latin1") << "latin1"
                            << "windows-1252";
    QTest::newRow("us-ascii") << "us-ascii"
                              << "windows-1252";
    QTest::newRow("cp1252") << "cp1252"
                            << "windows-1252";
    QTest::newRow("iso_8859-15") << "ISO_8859-15"
                                 << "ISO-8859-15";
    QTest::newRow("utf-16 without order") << "utf-16"
                                          << "UTF-16LE";
    QTest::newRow("unknown") << "no-such-set"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    // Qt's converters know this name for the machine's own encoding. If it were accepted, the same
    // page could read differently from one machine to another.
    QTest::newRow("the system's own is not a charset") << "locale"
                                                       << "";
}

void TestEncoding::charsetLabels() {
    QFETCH(QString, label);
    QFETCH(QString, name);
    QCOMPARE(platform::resolveCharset(label), name);
}

// A server's Content-Type and a page's <meta> tag name their charset the same way.
void TestEncoding::charsetNamed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::newRow("content type") << "text/html; charset=utf-8"
                                  << "utf-8";
    QTest::newRow("quoted, the word in capitals") << "text/html; Charset=\"ISO-8859-15\""
                                                  << "ISO-8859-15";
    // Blanks on both sides of the sign are skipped, and the label ends at its closing quote, so
    // the parameter after the semicolon is not taken in.
    QTest::newRow("single quotes, space round the sign") << "text/html; charset = 'koi8-r' ;x=y"
                                                         << "koi8-r";
    QTest::newRow("a quote left open") << "text/html; charset=\"utf-8"
                                       << "utf-8";
    // Without quotes the label has to end before the slash that closes the tag, or it would come
    // out as utf-8/ and match nothing.
    QTest::newRow("meta charset") << "<meta charset=utf-8/>"
                                  << "utf-8";
    QTest::newRow("http-equiv")
        << "<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=windows-1251'>"
        << "windows-1251";
    QTest::newRow("none") << "text/html"
                          << "";
    QTest::newRow("an empty one") << "text/html; charset="
                                  << "";
}

// The span counts in the text passed in, so mid cuts out the label without quotes and with its
// case unchanged. A negative start means no label, and an empty label counts as none: the last
// comparison holds this in both directions.
void TestEncoding::charsetNamed() {
    QFETCH(QString, text);
    QFETCH(QString, label);
    const platform::TextSpan span = platform::charsetLabelIn(text);
    QCOMPARE(text.mid(span.start, span.length), label);
    QCOMPARE(span.start < 0, label.isEmpty());
}

void TestEncoding::labelsAndOffered() {
    QCOMPARE(TextEncoding::utf8().label(), QStringLiteral("UTF-8"));
    QCOMPARE(TextEncoding::utf8(true).label(), QStringLiteral("UTF-8 with BOM"));
    QCOMPARE(TextEncoding({"UTF-16LE", true}).label(), QStringLiteral("UTF-16 LE"));
    QCOMPARE(TextEncoding::windows1252().label(), QStringLiteral("Windows-1252"));
    QVERIFY(TextEncoding::utf8().isUnicode());
    QVERIFY(!TextEncoding::windows1252().isUnicode());
    const QList<TextEncoding> offered = platform::offeredEncodings();
    QStringList labels;
    for (const TextEncoding& e : offered)
        labels << e.label();
    // These must be offered, while others may be added freely. The checks below ask only that
    // plain UTF-8 stays first and that no two labels are the same.
    for (const char* must : {"UTF-8", "UTF-8 with BOM", "UTF-16 LE", "UTF-16 BE", "Windows-1252",
                             "ISO-8859-1", "ISO-8859-15"})
        QVERIFY2(labels.contains(QLatin1String(must)), must);
    QCOMPARE(labels.first(), QStringLiteral("UTF-8"));
    // removeDuplicates returns how many entries it took out, so zero means each label is unique.
    QCOMPARE(labels.removeDuplicates(), 0);
    // Each offered encoding writes what it reads.
    for (const TextEncoding& e : offered) {
        // decodeAs is given only the name, which both UTF-8 entries share. The mark written by
        // encodeText is what brings the flag back, so comparing the whole encoding below also
        // checks that the mark was written.
        const QByteArray bytes = platform::encodeText(QStringLiteral("<p>x</p>\r\n"), e);
        DecodedText d;
        QVERIFY2(platform::decodeAs(bytes, e.name, &d), qPrintable(e.label()));
        QCOMPARE(d.encoding, e);
        QCOMPARE(d.text, QStringLiteral("<p>x</p>\r\n"));
    }
}

void TestEncoding::everyCharacterReadsBackAsItself_data() {
    QTest::addColumn<QString>("name");
    // UTF-16 is left out because its two-byte units would not match the plain ASCII ending the
    // test looks for. Entries with a mark are left out because the test encodes without one and
    // would only repeat the row of the same name.
    for (const TextEncoding& e : platform::offeredEncodings())
        if (!e.name.startsWith("UTF-16") && !e.bom) QTest::newRow(qPrintable(e.label())) << e.name;
}

// Every character of the basic plane, one outside it and a lone high surrogate, in lines: the
// bytes read back in the encoding as the text, the characters it cannot hold as references.
void TestEncoding::everyCharacterReadsBackAsItself() {
    QFETCH(QString, name);
    QString text;
    for (char32_t c = 1; c < 0x10000; ++c) {
        // With & left out, each reference found later was put there by the encoder. Surrogates are
        // left out because in a running sequence DBFF and DC00 would meet and form a pair.
        if (c == u'&' || QChar::isSurrogate(c)) continue;
        text += QChar(c);
        if (c % 64 == 0) text += u'\n';
    }
    // The emoji is the pair D83D DE00, and the same D83D then follows alone. The x after it keeps
    // it unpaired and shows where its reference ends.
    text += QString::fromUtf8("\U0001F600") + QChar(0xd83d) + u'x';
    const QByteArray bytes = platform::encodeText(text, {name, false});
    QVERIFY(bytes.endsWith("&#55357;x"));
    DecodedText d;
    QVERIFY(platform::decodeAs(bytes, name, &d));
    QString back;
    static const QRegularExpression ref(QStringLiteral("&#(\\d+);"));
    qsizetype at = 0;
    // Rebuilds the text by copying what lies between references and putting the character in place
    // of each one, with at holding the end of the last reference used.
    for (auto it = ref.globalMatch(d.text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        back += QStringView(d.text).mid(at, m.capturedStart() - at);
        const char32_t code = m.captured(1).toUInt();
        // A code above FFFF, such as 128512, needs two units. Anything lower goes back as a single
        // unit, which also restores the lone surrogate 55357.
        back += code > 0xffff ? QString::fromUcs4(&code, 1) : QString(QChar(char16_t(code)));
        at = m.capturedEnd();
    }
    // Adds what follows the last reference, here the final x, without which the two texts could
    // never be equal.
    back += QStringView(d.text).mid(at);
    // The first place they differ, for the message.
    qsizetype i = 0;
    while (i < text.size() && i < back.size() && text.at(i) == back.at(i))
        ++i;
    // A side that ended first is shown as 0000, so a text cut short can be told from a wrong
    // character.
    QVERIFY2(back == text, qPrintable(QStringLiteral("U+%1 reads back as U+%2")
                                          .arg(i < text.size() ? text.at(i).unicode() : 0, 4, 16)
                                          .arg(i < back.size() ? back.at(i).unicode() : 0, 4, 16)));
}

// A text that already ends in any break stays as it is. Otherwise the kind used most often is
// added, and CRLF when there is no break or no winner.
void TestEncoding::finalLineBreak_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("empty") << ""
                           << "\r\n";
    QTest::newRow("no break") << "a"
                              << "a\r\n";
    QTest::newRow("crlf") << "a\r\n"
                          << "a\r\n";
    QTest::newRow("lone lf") << "a\n"
                             << "a\n";
    QTest::newRow("lone cr") << "a\r"
                             << "a\r";
    QTest::newRow("a break earlier only") << "a\r\nb"
                                          << "a\r\nb\r\n";
    QTest::newRow("lf page") << "a\nb"
                             << "a\nb\n";
    QTest::newRow("cr page") << "a\rb\rc"
                             << "a\rb\rc\r";
    // Two LF against one CRLF: the count decides, not the break nearest the end.
    QTest::newRow("mostly lf, a crlf at the end") << "a\nb\nc\r\nd"
                                                  << "a\nb\nc\r\nd\n";
    QTest::newRow("mostly crlf, an lf at the end") << "a\r\nb\r\nc\nd"
                                                   << "a\r\nb\r\nc\nd\r\n";
    // One of each is a tie, which goes to CRLF.
    QTest::newRow("as many lf as crlf") << "a\nb\r\nc"
                                        << "a\nb\r\nc\r\n";
}

void TestEncoding::finalLineBreak() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(platform::withFinalLineBreak(text), written);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    QString error;
    // The text is passed without its added break, so the file matches only if writeTextFile adds
    // the break itself.
    QVERIFY(platform::writeTextFile(path, text, TextEncoding::utf8(), &error));
    QFile f(path);
    // Opened without the Text flag, under which Qt would turn CRLF into LF while reading and hide
    // a wrong break.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), written.toUtf8());
}

NORDIG_TEST_MAIN(TestEncoding)
#include "tst_encoding.moc"
