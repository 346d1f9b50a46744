// The Help menu: the help items' message, the help viewer, and the About box.

#include "TestMain.h"
#include "app/ShellSupport.h"
#include "app/frmSplash.h"
#include "platform/HelpViewer.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <functional>

using namespace shell;
using platform::twips::geometryOf;

namespace {

// Runs check once the next modal loop is running, i.e. while the dialog that the caller is
// about to open is up.
struct WhileModal {
    // Owned by the object, so the pending shot dies with it: if no event loop runs before the
    // scope ends, the check does not run later against locals that are gone.
    QTimer timer;
    // Set before the check starts, so it shows that the loop was entered even when a failed
    // QVERIFY leaves the check early.
    bool ran = false;
    // The callback keeps this pointer, so the object has to stay where it was built until the
    // dialog has closed. Build it directly before the call that opens the dialog: any event
    // processing in between would use up the single shot.
    explicit WhileModal(std::function<void()> check) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this, check] {
            ran = true;
            check();
        });
        // A zero timeout fires only when control is back in an event loop, and the next one is the
        // loop that the dialog itself runs.
        timer.start(0);
    }
};

// Null when nothing modal is up or when the modal widget is of another class, so callers check it
// before use.
frmSplash* shownSplash() {
    return qobject_cast<frmSplash*>(QApplication::activeModalWidget());
}

} // namespace

// Stands in for the desktop's viewer so that no program is started.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to be a slot, since QDesktopServices finds it by the name given to setUrlHandler.
    void open(const QUrl& url) { opened << url; }
};

class TestHelp : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void helpItemsSayThereIsNoHelp_data();
    void helpItemsSayThereIsNoHelp();
    void helpViewer_data();
    void helpViewer();

    void aboutShowsModalSplash();
    void splashCloses_data();
    void splashCloses();
    void noSplashAtStart();
};

// Qt Test calls this after every test function and data row, failed ones included, so neither an
// open chooser nor a dialog responder carries over into the next.
void TestHelp::cleanup() {
    closeChooser();
    platform::setDialogResponder({});
}

void TestHelp::helpItemsSayThereIsNoHelp_data() {
    QTest::addColumn<QString>("item");
    // Contents shows a guide to the windows and the keys instead (tst_shortcuts).
    QTest::newRow("Search For Help On") << "mnuHelpSearchForHelpOn";
}

void TestHelp::helpItemsSayThereIsNoHelp() {
    QFETCH(QString, item);
    const QString text = QStringLiteral(
        "Unable to display Help Contents. There is no Help associated with this project.");
    const QString title = QStringLiteral("Nordig HTML: Untitled");
    auto w = startMain();
    closeChooser();
    QAction* action = w->findChild<QAction*>(item);
    QVERIFY(action);
    {
        // Requests are recorded in this block only. Once the recorder is gone, the same action
        // opens a real message box, which the second half of the test examines.
        DialogRecorder dialogs;
        action->trigger();
        QCOMPARE(dialogs.requests.size(), 1);
        const platform::DialogRequest& r = dialogs.requests.first();
        QCOMPARE(r.kind, platform::DialogRequest::Message);
        QCOMPARE(r.text, text);
        QCOMPARE(r.icon, int(platform::vbInformation));
        QCOMPARE(r.title, title);
    }

    // The box itself, as the user sees it: OK only, over the main window.
    QString seen;
    // Has to be armed before trigger(), which does not return until the box is closed.
    WhileModal inspect([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Without a box, seen stays empty and the comparison after the trigger fails.
        if (!box) return;
        seen = box->text();
        QCOMPARE(box->windowTitle(), title);
        QCOMPARE(box->icon(), QMessageBox::Information);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box->parentWidget(), w.get());
        // Ends the box's modal loop, which lets the trigger() below return.
        box->button(QMessageBox::Ok)->click();
    });
    action->trigger();
    QVERIFY(inspect.ran);
    QCOMPARE(seen, text);
}

// The two good rows differ only in the command, and the last row pairs an existing file with a
// command that is refused, so the file and the command are each shown to matter.
void TestHelp::helpViewer_data() {
    QTest::addColumn<QString>("file"); // "<existing>" for a file that exists
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("ok");
    QTest::newRow("no file named") << "" << int(platform::HelpContents) << false;
    QTest::newRow("missing file") << "missing.txt" << int(platform::HelpContents) << false;
    QTest::newRow("existing, contents") << "<existing>" << int(platform::HelpContents) << true;
    QTest::newRow("existing, partial key") << "<existing>" << int(platform::HelpPartialKey) << true;
    QTest::newRow("existing, unknown command") << "<existing>" << 1 << false;
}

void TestHelp::helpViewer() {
    QFETCH(QString, file);
    QFETCH(int, command);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    QString path;
    // The placeholder becomes a real file in the temporary folder, and another name becomes a path
    // there that is never created. An empty name leaves the path empty.
    if (file == QLatin1String("<existing>")) {
        path = dir.filePath(QStringLiteral("help.html"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html><body>Help</body></html>");
    } else if (!file.isEmpty()) {
        path = dir.filePath(file);
    }

    UrlRecorder viewer;
    // Claims file URLs for the recorder: what ShowHelp opens through QDesktopServices ends up in
    // viewer.opened.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "open");
    const platform::HelpResult r = platform::ShowHelp(nullptr, path, command, QString());
    // Taken back before the first check, because a failing check returns at once and would leave
    // the handler pointing at a local object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QCOMPARE(r.ok, ok);
    if (ok) {
        QVERIFY(r.description.isEmpty());
        // Compares the whole list, so opening the file twice fails as well.
        QCOMPARE(viewer.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    } else {
        QVERIFY(!r.description.isEmpty());
        QVERIFY(viewer.opened.isEmpty());
        // Only the missing-file row has to name the path in its message: the first row has no
        // path, and the last one fails because of its command.
        if (!file.isEmpty() && command == platform::HelpContents)
            QVERIFY2(r.description.contains(path), qPrintable(r.description));
    }
}

void TestHelp::aboutShowsModalSplash() {
    auto w = startMain();
    closeChooser();
    // The clicks further down are aimed at this button's place, so they prove something only if it
    // is showing.
    QVERIFY(w->Command5()->isVisible());
    const int documents = w->documents().size();

    // Stays false if a check in the lambda fails early, so the test also fails after the modal
    // loop.
    bool closedByPicture = false;
    WhileModal inspect([&] {
        frmSplash* s = shownSplash();
        QVERIFY(s);
        // Closes it whatever failed below, so the test never hangs in the modal loop.
        const auto guard = qScopeGuard([s] {
            if (s->isVisible()) s->reject();
        });
        QCOMPARE(s->parentWidget(), w.get());
        QVERIFY(s->isModal() || s->windowModality() == Qt::WindowModal);
        QVERIFY(s->windowFlags() & Qt::FramelessWindowHint);
        // A twip is 1/1440 inch, so at 96 dpi 15 twips make a pixel: 7365 by 4605 twips is 491 by
        // 307 pixels.
        QCOMPARE_TWIPS(platform::twips::widthTwips(s), 7365);
        QCOMPARE_TWIPS(platform::twips::heightTwips(s), 4605);
        const QPoint screenCentre = s->screen()->geometry().center();
        // QRect::center() rounds to whole pixels, hence the tolerance of one.
        QVERIFY(qAbs(s->frameGeometry().center().x() - screenCentre.x()) <= 1);
        QVERIFY(qAbs(s->frameGeometry().center().y() - screenCentre.y()) <= 1);

        auto* frame = s->findChild<QFrame*>("fraMainFrame");
        QVERIFY(frame);
        QCOMPARE(geometryOf(frame).topLeft(), QPoint(0, 0));
        // At 96 dpi the frame is 492 by 306 pixels, one wider and one lower than the window, so
        // its size is not simply the window's.
        QCOMPARE_TWIPS(geometryOf(frame).width(), 7380);
        QCOMPARE_TWIPS(geometryOf(frame).height(), 4590);
        QCOMPARE(frame->palette().color(QPalette::Window),
                 QApplication::palette().color(QPalette::Active, QPalette::HighlightedText));
        QVERIFY(frame->acceptDrops());

        auto* pic = frame->findChild<QLabel*>("picLogo");
        QVERIFY(pic);
        QVERIFY(!pic->pixmap().isNull());
        // The label is exactly as large as its picture, which is therefore neither cropped nor
        // padded by the label.
        QCOMPARE(pic->size(), pic->pixmap().size());
        const QRect picPlace = geometryOf(pic);
        // A negative left is intended: at 96 dpi the picture starts 24 pixels outside the frame,
        // so 276 of its 300 pixels in width can show.
        QCOMPARE_TWIPS(picPlace.left(), -360);
        QCOMPARE_TWIPS(picPlace.top(), 240);
        QCOMPARE_TWIPS(picPlace.width(), 4500);
        QCOMPARE_TWIPS(picPlace.height(), 4170);

        // The expected look of one label: left and top are in twips, points is the font size.
        struct Text {
            const char* name;
            const char* text;
            int left, top;
            double points;
            bool bold;
            Qt::Alignment align;
        };
        const Text texts[] = {
            {"lblProductName", "Nordig HTML", 4170, 1500, 24, true, Qt::AlignLeft},
            {"lblPlatform", "Win 95/98/2000", 5280, 2160, 13.5, false, Qt::AlignRight},
            {"lblVersion", "Version : 1.00", 5520, 2520, 12, true, Qt::AlignRight},
        };
        for (const Text& t : texts) {
            auto* l = frame->findChild<QLabel*>(t.name);
            QVERIFY2(l, t.name);
            QCOMPARE(l->text(), QString::fromLatin1(t.text));
            // At its place, or moved left just enough to stay inside the window when the
            // installed face is wider than the named one.
            const int limit =
                platform::twips::toPixelsX(frmSplash::DesignWidth - frmSplash::TextMargin);
            // Text width depends on the installed fonts, so the place is worked out from the
            // label's real width. At 96 dpi a left of 5520 is pixel 368; if 368 plus the width
            // passes the limit, the label has to end exactly at the limit. QRect::right() is the
            // last pixel inside, hence the 1 added to it.
            if (platform::twips::toPixelsX(t.left) + l->width() <= limit)
                QCOMPARE_TWIPS(geometryOf(l).left(), t.left);
            else
                QCOMPARE(l->geometry().right() + 1, limit);
            QCOMPARE_TWIPS(geometryOf(l).top(), t.top);
            QCOMPARE(l->size(), l->sizeHint()); // sized to its text
            // Compared as a fraction, since 13.5 points has no whole-number size.
            QCOMPARE(l->font().pointSizeF(), t.points);
            QCOMPARE(l->font().bold(), t.bold);
            // The alignment also carries vertical flags, which the mask removes before comparing.
            QCOMPARE(l->alignment() & Qt::AlignHorizontal_Mask, t.align);
            // Clicks anywhere but the picture do nothing.
            QTest::mouseClick(l, Qt::LeftButton);
            QVERIFY(s->isVisible());
        }
        // A point on the bare frame: at 96 dpi the picture begins 16 pixels down, so (5, 5) lies
        // above it.
        QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(s->isVisible());

        // The main window takes no input: a click that would close its document is dropped.
        QWidget* button = w->Command5();
        // Sent to the native window, not to the button, so that it passes through Qt's modal
        // blocking as a user's click does. An event handed straight to the widget would skip that.
        // mapTo turns the button's centre into window coordinates.
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {},
                          button->mapTo(w.get(), button->rect().center()));
        QCoreApplication::processEvents();
        QCOMPARE(w->documents().size(), documents);

        QTest::mouseClick(pic, Qt::LeftButton);
        // Read before the guard runs, so a splash that only the guard closes does not count as
        // closed by the picture.
        closedByPicture = !s->isVisible();
    });
    // Blocks until the splash is closed; the whole lambda above runs inside this call.
    w->findChild<QAction*>("mnuHelpAbout")->trigger();
    QVERIFY(inspect.ran);
    QVERIFY(closedByPicture);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(!w->findChild<frmSplash*>()); // destroyed on closing

    // With the splash gone the same click reaches the main window again.
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {},
                      w->Command5()->mapTo(w.get(), w->Command5()->rect().center()));
    // Also proves that the click dropped earlier was well aimed, since the same point now closes a
    // document.
    QTRY_COMPARE(w->documents().size(), documents - 1);
}

// The text in "how" picks the branch in splashCloses: both drop rows share one by their prefix,
// and a value that matches no other branch is treated as keys.
void TestHelp::splashCloses_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closes");
    QTest::newRow("drop on the frame") << "drop" << true;
    QTest::newRow("drop on a label reaches the frame") << "drop on label" << true;
    QTest::newRow("Escape") << "escape" << true;
    QTest::newRow("right click on the picture") << "right click" << false;
    QTest::newRow("other keys") << "keys" << false;
}

void TestHelp::splashCloses() {
    QFETCH(QString, how);
    QFETCH(bool, closes);
    auto w = startMain();
    closeChooser();
    bool closed = false;
    WhileModal act([&] {
        frmSplash* s = shownSplash();
        QVERIFY(s);
        // The rows that expect the splash to stay open rely on this to end the modal loop.
        const auto guard = qScopeGuard([s] {
            if (s->isVisible()) s->reject();
        });
        auto* frame = s->findChild<QFrame*>("fraMainFrame");
        if (how.startsWith(QLatin1String("drop"))) {
            QWidget* target = how == QLatin1String("drop") ? static_cast<QWidget*>(frame)
                                                           : s->findChild<QLabel*>("lblVersion");
            QMimeData data;
            data.setText(QStringLiteral("dragged"));
            const QPointF at = target->rect().center();
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
            // Both drop rows send their events to the frame itself; they differ in the point
            // dropped on.
            QApplication::sendEvent(frame, &enter);
            QVERIFY(enter.isAccepted());
            // The position has to be in the frame's coordinates, so the label's centre is mapped.
            // For the frame itself mapTo changes nothing.
            QDropEvent drop(target->mapTo(frame, at.toPoint()), Qt::CopyAction, &data,
                            Qt::LeftButton, {});
            QApplication::sendEvent(frame, &drop);
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(s, Qt::Key_Escape);
        } else if (how == QLatin1String("right click")) {
            QTest::mouseClick(s->findChild<QLabel*>("picLogo"), Qt::RightButton);
        } else {
            // A letter, Space and Return, then the keypad's Enter, which is a key of its own.
            QTest::keyClicks(s, QStringLiteral("a \r"));
            QTest::keyClick(s, Qt::Key_Enter);
        }
        // Has to be read before the guard closes a splash that stayed open.
        closed = !s->isVisible();
    });
    w->findChild<QAction*>("mnuHelpAbout")->trigger();
    QVERIFY(act.ran);
    QCOMPARE(closed, closes);
}

void TestHelp::noSplashAtStart() {
    auto w = startMain();
    // Runs what start-up has queued, so a splash opened from a posted event would be there to be
    // found.
    QCoreApplication::processEvents();
    // This list includes hidden windows, so a splash that was created but not shown fails the test
    // too.
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<frmSplash*>(top));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

NORDIG_TEST_MAIN(TestHelp)
#include "tst_help.moc"
