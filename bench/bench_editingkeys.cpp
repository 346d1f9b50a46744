// The editing aids' keys on the shared page repeated to 8.6 MB, in a started main window with
// the page coloured: the ">" that closes an element, the "/" that completes a closing tag and
// an indenting Return, each with its repaint, beside the same key with the aids off and a
// plain letter. At the page's end (before its last "</body>"), in its middle, and on the page
// with its comments and scripts taken out (the look-back then runs to its bound). Medians.
//
//   bench_editingkeys [page]    the page, gzip-compressed or plain (default: NORDIG_PAGE or the
//                               shared one)

#include "PageFile.h"
#include "app/frmFrontEdit.h"
#include "app/frmMain.h"
#include "colour/ColorCode.h"
#include "editor/frmDocument.h"
#include "platform/Environment.h"
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 15;
constexpr int LargeSize = 8600 * 1000;

void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

struct Bench {
    frmMain main;
    frmDocument* doc = nullptr;
    platform::RichTextBox* rtf = nullptr;

    Bench() {
        main.Form_Load();
        main.show();
        if (frmFrontEdit* c = frmFrontEdit::current()) c->close();
        (void)QTest::qWaitForWindowExposed(&main);
        doc = main.activeDocument();
        rtf = doc->rtfText;
        rtf->setFocus();
        settle();
    }
    void setText(const QString& text) {
        rtf->setText(text);
        ColorCode::ColorDocument(*rtf, nullptr);
        settle();
    }
    // Types `prefix` at `at`, then times `key` (a character, or '\r' for Return) with its
    // repaint; the text is put back after.
    double keyAt(int at, const QString& prefix, char key, bool aids) {
        doc->Editing.closeTags = doc->Editing.autoIndent = aids;
        std::vector<double> runs;
        for (int r = 0; r < Runs; ++r) {
            rtf->setSelStart(at);
            rtf->ensureCursorVisible();
            QTest::keyClicks(rtf, prefix);
            settle();
            QElapsedTimer t;
            t.start();
            if (key == '\r')
                QTest::keyClick(rtf, Qt::Key_Return);
            else
                QTest::keyClick(rtf, key);
            rtf->viewport()->repaint();
            runs.push_back(t.nsecsElapsed() / 1e6);
            const int added = rtf->textLength() - textLength;
            rtf->setSelStart(at);
            rtf->setSelLength(added);
            rtf->setSelText(QString());
            settle();
        }
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }
    int textLength = 0;

    void report(const char* where, int at) {
        textLength = rtf->textLength();
        const double close = keyAt(at, QStringLiteral("<div"), '>', true);
        const double closeOff = keyAt(at, QStringLiteral("<div"), '>', false);
        const double complete = keyAt(at, QStringLiteral("<"), '/', true);
        const double completeOff = keyAt(at, QStringLiteral("<"), '/', false);
        const double indent = keyAt(at, QStringLiteral("    <ul>"), '\r', true);
        const double indentOff = keyAt(at, QStringLiteral("    <ul>"), '\r', false);
        const double letter = keyAt(at, QString(), 'a', true);
        std::printf("%-34s  \">\" %6.3f ms (off %6.3f)  \"/\" %6.3f ms (off %6.3f)  "
                    "Return %6.3f ms (off %6.3f)  letter %6.3f ms\n",
                    where, close, closeOff, complete, completeOff, indent, indentOff, letter);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::prepareProcessEnvironment();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString pagePath =
        args.size() > 1 ? args[1]
                        : qEnvironmentVariable("NORDIG_PAGE", QStringLiteral(NORDIG_DEFAULT_PAGE));
    const QByteArray page = bench::readPageBytes(pagePath);
    if (page.isEmpty()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(pagePath));
        return 1;
    }
    const QString large = QString::fromUtf8(bench::repeatTo(page, LargeSize));
    Bench b;
    b.setText(large);
    b.report("8.6 MB, end", int(large.lastIndexOf(QStringLiteral("</body>"))));
    b.report("8.6 MB, middle", int(large.indexOf(u'\n', large.size() / 2)) + 1);
    // No comment or script anywhere: the look-back finds nothing and stops at its bound.
    QString bare = large;
    bare.remove(
        QRegularExpression(QStringLiteral("<!--.*?-->|<script.*?</script>|<style.*?</style>"),
                           QRegularExpression::DotMatchesEverythingOption));
    b.setText(bare);
    b.report("8.6 MB without comments, end", int(bare.lastIndexOf(QStringLiteral("</body>"))));
    return 0;
}
