// Tools > Options: the choices stored, applied to every open window at once and to the windows
// of a later start; Cancel changing nothing; the colour schemes and their contrast.

#include "TestMain.h"
#include "app/ShellSupport.h"
#include "app/frmOptions.h"
#include "colour/ColorCode.h"
#include "editor/ColourScheme.h"
#include "editor/DisplaySettings.h"
#include "platform/LineNumberArea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextLayout>

using namespace shell;

namespace {

// Works only because triggering the menu item returns while the dialog is still open, which lets
// the tests go on to set its controls. The result is null when the window has no such dialog or
// has one that isn't showing.
frmOptions* openOptions(frmMain& w) {
    w.findChild<QAction*>(QStringLiteral("mnuToolsOptions"))->trigger();
    frmOptions* dialog = w.findChild<frmOptions*>();
    if (dialog && !dialog->isVisible()) return nullptr;
    return dialog;
}

// Searches the whole tree of children by object name and type together, so a wrong name or a wrong
// T gives null.
template <class T> T* control(QWidget* dialog, const char* name) {
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

// The colour a character shows in: what its line's layout paints it with.
QColor shownColour(const platform::RichTextBox& rtf, int offset) {
    // The offset counts in the box's own text, while findBlock needs a position in the document,
    // so it is converted first.
    const int pos = rtf.toDocPosition(offset);
    const QTextBlock b = rtf.document()->findBlock(pos);
    // The ranges count from the start of the block, not of the document, hence the subtraction.
    // Each is half open: start 0 with length 2 covers characters 0 and 1. The first range holding
    // the character decides.
    for (const QTextLayout::FormatRange& r : b.layout()->formats())
        if (pos - b.position() >= r.start && pos - b.position() < r.start + r.length)
            return r.format.foreground().color();
    // A character outside every range is painted in the palette's text colour.
    return rtf.palette().color(QPalette::Text);
}

// Several passes, so that events posted while one pass runs are handled too before a test goes on
// to its checks.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// What these tests share is the stored settings, so init puts them in a known state before each
// one.
class TestOptions : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row. The scheme is stored apart from the
    // display settings, so it needs its own write.
    void init() {
        clearSettings();
        editor::DisplaySettings{}.Write();
        editor::SaveSchemeSetting(QStringLiteral("Light"));
    }
    // Runs after a failed test as well, so a chooser left open by one doesn't meet the next.
    void cleanup() { closeChooser(); }

    void defaultsAreTheUsualDisplay() {
        // Removes what init has just written, so the reads below have to fall back on the built-in
        // defaults.
        QSettings(QStringLiteral("NordigHTML"), QStringLiteral("NordigHTML")).clear();
        QCOMPARE(editor::DisplaySettings::Read(), editor::DisplaySettings{});
        QCOMPARE(editor::SchemeSetting(), QStringLiteral("Light"));
        auto w = startMain();
        platform::RichTextBox* rtf = w->activeDocument()->rtfText;
        QCOMPARE(rtf->font().family(), QStringLiteral("Arial"));
        QCOMPARE(rtf->font().pointSizeF(), 9.75);
        // In pixels; 80 is Qt's own default for a plain text edit.
        QCOMPARE(rtf->tabStopDistance(), 80.0);
        QCOMPARE(rtf->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(rtf->palette().color(QPalette::Base), QColor(Qt::white));
        QVERIFY(w->findChild<QAction*>(QStringLiteral("mnuViewLineNumbers"))->isChecked());
    }

    void okStoresAndAppliesToEveryWindow() {
        auto w = startMain();
        // With a second document open, the loop further down shows that OK reaches more than the
        // active one.
        w->NewDocument();
        closeChooser();
        frmDocument* first = w->documents().at(0);
        first->rtfText->setText(QStringLiteral("<p class=\"a\">text</p>"));
        // Coloured before the scheme changes, so that the stored colour and the shown one can be
        // told apart afterwards.
        ColorCode::ColorDocument(*first->rtfText, nullptr);
        frmOptions* dialog = openOptions(*w);
        QVERIFY(dialog);
        QVERIFY(dialog->isModal());
        control<QFontComboBox>(dialog, "cboFont")
            ->setCurrentFont(QFont(QStringLiteral("DejaVu Sans Mono")));
        control<QDoubleSpinBox>(dialog, "spnFontSize")->setValue(12);
        control<QSpinBox>(dialog, "spnTabWidth")->setValue(4);
        auto* indent = control<QComboBox>(dialog, "cboIndent");
        // Chosen by the data behind the entry and not by its label, so the test doesn't depend on
        // the wording in the list.
        indent->setCurrentIndex(indent->findData(QStringLiteral("Tab")));
        control<QCheckBox>(dialog, "chkWordWrap")->setChecked(false);
        control<QCheckBox>(dialog, "chkLineNumbers")->setChecked(false);
        control<QCheckBox>(dialog, "chkCloseTags")->setChecked(true);
        control<QCheckBox>(dialog, "chkAutoIndent")->setChecked(true);
        control<QCheckBox>(dialog, "chkSpelling")->setChecked(true);
        auto* scheme = control<QComboBox>(dialog, "cboScheme");
        scheme->setCurrentIndex(scheme->findData(QStringLiteral("Dark")));
        QTest::mouseClick(control<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        // Lets the dialog's closing and whatever it has queued finish before the results are read.
        settle();

        const editor::DisplaySettings stored = editor::DisplaySettings::Read();
        QCOMPARE(stored.fontFamily, QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(stored.fontSize, 12.0);
        QCOMPARE(stored.tabWidth, 4);
        QCOMPARE(stored.indentUnit, QStringLiteral("Tab"));
        QVERIFY(!stored.wordWrap && !stored.lineNumbers);
        QVERIFY(editor::EditingSettings::Read().closeTags);
        // The completion box wasn't touched above, so OK has to leave this setting off.
        QVERIFY(!editor::EditingSettings::Read().completion);
        QCOMPARE(editor::SchemeSetting(), QStringLiteral("Dark"));
        const editor::ColourScheme dark = editor::DarkScheme();
        for (frmDocument* doc : w->documents()) {
            platform::RichTextBox* rtf = doc->rtfText;
            QCOMPARE(rtf->font().family(), QStringLiteral("DejaVu Sans Mono"));
            QCOMPARE(rtf->font().pointSizeF(), 12.0);
            // The tab width counts spaces of the new font: if a space were 7 pixels wide, a width
            // of 4 would give 28.
            QCOMPARE(rtf->tabStopDistance(),
                     QFontMetricsF(rtf->font()).horizontalAdvance(u' ') * 4);
            QCOMPARE(rtf->lineWrapMode(), QPlainTextEdit::NoWrap);
            // isHidden asks whether the gutter itself was hidden; isVisible would also be false
            // for a gutter whose window isn't showing.
            QVERIFY(doc->LineNumbers->isHidden());
            QVERIFY(doc->Editing.closeTags && doc->Editing.spelling && !doc->Editing.completion);
            QCOMPARE(rtf->palette().color(QPalette::Base), dark.background);
            // The gutter goes dark too, its numbers readable on it.
            const QPalette gutter = doc->LineNumbers->palette();
            // Lightness runs from 0 to 255. The 4.5 below is the WCAG AA minimum for text of
            // normal size.
            QVERIFY(gutter.color(QPalette::Window).lightness() < 80);
            QVERIFY(editor::Contrast(gutter.color(QPalette::PlaceholderText),
                                     gutter.color(QPalette::Window)) >= 4.5);
        }
        // The tag shows in the dark shade of the tag colour and is still stored as coloured.
        platform::RichTextBox* rtf = first->rtfText;
        // repaint paints at once, where update would wait for the event loop, so the layouts are
        // read after a paint.
        rtf->viewport()->repaint();
        // Red is the lowest byte and blue the third: 160 * 65536 = 10485760, which is the
        // QColor(0, 0, 160) expected of the printed page below.
        QCOMPARE(rtf->colorAt(0), 10485760);
        QCOMPARE(shownColour(*rtf, 0), QColor(QStringLiteral("#7cb7ff")));
        // In <p class="a"> the opening quote is at offset 9, so 10 is the letter between the
        // quotes.
        QCOMPARE(shownColour(*rtf, 10), QColor(QStringLiteral("#d7a6ff"))); // the value
        // Printing and copying keep the light palette.
        const auto page = rtf->printDocument();
        const QTextBlock b = page->begin();
        QCOMPARE(b.begin().fragment().charFormat().foreground().color(), QColor(0, 0, 160));
        // The chosen indent unit is the one Return steps by, whatever the page uses.
        rtf->setText(QStringLiteral("<ul>\r\n  <li>a</li>\r\n</ul>"));
        // Offset 4 is just behind <ul>. Return there must open a line holding one tab, although
        // the page's own item is indented by two spaces.
        rtf->setSelStart(4);
        QTest::keyClick(rtf, Qt::Key_Return);
        QVERIFY2(rtf->text().startsWith(QStringLiteral("<ul>\r\n\t\r\n")), qPrintable(rtf->text()));

        // A later start, and the dialog, read them back.
        w.reset();
        closeChooser();
        // The first window has been destroyed by now, so these values can't come from it.
        auto again = startMain();
        QCOMPARE(again->activeDocument()->rtfText->font().pointSizeF(), 12.0);
        QCOMPARE(again->activeDocument()->rtfText->palette().color(QPalette::Base),
                 dark.background);
        QVERIFY(!again->findChild<QAction*>(QStringLiteral("mnuViewLineNumbers"))->isChecked());
        frmOptions* reopened = openOptions(*again);
        QCOMPARE(control<QDoubleSpinBox>(reopened, "spnFontSize")->value(), 12.0);
        QCOMPARE(control<QComboBox>(reopened, "cboScheme")->currentData().toString(),
                 QStringLiteral("Dark"));
        QVERIFY(!control<QCheckBox>(reopened, "chkCompletion")->isChecked());
        // Closes the dialog without storing, before the window that holds it goes away.
        reopened->reject();
    }

    void cancelChangesNothing() {
        auto w = startMain();
        platform::RichTextBox* rtf = w->activeDocument()->rtfText;
        // This QSettings object only supplies the path of the settings file.
        const QString before =
            QSettings(QStringLiteral("NordigHTML"), QStringLiteral("NordigHTML")).fileName();
        QFile file(before);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Comparing the whole file byte by byte catches a change to a setting that the test
        // doesn't name.
        const QByteArray stored = file.readAll();
        // Closed so that the same QFile can be opened again below and read from its beginning.
        file.close();
        frmOptions* dialog = openOptions(*w);
        control<QDoubleSpinBox>(dialog, "spnFontSize")->setValue(20);
        control<QCheckBox>(dialog, "chkCloseTags")->setChecked(true);
        auto* scheme = control<QComboBox>(dialog, "cboScheme");
        scheme->setCurrentIndex(scheme->findData(QStringLiteral("Dark")));
        QTest::mouseClick(control<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
        // QSettings may hold writes back until the event loop runs, so a wrongly stored choice
        // would reach the file only after this.
        settle();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), stored);
        QCOMPARE(rtf->font().pointSizeF(), 9.75);
        QVERIFY(!w->activeDocument()->Editing.closeTags);
        QCOMPARE(rtf->palette().color(QPalette::Base), QColor(Qt::white));
    }

    void everyColourIsReadable_data() {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("Light") << "Light";
        QTest::newRow("Dark") << "Dark";
    }
    void everyColourIsReadable() {
        QFETCH(QString, scheme);
        const editor::ColourScheme s =
            scheme == QLatin1String("Dark") ? editor::DarkScheme() : editor::LightScheme();
        // One shown colour for each role; without this check a missing one would simply be passed
        // over by the loop below.
        QCOMPARE(s.shown.size(), size_t(editor::ColourRoles().size()));
        QVERIFY2(editor::Contrast(s.text, s.background) >= 4.5, "plain text");
        for (const auto& [stored, colour] : s.shown) {
            const double ratio = editor::Contrast(colour, s.background);
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 shown as %2: %3:1")
                                                  .arg(stored)
                                                  .arg(colour.name())
                                                  .arg(ratio)));
        }
        // Packs each colour with red lowest and compares it with the number it is stored under, so
        // this scheme may not shift a shade even slightly.
        if (scheme == QLatin1String("Light")) {
            // The light scheme is the palette exactly.
            for (const auto& [stored, colour] : s.shown)
                QCOMPARE((colour.red() | colour.green() << 8 | colour.blue() << 16), stored);
        }
    }

    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance. Black on white gives
    // 1.05 / 0.05 = 21, equal colours give 1, and #777777 on white gives 4.48, just short of 4.5.
    // Times 100 and rounded, two decimals are compared.
    void contrastIsWcags() {
        QCOMPARE(qRound(editor::Contrast(Qt::black, Qt::white) * 100), 2100);
        QCOMPARE(qRound(editor::Contrast(Qt::white, Qt::white) * 100), 100);
        QCOMPARE(qRound(editor::Contrast(QColor(0x77, 0x77, 0x77), Qt::white) * 100), 448);
    }

    // The two palettes differ only in the window colour, at lightness 48 and 239, so that alone
    // must decide for System. The fixed choices are each given the opposite palette, to show that
    // they ignore it.
    void systemFollowsTheDesktop() {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        QPalette light;
        light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
        QCOMPARE(editor::SchemeFor(QStringLiteral("System"), dark).name, QStringLiteral("Dark"));
        QCOMPARE(editor::SchemeFor(QStringLiteral("System"), light).name, QStringLiteral("Light"));
        QCOMPARE(editor::SchemeFor(QStringLiteral("Light"), dark).name, QStringLiteral("Light"));
        QCOMPARE(editor::SchemeFor(QStringLiteral("Dark"), light).name, QStringLiteral("Dark"));
    }
};

// The class is declared in a source file, so its moc output has to be included below; Qt Test
// finds the slots through it.
NORDIG_TEST_MAIN(TestOptions)
#include "tst_options.moc"
