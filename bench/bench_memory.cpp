// Resident memory of the program with a long page open and coloured, against its empty window:
// the program's window is made and shown, then the shared page repeated to the size asked for
// (8.6 MB by default) is opened with File > Open, and the growth printed; then again after a key
// typed at the start of each of 36 lines spread over the page, each scrolled to first.
//
//   bench_memory [megabytes] [lf|crlf]

#include "PageFile.h"
#include "app/frmFrontEdit.h"
#include "app/frmMain.h"
#include "editor/frmDocument.h"
#include "platform/Dialogs.h"
#include "platform/Environment.h"
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void settle() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::prepareProcessEnvironment();
    QApplication app(argc, argv);
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 8.6;
    const bool crlf = argc > 2 && std::string(argv[2]) == "crlf";

    QByteArray page = bench::readPageBytes(
        qEnvironmentVariable("NORDIG_PAGE", QStringLiteral(NORDIG_DEFAULT_PAGE)));
    if (page.isEmpty()) {
        std::fprintf(stderr, "cannot read the page (NORDIG_PAGE names it)\n");
        return 1;
    }
    page.replace("\r\n", "\n");
    QByteArray bytes;
    while (bytes.size() < qsizetype(megabytes * 1024 * 1024))
        bytes += page;
    if (crlf) bytes.replace("\n", "\r\n");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // The places the keys go to, counted in the bytes: a copy of the text would change what the
    // heap holds, and count as the program's.
    std::vector<int> places;
    {
        std::vector<int> starts{0};
        int units = 0; // UTF-16 units before the byte
        for (const char ch : std::as_const(bytes)) {
            const auto b = static_cast<unsigned char>(ch);
            if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
            if (b == '\n') starts.push_back(units);
        }
        for (int p = 35; p >= 0; --p) // later places first: a key moves the places after it
            places.push_back(starts[size_t(qint64(starts.size() - 1) * p / 35)]);
    }
    bytes.clear();
    page.clear();

    frmMain main;
    main.Form_Load();
    main.show();
    (void)QTest::qWaitForWindowExposed(&main);
    if (frmFrontEdit* c = frmFrontEdit::current()) c->close();
    settle();
    const double empty = residentMegabytes();
    platform::setDialogResponder([path](const platform::DialogRequest& r) {
        platform::DialogReply reply;
        if (r.kind == platform::DialogRequest::Open) reply = {true, path, {}};
        return reply;
    });
    main.mnuFileOpen_Click();
    settle();
    const double open = residentMegabytes();
    std::printf("empty window: %.1f MB\nwith %.1f MB page (%s) open and coloured: %.1f MB\n"
                "growth: %.1f MB\n",
                empty, megabytes, crlf ? "CR LF" : "LF", open, open - empty);
    std::fflush(stdout);
    platform::RichTextBox* rtf = main.activeDocument()->rtfText;
    for (const int at : places) {
        rtf->setSelStart(at);
        rtf->ensureCursorVisible();
        settle();
        QTest::keyClick(rtf, Qt::Key_A);
        settle();
    }
    const double typed = residentMegabytes();
    std::printf("after 36 keys spread over it: %.1f MB (growth %.1f MB)\n", typed, typed - empty);
    return 0;
}
