// Installing: cmake --install into a temporary prefix puts the program, its browser engine's
// module where the installed program finds it, and its desktop file, its icon and its AppStream
// metainfo where desktops look for them; the two files pass their validators (when those are
// installed: desktop-file-utils and appstream).

#include "TestMain.h"
#include "app/PageTemplates.h"
#include "app/Version.h"
#include "platform/BrowserEngine.h"
#include "platform/BrowserModule.h"

#include <QDirIterator>
#include <QIcon>
#include <QImageReader>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// The desktop file, icon and metainfo are all named after this id, and the desktop entry's Icon
// key and the metainfo's id have to equal it.
const QString Id = QStringLiteral(NORDIG_APP_ID);
// Relative to the install prefix.
const QString ModuleDir = QStringLiteral(NORDIG_MODULE_INSTALL_DIR);

// The defaults describe a program that did not run, and exitCode means something only when
// finished is true.
struct Run {
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

// Blocks until the program ends or the time is up. A program that cannot be started also comes
// back with finished false, so callers check that first.
Run run(const QString& program, const QStringList& args) {
    QProcess p;
    // Joins standard error to standard output, so a failed check can print the program's own
    // messages.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Run r;
    // Waits up to two minutes (120000 ms). A crash ends the process too, so the exit status is
    // needed to tell it from a normal end.
    r.finished = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.output = p.readAll();
    return r;
}

// The desktop file's [Desktop Entry] keys.
QMap<QString, QString> desktopEntry(const QString& path) {
    QFile f(path);
    QMap<QString, QString> keys;
    // An unreadable file gives an empty map, and the caller's comparisons with expected values
    // then fail.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return keys;
    bool inEntry = false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Every line starting with a bracket ends the current group, so keys of later groups
        // cannot overwrite those of the main entry. A value is all that follows the first equals
        // sign: "Exec=a --b=c" gives "a --b=c".
        if (line.startsWith(u'['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.contains(u'=') && !line.startsWith(u'#'))
            keys.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return keys;
}

// The metainfo's elements directly under <component>: name to text (the description's
// paragraphs run together), and its attributes as "element@attribute".
QMap<QString, QString> metainfo(const QString& path, QString* error) {
    // error is written only on failure, so the caller has to pass in an empty string and test it
    // afterwards.
    QFile f(path);
    QMap<QString, QString> out;
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return out;
    }
    QXmlStreamReader xml(&f);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("component")) {
        *error = QStringLiteral("no <component>");
        return out;
    }
    out.insert(QStringLiteral("component@type"), xml.attributes().value("type").toString());
    // Stops at the end of component and also at malformed XML, which is why hasError() is asked
    // after the loop.
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        // Attributes have to be taken first, because reading the text moves the reader past the
        // element. A launchable element with type "desktop-id" is stored under "launchable@type".
        for (const QXmlStreamAttribute& a : xml.attributes())
            out.insert(name + u'@' + a.name().toString(), a.value().toString());
        // Consumes the element with all its children, so the next round starts at its sibling.
        // When an element is repeated, the last one wins.
        out.insert(name, xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified());
    }
    if (xml.hasError()) *error = xml.errorString();
    return out;
}

} // namespace

// The tests share one installation: initTestCase fills the temporary prefix and the others read
// it. If that step fails, Qt Test runs none of them. The folder is removed with the object.
class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_prefix;

    QString installed(const QString& relative) const { return m_prefix.filePath(relative); }

private slots:
    void initTestCase();
    void installsTheExpectedFiles();
    void programFindsItsTemplates();
    void programRuns();
    void programFindsItsEngine();
    void desktopFile();
    void icon();
    void metainfoFile();
    void validators_data();
    void validators();
};

void TestInstall::initTestCase() {
    QVERIFY(m_prefix.isValid());
    // cmake --install copies from the build folder without building, so the project has to be
    // built before this test runs.
    const Run r = run(QStringLiteral(NORDIG_CMAKE),
                      {"--install", QStringLiteral(NORDIG_BUILD_DIR), "--prefix", m_prefix.path()});
    QVERIFY2(r.finished && r.exitCode == 0, r.output.constData());
}

void TestInstall::installsTheExpectedFiles() {
    QStringList files;
    // Hidden and system entries are listed too, so a stray file of that kind also breaks the
    // comparison.
    QDirIterator it(m_prefix.path(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(m_prefix.path()).relativeFilePath(it.next());
    // The iterator promises no order, so both lists are sorted before they are compared.
    files.sort();
    QStringList expected = {
        QStringLiteral("bin/nordightml"),
        ModuleDir + u'/' + platform::browserModuleFileName(),
        QStringLiteral("share/applications/%1.desktop").arg(Id),
        QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(Id),
        QStringLiteral("share/metainfo/%1.metainfo.xml").arg(Id),
    };
    // The templates come from the program's own table: one that is listed but not installed fails,
    // and so does one installed but not listed.
    for (const app::PageTemplate& page : app::PageTemplates())
        expected << QStringLiteral("share/nordightml/templates/") + page.file;
    expected.sort();
    QCOMPARE(files, expected);
    QVERIFY(QFileInfo(installed("bin/nordightml")).isExecutable());
}

void TestInstall::programFindsItsTemplates() {
    QString found;
    // Goes through the folders in the order the program gets them and keeps the first that holds
    // faq.html. A match in an earlier folder than the installed one therefore fails the test.
    for (const QString& dir : app::templateDirsBeside(installed("bin")))
        if (found.isEmpty() && QFileInfo::exists(QDir(dir).filePath(QStringLiteral("faq.html"))))
            found = dir;
    // Canonical paths make different spellings of one folder equal, such as a route through "..".
    // If nothing was found, the left side is empty and does not match.
    QCOMPARE(QFileInfo(found).canonicalFilePath(),
             QFileInfo(installed("share/nordightml/templates")).canonicalFilePath());
}

void TestInstall::programRuns() {
    const Run r = run(installed("bin/nordightml"), {"--version"});
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    // The output includes standard error, so a warning printed beside the version fails this as
    // well.
    QCOMPARE(QString::fromUtf8(r.output), QStringLiteral("NordigHTML " NORDIG_VERSION "\n"));
}

void TestInstall::programFindsItsEngine() {
    const QString module = installed(ModuleDir + u'/' + platform::browserModuleFileName());
    // The first folder the installed program looks in that holds the module is the one it was
    // installed to, whatever the prefix.
    QString found;
    for (const QString& dir : platform::browserModuleDirsBeside(installed("bin")))
        if (found.isEmpty() &&
            QFileInfo::exists(QDir(dir).filePath(platform::browserModuleFileName())))
            found = QDir(dir).filePath(platform::browserModuleFileName());
    QCOMPARE(QFileInfo(found).canonicalFilePath(), QFileInfo(module).canonicalFilePath());
    QLibrary library(module);
    // Loading also resolves the libraries the module needs; a file that is merely in the right
    // place is not enough.
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    // The entry function has to be exported under the name the program looks up.
    QVERIFY(library.resolve(platform::BrowserEngineEntry));
}

void TestInstall::desktopFile() {
    const QMap<QString, QString> e =
        desktopEntry(installed("share/applications/" + Id + ".desktop"));
    QCOMPARE(e.value("Type"), QString("Application"));
    QCOMPARE(e.value("Name"), QString("NordigHTML"));
    QVERIFY(!e.value("Comment").isEmpty());
    // %F stands for a list of files, so a desktop can pass several to one start of the program.
    QCOMPARE(e.value("Exec"), QString("nordightml %F"));
    QCOMPARE(e.value("Icon"), Id);
    QCOMPARE(e.value("Terminal"), QString("false"));
    // Such lists end in a semicolon, which would otherwise give an empty last part. Order does not
    // matter here, unlike in the MimeType check below, which compares the whole string.
    const QStringList categories = e.value("Categories").split(u';', Qt::SkipEmptyParts);
    QVERIFY2(categories.contains("Development") && categories.contains("WebDevelopment"),
             qPrintable(e.value("Categories")));
    QCOMPARE(e.value("MimeType"), QString("text/html;application/xhtml+xml;"));
}

void TestInstall::icon() {
    const QString path = installed("share/icons/hicolor/scalable/apps/" + Id + ".svg");
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray svg = f.readAll();
    QVERIFY(svg.contains("<svg"));
    // The same picture the program shows as its window icon (compiled in from this file).
    QFile source(QStringLiteral(NORDIG_SOURCE_DIR "/desktop/") + Id + ".svg");
    QVERIFY(source.open(QIODevice::ReadOnly));
    // Byte for byte, so this holds even where Qt cannot draw SVG and the rest is skipped.
    QCOMPARE(svg, source.readAll());
    if (!QImageReader::supportedImageFormats().contains("svg"))
        QSKIP("Qt's SVG image plugin is not installed (libqt6svg6)");
    const QImage image = QIcon(path).pixmap(64).toImage();
    QVERIFY(!image.isNull());
    // Something is drawn, and the corners of the square stay clear.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    // Column 32 is the middle of the 64-pixel image and row 48 is three quarters of the way down.
    QVERIFY(qAlpha(image.pixel(32, 48)) > 0);
}

void TestInstall::metainfoFile() {
    QString error;
    const QMap<QString, QString> m =
        metainfo(installed("share/metainfo/" + Id + ".metainfo.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(m.value("component@type"), QString("desktop-application"));
    QCOMPARE(m.value("id"), Id);
    QCOMPARE(m.value("name"), QString("NordigHTML"));
    QVERIFY(!m.value("summary").isEmpty());
    // Counted after white space is collapsed, so indentation in the XML does not help to reach 40.
    QVERIFY(m.value("description").size() > 40);
    QCOMPARE(m.value("metadata_license"), QString("MIT"));
    QVERIFY(!m.value("project_license").isEmpty());
    QCOMPARE(m.value("launchable@type"), QString("desktop-id"));
    // Ties the metainfo to the installed desktop file by its file name.
    QCOMPARE(m.value("launchable"), Id + ".desktop");
    // Tests for the key and not for text, since the element may be empty and carry only its type
    // attribute.
    QVERIFY(m.contains("content_rating"));
    QCOMPARE(m.value("content_rating@type"), QString("oars-1.1"));
}

void TestInstall::validators_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    QTest::newRow("desktop-file-validate")
        << "desktop-file-validate" << QStringList() << "share/applications/" + Id + ".desktop";
    // --no-net keeps the check off the network, so its result does not depend on a connection.
    QTest::newRow("appstreamcli validate") << "appstreamcli" << QStringList{"validate", "--no-net"}
                                           << "share/metainfo/" + Id + ".metainfo.xml";
}

void TestInstall::validators() {
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    // Searches the PATH; a validator that is not there skips its row and does not fail it.
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        QSKIP(qPrintable(program + " is not installed (scripts/setup.sh installs it)"));
    // The file to check goes last, after the validator's own arguments.
    const Run r = run(path, args << installed(file));
    // Kept apart from the exit code, so a crash or a timeout is not reported as a fault in the
    // file.
    QVERIFY2(r.finished, qPrintable(program + " did not finish"));
    QVERIFY2(r.exitCode == 0, r.output.constData());
    // desktop-file-validate says nothing about a file without faults, hints included.
    if (program == "desktop-file-validate")
        QVERIFY2(r.output.trimmed().isEmpty(), r.output.constData());
}

NORDIG_TEST_MAIN(TestInstall)
#include "tst_install.moc"
