// The editing aids all on at once, as a user has them: closing tags, indentation, completion,
// matching tags and spelling working together through real key events, each key's result as
// if the aids it does not concern were off.

#include "../app/ShellSupport.h"
#include "TestMain.h"
#include "colour/ColorCode.h"
#include "platform/RichTextBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>

class TestAidsTogether : public QObject {
    Q_OBJECT

    std::unique_ptr<frmMain> main;
    platform::RichTextBox* rtf = nullptr;

    QString marked() const { return rtf->text().insert(rtf->selStart(), u'|'); }

private slots:
    void init() {
        shell::clearSettings();
        editor::EditingSettings{}.Write(); // every aid on
        ColorCode::ColorState = {};
        ColorCode::ResetPalette();
        main = shell::startMain();
        shell::closeChooser();
        rtf = main->activeDocument()->rtfText;
        rtf->setText(QString());
        rtf->setFocus();
    }
    void cleanup() {
        main.reset();
        shell::closeChooser();
        editor::EditingSettings::AllOff().Write();
    }

    void typing_data() {
        QTest::addColumn<QString>("keys"); // "\n" Return, "\t" Tab, "\x1b" Escape
        QTest::addColumn<QString>("after");
        QTest::newRow("an element typed in full closes") << "<div>"
                                                         << "<div>|</div>";
        QTest::newRow("an element chosen from the list, then >") << "<sec\t>"
                                                                 << "<section>|</section>";
        QTest::newRow("the list closed with Escape, then typed on") << "<p\x1b>"
                                                                    << "<p>|</p>";
        QTest::newRow("an attribute from the list, its value typed, then >")
            << "<a hre\tx\">"
            << "<a href=\"x\">|</a>";
        QTest::newRow("Return between the tags") << "<ul>\n"
                                                 << "<ul>\r\n  |\r\n</ul>";
        QTest::newRow("a void element") << "<br>"
                                        << "<br>|";
        QTest::newRow("an entity from the list") << "&cop\t"
                                                 << "&copy;|";
    }
    void typing() {
        QFETCH(QString, keys);
        QFETCH(QString, after);
        for (QChar c : keys) {
            if (c == u'\n')
                QTest::keyClick(rtf, Qt::Key_Return);
            else if (c == u'\t')
                QTest::keyClick(rtf, Qt::Key_Tab);
            else if (c == u'\x1b')
                QTest::keyClick(rtf, Qt::Key_Escape);
            else
                QTest::keyClicks(rtf, QString(c));
        }
        QCOMPARE(marked(), after);
        QVERIFY(rtf->colorsInStep());
        // The tag colour on every tag character, black between.
        const int lt = int(rtf->text().indexOf(u'<'));
        if (lt >= 0) QCOMPARE(rtf->colorAt(lt), 10485760);
    }

    // A tag pair made by a key or a paste renames as one, as a pair loaded with the page does.
    void renamesAPairJustMade_data() {
        QTest::addColumn<QString>("made"); // typed, or pasted when it starts with "^V"
        QTest::addColumn<int>("caret");    // one before the caret: a Right key moves it on
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("undone"); // after one Undo
        QTest::addColumn<bool>("completion");
        QTest::newRow("typed, renamed from the opening tag") << "<s>" << 1 << "pan"
                                                             << "<span|></span>"
                                                             << "<spa></spa>" << true;
        QTest::newRow("typed with no completion, renamed") << "<s>" << 1 << "pan"
                                                           << "<span|></span>"
                                                           << "<spa></spa>" << false;
        QTest::newRow("typed, renamed from the closing tag") << "<div>" << 9 << "xy"
                                                             << "<divxy></divxy|>"
                                                             << "<divx></divx>" << true;
        QTest::newRow("pasted, renamed") << "^V<b></b>" << 1 << "ig"
                                         << "<big|></big>"
                                         << "<bi></bi>" << true;
    }
    void renamesAPairJustMade() {
        QFETCH(QString, made);
        QFETCH(int, caret);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(QString, undone);
        QFETCH(bool, completion);
        main->activeDocument()->Editing.completion = completion;
        if (made.startsWith(QStringLiteral("^V"))) {
            QGuiApplication::clipboard()->setText(made.mid(2));
            QTest::keySequence(rtf, QKeySequence(Qt::CTRL | Qt::Key_V));
        } else {
            QTest::keyClicks(rtf, made);
        }
        rtf->setSelStart(caret);
        QTest::keyClick(rtf, Qt::Key_Right);
        QTest::keyClicks(rtf, typed);
        QCOMPARE(marked(), after);
        QVERIFY(rtf->colorsInStep());
        QTest::keySequence(rtf, QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(rtf->text(), undone);
    }
};

NORDIG_TEST_MAIN(TestAidsTogether)
#include "tst_aidstogether.moc"
