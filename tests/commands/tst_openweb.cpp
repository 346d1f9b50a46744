// Open from the Web: the dialog, the fetch from a loopback server, the downloaded-page file and
// the lines read into the active document window.

#include "../app/ShellSupport.h"
#include "TestMain.h"
#include "app/DocumentRecovery.h"
#include "colour/ColorCode.h"
#include "commands/frmOpenWWW.h"
#include "platform/InternetTransfer.h"
#include "platform/ProgressBar.h"
#include "platform/RichTextBox.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWindow>
#include <functional>
#include <memory>
#include <sys/stat.h>

using platform::DialogRequest;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// An HTTP server on 127.0.0.1 answering GET requests from a table of canned answers; a path
// not in the table gets 404. A streamed answer makes its body while sending it, so that pages
// larger than the program takes need not be held in memory.
class PageServer : public QObject {
public:
    // How the client learns where a streamed body ends: from a Content-Length header, from a
    // closing chunk of size zero, or from the connection closing. Answers with a plain body do not
    // use this setting and are sent with a Content-Length.
    enum class Framing { Length, Chunked, UntilClose };
    // Tests fill this by position as {status, body, headers, first, silent}, and the fields after
    // silent keep their defaults or are set by name. A field inserted before silent would shift
    // those initialisers.
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray headers;          // extra header lines, each ending CR LF
        std::function<void()> first; // runs when the request has arrived, before the answer
        bool silent = false;         // never answers
        QByteArray contentType = "text/html";
        qint64 streamed = 0; // when more than 0: a 200 of this many bytes, in place of body
        Framing framing = Framing::Length;
    };
    // Looked up by the exact path of the request line when the request arrives, so a test must
    // enter its answers before it starts the fetch.
    QHash<QByteArray, Answer> answers;
    // Paths in order of arrival, including those that get 404 and those that are never answered.
    // Tests compare it to prove that a fetch did or did not happen.
    QList<QByteArray> requested;
    // The bytes of each path's streamed answer that reached the connection.
    QHash<QByteArray, qint64> sent;

    // Port 0 lets the system pick a free port, so url() and port() give usable values after this
    // has succeeded. Connecting by member pointer works without Q_OBJECT, which this class does
    // not have.
    bool start() {
        connect(&m_server, &QTcpServer::newConnection, this, &PageServer::accept);
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    void stop() {
        // Closing the listener does not touch connections already accepted, so those are aborted
        // one by one. The list is a copy and the sockets are deleted later, so aborting does not
        // disturb the loop.
        m_server.close();
        for (QTcpSocket* s : findChildren<QTcpSocket*>())
            s->abort();
    }
    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void accept() {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            // Taken over from the QTcpServer so that findChildren() on this object sees every
            // accepted connection, both in stop() and in cancelEndsTheFetch().
            s->setParent(this);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
            // A connection that ends removes its socket from the children once events run, which
            // is how a test can see that the client has hung up.
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    }
    void read(QTcpSocket* s) {
        // A request may arrive in several pieces, so the bytes are gathered per socket until the
        // blank line that ends the headers. Until then the function returns and waits for the next
        // readyRead.
        QByteArray& buffer = m_buffers[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        // "GET /page HTTP/1.1" splits into three parts, of which part 1 is the path. value() gives
        // an empty path when the line has fewer parts.
        const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
        // The reference into the hash dangles from here on; the request line has already been
        // copied out of it.
        m_buffers.remove(s);
        const QByteArray path = line.value(1);
        requested << path;
        Answer a = answers.value(path, Answer{404, "not here", {}, {}, false});
        // This runs inside the readyRead handler, while the client is still waiting for its
        // answer, so a test can use it to act on the program in the middle of a fetch.
        if (a.first) a.first();
        // The connection stays open with nothing sent, so the client has to end the wait itself,
        // by its time-out or by being cancelled.
        if (a.silent) return;
        if (a.streamed > 0) {
            stream(s, path, a);
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + phrase(a.status) +
                         "\r\nContent-Type: " + a.contentType +
                         "\r\nContent-Length: " + QByteArray::number(a.body.size()) +
                         "\r\nConnection: close\r\n" + a.headers + "\r\n" + a.body;
        s->write(out);
        // The socket closes after the bytes still queued have been written, so the answer is not
        // cut short.
        s->disconnectFromHost();
    }
    // Sends the head, then feeds the body in pieces as the socket drains. With UntilClose neither
    // length header is written, so the close is the sole mark of the end.
    void stream(QTcpSocket* s, const QByteArray& path, const Answer& a) {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
        if (a.framing == Framing::Length)
            head += "Content-Length: " + QByteArray::number(a.streamed) + "\r\n";
        if (a.framing == Framing::Chunked) head += "Transfer-Encoding: chunked\r\n";
        s->write(head + "Connection: close\r\n\r\n");
        // The lambda below is copied into the signal connection as well as called here. Both
        // copies must count down the same number, hence the shared pointer; the framing is copied
        // because the answer belongs to the caller and is gone by then.
        auto left = std::make_shared<qint64>(a.streamed);
        const Framing framing = a.framing;
        // Topped up as the connection drains, a megabyte ahead at most.
        auto pump = [s, left, framing] {
            static const QByteArray piece(64 * 1024, 'x');
            // Each turn queues at most 64 KiB of body, so the queue can pass a megabyte by no more
            // than one piece. A client that stops reading therefore stops the sending too, which
            // the sent counts in oversizedPageRefused() rely on.
            while (*left > 0 && s->bytesToWrite() < MiB &&
                   s->state() == QAbstractSocket::ConnectedState) {
                // The last piece is cut to what remains: 150 KiB goes out as 64, 64 and 22 KiB.
                const qint64 n = std::min<qint64>(*left, piece.size());
                // A chunk is its size in hexadecimal, CR LF, the data and CR LF. A full piece of
                // 65536 bytes is announced as "10000".
                if (framing == Framing::Chunked)
                    s->write(QByteArray::number(n, 16) + "\r\n" + piece.left(n) + "\r\n");
                else
                    s->write(piece.constData(), n);
                *left -= n;
            }
            // Writing the end can itself cause further bytesWritten signals that call this again.
            // Moving the count from 0 to -1 makes the closing chunk and the disconnect happen
            // once.
            if (*left == 0) {
                *left = -1;
                if (framing == Framing::Chunked) s->write("0\r\n\r\n");
                s->disconnectFromHost();
            }
        };
        // The count takes in the response head and any chunk framing, so it runs slightly ahead of
        // the body bytes. With the socket as context object the connection ends when the socket is
        // deleted.
        connect(s, &QTcpSocket::bytesWritten, s, [this, path, pump](qint64 n) {
            sent[path] += n;
            pump();
        });
        // Starts the flow; from then on each bytesWritten signal continues it.
        pump();
    }
    static QByteArray phrase(int status) {
        switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
        }
    }
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// Numbered from 1, each line ending CR LF, and plain ASCII, so that the bytes and the text
// expected from them are the same in the encodings tried here.
QByteArray linesOf(int count) {
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += "<p>line " + QByteArray::number(i) + "</p>\r\n";
    return out;
}

// Keeps every value a pass sets on the bar.
struct RecordingBar : platform::IProgressBar {
    QList<int> values;
    bool visible = false;
    void setProgressValue(int value) override { values << value; }
    void setProgressVisible(bool v) override { visible = v; }
    bool progressVisible() const override { return visible; }
};

} // namespace

// Each test gets its own main window, loopback server and dialog recorder from init(). It enters
// canned answers in the server, drives the program through its menu and dialog as a user would,
// then compares the document text, the downloaded-page file, the recorded messages and the paths
// requested. Server and program share one thread, so an answer can be sent because events keep
// running during a fetch.
class TestOpenWeb : public QObject {
    Q_OBJECT

    std::unique_ptr<frmMain> m_main;
    std::unique_ptr<PageServer> m_server;
    // Collects the message boxes the program would show, so a test can read their text and none
    // waits for a click.
    std::unique_ptr<shell::DialogAnswers> m_dialogs;

    // Triggers the menu action and returns the current dialog, which is the one already open if
    // there is one.
    frmOpenWWW* show();
    // Shows the dialog, types the address and presses OK.
    void open(const QString& address);
    // Asks for the active document at each call, so the result can change when a fetch opens
    // another window. There must be an active document.
    platform::RichTextBox* rtf() { return m_main->activeDocument()->rtfText; }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialog();
    void cancelFetchesNothing();
    void reads_data();
    void reads();
    void shortPageAfterLongOne();
    void aFetchIsOneUndoStep();
    void barStepsOncePerLine();
    void emptyAddressAsks();
    void failures_data();
    void failures();
    void redirectFollowed();
    void addressWithoutScheme();
    void inputIsHeldOffDuringTheFetch();
    void cancelEndsTheFetch_data();
    void cancelEndsTheFetch();
    void noDocumentOpensANewWindow();
    void unsavedWorkKeepsItsWindow();
    void linkAtThePageFileIsReplaced();
    void oversizedPageRefused_data();
    void oversizedPageRefused();

    void normalisedAddress_data();
    void normalisedAddress();
    void transferLimits();
    void sizeLimitBoundary_data();
    void sizeLimitBoundary();
};

void TestOpenWeb::initTestCase() {
    // A fetch that hangs ends the test in seconds rather than at the suite's time-out.
    platform::InternetTransfer::setDefaultTimeout(10000);
}

// The recorder and the server are made before the main window and outlive it, so both are there
// for as long as the program may use them.
void TestOpenWeb::init() {
    m_dialogs = std::make_unique<shell::DialogAnswers>();
    m_server = std::make_unique<PageServer>();
    QVERIFY(m_server->start());
    m_main = shell::startMain();
    shell::closeChooser();
}

// Takes things down in the reverse order of init(). A dialog left open by the test, which is
// normal after a failed fetch, is closed first.
void TestOpenWeb::cleanup() {
    if (frmOpenWWW* d = frmOpenWWW::current()) d->close();
    m_main.reset();
    shell::closeChooser();
    m_server->stop();
    m_server.reset();
    m_dialogs.reset();
}

frmOpenWWW* TestOpenWeb::show() {
    m_main->findChild<QAction*>("mnuOpenWWW")->trigger();
    return frmOpenWWW::current();
}

void TestOpenWeb::open(const QString& address) {
    // An open dialog is used again, so a test can show it beforehand and then change the program's
    // state, as noDocumentOpensANewWindow() does.
    frmOpenWWW* d = frmOpenWWW::current() ? frmOpenWWW::current() : show();
    // A failure here leaves this helper and not the calling test, which goes on to its own checks.
    QVERIFY(d);
    auto* box = d->findChild<QLineEdit*>("txtURL");
    box->clear();
    QTest::keyClicks(box, address);
    // The click returns when the fetch has ended, so callers can check the outcome directly
    // afterwards.
    QTest::mouseClick(d->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    // Carries out pending deletions, which otherwise wait for the event loop. A dialog that has
    // closed is then gone before the caller looks at frmOpenWWW::current().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestOpenWeb::dialog() {
    using platform::twips::geometryOf;
    frmOpenWWW* d = show();
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->windowTitle(), QString("Open from the Web ..."));
    QVERIFY(!d->isModal());
    QVERIFY(d->windowFlags().testFlag(Qt::Tool));
    QVERIFY(!d->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!d->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Sizes are compared in twips, 1440 to the inch. At 96 dots per inch a pixel is 15 twips, so
    // 7410 by 1950 is 494 by 130 pixels.
    QCOMPARE_TWIPS(platform::twips::fromPixelsX(d->width()), 7410);
    QCOMPARE_TWIPS(platform::twips::fromPixelsY(d->height()), 1950);

    auto* frame = d->findChild<QFrame*>("Frame1");
    auto* label = d->findChild<QLabel*>("Label1");
    auto* box = d->findChild<QLineEdit*>("txtURL");
    QVERIFY(frame && label && box);
    QCOMPARE(label->parentWidget(), frame);
    QCOMPARE(box->parentWidget(), frame);
    QCOMPARE(label->text(), QString("URL:"));
    QVERIFY(box->text().isEmpty());
    QVERIFY(!d->findChild<QLabel*>("Picture1")->pixmap().isNull());
    QCOMPARE(d->findChild<QPushButton*>("Command1")->text(), QString("OK"));
    QCOMPARE(d->findChild<QPushButton*>("cmdCancel")->text(), QString("Cancel"));

    // Each rectangle is x, y, width and height in twips.
    const struct {
        const char* name;
        QRect twips;
    } places[] = {{"Picture1", {240, 120, 480, 480}},    {"Frame1", {120, 240, 7095, 1095}},
                  {"Label1", {480, 480, 495, 255}},      {"txtURL", {1200, 465, 5415, 285}},
                  {"Command1", {3840, 1440, 1575, 375}}, {"cmdCancel", {5640, 1440, 1575, 375}}};
    for (const auto& p : places) {
        const QRect r = geometryOf(d->findChild<QWidget*>(p.name));
        QCOMPARE_TWIPS(r.x(), p.twips.x());
        QCOMPARE_TWIPS(r.y(), p.twips.y());
        QCOMPARE_TWIPS(r.width(), p.twips.width());
        QCOMPARE_TWIPS(r.height(), p.twips.height());
    }

    // One dialog at a time: showing again keeps what was typed.
    box->setText("kept");
    QCOMPARE(show(), d);
    QCOMPARE(box->text(), QString("kept"));
    d->close();
    // Without this the closed dialog would still await deletion, and the next show() could not be
    // seen to start with an empty address.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(frmOpenWWW::current(), nullptr);
    QVERIFY(show()->findChild<QLineEdit*>("txtURL")->text().isEmpty());
}

// The address is valid and the page exists, so an empty request list shows that Cancel alone kept
// the fetch from starting.
void TestOpenWeb::cancelFetchesNothing() {
    m_server->answers["/page"] = {200, "<p>x</p>", {}, {}, false};
    rtf()->setText("mine");
    frmOpenWWW* d = show();
    d->findChild<QLineEdit*>("txtURL")->setText(m_server->url("/page"));
    QTest::mouseClick(d->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(frmOpenWWW::current(), nullptr);
    QVERIFY(m_server->requested.isEmpty());
    QCOMPARE(rtf()->text(), QString("mine"));
}

// The expected text follows from how a page is cut into lines: CR LF or a lone CR ends a line, a
// lone LF does not, and each line read is written back with CR LF. The encoding column is the
// label the document must then carry.
void TestOpenWeb::reads_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoding");
    const QByteArray html = "text/html";
    const QByteArray many = linesOf(250);
    QTest::newRow("250 lines") << many << html << QString::fromLatin1(many) << "UTF-8";
    // The unfinished last line "b" comes back as "b" with CR LF added.
    QTest::newRow("last line without break")
        << QByteArray("<b>a</b>\r\nb") << html << "<b>a</b>\r\nb\r\n"
        << "UTF-8";
    // No bytes give no line at all, so not even one CR LF is added.
    QTest::newRow("empty body") << QByteArray() << html << ""
                                << "UTF-8";
    // Both LFs stay inside a single line, and one CR LF follows at the end.
    QTest::newRow("lf-only page is one line")
        << QByteArray("<p>a\n<p>b\n") << html << QString("<p>a\n<p>b\n\r\n") << "UTF-8";
    QTest::newRow("lone cr ends a line") << QByteArray("a\rb\r\n") << html << "a\r\nb\r\n"
                                         << "UTF-8";
    // Here 0xE9 is followed by a blank, which UTF-8 does not allow, so the whole page is read as
    // Windows-1252, where 0x80 is the euro sign.
    QTest::newRow("bytes that are not utf-8 are windows-1252")
        << QByteArray("caf\xe9 \xff \x80") << html
        << QString::fromUtf8("caf\u00e9 \u00ff \u20ac\r\n") << "Windows-1252";
    QTest::newRow("utf-8 served without a charset")
        << QByteArray("<p>caf\xc3\xa9 \xe2\x82\xac</p>") << html
        << QString::fromUtf8("<p>caf\u00e9 \u20ac</p>\r\n") << "UTF-8";
    // The label iso-8859-1 is treated as Windows-1252, which is the name the document then
    // reports.
    QTest::newRow("served as iso-8859-1")
        << QByteArray("<p>caf\xe9 \xe0</p>") << QByteArray("text/html; charset=iso-8859-1")
        << QString::fromUtf8("<p>caf\u00e9 \u00e0</p>\r\n") << "Windows-1252";
    // Byte 0xA4 is the euro sign in ISO-8859-15 but not in Windows-1251, so the text shows which
    // charset won. The row also covers a capitalised parameter name and a quoted value.
    QTest::newRow("the server's charset before the page's")
        << QByteArray("<meta charset=windows-1251><p>\xa4</p>")
        << QByteArray("text/html; Charset=\"ISO-8859-15\"")
        << QString::fromUtf8("<meta charset=windows-1251><p>\u20ac</p>\r\n") << "ISO-8859-15";
    // The header names no charset, so the meta tag decides: 0xCF is U+041F in Windows-1251.
    QTest::newRow("the page's own charset")
        << QByteArray("<meta charset=windows-1251><p>\xcf</p>") << html
        << QString::fromUtf8("<meta charset=windows-1251><p>\u041f</p>\r\n") << "Windows-1251";
}

void TestOpenWeb::reads() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    QFETCH(QString, encoding);
    PageServer::Answer answer{200, body, {}, {}, false};
    answer.contentType = contentType;
    m_server->answers["/page"] = answer;
    frmDocument* doc = m_main->activeDocument();
    const QString caption = doc->windowTitle();
    // Some earlier text is put in place so that a page that was merely added, or not read at all,
    // would show up in the comparison.
    rtf()->setText("old text");
    open(m_server->url("/page"));

    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
    QCOMPARE(frmOpenWWW::current(), nullptr);
    QCOMPARE(rtf()->text(), text);
    QCOMPARE(doc->Encoding.label(), encoding);
    // The file keeps the bytes the server sent.
    QCOMPARE(fileBytes(commands::DownloadedPagePath()), body);
    QCOMPARE(rtf()->selStart(), 0);
    QVERIFY(!rtf()->isHidden());
    QVERIFY(doc->PrgBar->isHidden());
    QCOMPARE(doc->windowTitle(), caption);
    // Coloured as a whole document with the palette reset.
    if (text.startsWith(u'<')) QCOMPARE(rtf()->colorAt(0), ColorCode::TagColor.toInt());
}

void TestOpenWeb::aFetchIsOneUndoStep() {
    m_server->answers["/page"] = {200, "<p>fetched</p>", {}, {}, false};
    frmDocument* doc = m_main->activeDocument();
    // Nothing is written to this path. It serves as a value that the fetch must clear, Undo must
    // bring back and Redo must clear again.
    doc->FilePath = "/somewhere/own.html";
    rtf()->setSelStart(184);
    QTest::keyClicks(rtf(), "<b>typed</b>");
    // Saved: a page opens over a text only when it has no unsaved changes.
    doc->SetUnmodified();
    const QString typed = rtf()->text();
    // Taken before the fetch, so that Undo can be held to restoring the colours as well as the
    // characters.
    const QList<int> typedColours = shell::colours(*rtf());
    open(m_server->url("/page"));
    QCOMPARE(m_main->activeDocument(), doc);
    QCOMPARE(rtf()->text(), QString("<p>fetched</p>\r\n"));
    // A fetched page is nobody's file yet: it is unsaved, and Save asks where it goes.
    QVERIFY(doc->IsModified());
    QCOMPARE(doc->FilePath, QString());
    // A single Undo has to bring back text, colours and file path together; if the fetch took
    // several steps, this would stop partway.
    m_main->mnuEditUndo_Click();
    QCOMPARE(rtf()->text(), typed);
    QCOMPARE(shell::colours(*rtf()), typedColours);
    QCOMPARE(doc->FilePath, QString("/somewhere/own.html"));
    m_main->mnuEditRedo_Click();
    QCOMPARE(rtf()->text(), QString("<p>fetched</p>\r\n"));
    QCOMPARE(doc->FilePath, QString());
}

// The second page is far shorter than the first, so any tail of the 300 lines left in the file
// would show. rtf() is asked anew after each fetch, so the text checks hold whichever window took
// the page.
void TestOpenWeb::shortPageAfterLongOne() {
    m_server->answers["/long"] = {200, linesOf(300), {}, {}, false};
    m_server->answers["/short"] = {200, "<i>s</i>", {}, {}, false};
    open(m_server->url("/long"));
    QCOMPARE(rtf()->text(), QString::fromLatin1(linesOf(300)));
    open(m_server->url("/short"));
    QCOMPARE(rtf()->text(), QString("<i>s</i>\r\n"));
    QCOMPARE(fileBytes(commands::DownloadedPagePath()), QByteArray("<i>s</i>"));
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestOpenWeb::barStepsOncePerLine() {
    platform::RichTextBox box;
    RecordingBar bar;
    QStringList lines;
    for (int i = 0; i < 250; ++i)
        lines << QStringLiteral("x");
    // Called directly with a bar of its own, without dialog, fetch or main window.
    commands::ReadPageLines(box, &bar, lines);
    // The reading steps come first; the colouring pass's own steps follow.
    QVERIFY(bar.values.size() >= 250);
    for (int i = 1; i <= 250; ++i)
        QCOMPARE(bar.values.at(i - 1), i % 100);
    QCOMPARE(bar.values.at(249), 50);
    QVERIFY(!bar.visible);
    QVERIFY(box.controlVisible());
    // Each line is "x" plus CR LF, three characters, so 250 lines make 750.
    QCOMPARE(box.textLength(), 250 * 3);
}

// An empty box is caught before any transfer, with a prompt of its own. Blanks get past that check
// and fail as a fetch, which the first row of failures_data() covers.
void TestOpenWeb::emptyAddressAsks() {
    rtf()->setText("mine");
    open(QString());
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().kind, DialogRequest::Message);
    QCOMPARE(m_dialogs->messages.first().text, QString(" Please Enter URL ! "));
    QCOMPARE(m_dialogs->messages.first().title, QString("NordigHTML"));
    QVERIFY(frmOpenWWW::current());
    QVERIFY(m_server->requested.isEmpty());
    QCOMPARE(rtf()->text(), QString("mine"));
}

void TestOpenWeb::failures_data() {
    QTest::addColumn<QString>("address"); // %1 is the server's port, %2 a closed one
    // A part of the message to look for, compared without regard to case.
    QTest::addColumn<QString>("reason");
    QTest::newRow("blanks only are fetched and fail") << "   "
                                                      << "not a valid web address";
    QTest::newRow("not found") << "http://127.0.0.1:%1/missing"
                               << "404";
    QTest::newRow("server error") << "http://127.0.0.1:%1/broken"
                                  << "500";
    QTest::newRow("nobody listening") << "http://127.0.0.1:%2/"
                                      << "refused";
    QTest::newRow("local file refused") << "file:///etc/hostname"
                                        << "only http and https";
    QTest::newRow("data address refused") << "data:text/html,<b>x</b>"
                                          << "only http and https";
    QTest::newRow("script address refused") << "javascript:alert(1)"
                                            << "only http and https";
    // The reason here is the redirect's target: the message must name the address that was refused
    // as well as the one typed.
    QTest::newRow("redirect to a local file") << "http://127.0.0.1:%1/tofile"
                                              << "file:///etc/hostname";
}

void TestOpenWeb::failures() {
    QFETCH(QString, address);
    QFETCH(QString, reason);
    m_server->answers["/broken"] = {500, "oops", {}, {}, false};
    m_server->answers["/tofile"] = {302, {}, "Location: file:///etc/hostname\r\n", {}, false};
    quint16 closed = 0;
    {
        // Listening and then letting the server go out of scope yields a port that was free a
        // moment ago and has no listener, so connecting to it is refused.
        QTcpServer s;
        QVERIFY(s.listen(QHostAddress::LocalHost, 0));
        closed = s.serverPort();
    }
    address.replace("%1", QString::number(m_server->port()));
    address.replace("%2", QString::number(closed));
    const QString file = commands::DownloadedPagePath();
    // A known earlier page lets the end of the test show that a failed fetch leaves the file as it
    // was.
    QVERIFY(platform::writeFileBytes(file, "earlier page", nullptr));
    frmDocument* doc = m_main->activeDocument();
    rtf()->setText("mine");

    open(address);
    QCOMPARE(m_dialogs->messages.size(), 1);
    const DialogRequest& m = m_dialogs->messages.first();
    QCOMPARE(m.title, QString("NordigHTML"));
    QVERIFY2(m.text.contains(address) && m.text.contains(reason, Qt::CaseInsensitive),
             qPrintable(m.text));
    // After a failure the dialog stays open with the address still in it, whereas a successful
    // fetch closes it.
    QVERIFY(frmOpenWWW::current());
    QCOMPARE(frmOpenWWW::current()->findChild<QLineEdit*>("txtURL")->text(), address);
    QCOMPARE(rtf()->text(), QString("mine"));
    QVERIFY(!rtf()->isHidden());
    QVERIFY(doc->PrgBar->isHidden());
    QCOMPARE(fileBytes(file), QByteArray("earlier page"));
}

// The Location is a bare path, so it has to be resolved against the address that sent it. The
// request list proves that both steps reached the server, in order.
void TestOpenWeb::redirectFollowed() {
    m_server->answers["/moved"] = {302, {}, "Location: /page\r\n", {}, false};
    m_server->answers["/page"] = {200, "<p>here</p>", {}, {}, false};
    open(m_server->url("/moved"));
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(m_server->requested, QList<QByteArray>({"/moved", "/page"}));
    QCOMPARE(rtf()->text(), QString("<p>here</p>\r\n"));
}

void TestOpenWeb::addressWithoutScheme() {
    m_server->answers["/page"] = {200, "<p>plain</p>", {}, {}, false};
    open(QStringLiteral("127.0.0.1:%1/page").arg(m_server->port()));
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(rtf()->text(), QString("<p>plain</p>\r\n"));
}

void TestOpenWeb::inputIsHeldOffDuringTheFetch() {
    platform::RichTextBox* notes = m_main->txtClib();
    const QString before = notes->text();
    const QString address = m_server->url("/slow");
    bool closeRefused = false;
    // The lambda holds references to this function's locals. That works because the fetch, and
    // with it the call, is over before open() returns.
    m_server->answers["/slow"] = {
        200,
        "<p>done</p>",
        {},
        [&] {
            // The fetch is running: the program must not take any of this.
            frmOpenWWW* d = frmOpenWWW::current();
            QTest::keyClicks(notes, "typed");
            QTest::keyClicks(d->findChild<QLineEdit*>("txtURL"), "/other");
            QTest::mouseClick(d->findChild<QPushButton*>("Command1"), Qt::LeftButton);
            // Only recorded here, since a failing QVERIFY would leave the lambda and let the test
            // carry on.
            closeRefused = !m_main->close();
        },
        false};
    open(address);
    QVERIFY(closeRefused);
    QVERIFY(m_main->isVisible());
    QCOMPARE(notes->text(), before);
    // One request in all: neither the extra typing in the address box nor the second press of OK
    // had an effect.
    QCOMPARE(m_server->requested, QList<QByteArray>({"/slow"}));
    QCOMPARE(rtf()->text(), QString("<p>done</p>\r\n"));
    QVERIFY(!platform::InternetTransfer::busy());
    // Afterwards input reaches the program again.
    notes->setText(QString());
    QTest::keyClicks(notes, "ok");
    QCOMPARE(notes->text(), QString("ok"));
}

// Three ways of cancelling, each with a server that stays silent and one that sends the page after
// the cancel, make six rows.
void TestOpenWeb::cancelEndsTheFetch_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("answers"); // whether the server still sends the page afterwards
    for (const char* gesture : {"Cancel", "Escape", "close box"}) {
        QTest::addRow("%s, server silent", gesture) << gesture << false;
        QTest::addRow("%s, page on its way", gesture) << gesture << true;
    }
}

void TestOpenWeb::cancelEndsTheFetch() {
    QFETCH(QString, gesture);
    QFETCH(bool, answers);
    const QString file = commands::DownloadedPagePath();
    QVERIFY(platform::writePrivateFile(file, "earlier page", nullptr));
    rtf()->setText("mine");
    m_server->answers["/stalled"] = {
        200,
        "<p>late</p>",
        {},
        [&] {
            frmOpenWWW* d = frmOpenWWW::current();
            if (gesture == "Cancel")
                QTest::mouseClick(d->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
            else if (gesture == "Escape")
                QTest::keyClick(d->findChild<QLineEdit*>("txtURL"), Qt::Key_Escape);
            else
                d->windowHandle()->close();
        },
        !answers};
    open(m_server->url("/stalled"));
    // Ended there and then, not by the time-out, which would say so.
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
    QCOMPARE(frmOpenWWW::current(), nullptr);
    QVERIFY(!platform::InternetTransfer::busy());
    QCOMPARE(rtf()->text(), QString("mine"));
    QVERIFY(!rtf()->isHidden());
    QCOMPARE(fileBytes(file), QByteArray("earlier page"));
    // The request is given up, not left waiting: the server sees its connection close.
    QTRY_VERIFY(m_server->findChildren<QTcpSocket*>().isEmpty());
    // Checked a second time because the wait above let events run, during which a late page could
    // still have been read in.
    QCOMPARE(rtf()->text(), QString("mine"));
}

void TestOpenWeb::noDocumentOpensANewWindow() {
    PageServer::Answer answer{200, "<p>caf\xe9</p>", {}, {}, false};
    answer.contentType = "text/html; charset=iso-8859-1";
    m_server->answers["/page"] = answer;
    // The dialog is opened while a document still exists; open() below then finds it and types
    // into it after the last document has closed.
    show();
    m_main->mnuFileClose_Click();
    QVERIFY(!m_main->activeDocument());
    open(m_server->url("/page"));
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(frmOpenWWW::current(), nullptr);
    QCOMPARE(fileBytes(commands::DownloadedPagePath()), QByteArray("<p>caf\xe9</p>"));
    // The page is read into a window of its own, as into an open one.
    QCOMPARE(m_main->documents().size(), 1);
    frmDocument* doc = m_main->activeDocument();
    QVERIFY(doc);
    QCOMPARE(rtf()->text(), QString::fromUtf8("<p>caf\u00e9</p>\r\n"));
    QCOMPARE(doc->Encoding.label(), QString("Windows-1252"));
    QCOMPARE(rtf()->colorAt(0), ColorCode::TagColor.toInt());
    QCOMPARE(rtf()->selStart(), 0);
    QVERIFY(!rtf()->isHidden());
    // The page is the new window's first text: Undo keeps it, and it is nobody's saved file.
    QVERIFY(!rtf()->isUndoAvailable());
    m_main->mnuEditUndo_Click();
    QCOMPARE(rtf()->text(), QString::fromUtf8("<p>caf\u00e9</p>\r\n"));
    QVERIFY(doc->IsModified());
    // The file sits in a directory only its owner can enter.
    const QFileInfo dir(QFileInfo(commands::DownloadedPagePath()).path());
    // The permissions are masked to the group and other bits, and none of the six may be set.
    QCOMPARE(dir.permissions() &
                 (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                  QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
             QFileDevice::Permissions());
}

void TestOpenWeb::unsavedWorkKeepsItsWindow() {
    m_server->answers["/page"] = {200, "<p>fetched</p>", {}, {}, false};
    frmDocument* typedIn = m_main->activeDocument();
    rtf()->setSelStart(0);
    QTest::keyClicks(rtf(), "typed");
    const QString typed = rtf()->text();
    DocumentRecovery& recovery = m_main->recovery();
    // The typed text must have its recovery copy on disk before the fetch, so that the end of the
    // test can tell whether the copy survived.
    QVERIFY(recovery.writeAllNow());
    const QString copy = recovery.copyPathOf(*typedIn);
    open(m_server->url("/page"));
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(m_main->documents().size(), 2);
    frmDocument* page = m_main->activeDocument();
    QVERIFY(page != typedIn);
    QCOMPARE(page->rtfText->text(), QString("<p>fetched</p>\r\n"));
    QVERIFY(!page->rtfText->isUndoAvailable());
    QCOMPARE(typedIn->rtfText->text(), typed);
    QCOMPARE(typedIn->DisplayCaption(), QString("Document 1*"));
    // Recovery writes may still be pending, and one of them could remove the copy, so they are
    // finished before looking.
    recovery.waitForWrites();
    QVERIFY(QFile::exists(copy));
}

void TestOpenWeb::linkAtThePageFileIsReplaced() {
    // A link planted at the page file's path must not carry the page into the file it names.
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim.txt");
    QFile f(victim);
    // Eight is the length of "precious", so a short write fails the test at once.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("precious") == 8);
    f.close();
    const QString path = commands::DownloadedPagePath();
    // QFile::link() does not replace an existing file, so a page left by an earlier test has to go
    // first.
    QFile::remove(path);
    QVERIFY(QFile::link(victim, path));
    m_server->answers["/page"] = {200, "<p>fetched</p>", {}, {}, false};
    open(m_server->url("/page"));
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(fileBytes(victim), QByteArray("precious"));
    struct stat st {};
    // lstat() looks at the path itself and not at what a link points to, so a link still in place
    // would fail the regular-file check.
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    // The mask keeps the set-user, set-group and sticky bits too, so the mode must be exactly read
    // and write for the owner.
    QCOMPARE(int(st.st_mode & 07777), 0600);
    QCOMPARE(fileBytes(path), QByteArray("<p>fetched</p>"));
    QCOMPARE(rtf()->text(), QString("<p>fetched</p>\r\n"));
}

// The undeclared rows are twice the 64 MiB limit. Stopping at the limit plus 32 MiB of slack means
// at most 96 MiB sent, which stays distinguishable from reading all 128.
void TestOpenWeb::oversizedPageRefused_data() {
    QTest::addColumn<int>("framing");
    QTest::addColumn<qint64>("size");
    QTest::newRow("declared length") << int(PageServer::Framing::Length) << 70 * MiB;
    QTest::newRow("chunked") << int(PageServer::Framing::Chunked) << 128 * MiB;
    QTest::newRow("until the connection closes")
        << int(PageServer::Framing::UntilClose) << 128 * MiB;
}

void TestOpenWeb::oversizedPageRefused() {
    QFETCH(int, framing);
    QFETCH(qint64, size);
    PageServer::Answer answer;
    answer.streamed = size;
    answer.framing = PageServer::Framing(framing);
    m_server->answers["/huge"] = answer;
    const QString file = commands::DownloadedPagePath();
    QVERIFY(platform::writePrivateFile(file, "earlier page", nullptr));
    frmDocument* doc = m_main->activeDocument();
    rtf()->setText("mine");

    const QString address = m_server->url("/huge");
    open(address);
    QCOMPARE(m_dialogs->messages.size(), 1);
    const QString text = m_dialogs->messages.first().text;
    QVERIFY2(text.contains(address) && text.contains("larger than 64 MiB"), qPrintable(text));
    // Declared, the page is refused on its headers; otherwise the transfer ends once the limit
    // is passed, not at the page's end, and nothing piles up unread meanwhile. The slack is
    // what the connection's buffers hold.
    const qint64 sent = m_server->sent.value("/huge");
    const qint64 slack = 32 * MiB;
    // With a declared length the body should hardly start, so the bound is the slack alone.
    // Without one the limit has to be passed before the client can know, so the count must lie
    // between the limit and the limit plus slack.
    if (answer.framing == PageServer::Framing::Length)
        QVERIFY2(sent < slack, qPrintable(QString::number(sent)));
    else
        QVERIFY2(sent > platform::MaxFileBytes && sent < platform::MaxFileBytes + slack,
                 qPrintable(QString::number(sent)));
    QVERIFY(frmOpenWWW::current());
    QCOMPARE(rtf()->text(), QString("mine"));
    QVERIFY(!rtf()->isHidden());
    QVERIFY(doc->PrgBar->isHidden());
    QCOMPARE(fileBytes(file), QByteArray("earlier page"));
    QVERIFY(!platform::InternetTransfer::busy());
}

// The address is set and read back with no request made, so the host names here are never looked
// up.
void TestOpenWeb::normalisedAddress_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("host only") << "example.com"
                               << "http://example.com";
    // "localhost:" could be taken for a scheme; it has to be seen as a host with a port.
    QTest::newRow("host and port") << "localhost:8080/a?b=1"
                                   << "http://localhost:8080/a?b=1";
    QTest::newRow("blanks around") << "  http://example.com/x  "
                                   << "http://example.com/x";
    // Scheme and host are put in lower case, while the path keeps its capital because paths are
    // case-sensitive.
    QTest::newRow("case of scheme and host") << "HTTP://Example.COM/Page"
                                             << "http://example.com/Page";
    QTest::newRow("https kept") << "https://example.com/"
                                << "https://example.com/";
    QTest::newRow("other scheme kept, not fetched") << "file:///etc/passwd"
                                                    << "file:///etc/passwd";
    QTest::newRow("blanks only") << "   "
                                 << "";
}

void TestOpenWeb::normalisedAddress() {
    QFETCH(QString, typed);
    QFETCH(QString, readBack);
    platform::InternetTransfer t;
    t.setUrl(typed);
    QCOMPARE(t.url(), readBack);
}

void TestOpenWeb::transferLimits() {
    m_server->answers["/loop"] = {302, {}, "Location: /loop\r\n", {}, false};
    m_server->answers["/silent"] = {200, {}, {}, {}, true};
    platform::InternetTransfer t;
    // Passed to each fetch in turn, and must keep this value as long as they fail.
    QByteArray body = "untouched";
    QString error;

    t.setMaxRedirects(3);
    t.setUrl(m_server->url("/loop"));
    QVERIFY(!t.fetch(&body, &error));
    QVERIFY(!error.isEmpty());
    // The first request and the three redirects allowed make four; the fourth answer's redirect is
    // not followed.
    QCOMPARE(m_server->requested.size(), 4);

    // Far shorter than the default set for the suite, as the wait for the silent server is run to
    // its end.
    t.setTimeout(200);
    t.setUrl(m_server->url("/silent"));
    QVERIFY(!t.fetch(&body, &error));
    QVERIFY2(error.contains("no answer"), qPrintable(error));
    QCOMPARE(body, QByteArray("untouched"));

    t.setUrl(m_server->url("/missing"));
    QVERIFY(!t.fetch(&body, &error));
    // The status can still be read after a failed fetch.
    QCOMPARE(t.statusCode(), 404);
}

// The limit itself is allowed and one byte more is refused, both when the size is known from the
// headers and when it shows as the bytes come in.
void TestOpenWeb::sizeLimitBoundary_data() {
    QTest::addColumn<int>("framing");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("fetched");
    const qint64 limit = platform::MaxFileBytes;
    const int declared = int(PageServer::Framing::Length);
    const int undeclared = int(PageServer::Framing::UntilClose);
    QTest::newRow("declared, at the limit") << declared << limit << true;
    QTest::newRow("declared, a byte over") << declared << limit + 1 << false;
    QTest::newRow("undeclared, at the limit") << undeclared << limit << true;
    QTest::newRow("undeclared, a byte over") << undeclared << limit + 1 << false;
}

void TestOpenWeb::sizeLimitBoundary() {
    QFETCH(int, framing);
    QFETCH(qint64, size);
    QFETCH(bool, fetched);
    PageServer::Answer answer;
    answer.streamed = size;
    answer.framing = PageServer::Framing(framing);
    m_server->answers["/big"] = answer;
    platform::InternetTransfer t;
    t.setUrl(m_server->url("/big"));
    QByteArray body = "untouched";
    QString error;
    QCOMPARE(t.fetch(&body, &error), fetched);
    if (fetched) {
        QCOMPARE(body.size(), size);
        // The streamed body is nothing but 'x', so the count also shows that no other byte found
        // its way in.
        QCOMPARE(body.count('x'), size);
    } else {
        QCOMPARE(error, QString("the page is larger than 64 MiB"));
        // A refused page must not hand over the part already received.
        QCOMPARE(body, QByteArray("untouched"));
    }
}

// The class with Q_OBJECT is defined in a source file, so its generated meta-object code has to be
// included after it; without that the test would not link.
NORDIG_TEST_MAIN(TestOpenWeb)
#include "tst_openweb.moc"
