// Spelling in a document window, on real files: which words get the wavy underline (text only,
// nothing in tags, values, comments, scripts, styles or server-script), the context menu's
// suggestions, "Add to Dictionary" and "Ignore", the dictionary the page's lang chooses, only
// the lines on screen checked on a long page, and the switch.

#include "TestFiles.h"
#include "TestMain.h"
#include "editor/SpellCheck.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"
#include "platform/Speller.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <functional>
#include <memory>

using platform::RichTextBox;
using platform::Speller;

namespace {

const char* const Page =
    "<!DOCTYPE html>\r\n"
    "<html lang=\"en\">\r\n"
    "<head><title>A wrold of words</title>\r\n"
    "<style>p { colr: red; } /* teh */</style>\r\n"
    "<script>var recieve = 'teh wrold';</script>\r\n"
    "</head>\r\n"
    "<body class=\"mispelt\">\r\n"
    "<p title=\"speling\" data-x='wrold'>The wrold isn\xe2\x80\x99t big, it's small.</p>\r\n"
    "<!-- a coment wiht typos -->\r\n"
    "<% Respnse.Writ(\"teh\") %>\r\n"
    "<p>Recieve the HTML at https://exampel.com/teh and <code>fn mian</code> now.</p>\r\n"
    "</body>\r\n"
    "</html>\r\n";

QStringList markedWords(const RichTextBox& rtf) {
    QStringList words;
    for (const auto& m : rtf.marks(RichTextBox::MarkLayer::Spelling))
        words << m.cursor.selectedText();
    return words;
}

// The CR LF offset of the n-th occurrence (from 0) of a word in the text.
int offsetOf(const RichTextBox& rtf, const QString& word, int n = 0) {
    int at = -1;
    for (int i = 0; i <= n; ++i)
        at = rtf.text().indexOf(word, at + 1);
    return at;
}

struct MenuChoice {
    QStringList texts;       // what the menu offered, in order
    QStringList objectNames; // the same items' object names
    bool shown = false;
};

// Opens the context menu with open() and, once it shows, records its items and triggers the
// first one whose object name and (when given) text match; an empty name picks nothing.
MenuChoice useMenu(const std::function<void()>& open, const QString& objectName,
                   const QString& text = QString()) {
    auto choice = std::make_shared<MenuChoice>();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&poll, choice, objectName, text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        poll.stop();
        choice->shown = true;
        QAction* pick = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            choice->texts << a->text();
            choice->objectNames << a->objectName();
            if (!pick && !objectName.isEmpty() && a->objectName() == objectName &&
                (text.isEmpty() || a->text() == text))
                pick = a;
        }
        if (pick) pick->trigger();
        menu->close();
    });
    poll.start();
    open();
    if (!QTest::qWaitFor([&] { return choice->shown; }, 3000)) qWarning("no menu showed");
    return *choice;
}

} // namespace

class TestSpelling : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<frmDocument> m_doc;

    QString pagePath(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }
    // A shown window with spelling on, holding the file.
    frmDocument& open(const QByteArray& bytes, bool spelling = true) {
        m_doc = std::make_unique<frmDocument>();
        m_doc->Editing.spelling = spelling;
        m_doc->resize(800, 600);
        m_doc->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(m_doc.get())); }();
        [&] { QVERIFY(m_doc->rtfText->loadFile(pagePath("page.html", bytes))); }();
        m_doc->Spelling->Refresh();
        return *m_doc;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // A small German dictionary in its own 8-bit encoding, for the lang tests.
        const QString dicts = m_dir.filePath("dicts");
        QVERIFY(QDir().mkpath(dicts));
        writeFile(dicts + "/de_DE.aff", "SET ISO8859-1\nTRY esianrtolcdugmphbyfvkw\n");
        writeFile(dicts + "/de_DE.dic", QString("4\nDas\nHaus\nStraße\ngroß\n").toLatin1());
        qputenv("DICPATH", dicts.toLocal8Bit());
    }
    void cleanup() { m_doc.reset(); }

    void onlyTextWordsAreMarked() {
        frmDocument& doc = open(Page);
        QCOMPARE(doc.Spelling->Dictionary(), QString("en_US"));
        QCOMPARE(markedWords(*doc.rtfText), QStringList({"wrold", "wrold", "Recieve"}));
        // The underline is the wavy one.
        const auto marks = doc.rtfText->marks(RichTextBox::MarkLayer::Spelling);
        QCOMPARE(marks.first().format.underlineStyle(), QTextCharFormat::WaveUnderline);
        QCOMPARE(marks.first().cursor.selectionStart(),
                 doc.rtfText->toDocPosition(offsetOf(*doc.rtfText, "wrold")));
    }

    // The marks follow typing: a word mended loses its underline, one spoiled gets one once
    // the caret leaves it; the word being typed is not judged until then.
    void marksFollowEdits() {
        frmDocument& doc = open("<p>The wrold is big.</p>\r\n");
        RichTextBox& rtf = *doc.rtfText;
        QCOMPARE(markedWords(rtf), QStringList({"wrold"}));
        rtf.setFocus();
        rtf.setSelStart(offsetOf(rtf, "rold"));
        QTest::keyClick(&rtf, Qt::Key_Delete);
        QTest::keyClick(&rtf, Qt::Key_Right);
        QTest::keyClicks(&rtf, "r");
        QTRY_COMPARE(rtf.text(), QString("<p>The world is big.</p>\r\n"));
        QTRY_COMPARE(markedWords(rtf), QStringList());
        rtf.setSelStart(offsetOf(rtf, " is"));
        QTest::keyClicks(&rtf, "dd");
        QTest::qWait(20);
        QCOMPARE(markedWords(rtf), QStringList()); // "worlddd" is still being typed
        QTest::keyClick(&rtf, Qt::Key_Space);
        QTRY_COMPARE(markedWords(rtf), QStringList({"worlddd"}));
    }

    // Shift+F10 and the Menu key open the menu at the caret; a right click at the word.
    // Suggestions come first, then "Add to Dictionary" and "Ignore", then the usual items.
    void suggestionReplacesTheWord_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Shift+F10") << "shiftf10";
        QTest::newRow("Menu key") << "menu";
        QTest::newRow("right click") << "mouse";
    }
    void suggestionReplacesTheWord() {
        QFETCH(QString, how);
        frmDocument& doc = open("<p class=\"x\">The wrold is big.</p>\r\n");
        RichTextBox& rtf = *doc.rtfText;
        const int at = offsetOf(rtf, "wrold");
        // The word in a colour of its own, which the replacement keeps.
        rtf.setSelStart(at);
        rtf.setSelLength(5);
        rtf.setSelColor(0x0000C0);
        rtf.setSelStart(at + 2);
        const QString before = rtf.text();
        auto openMenu = [&] {
            if (how == "shiftf10") {
                QTest::keyClick(&rtf, Qt::Key_F10, Qt::ShiftModifier);
            } else if (how == "menu") {
                QTest::keyClick(&rtf, Qt::Key_Menu);
            } else {
                rtf.setSelStart(0);
                QTextCursor c(rtf.document());
                c.setPosition(rtf.toDocPosition(at + 2));
                const QPoint p = rtf.cursorRect(c).center();
                QContextMenuEvent e(QContextMenuEvent::Mouse, p, rtf.viewport()->mapToGlobal(p));
                QApplication::sendEvent(rtf.viewport(), &e);
            }
        };
        rtf.setFocus();
        const MenuChoice menu = useMenu(openMenu, "spellSuggestion", "world");
        QVERIFY(menu.shown);
        QVERIFY(menu.texts.contains("world"));
        const int add = menu.objectNames.indexOf("spellAdd");
        QVERIFY(add > 0);
        QCOMPARE(menu.texts.at(add), QString("Add to Dictionary"));
        QCOMPARE(menu.objectNames.at(add + 1), QString("spellIgnore"));
        QCOMPARE(menu.texts.at(add + 1), QString("Ignore"));
        for (int i = 0; i < add; ++i)
            QCOMPARE(menu.objectNames.at(i), QString("spellSuggestion"));
        QVERIFY(menu.objectNames.contains("edit-undo")); // the usual items stay
        QCOMPARE(rtf.text(), QString("<p class=\"x\">The world is big.</p>\r\n"));
        QCOMPARE(rtf.colorAt(at), 0x0000C0);
        QCOMPARE(rtf.colorAt(at + 4), 0x0000C0);
        QTRY_COMPARE(markedWords(rtf), QStringList());
        rtf.undo();
        QCOMPARE(rtf.text(), before);
    }

    // Nothing to offer where the word is right or is not text: the menu is the usual one.
    void menuAtARightWordOrATagIsTheUsualOne() {
        frmDocument& doc = open("<p title=\"wrold\">big</p>\r\n");
        RichTextBox& rtf = *doc.rtfText;
        rtf.setFocus();
        const QStringList usual =
            useMenu([&] { QTest::keyClick(&rtf, Qt::Key_F10, Qt::ShiftModifier); }, {}).objectNames;
        for (const QString word : {"wrold", "big"}) {
            rtf.setSelStart(offsetOf(rtf, word) + 1);
            const MenuChoice menu =
                useMenu([&] { QTest::keyClick(&rtf, Qt::Key_F10, Qt::ShiftModifier); }, {});
            QCOMPARE(menu.objectNames, usual);
        }
        QVERIFY(!usual.contains("spellAdd"));
        QVERIFY(usual.contains("edit-copy"));
    }

    void addToDictionaryLastsIntoANewWindow() {
        const QByteArray page = "<p>Our Nordigish words.</p>\r\n";
        frmDocument other;
        other.Editing.spelling = true;
        other.resize(400, 300);
        other.show();
        other.rtfText->setText(QString::fromLatin1(page));
        other.Spelling->Refresh();
        QCOMPARE(markedWords(*other.rtfText), QStringList({"Nordigish"}));
        frmDocument& doc = open(page);
        RichTextBox& rtf = *doc.rtfText;
        QCOMPARE(markedWords(rtf), QStringList({"Nordigish"}));
        rtf.setFocus();
        rtf.setSelStart(offsetOf(rtf, "Nordigish"));
        QVERIFY(useMenu([&] { QTest::keyClick(&rtf, Qt::Key_F10, Qt::ShiftModifier); }, "spellAdd")
                    .shown);
        QTRY_COMPARE(markedWords(rtf), QStringList());
        QTRY_COMPARE(markedWords(*other.rtfText), QStringList()); // an open window follows
        QCOMPARE(rtf.text(), QString::fromLatin1(page));
        QVERIFY(fileBytes(Speller::userWordListPath()).contains("Nordigish\n"));
        // A new run reads the list from disk.
        Speller::unloadAll();
        frmDocument& second = open(page);
        QCOMPARE(markedWords(*second.rtfText), QStringList());
    }

    void ignoreLastsForTheWindowOnly() {
        const QByteArray page = "<p>Zorbleflax here, zorbleflax there, Zorbleflax.</p>\r\n";
        frmDocument& doc = open(page);
        RichTextBox& rtf = *doc.rtfText;
        QCOMPARE(markedWords(rtf), QStringList({"Zorbleflax", "zorbleflax", "Zorbleflax"}));
        rtf.setFocus();
        rtf.setSelStart(offsetOf(rtf, "Zorbleflax"));
        QVERIFY(useMenu([&] { QTest::keyClick(&rtf, Qt::Key_Menu); }, "spellIgnore").shown);
        QTRY_COMPARE(markedWords(rtf), QStringList({"zorbleflax"}));
        frmDocument other;
        other.Editing.spelling = true;
        other.resize(800, 600);
        other.show();
        other.rtfText->setText(QString::fromLatin1(page));
        other.Spelling->Refresh();
        QCOMPARE(markedWords(*other.rtfText).size(), 3);
    }

    // The page's lang picks the dictionary when it is installed (its own 8-bit encoding read
    // right), else the language's other region, else en_US.
    void dictionaryFollowsTheLang_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("dictionary");
        QTest::addColumn<QStringList>("marked");
        const QString german = "Das Haus Straße groß Hause the";
        QTest::newRow("de-DE") << "de-DE"
                               << "de_DE" << QStringList({"Hause", "the"});
        QTest::newRow("de") << "de"
                            << "de_DE" << QStringList({"Hause", "the"});
        QTest::newRow("de-AT, only de_DE installed") << "de-AT"
                                                     << "de_DE" << QStringList({"Hause", "the"});
        QTest::newRow("fr, none installed")
            << "fr"
            << "en_US" << QStringList({"Das", "Haus", "Straße", "groß", "Hause"});
        QTest::newRow("no lang") << ""
                                 << "en_US"
                                 << QStringList({"Das", "Haus", "Straße", "groß", "Hause"});
    }
    void dictionaryFollowsTheLang() {
        QFETCH(QString, lang);
        QFETCH(QString, dictionary);
        QFETCH(QStringList, marked);
        const QString html =
            (lang.isEmpty() ? QString("<html>") : QString("<html lang=\"%1\">").arg(lang)) +
            "\n<body>Das Haus Straße groß Hause the</body></html>\n";
        frmDocument& doc = open(html.toUtf8());
        QCOMPARE(doc.Spelling->Dictionary(), dictionary);
        QCOMPARE(markedWords(*doc.rtfText), marked);
    }

    // Editing the lang switches the dictionary; the first html tag is the one that counts.
    void editedLangSwitchesTheDictionary() {
        frmDocument& doc = open("<html lang=\"fr\">\n<body>Das Haus wrold</body></html>\n");
        RichTextBox& rtf = *doc.rtfText;
        QCOMPARE(doc.Spelling->Dictionary(), QString("en_US"));
        rtf.setSelStart(offsetOf(rtf, "fr"));
        rtf.setSelLength(2);
        rtf.setSelText("de");
        QTRY_COMPARE(doc.Spelling->Dictionary(), QString("de_DE"));
        QCOMPARE(markedWords(rtf), QStringList({"wrold"}));
        rtf.setSelStart(offsetOf(rtf, "<body>"));
        rtf.setSelText("<html lang=\"en\">"); // not the page's html element
        doc.Spelling->Refresh();
        QCOMPARE(doc.Spelling->Dictionary(), QString("de_DE"));
    }

    // A long page: only the lines on screen are checked, wherever the screen is, with what lies
    // above it (an open comment) taken into account, and an edit above it too.
    void onlyTheLinesShownAreChecked() {
        QByteArray page = "<html><body>\r\n<!--\r\n";
        for (int i = 0; i < 4000; ++i)
            page += "<p>teh wrold " + QByteArray::number(i) + "</p>\r\n";
        page += "-->\r\n";
        for (int i = 0; i < 4000; ++i)
            page += "<p>teh wrold " + QByteArray::number(i) + "</p>\r\n";
        page += "</body></html>\r\n";
        frmDocument& doc = open(page);
        RichTextBox& rtf = *doc.rtfText;
        // The lines on screen, and those that share a block of packed lines with them.
        const int shown = rtf.viewport()->height() / rtf.fontMetrics().lineSpacing() + 2 +
                          2 * RichTextBox::PackedLines;
        QVERIFY(doc.Spelling->CheckedLines() <= shown);
        QCOMPARE(markedWords(rtf), QStringList()); // the top is inside the comment

        auto scrollToLine = [&](int line) {
            QTextCursor c(rtf.document());
            c.setPosition(rtf.toDocPosition(offsetOf(rtf, "wrold " + QString::number(line) + "<")));
            rtf.setTextCursor(c);
            rtf.centerCursor();
            doc.Spelling->Refresh();
        };
        scrollToLine(2000);
        QCOMPARE(markedWords(rtf), QStringList());
        // The second half: marks on the lines shown only.
        QTextCursor c(rtf.document());
        c.setPosition(rtf.toDocPosition(offsetOf(rtf, "wrold 2000<", 1)));
        rtf.setTextCursor(c);
        rtf.centerCursor();
        doc.Spelling->Refresh();
        const auto marks = rtf.marks(RichTextBox::MarkLayer::Spelling);
        QVERIFY(!marks.isEmpty());
        QVERIFY(marks.size() <= 2 * shown);
        QVERIFY(doc.Spelling->CheckedLines() <= shown);
        const int top = rtf.firstVisibleLine().position();
        for (const auto& m : marks)
            QVERIFY(m.cursor.selectionStart() >= top);
        // Back in the first half, the comment opener far above the screen goes: the lines shown
        // are text now.
        scrollToLine(2000);
        QCOMPARE(markedWords(rtf), QStringList());
        const int shownLine = rtf.lineNumberOf(rtf.firstVisibleLine());
        QTextCursor opener(rtf.document());
        opener.setPosition(rtf.toDocPosition(offsetOf(rtf, "<!--")));
        opener.setPosition(opener.position() + 4, QTextCursor::KeepAnchor);
        opener.removeSelectedText();
        doc.Spelling->Refresh();
        QCOMPARE(rtf.lineNumberOf(rtf.firstVisibleLine()), shownLine);
        QVERIFY(markedWords(rtf).contains("wrold"));
    }

    void switchedOff() {
        frmDocument& doc = open(Page, false);
        RichTextBox& rtf = *doc.rtfText;
        QCOMPARE(markedWords(rtf), QStringList());
        rtf.setFocus();
        rtf.setSelStart(offsetOf(rtf, "wrold", 1));
        const MenuChoice off =
            useMenu([&] { QTest::keyClick(&rtf, Qt::Key_F10, Qt::ShiftModifier); }, {});
        QVERIFY(!off.objectNames.contains("spellSuggestion"));
        QVERIFY(!off.objectNames.contains("spellAdd"));
        QVERIFY(!off.objectNames.contains("spellIgnore"));
        // Switched on, then off again: the marks go.
        doc.Editing.spelling = true;
        doc.Spelling->Refresh();
        QVERIFY(!markedWords(rtf).isEmpty());
        doc.Editing.spelling = false;
        doc.Spelling->Refresh();
        QCOMPARE(markedWords(rtf), QStringList());
    }
};

NORDIG_TEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
