// Rich-text markup read: code pages and Unicode, line break kinds, malformed escapes.

#include "TestMain.h"
#include "platform/Rtf.h"

using platform::readRtf;
using platform::RtfText;

namespace {

// Runs as "from-to:colour", comma separated.
QString runList(const RtfText& r) {
    QStringList out;
    for (const RtfText::Run& run : r.colors)
        out << QString("%1-%2:%3").arg(run.from).arg(run.to).arg(run.color);
    return out.join(',');
}

QString fromUcs4(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

} // namespace

class TestRtf : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
};

void TestRtf::read_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colours");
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
    QTest::newRow("932 pairs, one with a backslash trail byte")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'83\\'5c}")
        << QString::fromUtf16(u"\u3042\u30bd") << "";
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
    QTest::newRow("EBCDIC is no markup code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg37 ab\\'80}") << QString::fromUtf16(u"ab\u20ac") << "";
    QTest::newRow("UTF-16 is no markup code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1200 ab\\'80}") << QString::fromUtf16(u"ab\u20ac")
        << "";

    QTest::newRow("u: default fallback of one")
        << QByteArray("{\\rtf1 a\\u8364?b}") << QString::fromUtf16(u"a\u20acb") << "";
    QTest::newRow("u: uc0 has no fallback")
        << QByteArray("{\\rtf1\\uc0 a\\u8364 ?b}") << QString::fromUtf16(u"a\u20ac?b") << "";
    QTest::newRow("u: uc1 fallback is an escape")
        << QByteArray("{\\rtf1\\uc1 \\u8364\\'80c}") << QString::fromUtf16(u"\u20acc") << "";
    QTest::newRow("u: uc2 fallback of escape and raw character")
        << QByteArray("{\\rtf1\\uc2 \\u8364\\'80?c\\u8220\\'93\\'93d}")
        << QString::fromUtf16(u"\u20acc\u201cd") << "";
    QTest::newRow("u: uc scoped by a group")
        << QByteArray("{\\rtf1\\uc2 {\\uc0 \\u8364 x}\\u8364??y}")
        << QString::fromUtf16(u"\u20acx\u20acy") << "";
    QTest::newRow("u: a group end ends the fallback")
        << QByteArray("{\\rtf1 {\\u8364}?}") << QString::fromUtf16(u"\u20ac?") << "";
    QTest::newRow("u: negative") << QByteArray("{\\rtf1 \\u-3913?\\u-1?}")
                                 << QString::fromUtf16(u"\uf0b7\uffff") << "";
    QTest::newRow("u: unsigned above 32767")
        << QByteArray("{\\rtf1 \\u61623?\\u65535?}") << QString::fromUtf16(u"\uf0b7\uffff") << "";
    QTest::newRow("u: out of range") << QByteArray("{\\rtf1 \\u65536?\\u-32769?x}")
                                     << QString::fromUtf16(u"\ufffd\ufffdx") << "";
    QTest::newRow("u: surrogate pair, negative")
        << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << fromUcs4(0x1f600) << "";
    QTest::newRow("u: surrogate pair, unsigned")
        << QByteArray("{\\rtf1 \\u55357?\\u56832?}") << fromUcs4(0x1f600) << "";

    QTest::newRow("malformed escape at the end") << QByteArray("{\\rtf1 a\\'") << "a'"
                                                 << "";
    QTest::newRow("malformed escape, one digit at the end") << QByteArray("{\\rtf1 a\\'4") << "a'4"
                                                            << "";
    QTest::newRow("malformed escape, one digit, brace")
        << QByteArray("{\\rtf1 {a\\'4}b{\\*\\x a\\'4}visible}") << "a'4bvisible"
        << "";
    QTest::newRow("malformed escape, not hex") << QByteArray("{\\rtf1 \\'zz\\'g1}") << "'zz'g1"
                                               << "";
    QTest::newRow("malformed escape as a fallback")
        << QByteArray("{\\rtf1 \\u8364\\'4x}") << QString::fromUtf16(u"\u20ac4x") << "";

    QTest::newRow("line is a lone LF, par sect page CR LF")
        << QByteArray("{\\rtf1 a\\line b\\par c\\sect d\\page e\\line\r\n\\line f}")
        << "a\nb\r\nc\r\nd\r\ne\n\nf"
        << "";
    QTest::newRow("colours: code page text")
        << ("{\\rtf1\\ansi\\ansicpg1251" + table + "a\\cf1\\'cf\\'f0\\cf2\\'e8\\cf0 b}")
        << QString::fromUtf16(u"a\u041f\u0440\u0438b") << "1-3:255,3-4:8388608";
    QTest::newRow("colours: double-byte text")
        << ("{\\rtf1\\ansi\\ansicpg932" + table + "\\cf1\\'82\\'a0\\cf0\\'82\\'a0}")
        << QString::fromUtf16(u"\u3042\u3042") << "0-1:255";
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

NORDIG_TEST_MAIN(TestRtf)
#include "tst_rtf.moc"
