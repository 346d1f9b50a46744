// The completion list's opening on the shared page repeated to 8.6 MB, in the program's own
// document window: from the key going down until the list shows painted under the caret, in
// the middle of the page, beside the same key with completion off. Medians of 15 runs.
//
//   bench_completion [page]       the page, gzip-compressed or plain (default: the shared one)

#include "PageFile.h"
#include "app/frmFrontEdit.h"
#include "app/frmMain.h"
#include "colour/ColorCode.h"
#include "editor/frmDocument.h"
#include "platform/Environment.h"
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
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

struct Case {
    const char* name;
    QString typed;              // typed first, not timed
    Qt::Key key;                // the key timed
    Qt::KeyboardModifiers mods; // with these
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::prepareProcessEnvironment();
    QApplication app(argc, argv);
    const QString pagePath =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(NORDIG_DEFAULT_PAGE);
    const QByteArray page = bench::readPageBytes(pagePath);
    if (page.isEmpty()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(pagePath));
        return 1;
    }
    const QString large = QString::fromUtf8(bench::repeatTo(page, LargeSize));

    frmMain main;
    main.Form_Load();
    main.show();
    if (frmFrontEdit* c = frmFrontEdit::current()) c->close();
    (void)QTest::qWaitForWindowExposed(&main);
    frmDocument* doc = main.activeDocument();
    platform::RichTextBox* rtf = doc->rtfText;
    auto* list = rtf->findChild<QListWidget*>(QStringLiteral("completionList"));
    rtf->setFocus();
    rtf->setText(large);
    ColorCode::ColorDocument(*rtf, nullptr);
    settle();
    // Past a closing tag in the middle of the page: plain text, where a tag may begin.
    const int at = int(large.indexOf(QStringLiteral("</p>"), large.size() / 2)) + 4;

    const Case cases[] = {
        {"element names, \"d\" after \"<\"", QStringLiteral("<"), Qt::Key_D, {}},
        {"attributes, Ctrl+Shift+Space in <input >", QStringLiteral("<input "), Qt::Key_Space,
         Qt::ControlModifier | Qt::ShiftModifier},
        {"input types, the quote after type=",
         QStringLiteral("<input type="),
         Qt::Key_QuoteDbl,
         {}},
        {"all 2125 references, \"&\"", QString(), Qt::Key_Ampersand, {}},
    };
    std::printf("%-46s %13s %13s\n", "opening the list, 8.6 MB page", "completion", "off");
    for (const Case& c : cases) {
        std::vector<double> times[2];
        bool shown = true;
        for (int r = 0; r < Runs; ++r)
            for (int off = 0; off < 2; ++off) {
                doc->Editing.completion = off == 0;
                rtf->setSelStart(at);
                rtf->ensureCursorVisible();
                QTest::keyClicks(rtf, c.typed);
                if (list->isVisible()) QTest::keyClick(rtf, Qt::Key_Escape);
                settle();
                QElapsedTimer t;
                t.start();
                QTest::keyClick(rtf, c.key, c.mods);
                rtf->viewport()->repaint();
                list->repaint();
                times[off].push_back(t.nsecsElapsed() / 1e6);
                if (off == 0) shown = shown && list->isVisible();
                QTest::keyClick(rtf, Qt::Key_Escape);
                // Back to the page as it was.
                const int end = rtf->selStart();
                rtf->setSelStart(at);
                rtf->setSelLength(std::max(0, end - at));
                rtf->setSelText(QString());
                settle();
            }
        for (auto& v : times)
            std::sort(v.begin(), v.end());
        std::printf("%-46s %10.2f ms %10.2f ms%s\n", c.name, times[0][Runs / 2], times[1][Runs / 2],
                    shown ? "" : "  (the list did not show)");
        std::fflush(stdout);
    }
    return 0;
}
