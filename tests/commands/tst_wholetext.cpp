// Commands that replace a document's whole text are one step of its undo history: Undo brings
// back the typed text with its colours, its caption and file, Redo takes the command forward
// again, and the mark of unsaved changes follows.

#include "../app/ShellSupport.h"
#include "TestMain.h"
#include "colour/ColorCode.h"
#include "commands/frmReplace.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using platform::DialogRequest;

namespace {

QList<int> colours(const platform::RichTextBox* rtf) {
    return shell::colours(*rtf);
}

} // namespace

class TestWholeText : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<frmMain> m_main;
    std::unique_ptr<shell::DialogAnswers> m_dialogs;

    platform::RichTextBox* rtf() { return m_main->activeDocument()->rtfText; }
    void run(const QString& command, const QString& file);

private slots:
    void init();
    void cleanup();
    void undoAndRedo_data();
    void undoAndRedo();
};

void TestWholeText::init() {
    m_dialogs = std::make_unique<shell::DialogAnswers>();
    m_main = shell::startMain();
    shell::closeChooser();
}

void TestWholeText::cleanup() {
    if (frmReplace* d = frmReplace::current()) d->close();
    m_main.reset();
    shell::closeChooser();
    m_dialogs.reset();
}

void TestWholeText::run(const QString& command, const QString& file) {
    m_dialogs->reply = {true, file, {}};
    if (command == QLatin1String("file open")) {
        m_main->mnuFileOpen_Click();
    } else if (command == QLatin1String("file list")) {
        QVERIFY(m_main->DirDirectory()->setPath(QFileInfo(file).path()));
        m_main->DirDirectory_Change();
        m_main->filFileName()->setFileName(QFileInfo(file).fileName());
        m_main->filFileName_DblClick();
    } else if (command == QLatin1String("open existing")) {
        frmFrontEdit::ShowChooser();
        QTest::mouseClick(frmFrontEdit::current()->findChild<QPushButton*>("Command2"),
                          Qt::LeftButton);
        shell::closeChooser();
    } else if (command == QLatin1String("replace all")) {
        m_main->mnuRplace_Click();
        frmReplace* d = frmReplace::current();
        d->findChild<QLineEdit*>("txtFind")->setText("html");
        d->findChild<QLineEdit*>("txtReplace")->setText("HTML");
        QTest::mouseClick(d->findChild<QPushButton*>("replace"), Qt::LeftButton);
    }
    m_dialogs->reply = {};
}

void TestWholeText::undoAndRedo_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("loads"); // the command reads a file the window then belongs to
    QTest::newRow("file open") << "file open" << true;
    QTest::newRow("file list") << "file list" << true;
    QTest::newRow("open existing") << "open existing" << true;
    QTest::newRow("replace all") << "replace all" << false;
}

void TestWholeText::undoAndRedo() {
    QFETCH(QString, command);
    QFETCH(bool, loads);
    const QString file = m_dir.filePath("page.html");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<p class=x>from the file</p>\r\n");
    }
    frmDocument* doc = m_main->activeDocument();
    // Typed text in the skeleton, coloured as typed.
    rtf()->setSelStart(184);
    QTest::keyClicks(rtf(), "<b>typed</b>");
    const QString typed = rtf()->text();
    const QList<int> typedColours = colours(rtf());
    QVERIFY(doc->IsModified());
    // A file opens over a text only when it has no unsaved changes (else in a window of its
    // own): for those the typed text counts as saved.
    if (loads) doc->SetUnmodified();

    run(command, file);
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
    const QString after = rtf()->text();
    const QList<int> afterColours = colours(rtf());
    QVERIFY(after != typed);
    QCOMPARE(rtf()->colorAt(0), ColorCode::TagColor.toInt());
    QCOMPARE(doc->IsModified(), !loads);
    QCOMPARE(doc->windowTitle(), loads ? file : QString("Document 1"));

    m_main->mnuEditUndo_Click();
    QCOMPARE(rtf()->text(), typed);
    QCOMPARE(colours(rtf()), typedColours);
    QVERIFY(doc->IsModified());
    QCOMPARE(doc->windowTitle(), QString("Document 1"));
    QCOMPARE(doc->FilePath, QString());

    m_main->mnuEditRedo_Click();
    QCOMPARE(rtf()->text(), after);
    QCOMPARE(colours(rtf()), afterColours);
    QCOMPARE(doc->IsModified(), !loads);
    QCOMPARE(doc->FilePath, loads ? file : QString());

    // Ctrl+Z does what Edit > Undo does.
    rtf()->setFocus();
    QTest::keyClick(rtf(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rtf()->text(), typed);
}

NORDIG_TEST_MAIN(TestWholeText)
#include "tst_wholetext.moc"
