// This program's editor side by side with a QScintilla widget and its HTML lexer, in one
// process, on the shared page repeated to 8.6 MB: the whole-document colouring pass, one key
// with its repaint (on a 2 KB page, at the end of the large one, and at the end of one line of
// 1 MiB, which both wrap), the key's own handling without its paint, opening the large page
// until it shows coloured, and the resident memory the open page adds to each empty window
// (each measured in a child process of its own). Medians of 7 runs.
//
//   bench_compare [page]          the page, gzip-compressed or plain (default: the shared one)
//   bench_compare --memory ours|scintilla FILE   (what the memory runs call)
//   bench_compare --keys [page]   only this program's keys at 36 places, many times (to profile;
//                                 SMALL_ONLY=1 for the 2 KB page's alone, against the widget,
//                                 SMALL_ONLY=n for n rounds of them, OURS_ONLY=1 without the
//                                 widget, PAINTS=1 to print each paint; each key is marked;
//                                 TIMING=1 to split each key's time into its handling and the
//                                 paints of each widget; PLAIN=1 to add the toolkit's plain
//                                 text widget, uncoloured; END_ONLY=small|large for keys at
//                                 the end of one text alone, COLD=1 with the caches swept
//                                 before each)
//   AIDS_OFF=1                    this program's editing aids off (completion, closing tags...)
//   bench_compare --embedded [page]   the pass and keys in a script, embedded colours off and on

#include "PageFile.h"
#include "app/frmFrontEdit.h"
#include "app/frmMain.h"
#include "colour/ColorCode.h"
#include "editor/frmDocument.h"
#include "platform/Dialogs.h"
#include "platform/Environment.h"
#include "platform/RichTextBox.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

// TIMING=1: this program's keys split into the key's handling and its paint, and the paint into
// the widgets it reaches (each timed to the next widget's paint, so with what lies between).
struct KeyTimes {
    std::vector<double> handling, paint;
    bool painting = false;
    std::map<QString, std::vector<double>> widgets;
} keyTimes;

constexpr int Runs = 7;
constexpr int LargeSize = 8600 * 1000;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double milliseconds(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// An editor alone in a window of the size the comparisons use, shown and given the keys.
void showIn(QMainWindow& window, QWidget* editor) {
    window.setCentralWidget(editor);
    window.resize(900, 700);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    editor->setFocus();
    settle();
}

// A key typed into an editor, with the paint it asks for or without.
void typeKey(QWidget* editor, bool painted) {
    QTest::keyClick(editor, Qt::Key_A);
    if (painted) QCoreApplication::processEvents();
}

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// ---- our editor: the program's main window and its document window ------------------------

struct Ours {
    frmMain main;
    platform::RichTextBox* rtf = nullptr;
    Ours() {
        main.Form_Load();
        main.show();
        if (frmFrontEdit* c = frmFrontEdit::current()) c->close();
        (void)QTest::qWaitForWindowExposed(&main);
        rtf = main.activeDocument()->rtfText;
        rtf->setFocus();
        settle();
    }
    void setText(const QString& text) {
        rtf = main.activeDocument()->rtfText;
        if (qEnvironmentVariableIsSet("AIDS_OFF"))
            main.activeDocument()->Editing = editor::EditingSettings::AllOff();
        rtf->setText(text);
        ColorCode::ColorDocument(*rtf, nullptr);
        rtf->setSelStart(rtf->textLength());
        settle();
    }
    void key() {
        QElapsedTimer t;
        t.start();
        QTest::keyClick(rtf, Qt::Key_A);
        keyTimes.handling.push_back(double(t.nsecsElapsed()) / 1e3);
        t.start();
        keyTimes.painting = true;
        QCoreApplication::processEvents();
        keyTimes.painting = false;
        keyTimes.paint.push_back(double(t.nsecsElapsed()) / 1e3);
    }
    void keyOnly() { QTest::keyClick(rtf, Qt::Key_A); }
    void caretTo(int /*line*/, int offset) {
        rtf->setSelStart(offset);
        rtf->ensureCursorVisible();
    }
    void caretAt(int /*line*/, int /*column*/, int offset) { caretTo(0, offset); }
    void setEmbedded(bool on) { main.activeDocument()->Editing.embeddedColours = on; }
};

// ---- the widget: QScintilla with its HTML lexer in a main window ---------------------------

struct Scintilla {
    QMainWindow window;
    QsciScintilla* editor = new QsciScintilla;
    QsciLexerHTML* lexer = new QsciLexerHTML(editor);
    Scintilla() {
        editor->setUtf8(true);
        editor->setLexer(lexer);
        // Its defaults otherwise: WRAP=1 wraps words as this program does, at a large cost.
        if (qEnvironmentVariableIsSet("WRAP")) editor->setWrapMode(QsciScintilla::WrapWord);
        showIn(window, editor);
    }
    void colourAll() { editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1); }
    void setText(const QString& text) {
        editor->setText(text);
        colourAll();
        editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        settle();
    }
    void key() { typeKey(editor, true); }
    void keyOnly() { typeKey(editor, false); }
    void caretTo(int line, int /*offset*/) {
        editor->setCursorPosition(line, 0);
        editor->ensureCursorVisible();
    }
    void caretAt(int line, int column, int /*offset*/) {
        editor->setCursorPosition(line, column);
        editor->ensureCursorVisible();
    }
};

// ---- the toolkit's plain text widget, uncoloured, as a floor (PLAIN=1) ---------------------

struct Plain {
    QMainWindow window;
    QPlainTextEdit* editor = new QPlainTextEdit;
    Plain() { showIn(window, editor); }
    void setText(const QString& text) {
        editor->setPlainText(text);
        settle();
    }
    void key() { typeKey(editor, true); }
    void keyOnly() { typeKey(editor, false); }
    void caretTo(int line, int /*offset*/) {
        editor->setTextCursor(QTextCursor(editor->document()->findBlockByNumber(line)));
        editor->ensureCursorVisible();
    }
};

template <class Editor>
double keyCost(Editor& e, const QString& text, int Keys = 36, int runCount = Runs) {
    e.setText(text);
    std::vector<double> runs;
    for (int r = 0; r < runCount; ++r)
        runs.push_back(milliseconds([&] {
                           for (int i = 0; i < Keys; ++i)
                               e.key();
                       }) /
                       Keys);
    return median(runs);
}

// The keys of spreadKeyCost on a text already set; without the paint, only the key's own
// handling is timed and its repaint follows untimed.
template <class Editor> double spreadKeys(Editor& e, const QString& text, bool paint = true) {
    std::vector<int> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == u'\n') starts.push_back(int(i + 1));
    constexpr int Places = 36;
    std::vector<double> keys;
    for (int r = 0; r < 3; ++r)
        for (int p = 0; p < Places; ++p) {
            // Later places first, so that the keys typed do not move the places still to come.
            const int line = int((qint64(starts.size() - 1) * (Places - 1 - p) + r) / Places);
            e.caretTo(line, starts[line]);
            settle();
            if (paint) {
                if (qEnvironmentVariableIsSet("PAINTS")) std::printf("key\n");
                keys.push_back(milliseconds([&] { e.key(); }));
                if (qEnvironmentVariableIsSet("PAINTS")) std::printf("end\n");
            } else {
                keys.push_back(milliseconds([&] { e.keyOnly(); }));
                settle();
            }
        }
    return median(keys);
}

// One key at the start of lines spread over the text, each on screen before its key: the cost
// of a key wherever it lands, not at one place only.
template <class Editor> double spreadKeyCost(Editor& e, const QString& text, bool paint = true) {
    e.setText(text);
    return spreadKeys(e, text, paint);
}

// Keys typed at the start of the code of the last whole script element of the text, the caret
// put there once, each key with its repaint.
template <class Editor> double scriptKeyCost(Editor& e, const QString& text) {
    const qsizetype close = text.lastIndexOf(QLatin1String("</script>"));
    const qsizetype offset = text.lastIndexOf(QLatin1String("<script>"), close) + 8;
    const qsizetype lineStart = text.lastIndexOf(u'\n', offset - 1) + 1;
    const int line = int(QStringView(text).left(offset).count(u'\n'));
    e.setText(text);
    e.caretAt(line, int(offset - lineStart), int(offset));
    settle();
    constexpr int Keys = 36;
    std::vector<double> runs;
    for (int r = 0; r < Runs; ++r)
        runs.push_back(milliseconds([&] {
                           for (int i = 0; i < Keys; ++i)
                               e.key();
                       }) /
                       Keys);
    return median(runs);
}

void printRow(const char* what, double ours, double scintilla, const char* unit = "ms") {
    std::printf("%-44s %10.3f %s %10.3f %s   ratio %.2f\n", what, ours, unit, scintilla, unit,
                ours / scintilla);
    std::fflush(stdout);
}

// The whole-document pass and keys inside a script element, with this program's embedded
// colours off and on, against the widget's HTML lexer (which colours the script's code too).
int embeddedRun(const QString& large, const QString& small) {
    std::printf("%-44s %13s %13s %13s\n", "", "embedded off", "embedded on", "QScintilla");
    auto row = [](const char* what, double off, double on, double sci) {
        std::printf("%-44s %10.3f ms %10.3f ms %10.3f ms   on/sci %.2f\n", what, off, on, sci,
                    on / sci);
        std::fflush(stdout);
    };
    Ours ours;
    Scintilla sci;
    {
        std::vector<double> off, on, b;
        ours.setText(large);
        sci.setText(large);
        for (int r = 0; r < Runs; ++r) {
            for (bool embedded : {false, true}) {
                ours.setEmbedded(embedded);
                ColorCode::ResetPalette();
                (embedded ? on : off).push_back(milliseconds([&] {
                    ColorCode::ColorDocument(*ours.rtf, nullptr);
                }));
            }
            sci.editor->SendScintilla(QsciScintillaBase::SCI_CLEARDOCUMENTSTYLE);
            b.push_back(milliseconds([&] { sci.colourAll(); }));
        }
        row("whole-document colouring, 8.6 MB", median(off), median(on), median(b));
    }
    auto keys = [&](const char* what, auto cost) {
        ours.setEmbedded(false);
        const double off = cost(ours);
        ours.setEmbedded(true);
        const double on = cost(ours);
        row(what, off, on, cost(sci));
    };
    keys("one key with its repaint, in a script, 8.6 MB",
         [&](auto& e) { return scriptKeyCost(e, large); });
    keys("one key with its repaint, end of 8.6 MB", [&](auto& e) { return keyCost(e, large); });
    keys("one key with its repaint, 2 KB page", [&](auto& e) { return keyCost(e, small); });
    return 0;
}

int memoryRun(const QString& which, const QString& path) {
    settle();
    std::unique_ptr<Ours> ours;
    std::unique_ptr<Scintilla> sci;
    if (which == u"ours")
        ours = std::make_unique<Ours>();
    else
        sci = std::make_unique<Scintilla>();
    settle();
    const double empty = residentMegabytes();
    if (ours) {
        platform::setDialogResponder([path](const platform::DialogRequest& r) {
            platform::DialogReply reply;
            if (r.kind == platform::DialogRequest::Open) reply = {true, path, {}};
            return reply;
        });
        ours->main.findChild<QAction*>(QStringLiteral("mnuFileOpen"))->trigger();
    } else {
        QFile f(path);
        (void)f.open(QIODevice::ReadOnly);
        sci->setText(QString::fromUtf8(f.readAll()));
    }
    settle();
    std::printf("%.1f %.1f\n", empty, residentMegabytes());
    return 0;
}

// PAINTS=1 prints every widget a paint reaches, and its rectangle.
struct Paints : QObject {
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            const QRect r = static_cast<QPaintEvent*>(e)->rect();
            std::printf("paint %s %s %s  %d,%d %dx%d\n", o->metaObject()->className(),
                        qPrintable(o->objectName()),
                        qPrintable(o->parent() ? o->parent()->objectName() : QString()), r.x(),
                        r.y(), r.width(), r.height());
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::prepareProcessEnvironment();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"--memory") return memoryRun(args[2], args[3]);

    const bool keysOnly = args.size() > 1 && args[1] == u"--keys";
    const bool embeddedOnly = args.size() > 1 && args[1] == u"--embedded";
    const int skip = keysOnly || embeddedOnly ? 1 : 0;
    const QString pagePath =
        args.size() > 1 + skip ? args[1 + skip] : QStringLiteral(NORDIG_DEFAULT_PAGE);
    const QByteArray page = bench::readPageBytes(pagePath);
    if (page.isEmpty()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(pagePath));
        return 1;
    }
    QTemporaryDir dir;
    const QString largePath = dir.filePath(QStringLiteral("large.html"));
    {
        QFile f(largePath);
        if (!f.open(QIODevice::WriteOnly) || f.write(bench::repeatTo(page, LargeSize)) < 0)
            return 1;
    }
    const QString large = QString::fromUtf8(bench::repeatTo(page, LargeSize));
    QString small = QString::fromUtf8(page.left(2048));
    small.truncate(small.lastIndexOf(u'\n') + 1);
    if (embeddedOnly) return embeddedRun(large, small);
    if (keysOnly && qEnvironmentVariableIsSet("SMALL_ONLY")) {
        // The small page's keys alone, many times over, both editors alternated (to profile).
        Ours ours;
        Paints paints;
        if (qEnvironmentVariableIsSet("PAINTS")) app.installEventFilter(&paints);
        struct Timing : QObject {
            QElapsedTimer t;
            QString last;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (!keyTimes.painting) {
                    last.clear();
                    return false;
                }
                if (e->type() != QEvent::Paint && e->type() != QEvent::UpdateRequest) return false;
                if (!last.isEmpty())
                    keyTimes.widgets[last].push_back(double(t.nsecsElapsed()) / 1e3);
                last =
                    QString::fromLatin1(o->metaObject()->className()) + u' ' + o->objectName() +
                    (e->type() == QEvent::UpdateRequest ? QStringLiteral(" (request)") : QString());
                t.start();
                return false;
            }
        } timing;
        if (qEnvironmentVariableIsSet("TIMING")) app.installEventFilter(&timing);
        Scintilla sci;
        std::vector<double> with, without, sciWith, sciWithout;
        const int rounds = qEnvironmentVariableIntValue("SMALL_ONLY") > 1
                               ? qEnvironmentVariableIntValue("SMALL_ONLY")
                               : 200;
        for (int r = 0; r < rounds; ++r) {
            with.push_back(spreadKeyCost(ours, small));
            without.push_back(spreadKeyCost(ours, small, false));
            if (qEnvironmentVariableIsSet("OURS_ONLY")) continue;
            sciWith.push_back(spreadKeyCost(sci, small));
            sciWithout.push_back(spreadKeyCost(sci, small, false));
        }
        std::printf("36 places, 2 KB %.3f ms, without the paint %.3f ms\n", median(with),
                    median(without));
        if (qEnvironmentVariableIsSet("PLAIN")) {
            Plain plain;
            std::vector<double> a, b;
            for (int r = 0; r < rounds; ++r) {
                a.push_back(spreadKeyCost(plain, small));
                b.push_back(spreadKeyCost(plain, small, false));
            }
            std::printf("the plain widget: %.3f ms, without the paint %.3f ms\n", median(a),
                        median(b));
        }
        if (qEnvironmentVariableIsSet("TIMING")) {
            std::printf("text areas: this program's %dx%d, the widget's %dx%d\n",
                        ours.rtf->viewport()->width(), ours.rtf->viewport()->height(),
                        sci.editor->viewport()->width(), sci.editor->viewport()->height());
            std::printf("the key's handling %.1f us, its paint %.1f us\n",
                        median(keyTimes.handling), median(keyTimes.paint));
            for (const auto& [widget, times] : keyTimes.widgets) {
                double sum = 0;
                for (const double x : times)
                    sum += x;
                std::printf("  %-46s %6zu paints, median %6.1f us, mean %6.1f us\n",
                            qPrintable(widget), times.size(), median(times),
                            sum / double(times.size()));
            }
        }
        if (!sciWith.empty())
            std::printf("the widget:      %.3f ms, without the paint %.3f ms\n", median(sciWith),
                        median(sciWithout));
        return 0;
    }
    if (keysOnly && qEnvironmentVariableIsSet("END_ONLY")) {
        // As the real-display benchmark types: ten keys at the end of its small or large page,
        // each timed with its paint, then taken back untimed, over and over.
        Ours ours;
        const bool smallOnly = qgetenv("END_ONLY") == "small";
        const QByteArray bytes = smallOnly ? page.left(page.lastIndexOf('\n', 2048) + 1)
                                           : bench::repeatTo(page, 8600 * 1024);
        // As large as the real display's window, so that a key repaints as much.
        ours.main.resize(1280, 1000);
        settle();
        ours.setText(QString::fromUtf8(bytes));
        Paints paints;
        if (qEnvironmentVariableIsSet("PAINTS")) app.installEventFilter(&paints);
        // A user's keys come after pauses in which the caches go cold: COLD=1 sweeps them
        // before each key, as a pause on a busy machine does.
        std::vector<char> sweep(qEnvironmentVariableIsSet("COLD") ? 64 << 20 : 0);
        std::vector<double> keys;
        for (int r = 0; r < 300; ++r) {
            for (int i = 0; i < 10; ++i) {
                for (size_t k = 0; k < sweep.size(); k += 64)
                    sweep[k] = char(sweep[k] + 1);
                keys.push_back(milliseconds([&] {
                    if (qEnvironmentVariableIsSet("PAINTS")) std::printf("key\n");
                    QTest::keyClick(ours.rtf, Qt::Key_X);
                    QCoreApplication::processEvents();
                }));
            }
            for (int i = 0; i < 10; ++i)
                QTest::keyClick(ours.rtf, Qt::Key_Backspace);
            settle();
        }
        std::printf("end of %s %.3f ms\n", smallOnly ? "2 KB" : "8.6 MB", median(keys));
        return 0;
    }
    if (keysOnly) {
        Ours ours;
        std::printf("36 places, 2 KB %.3f ms\n", spreadKeyCost(ours, small));
        ours.setText(large);
        for (int r = 0; r < 20; ++r)
            std::printf("36 places, 8.6 MB %.3f ms\n", spreadKeys(ours, large));
        for (const QString* text : std::initializer_list<const QString*>{&small, &large})
            for (int r = 0; r < 5; ++r)
                std::printf("end of %s %.3f ms\n", text == &small ? "2 KB" : "8.6 MB",
                            keyCost(ours, *text));
        return 0;
    }
    std::printf("%-44s %13s %13s\n", "", "this program", "QScintilla");

    {
        Ours ours;
        Scintilla sci;
        // The whole-document pass over a text already set.
        std::vector<double> a, b;
        ours.setText(large);
        sci.setText(large);
        for (int r = 0; r < Runs; ++r) {
            ColorCode::ResetPalette();
            a.push_back(milliseconds([&] { ColorCode::ColorDocument(*ours.rtf, nullptr); }));
            sci.editor->SendScintilla(QsciScintillaBase::SCI_CLEARDOCUMENTSTYLE);
            b.push_back(milliseconds([&] { sci.colourAll(); }));
        }
        printRow("whole-document colouring, 8.6 MB", median(a), median(b));
        printRow("one key with its repaint, 2 KB page", keyCost(ours, small), keyCost(sci, small));
        printRow("one key with its repaint, end of 8.6 MB", keyCost(ours, large),
                 keyCost(sci, large));
        printRow("one key with its repaint, 36 places, 2 KB", spreadKeyCost(ours, small),
                 spreadKeyCost(sci, small));
        printRow("one key without its paint, 36 places, 2 KB", spreadKeyCost(ours, small, false),
                 spreadKeyCost(sci, small, false));
        printRow("one key with its repaint, 36 places, 8.6 MB", spreadKeyCost(ours, large),
                 spreadKeyCost(sci, large));
        // One line of 1 MiB with no break opportunity (a run of one character), wrapped by both.
        sci.editor->setWrapMode(QsciScintilla::WrapCharacter);
        const QString run(1 << 20, u'a');
        printRow("one key with its repaint, end of a 1 MiB run", keyCost(ours, run, 5, 3),
                 keyCost(sci, run, 5, 3));
        sci.editor->setWrapMode(QsciScintilla::WrapNone);
    }
    {
        // Opening the large page until it shows coloured: File > Open in the program; reading,
        // setting and colouring it all in the widget.
        Ours ours;
        Scintilla sci;
        platform::setDialogResponder([largePath](const platform::DialogRequest& r) {
            platform::DialogReply reply;
            if (r.kind == platform::DialogRequest::Open) reply = {true, largePath, {}};
            return reply;
        });
        QAction* open = ours.main.findChild<QAction*>(QStringLiteral("mnuFileOpen"));
        std::vector<double> a, b;
        for (int r = 0; r < Runs; ++r) {
            a.push_back(milliseconds([&] {
                open->trigger();
                ours.main.activeDocument()->rtfText->viewport()->repaint();
            }));
            b.push_back(milliseconds([&] {
                QFile f(largePath);
                (void)f.open(QIODevice::ReadOnly);
                sci.editor->setText(QString::fromUtf8(f.readAll()));
                sci.colourAll();
                sci.editor->viewport()->repaint();
            }));
            settle();
        }
        platform::setDialogResponder({});
        printRow("open 8.6 MB until it shows coloured", median(a), median(b));
    }
    {
        // Memory: each editor in a fresh process, its empty window against it with the page open.
        auto growth = [&](const char* which) {
            std::vector<double> g;
            for (int r = 0; r < 3; ++r) {
                QProcess p;
                p.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--memory"), QString::fromLatin1(which), largePath});
                p.waitForFinished(120000);
                double empty = 0, open = 0;
                std::sscanf(p.readAllStandardOutput().constData(), "%lf %lf", &empty, &open);
                g.push_back(open - empty);
            }
            return median(g);
        };
        printRow("resident memory the open page adds", growth("ours"), growth("scintilla"), "MB");
    }
    return 0;
}
