// Formatting a long page: the re-indenting alone, on the page as it is and on a copy with every
// line's indentation taken away, and Format Document in a shown document window (re-indent,
// the whole-text step, the colouring pass), its Undo, and a second run that finds nothing to do.
//
//   NORDIG_PAGE=/path/page.html[.gz]   the page, repeated to SIZE characters (default 8.6 MB)

#include "PageFile.h"
#include "commands/FormatCommands.h"
#include "editor/Formatting.h"
#include "editor/Indentation.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <cstdio>

namespace {

// Sorts its own copy, so the caller's list keeps its order. With five times it returns index 2,
// the middle one; an even count gives the upper of the two middle values, and an empty list gives
// 0.
double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <typename F> double ms(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Compares lines by position and stops at the end of the shorter text, so surplus lines are not
// counted, and one inserted line would make the lines after it compare against the wrong partner.
// It suits re-indenting, which should keep the line count.
int changedLines(const QString& a, const QString& b) {
    const QStringList x = a.split(u'\n'), y = b.split(u'\n');
    int n = 0;
    for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i)
        n += x[i] != y[i];
    return n;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString error;
    const QString page = bench::pageText(&error);
    if (page.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString text = bench::repeatTo(page, bench::largePageSize());
    QString flat = text;
    // Without the multiline option "^" matches only at the very start, so later lines are found by
    // their newline, which "\1" puts back: "<ul>\n    <li>" becomes "<ul>\n<li>".
    flat.replace(QRegularExpression(QStringLiteral("(^|\\n)[ \\t]+")), QStringLiteral("\\1"));
    std::printf("page: %.1f MB (%lld characters, %lld lines)\n", text.size() / 1e6,
                qlonglong(text.size()), qlonglong(text.count(u'\n') + 1));

    // Taken from the page as it is, since the flattened copy has no indentation left to measure;
    // both cases are formatted with the same unit.
    const QString unit = editor::IndentUnit(QStringView(text));
    for (const auto& [name, page] : {std::pair<const char*, const QString*>{"as it is", &text},
                                     std::pair<const char*, const QString*>{"flattened", &flat}}) {
        QList<double> times;
        QString out;
        for (int i = 0; i < 5; ++i)
            times << ms([&] { out = editor::FormatIndentation(*page, unit); });
        std::printf("re-indent alone, page %s: %.0f ms (median of 5), %d lines changed\n", name,
                    median(times), changedLines(*page, out));
        // Only indentation changed, and a second run changes nothing.
        const QRegularExpression lead(QStringLiteral("(^|\\n)[ \\t]+"));
        // Both sides are stripped as temporary copies, leaving the page and the result intact for
        // the next check.
        const bool same = QString(*page).replace(lead, QStringLiteral("\\1")) ==
                          QString(out).replace(lead, QStringLiteral("\\1"));
        const bool stable = editor::FormatIndentation(out, unit) == out;
        std::printf("  only indentation changed: %s; formatting again changes nothing: %s\n",
                    same ? "yes" : "NO", stable ? "yes" : "NO");
    }

    frmDocument doc;
    doc.resize(900, 700);
    doc.show();
    if (!QTest::qWaitForWindowExposed(&doc)) std::fprintf(stderr, "not exposed\n");
    platform::RichTextBox& rtf = *doc.rtfText;
    rtf.setText(flat);
    rtf.startHistory();
    QCoreApplication::processEvents();
    bool changed = false;
    // Events are processed inside the timed part, so work the command leaves queued counts too;
    // the repeat run below times the call alone.
    const double command = ms([&] {
        changed = commands::FormatText(doc, false);
        QCoreApplication::processEvents();
    });
    std::printf("Format Document in a window, flattened page: %.0f ms (%s)\n", command,
                changed ? "formatted" : "nothing to do");
    const double again = ms([&] { changed = commands::FormatText(doc, false); });
    std::printf("Format Document again: %.0f ms (%s)\n", again,
                changed ? "formatted" : "nothing to do");
    // A single undo has to bring back the whole flattened text; the comparison with it runs after
    // the clock has stopped.
    const double undo = ms([&] {
        rtf.undo();
        QCoreApplication::processEvents();
    });
    std::printf("Undo: %.0f ms (%s)\n", undo, rtf.text() == flat ? "text back" : "TEXT DIFFERS");
    return 0;
}
