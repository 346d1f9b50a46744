// A typed key until it shows in the preview beside the source: from the key going down until
// the new version of the page has loaded and been scrolled back (PreviewBeside::refreshed), on
// a small page and on the shared page repeated to 8.6 MB, the caret in the middle of the page.
// The time includes the 300 ms the preview waits for the typing to stop. Also: numbering the
// elements of the text (the copy the preview loads) and finding the caret's element. Medians.
//
//   bench_beside [page]       the page, gzip-compressed or plain (default: NORDIG_PAGE, else
//                             the shared one)

#include "PageFile.h"
#include "app/frmFrontEdit.h"
#include "app/frmMain.h"
#include "editor/PreviewBeside.h"
#include "editor/PreviewElements.h"
#include "editor/frmDocument.h"
#include "platform/BrowserModule.h"
#include "platform/Environment.h"
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int LargeSize = 8600 * 1000;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

bool waitRefreshed(editor::PreviewBeside* beside, int timeout) {
    QSignalSpy spy(beside, &editor::PreviewBeside::refreshed);
    return spy.wait(timeout) || !spy.isEmpty();
}

void run(frmMain& main, const char* name, const QString& page, int runs) {
    frmDocument* doc = main.activeDocument();
    platform::RichTextBox* rtf = doc->rtfText;
    doc->SetPreviewBeside(false);
    rtf->setText(page);
    const int at = int(page.indexOf(QStringLiteral("</p>"), page.size() / 2));
    rtf->setSelStart(at < 0 ? page.size() / 2 : at);
    rtf->setFocus();
    QElapsedTimer first;
    first.start();
    doc->SetPreviewBeside(true);
    if (!waitRefreshed(doc->Beside, 300000)) {
        std::printf("%s: the first version never loaded\n", name);
        return;
    }
    const double firstMs = first.nsecsElapsed() / 1e6;
    std::vector<double> keys, number, caret;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        QTest::keyClick(rtf, Qt::Key_X);
        const bool ok = waitRefreshed(doc->Beside, 300000);
        keys.push_back(ok ? t.nsecsElapsed() / 1e6 : -1);
        QTest::qWait(100);
        t.restart();
        const QString numbered = editor::NumberElements(*rtf, *doc->Markup);
        number.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        (void)editor::ElementAt(*rtf, *doc->Markup, rtf->textCursor().position());
        caret.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%-22s %9.1f MB %10.0f ms %10.0f ms %10.1f ms %10.2f ms\n", name, page.size() / 1e6,
                firstMs, median(keys), median(number), median(caret));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::prepareProcessEnvironment();
    QApplication app(argc, argv);
    platform::setBrowserModuleDirs({QCoreApplication::applicationDirPath() + "/.."});
    QString pagePath =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("NORDIG_PAGE");
    if (pagePath.isEmpty()) pagePath = QStringLiteral(NORDIG_DEFAULT_PAGE);
    const QByteArray bytes = bench::readPageBytes(pagePath);
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(pagePath));
        return 1;
    }
    const QString large = QString::fromUtf8(bench::repeatTo(bytes, LargeSize));
    QString small =
        QStringLiteral("<!DOCTYPE html>\r\n<html><head><title>t</title></head><body>\r\n");
    for (int i = 0; i < 30; ++i)
        small += QStringLiteral("<p>Paragraph %1 with <b>some</b> text.</p>\r\n").arg(i);
    small += QStringLiteral("</body></html>\r\n");

    frmMain main;
    main.Form_Load();
    main.show();
    if (frmFrontEdit* c = frmFrontEdit::current()) c->close();
    (void)QTest::qWaitForWindowExposed(&main);
    std::printf("%-22s %12s %13s %13s %13s %13s\n", "typed key to preview", "size", "first load",
                "key to page", "numbering", "caret elt");
    run(main, "small page", small, 15);
    run(main, "shared page, 8.6 MB", large, 5);
    return 0;
}
