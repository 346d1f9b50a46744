// The opening commands on a host of their own, with no main window: a file opens into the
// window for it without a template chooser, and the file list's chosen file opens or, for a
// picture, becomes an image tag.

#include "TestFiles.h"
#include "TestHost.h"
#include "TestMain.h"
#include "commands/OpenFile.h"
#include "platform/RichTextBox.h"

#include <QImage>
#include <QTemporaryDir>

class TestCommandHost : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TestHost> m_host;

private slots:
    void init();
    void cleanup();
    void newWindowForAFileShowsNoChooser_data();
    void newWindowForAFileShowsNoChooser();
    void fileListOpensTheChosenFile();
};

void TestCommandHost::init() {
    m_host = std::make_unique<TestHost>();
    m_host->NewDocument();
}

void TestCommandHost::cleanup() {
    m_host.reset();
}

void TestCommandHost::newWindowForAFileShowsNoChooser_data() {
    QTest::addColumn<bool>("unsaved"); // the active window has unsaved changes
    QTest::newRow("over unsaved work") << true;
    QTest::newRow("into the active window") << false;
}

void TestCommandHost::newWindowForAFileShowsNoChooser() {
    QFETCH(bool, unsaved);
    const QString path = m_dir.filePath("page.html");
    writeFile(path, "<p>page</p>\r\n");
    QCOMPARE(m_host->choosersShown, 1); // the first window's own
    frmDocument* first = m_host->activeDocument();
    if (unsaved) first->rtfText->setTextModified();

    QVERIFY(commands::OpenFileInWindow(*m_host, path));
    QCOMPARE(m_host->documents().size(), unsaved ? 2 : 1);
    frmDocument* doc = m_host->activeDocument();
    QCOMPARE(doc == first, !unsaved);
    QCOMPARE(doc->rtfText->text(), QString("<p>page</p>\r\n"));
    QCOMPARE(doc->FilePath, path);
    QCOMPARE(doc->windowTitle(), path);
    QVERIFY(!doc->IsModified());
    QCOMPARE(m_host->choosersShown, 1);
    QCOMPARE(m_host->holds, 0);
}

void TestCommandHost::fileListOpensTheChosenFile() {
    const QString page = m_dir.filePath("list.htm");
    writeFile(page, "<b>listed</b>\r\n");
    m_host->chosen = page;
    commands::OpenFromFileList(*m_host);
    frmDocument* doc = m_host->activeDocument();
    QCOMPARE(m_host->documents().size(), 1);
    QCOMPARE(doc->rtfText->text(), QString("<b>listed</b>\r\n"));
    QCOMPARE(doc->FilePath, page);
    QVERIFY(!doc->IsModified());

    // A picture goes in at the caret as a tag, its src from the document's folder.
    const QString picture = m_dir.filePath("dot.png");
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    m_host->chosen = picture;
    doc->rtfText->setSelStart(0);
    commands::OpenFromFileList(*m_host);
    QVERIFY2(doc->rtfText->text().startsWith("<img src=dot.png width=3 height=2"),
             qPrintable(doc->rtfText->text()));
    QCOMPARE(doc->FilePath, page);

    // Nothing chosen: nothing happens.
    const QString before = doc->rtfText->text();
    m_host->chosen.clear();
    commands::OpenFromFileList(*m_host);
    QCOMPARE(doc->rtfText->text(), before);
}

NORDIG_TEST_MAIN(TestCommandHost)
#include "tst_commandhost.moc"
