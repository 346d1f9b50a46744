// Pages keep their characters through the program's own commands: opened in the encoding their
// bytes are in, saved back unchanged, typed and pasted characters written as the encoding says,
// the preview showing what the editor shows, and the encoding seen and changed from the menu.

#include "../app/ShellSupport.h"
#include "PreviewEngine.h"
#include "TestMain.h"
#include "colour/ColorCode.h"
#include "commands/frmSaveAs.h"
#include "editor/Preview.h"
#include "platform/Encoding.h"
#include "platform/RichTextBox.h"
#include "platform/TextCodec.h"

#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

using platform::DialogRequest;

namespace {

// The mark goes first, then two bytes for each UTF-16 code unit, so a character outside the BMP
// comes out as its two surrogates. The euro sign, U+20AC, gives AC 20 when littleEndian is set and
// 20 AC otherwise.
QByteArray utf16(const QString& s, bool littleEndian) {
    QByteArray b = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : s) {
        const char lo = char(c.unicode() & 0xff), hi = char(c.unicode() >> 8);
        b += littleEndian ? lo : hi;
        b += littleEndian ? hi : lo;
    }
    return b;
}

// Types each character as a key that produces it, whatever the keyboard.
void typeText(QWidget* w, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair has to travel in one key event, since half of it is no character. An
        // emoji such as U+1F600 takes two code units, so n is 2 and the end of the loop steps over
        // the second half.
        const qsizetype n = text.at(i).isHighSurrogate() ? 2 : 1;
        const QString c = text.mid(i, n);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, c);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
        i += n - 1;
    }
}

// Every character here has a place in UTF-8, UTF-16 and Windows-1252 alike. The final CR LF
// matters too: a text without a final line break gains one when saved, and the saved bytes would
// then differ from those opened.
const QString kCafe = QString::fromUtf8("<p>caf\u00e9 \u2014 na\u00efve \u20ac</p>\r\n");

} // namespace

// Each test, and each data row of one, runs between init() and cleanup(), so it gets a main window
// and a dialog record of its own. The temporary directory is shared by the whole run, so files
// left by one test are still there for the next. Tests work through menu actions, key events and
// click handlers, then compare the editor's text, the document's encoding and the bytes on disk.
class TestEncodings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Canonical path of m_dir, set once in initTestCase(). path() builds on it without checking
    // that it is set.
    QString m_root;
    std::unique_ptr<frmMain> m_main;
    // Answers the program's dialogs with its reply field and records what was asked in requests
    // and messages. The reply must be set before the action that raises the dialog.
    std::unique_ptr<shell::DialogAnswers> m_dialogs;

    // Looked up at each call and not kept, because File > New and opening a file change which
    // document is active. The result is used unchecked, so a document must be active.
    frmDocument* doc() { return m_main->activeDocument(); }
    platform::RichTextBox* rtf() { return doc()->rtfText; }
    QString path(const QString& name) const { return m_root + u'/' + name; }
    // File > Open of the file, the dialog answered.
    void openFile(const QString& name);
    // A double-click on the file in the file manager's list.
    void openFromList(const QString& name);
    // Save As in the temporary directory under the name.
    void saveAs(const QString& name);
    // Null when the menu or the label is not found. Tests that call trigger() on the result
    // directly rely on the label being spelled exactly as in the menu.
    QAction* encodingItem(const char* menu, const QString& label);

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openAndSaveUnedited_data();
    void openAndSaveUnedited();
    void typedAndPastedCharacters_data();
    void typedAndPastedCharacters();
    void previewShowsTheEditorsCharacters_data();
    void previewShowsTheEditorsCharacters();
    void notesAreUtf8();
    void clipboardCarriesRealCharacters();
    void rtfPasteFromOtherPrograms_data();
    void rtfPasteFromOtherPrograms();
    void copyAndPasteKeepALoneLf();
    void pastedLineBreaksFollowTheDocument_data();
    void pastedLineBreaksFollowTheDocument();
    void randomBytesOpenAndSaveBack();
    void encodingMenuShowsTheCurrentOne();
    void reopenInAnotherEncoding();
    void reopenRefusesBytesOfAnotherEncoding();
    void reopenAsksBeforeDroppingChanges();
    void saveInAnotherEncoding();
    void saveInAnotherEncodingUpdatesTheDeclaration_data();
    void saveInAnotherEncodingUpdatesTheDeclaration();
};

void TestEncodings::initTestCase() {
    // Symbolic links in the temporary path are resolved here, because tests compare window titles
    // and message texts with path() character by character.
    m_root = QDir(m_dir.path()).canonicalPath();
}

void TestEncodings::init() {
    // The dialog answers exist before the main window starts and, in cleanup(), are released after
    // it. A new object also means an empty message list, which openFile() and saveAs() check for.
    m_dialogs = std::make_unique<shell::DialogAnswers>();
    m_main = shell::startMain();
    shell::closeChooser();
}

void TestEncodings::cleanup() {
    // A test that stops at a failed check can leave the Save As dialog open. It is closed while
    // the main window still exists.
    if (frmSaveAs* d = frmSaveAs::current()) d->close();
    m_main.reset();
    shell::closeChooser();
    m_dialogs.reset();
}

void TestEncodings::openFile(const QString& name) {
    // The dialog is answered while trigger() runs, so the path has to be in place beforehand. The
    // reply is cleared straight after, so that a later dialog in the same test does not receive
    // this path.
    m_dialogs->reply = {true, path(name), {}};
    m_main->findChild<QAction*>("mnuFileOpen")->trigger();
    m_dialogs->reply = {};
    // The list holds the messages of the whole test so far, so this also fails if an earlier step
    // showed one. The message text becomes the failure text.
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
}

void TestEncodings::openFromList(const QString& name) {
    QVERIFY(m_main->DirDirectory()->setPath(m_root));
    // The change handler is called by hand after the path is set, so that the file list follows
    // the directory before a name is picked in it.
    m_main->DirDirectory_Change();
    m_main->filFileName()->setFileName(name);
    // Reading the name back shows that the list accepted it; the double-click below acts on
    // whatever is selected.
    QCOMPARE(m_main->filFileName()->fileName(), name);
    m_main->filFileName_DblClick();
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
}

void TestEncodings::saveAs(const QString& name) {
    // An earlier output of the same name is removed first, so the bytes a test reads afterwards
    // can only come from this save.
    QFile::remove(path(name));
    m_main->findChild<QAction*>("mnuFileSaveAs")->trigger();
    // The dialog does not block: trigger() returns and the open form is fetched here. That also
    // serves saveInAnotherEncoding(), where a Save As dialog is already open when this helper is
    // called.
    frmSaveAs* d = frmSaveAs::current();
    QVERIFY(d);
    auto* dirs = d->findChild<platform::DirListBox*>("DirDirectory");
    QVERIFY(dirs->setPath(m_root));
    emit dirs->Change();
    auto* box = d->findChild<QLineEdit*>("txtSaveAS");
    box->setText(name);
    QTest::mouseClick(d->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    // Objects released with deleteLater() live on until their deferred-delete event is delivered.
    // It is delivered here, without returning to the event loop, so that current() can be checked
    // for null below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
    QCOMPARE(frmSaveAs::current(), nullptr);
}

QAction* TestEncodings::encodingItem(const char* menuName, const QString& label) {
    auto* menu = m_main->findChild<QMenu*>(QString::fromLatin1(menuName));
    if (!menu) return nullptr;
    // QMenu sends this signal just before it appears. Sending it by hand lets the menu bring its
    // items up to date without being shown, so the check marks and enabled states read afterwards
    // are those a user would see.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
        if (a->text() == label) return a;
    return nullptr;
}

void TestEncodings::openAndSaveUnedited_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    QByteArray cp1252 = "<p>";
    // All 128 high bytes in order. The counter is an int because a char could not count past 0xff
    // to end the loop.
    for (int b = 0x80; b <= 0xff; ++b)
        cp1252 += char(b);
    cp1252 += "</p>\r\n";
    QString cp1252Text = QStringLiteral("<p>");
    // The characters for bytes 0x80 to 0x9f, in byte order. Windows-1252 assigns nothing to 81,
    // 8D, 8F, 90 and 9D; these are expected as the control characters of the same number, which
    // keeps them distinct so that they can be written back.
    cp1252Text += QString::fromUtf8(
        "\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d"
        "\u017d\u008f\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a"
        "\u0153\u009d\u017e\u0178");
    // From 0xa0 up, the byte value and the code point are the same, so 0xe9 is U+00E9.
    for (int b = 0xa0; b <= 0xff; ++b)
        cp1252Text += QChar(b);
    cp1252Text += QStringLiteral("</p>\r\n");

    // In the rows with a byte order mark the expected text does not contain it. The mark belongs
    // to the encoding, and saving has to put it back.
    QTest::newRow("utf-8") << kCafe.toUtf8() << "UTF-8" << kCafe;
    QTest::newRow("utf-8 with mark")
        << "\xEF\xBB\xBF" + kCafe.toUtf8() << "UTF-8 with BOM" << kCafe;
    QTest::newRow("utf-16 le") << utf16(kCafe, true) << "UTF-16 LE" << kCafe;
    QTest::newRow("utf-16 be") << utf16(kCafe, false) << "UTF-16 BE" << kCafe;
    QTest::newRow("windows-1252, every high byte") << cp1252 << "Windows-1252" << cp1252Text;
    // C3 needs a continuation byte and 28 is none; E2 82 is cut short by the tag. One bad sequence
    // is enough for the whole file to be read as Windows-1252, where C3 28 is Ã( and E2 82 is â‚.
    QTest::newRow("invalid utf-8 among ascii")
        << QByteArray("<p>ok \xc3\x28 and \xe2\x82</p>\r\n") << "Windows-1252"
        << QString::fromUtf8("<p>ok \u00c3( and \u00e2\u201a</p>\r\n");
    QTest::newRow("pure ascii") << QByteArray("<p>plain</p>\r\n") << "UTF-8"
                                << "<p>plain</p>\r\n";
    // The length is given because a plain C string would end at the first NUL. The eight bytes are
    // a, NUL, b, CR, LF, NUL, CR, LF.
    QTest::newRow("nul bytes") << QByteArray("a\0b\r\n\0\r\n", 8) << "UTF-8"
                               << QString::fromLatin1("a\0b\r\n\0\r\n", 8);
    // Bytes A4 and BD tell the two encodings apart: they are € and œ in ISO-8859-15 but ¤ and ½ in
    // Windows-1252. The row passes only if the declaration is obeyed.
    QTest::newRow("declared iso-8859-15")
        << QByteArray("<meta charset=\"iso-8859-15\">\r\n<p>\xa4 \xbd</p>\r\n") << "ISO-8859-15"
        << QString::fromUtf8("<meta charset=\"iso-8859-15\">\r\n<p>\u20ac \u0153</p>\r\n");
    // The file list reads lines, each then ending CR LF: only File > Open keeps these as they are.
    QTest::newRow("lone cr and lone lf breaks") << QByteArray("a\rb\nc\r\n") << "UTF-8"
                                                << "a\rb\nc\r\n";
}

void TestEncodings::openAndSaveUnedited() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    writeFile(path("in.html"), bytes);

    openFile("in.html");
    QCOMPARE(rtf()->text(), text);
    QCOMPARE(doc()->Encoding.label(), encoding);
    saveAs("out-open.html");
    QCOMPARE(fileBytes(path("out-open.html")), bytes);

    // Matches a CR with no LF after it or an LF with no CR before it, as in a\rb\nc. Text with CR
    // LF breaks throughout matches neither part and goes on to the file list.
    if (text.contains(QRegularExpression("\r(?!\n)|(?<!\r)\n"))) return;
    // A new document becomes the active one first, so the text compared next cannot be what the
    // first opening left in the editor.
    m_main->mnuFileNew_Click();
    openFromList("in.html");
    QCOMPARE(rtf()->text(), text);
    QCOMPARE(doc()->Encoding.label(), encoding);
    saveAs("out-list.html");
    QCOMPARE(fileBytes(path("out-list.html")), bytes);
}

void TestEncodings::typedAndPastedCharacters_data() {
    QTest::addColumn<QByteArray>("file");  // empty: a new document
    QTest::addColumn<QByteArray>("added"); // the bytes of é € 😀
    QTest::newRow("new document") << QByteArray()
                                  << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    QTest::newRow("utf-8 page") << QByteArray("\xc3\xa0\r\n")
                                << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    // Windows-1252 has a byte for é and for €, but none for the emoji. That is written as a
    // decimal character reference: 0x1F600 is 128512.
    QTest::newRow("windows-1252 page") << QByteArray("\xe0\r\n") << QByteArray("\xe9\x80&#128512;");
    // The emoji is the surrogate pair D83D DE00, stored low byte first as 3D D8 00 DE. The
    // explicit lengths keep the zero bytes in both arrays.
    QTest::newRow("utf-16 le page") << QByteArray("\xFF\xFE\xe0\x00\r\x00\n\x00", 8)
                                    << QByteArray("\xe9\x00\xac\x20\x3d\xd8\x00\xde", 8);
}

void TestEncodings::typedAndPastedCharacters() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, added);
    if (file.isEmpty()) {
        // For this row the expected bytes start directly with the typed characters, so the new
        // document has to begin empty.
        m_main->mnuFileNew_Click();
    } else {
        writeFile(path("typed.html"), file);
        openFile("typed.html");
    }
    const QString three = QString::fromUtf8("\u00e9\u20ac\U0001F600");
    rtf()->setSelStart(rtf()->textLength());
    typeText(rtf(), three);
    QApplication::clipboard()->setText(three);
    QTest::keyClick(rtf(), Qt::Key_V, Qt::ControlModifier);
    m_main->mnuEditPaste_Click();
    // The three characters take four code units, the emoji counting two, and they arrive three
    // times: by key, by Ctrl+V and by Edit > Paste. That makes 12.
    QCOMPARE(rtf()->text().right(12), three + three + three);
    saveAs("typed-out.html");
    const bool utf16 = file.startsWith("\xFF\xFE");
    const QByteArray crlf = utf16 ? QByteArray("\r\x00\n\x00", 4) : QByteArray("\r\n");
    // The insertions go after the file's last line break, so the text ends without one and saving
    // adds CR LF. In the UTF-16 page that break takes four bytes.
    QCOMPARE(fileBytes(path("typed-out.html")), file + added + added + added + crlf);
}

void TestEncodings::previewShowsTheEditorsCharacters_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // Both rows expect the same visible text from different bytes: the euro sign is E2 82 AC in
    // the first and 80 in the second. A preview that assumed one encoding for both would fail one
    // of them.
    QTest::newRow("utf-8 without a declaration")
        << QByteArray("<p>caf\xc3\xa9 \xe2\x82\xac \xe2\x80\x94</p>")
        << QString::fromUtf8("caf\u00e9 \u20ac \u2014");
    QTest::newRow("windows-1252 without a declaration")
        << QByteArray("<p>caf\xe9 \x80 \x97</p>") << QString::fromUtf8("caf\u00e9 \u20ac \u2014");
}

void TestEncodings::previewShowsTheEditorsCharacters() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    writeFile(path("preview.html"), bytes);
    openFile("preview.html");
    QVERIFY(rtf()->text().contains(shown));
    // Typed after opening: the preview shows it too.
    rtf()->setSelStart(rtf()->textLength());
    typeText(rtf(), QString::fromUtf8("\u00e0"));

    doc()->TabV_E_Click();
    QWebEngineView* engine = nullptr;
    // The engine's view may not exist as soon as the tab is clicked, so it is polled for; the
    // assignment inside the condition keeps the pointer found.
    QVERIFY(QTest::qWaitFor([&] { return (engine = engineOf(doc()->View)) != nullptr; }));
    QSignalSpy loaded(doc()->View, &editor::BrowserView::loadFinished);
    // wait() reports only a signal that arrives while it is waiting. The second condition also
    // accepts one the spy has already recorded.
    QVERIFY(loaded.wait(30000) || !loaded.isEmpty());
    QVariant text;
    bool done = false;
    // The script's result comes back later through the event loop, so the callback stores it and
    // sets a flag that is waited for below.
    engine->page()->runJavaScript(QStringLiteral("document.body.textContent"),
                                  [&](const QVariant& v) {
                                      text = v;
                                      done = true;
                                  });
    QVERIFY(QTest::qWaitFor([&] { return done; }, 30000));
    // The typed à stands after the closing p tag. The browser keeps it as text in the body, so
    // textContent has it directly after the paragraph's own text.
    QCOMPARE(text.toString().trimmed(), shown + QString::fromUtf8("\u00e0"));
}

void TestEncodings::notesAreUtf8() {
    m_main->txtClib()->setText(QString::fromUtf8("caf\u00e9 \u20ac"));
    m_dialogs->reply = {true, path("notes.txt"), {}};
    QTest::mouseClick(m_main->cmdSave(), Qt::LeftButton);
    // The notes had no final line break, so saving added CR LF. The reply stays set, and the
    // second save below goes to the same file.
    QCOMPARE(fileBytes(path("notes.txt")), QByteArray("caf\xc3\xa9 \xe2\x82\xac\r\n"));
    // Notes that end with a line break gain none.
    m_main->txtClib()->setText("x\r\n");
    QTest::mouseClick(m_main->cmdSave(), Qt::LeftButton);
    QCOMPARE(fileBytes(path("notes.txt")), QByteArray("x\r\n"));
}

void TestEncodings::clipboardCarriesRealCharacters() {
    rtf()->setText(QString::fromUtf8("x caf\u00e9 \u20ac\U0001F600 y"));
    rtf()->setSelStart(2);
    // Eight code units from position 2: four for café, one for the space, one for the euro sign
    // and two for the emoji.
    rtf()->setSelLength(8);
    m_main->mnuEditCopy_Click();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QCOMPARE(mime->text(), QString::fromUtf8("caf\u00e9 \u20ac\U0001F600"));
    const QByteArray markup = mime->data("text/rtf");
    // RTF writes a character as a signed 16-bit decimal followed by a fallback for readers without
    // Unicode: a Windows-1252 byte where there is one, otherwise a question mark. The emoji's
    // halves D83D and DE00 are above 32767, so 65536 is taken off: 55357 becomes -10179 and 56832
    // becomes -8704.
    QVERIFY2(markup.contains("\\u233\\'e9"), markup.constData());
    QVERIFY2(markup.contains("\\u8364\\'80"), markup.constData());
    QVERIFY2(markup.contains("\\u-10179?\\u-8704?"), markup.constData());
    // And the program's own paste gives the same characters back.
    rtf()->setSelStart(rtf()->textLength());
    m_main->mnuEditPaste_Click();
    QCOMPARE(rtf()->text(),
             QString::fromUtf8("x caf\u00e9 \u20ac\U0001F600 ycaf\u00e9 \u20ac\U0001F600"));
}

void TestEncodings::rtfPasteFromOtherPrograms_data() {
    QTest::addColumn<QByteArray>("markup");
    QTest::addColumn<QString>("text");
    QTest::newRow("windows-1252 by default") << QByteArray("{\\rtf1\\ansi {\\'80\\'93\\'94}}")
                                             << QString::fromUtf8("\u20ac\u201c\u201d");
    // Under code page 1251 the bytes CF F0 are the Cyrillic letters П and р; read as Windows-1252
    // they would be Ï and ð.
    QTest::newRow("the code page named") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0}")
                                         << QString::fromUtf8("\u041f\u0440");
    QTest::newRow("unicode with its fallback skipped")
        << QByteArray("{\\rtf1\\ansi\\uc1 caf\\u233\\'e9 \\u8364?}")
        << QString::fromUtf8("caf\u00e9 \u20ac");
    // The escape \'4 has one hex digit where two belong. The brace after it must still close the
    // skipped group, otherwise the word visible would be swallowed with it.
    QTest::newRow("a broken quote escape loses nothing after it")
        << QByteArray("{\\rtf1 {\\*\\x a\\'4}visible}") << "visible";
}

void TestEncodings::rtfPasteFromOtherPrograms() {
    QFETCH(QByteArray, markup);
    QFETCH(QString, text);
    rtf()->setText(QString());
    auto* mime = new QMimeData;
    // No plain text is offered beside the markup, so the pasted text can only come from reading
    // the RTF. The clipboard takes ownership of the mime object.
    mime->setData("text/rtf", markup);
    QApplication::clipboard()->setMimeData(mime);
    m_main->mnuEditPaste_Click();
    QCOMPARE(rtf()->text(), text);
}

void TestEncodings::copyAndPasteKeepALoneLf() {
    rtf()->setText("a\nb\r\nc");
    rtf()->setSelStart(0);
    rtf()->setSelLength(rtf()->textLength());
    m_main->mnuEditCopy_Click();
    rtf()->setSelStart(rtf()->textLength());
    m_main->mnuEditPaste_Click();
    // The copied LF stays an LF although the nearest break before the caret is CR LF. Text copied
    // in the program keeps its own breaks, unlike the plain clipboard text in
    // pastedLineBreaksFollowTheDocument().
    QCOMPARE(rtf()->text(), QString("a\nb\r\nca\nb\r\nc"));
}

void TestEncodings::pastedLineBreaksFollowTheDocument_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("expected");
    const QString clip = "1\n2\r\n3\r4";
    QTest::newRow("crlf document") << "a\r\nb" << 4 << "a\r\nb1\r\n2\r\n3\r\n4";
    QTest::newRow("lf document") << "a\nb" << 3 << "a\nb1\n2\n3\n4";
    QTest::newRow("cr document") << "a\rb" << 3 << "a\rb1\r2\r3\r4";
    QTest::newRow("no break yet is crlf") << "ab" << 2 << "ab1\r\n2\r\n3\r\n4";
    // No break comes before the caret here, so the first one after it decides. With no break
    // anywhere, as in the row above, CR LF is used.
    QTest::newRow("first line of an lf document") << "ab\ncd" << 1 << "a1\n2\n3\n4b\ncd";
    QTest::newRow("the nearest break before the caret decides")
        << "a\r\nb\nc" << 6 << "a\r\nb\nc1\n2\n3\n4";
}

void TestEncodings::pastedLineBreaksFollowTheDocument() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, expected);
    // One break of each kind, LF, CR LF and CR, so whichever the document uses, at least two of
    // them have to be converted.
    const QString clip = "1\n2\r\n3\r4";
    for (const char* way : {"ctrl+v", "edit > paste"}) {
        // Text, caret and clipboard are set again on each pass, since the first pass has changed
        // the document. Both ways of pasting must give the same result.
        rtf()->setText(text);
        rtf()->setSelStart(caret);
        QApplication::clipboard()->setText(clip);
        if (QByteArray(way) == "ctrl+v")
            QTest::keyClick(rtf(), Qt::Key_V, Qt::ControlModifier);
        else
            m_main->mnuEditPaste_Click();
        QCOMPARE(rtf()->text(), expected);
    }
}

void TestEncodings::randomBytesOpenAndSaveBack() {
    // Byte strings of every kind through File > Open and Save As: each comes back as it was,
    // but for the line break a file without a final one is given.
    QRandomGenerator rng(9);
    // These pieces are the ones that steer detection and line handling: breaks, NUL, byte order
    // marks, a valid UTF-8 pair, stray high bytes and a declaration. The NUL is built with a
    // count, because a string literal holding just a NUL would give an empty array.
    const QByteArray pieces[] = {"\r",       "\n",
                                 "\r\n",     QByteArray(1, '\0'),
                                 "<p>",      "</p>",
                                 "a",        "\xEF\xBB\xBF",
                                 "\xFF\xFE", "\xc3\xa9",
                                 "\x80",     "\x81",
                                 "\xe9",     "<meta charset=iso-8859-15>"};
    for (int round = 0; round < 60; ++round) {
        QByteArray bytes;
        // From 0 to 29 pieces, so an empty file can occur as well. About one piece in three is a
        // single random byte.
        const int n = int(rng.bounded(30));
        for (int i = 0; i < n; ++i)
            bytes += rng.bounded(3) == 0 ? QByteArray(1, char(rng.bounded(256)))
                                         : pieces[rng.bounded(int(std::size(pieces)))];
        writeFile(path("random.bin"), bytes);
        openFile("random.bin");
        saveAs("random-out.bin");
        // What is written: the file's own bytes, and a final break when the text has none.
        const platform::DecodedText d = platform::decodeText(bytes);
        QCOMPARE(doc()->Encoding, d.encoding);
        const QByteArray expected =
            platform::encodeText(platform::withFinalLineBreak(d.text), d.encoding);
        // Expected and actual output both rest on the same codec, so comparing them alone would
        // miss a loss common to both. This check ties the expected bytes to the original file:
        // they must begin with it unchanged.
        QCOMPARE(expected.left(bytes.size()), bytes);
        QCOMPARE(fileBytes(path("random-out.bin")), expected);
    }
}

void TestEncodings::encodingMenuShowsTheCurrentOne() {
    QAction* utf8 = encodingItem("mnuEncodingSave", "UTF-8");
    QVERIFY(utf8);
    QVERIFY(utf8->isChecked());                                        // the skeleton is UTF-8
    // Reopening reads the file again, so the item is disabled while the document has none.
    QVERIFY(!encodingItem("mnuEncodingReopen", "UTF-8")->isEnabled()); // no file to reopen
    writeFile(path("w.html"), "caf\xe9\r\n");
    openFile("w.html");
    // The items are fetched anew after each change, because encodingItem() also makes the menu
    // refresh its state.
    QVERIFY(encodingItem("mnuEncodingSave", "Windows-1252")->isChecked());
    QVERIFY(!encodingItem("mnuEncodingSave", "UTF-8")->isChecked());
    QAction* reopen = encodingItem("mnuEncodingReopen", "Windows-1252");
    QVERIFY(reopen->isChecked());
    QVERIFY(reopen->isEnabled());
    // Each document shows its own.
    m_main->mnuFileNew_Click();
    QVERIFY(encodingItem("mnuEncodingSave", "UTF-8")->isChecked());
}

void TestEncodings::reopenInAnotherEncoding() {
    const QByteArray bytes = "<p>caf\xc3\xa9</p>\r\n";
    writeFile(path("r.html"), bytes);
    openFile("r.html");
    QCOMPARE(rtf()->text(), QString::fromUtf8("<p>caf\u00e9</p>\r\n"));
    encodingItem("mnuEncodingReopen", "Windows-1252")->trigger();
    QVERIFY(m_dialogs->messages.isEmpty());
    // The two UTF-8 bytes of é, C3 A9, are read one by one as Ã and ©. Both have a byte in
    // Windows-1252, so saving restores the original bytes.
    QCOMPARE(rtf()->text(), QString::fromUtf8("<p>caf\u00c3\u00a9</p>\r\n"));
    QCOMPARE(doc()->Encoding, platform::TextEncoding::windows1252());
    // Position 0 is the opening bracket of the p tag. Its colour shows that the reloaded text has
    // been coloured again.
    QCOMPARE(rtf()->colorAt(0), ColorCode::TagColor.toInt());
    QCOMPARE(doc()->windowTitle(), path("r.html"));
    saveAs("r-out.html");
    QCOMPARE(fileBytes(path("r-out.html")), bytes);
    // And back.
    encodingItem("mnuEncodingReopen", "UTF-8")->trigger();
    QCOMPARE(rtf()->text(), QString::fromUtf8("<p>caf\u00e9</p>\r\n"));
    QCOMPARE(doc()->Encoding, platform::TextEncoding::utf8());
}

void TestEncodings::reopenRefusesBytesOfAnotherEncoding() {
    writeFile(path("x.html"), "caf\xe9\r\n");
    openFile("x.html");
    const QString before = rtf()->text();
    // E9 opens a three-byte sequence in UTF-8, but CR follows it, so the file cannot be read that
    // way. One message names the file and the encoding, and the text and encoding stay as they
    // were.
    encodingItem("mnuEncodingReopen", "UTF-8")->trigger();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY(m_dialogs->messages.first().text.contains(path("x.html")));
    QVERIFY(m_dialogs->messages.first().text.contains("UTF-8"));
    QCOMPARE(rtf()->text(), before);
    QCOMPARE(doc()->Encoding, platform::TextEncoding::windows1252());
}

void TestEncodings::reopenAsksBeforeDroppingChanges() {
    writeFile(path("m.html"), "<p>a</p>\r\n");
    openFile("m.html");
    rtf()->setSelStart(3);
    QTest::keyClicks(rtf(), "typed");
    const QString edited = rtf()->text();
    // With No, the edited text and its encoding both stay. No is also the default button, so
    // dismissing the question by its default loses nothing.
    m_dialogs->reply.answer = platform::Answer::No;
    encodingItem("mnuEncodingReopen", "Windows-1252")->trigger();
    QCOMPARE(m_dialogs->requests.last().kind, DialogRequest::Question);
    QCOMPARE(m_dialogs->requests.last().defaultButton, platform::Answer::No);
    QCOMPARE(rtf()->text(), edited);
    QCOMPARE(doc()->Encoding, platform::TextEncoding::utf8());
    m_dialogs->reply.answer = platform::Answer::Yes;
    encodingItem("mnuEncodingReopen", "Windows-1252")->trigger();
    // The text comes from the file again and the typed word is gone. The page is plain ASCII and
    // reads alike in both encodings, so the encoding is checked separately.
    QCOMPARE(rtf()->text(), QString("<p>a</p>\r\n"));
    QCOMPARE(doc()->Encoding, platform::TextEncoding::windows1252());
}

void TestEncodings::saveInAnotherEncoding() {
    writeFile(path("s.html"), "caf\xe9 \x80\r\n");
    openFile("s.html");
    // A document with a file is saved to it straight away, in the encoding chosen.
    encodingItem("mnuEncodingSave", "UTF-16 LE")->trigger();
    QCOMPARE(frmSaveAs::current(), nullptr);
    QCOMPARE(fileBytes(path("s.html")), utf16(QString::fromUtf8("caf\u00e9 \u20ac\r\n"), true));
    QVERIFY(encodingItem("mnuEncodingSave", "UTF-16 LE")->isChecked());
    encodingItem("mnuEncodingSave", "UTF-8 with BOM")->trigger();
    // The literal is split after the mark because c, a and f are hex digits: written together, the
    // escape \xBF would run on into caf.
    QCOMPARE(fileBytes(path("s.html")), QByteArray("\xEF\xBB\xBF"
                                                   "caf\xc3\xa9 \xe2\x82\xac\r\n"));
    // One without a file asks for a name first.
    m_main->mnuFileNew_Click();
    rtf()->setText(QString::fromUtf8("\u20ac"));
    encodingItem("mnuEncodingSave", "Windows-1252")->trigger();
    QVERIFY(frmSaveAs::current());
    saveAs("s1252.html");
    // The encoding chosen in the menu has to last until a name is given. The euro sign is then the
    // single byte 80; in the new document's own UTF-8 it would be E2 82 AC.
    QCOMPARE(fileBytes(path("s1252.html")), QByteArray("\x80\r\n"));
}

void TestEncodings::saveInAnotherEncodingUpdatesTheDeclaration_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("encoding"); // the Save with Encoding item
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("meta charset")
        << QByteArray("<meta charset=\"windows-1252\">\r\n<p>caf\xe9</p>\r\n") << "UTF-8"
        << QByteArray("<meta charset=\"utf-8\">\r\n<p>caf\xc3\xa9</p>\r\n");
    QTest::newRow("http-equiv, its case kept")
        << QByteArray("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                      "charset=ISO-8859-15\"><p>\xa4</p>\r\n")
        << "Windows-1252"
        << QByteArray("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                      "charset=windows-1252\"><p>\x80</p>\r\n");
    // The first declaration names no known encoding, so the page is read by the second, and that
    // is the one rewritten. The page has no final line break, so the saved bytes also gain CR LF.
    QTest::newRow("the declaration the page is read by")
        << QByteArray("<meta charset=\"nonsense\"><meta charset=\"utf-8\"><p>\xc3\xa9</p>")
        << "Windows-1252"
        << QByteArray("<meta charset=\"nonsense\"><meta charset=\"windows-1252\"><p>\xe9</p>\r\n");
    // The name utf8 still describes the chosen encoding, so the declaration is left alone and only
    // the mark is added.
    QTest::newRow("another name of the same encoding stays")
        << QByteArray("<meta charset=utf8><p>\xc3\xa9</p>\r\n") << "UTF-8 with BOM"
        << QByteArray("\xEF\xBB\xBF<meta charset=utf8><p>\xc3\xa9</p>\r\n");
    QTest::newRow("no declaration, none added")
        << QByteArray("<p>caf\xc3\xa9</p>\r\n") << "Windows-1252"
        << QByteArray("<p>caf\xe9</p>\r\n");
}

void TestEncodings::saveInAnotherEncodingUpdatesTheDeclaration() {
    QFETCH(QByteArray, page);
    QFETCH(QString, encoding);
    QFETCH(QByteArray, saved);
    writeFile(path("declared.html"), page);
    openFile("declared.html");
    const QString before = rtf()->text();
    // The start is negative when the page declares no encoding; the colour checks are skipped
    // then.
    const int at = int(platform::charsetDeclarationIn(before).start);
    const int valueColor = at >= 0 ? rtf()->colorAt(at) : 0;
    if (at >= 0) QCOMPARE(valueColor, ColorCode::ValueColor.toInt());
    // The caret is placed behind the declaration, where a change in its length moves the text.
    // Replacing windows-1252 with utf-8 shortens the text by 7, so the caret must move back by 7
    // to stay before the same tag.
    rtf()->setSelStart(int(before.lastIndexOf("</p>")));
    encodingItem("mnuEncodingSave", encoding)->trigger();
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(fileBytes(path("declared.html")), saved);
    const QString after = rtf()->text();
    // The caret keeps its place in the text.
    QCOMPARE(rtf()->selStart(), int(after.lastIndexOf("</p>")));
    QCOMPARE(rtf()->selLength(), 0);
    // Rows that leave the declaration as it was end here: nothing was replaced, so there is no new
    // value to check and nothing to undo.
    if (after == before) return;
    const platform::TextSpan span = platform::charsetDeclarationIn(after);
    // Every character of the new name must have the colour the old value had, including those
    // beyond the old one's length.
    for (qsizetype i = span.start; i < span.start + span.length; ++i)
        QCOMPARE(rtf()->colorAt(int(i)), valueColor);
    // One Undo brings the old declaration back.
    rtf()->undo();
    QCOMPARE(rtf()->text(), before);
}

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output has to be included after
// it.
NORDIG_TEST_MAIN(TestEncodings)
#include "tst_encodings.moc"
