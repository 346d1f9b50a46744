#pragma once
// Shared by the main-window and document-window tests: a started main window, the settings
// store, dialog recording and twips comparisons within one pixel.

#include "TestFiles.h"
#include "app/SingleInstance.h"
#include "app/frmFrontEdit.h"
#include "app/frmMain.h"
#include "editor/frmDocument.h"
#include "platform/Dialogs.h"
#include "platform/FileLists.h"
#include "platform/RichTextBox.h"
#include "platform/Settings.h"
#include "platform/Twips.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QtTest>
#include <memory>

namespace shell {

// One pixel in twips: the rounding allowed between a twips value and the pixels that show it.
inline int onePixel() {
    return platform::twips::fromPixelsY(1);
}

#define QCOMPARE_TWIPS(actual, expected)                                                           \
    do {                                                                                           \
        const int a_ = (actual), e_ = (expected);                                                  \
        if (qAbs(a_ - e_) > shell::onePixel())                                                     \
            QFAIL(qPrintable(QStringLiteral("%1 is %2 twips, expected %3 (within %4)")             \
                                 .arg(QStringLiteral(#actual))                                     \
                                 .arg(a_)                                                          \
                                 .arg(e_)                                                          \
                                 .arg(shell::onePixel())));                                        \
    } while (false)

// A widget's place in twips, each side within one pixel of the design value.
#define QCOMPARE_PLACE(widget, x_, y_, w_, h_)                                                     \
    do {                                                                                           \
        const QRect g_ = platform::twips::geometryOf(widget);                                      \
        QCOMPARE_TWIPS(g_.left(), (x_));                                                           \
        QCOMPARE_TWIPS(g_.top(), (y_));                                                            \
        QCOMPARE_TWIPS(g_.width(), (w_));                                                          \
        QCOMPARE_TWIPS(g_.height(), (h_));                                                         \
    } while (false)

// Clears the store; the editing aids stay off, as every test process starts them.
inline void clearSettings() {
    QSettings s(QStringLiteral("NordigHTML"), QStringLiteral("NordigHTML"));
    s.clear();
    s.sync();
    editor::EditingSettings::AllOff().Write();
}

inline QString stored(const char* key) {
    return platform::GetSetting(QStringLiteral("NordigHTML"), QStringLiteral("Settings"),
                                QString::fromLatin1(key), QStringLiteral("<absent>"));
}

inline void store(const char* key, const QString& value) {
    platform::SaveSetting(QStringLiteral("NordigHTML"), QStringLiteral("Settings"),
                          QString::fromLatin1(key), value);
}

inline void storeGeometry(int left, int top, int width, int height) {
    store("MainLeft", QString::number(left));
    store("MainTop", QString::number(top));
    store("MainWidth", QString::number(width));
    store("MainHeight", QString::number(height));
}

// The main window's outer rectangle in twips.
inline QRect outerTwips(const QWidget* w) {
    using namespace platform::twips;
    const QRect f = w->frameGeometry();
    return {fromPixelsX(f.x()), fromPixelsY(f.y()), fromPixelsX(f.width()),
            fromPixelsY(f.height())};
}

// Creates the main window, runs its load step and shows it, as the program entry does.
inline std::unique_ptr<frmMain> startMain(bool show = true) {
    auto w = std::make_unique<frmMain>();
    w->Form_Load();
    if (show) {
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) qWarning("main window not exposed");
    }
    return w;
}

// Files from the command line or a hand-over open one an event-loop turn: until the last.
inline bool waitForOpenedFiles() {
    return QTest::qWaitFor([] { return !app::OpeningFiles(); }, 30000);
}

// Closes the template chooser that every new document shows, so tests start alike.
inline void closeChooser() {
    if (frmFrontEdit* c = frmFrontEdit::current()) c->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Answers every dialog with Cancel and keeps what was asked.
struct DialogRecorder {
    QList<platform::DialogRequest> requests;
    DialogRecorder() {
        platform::setDialogResponder([this](const platform::DialogRequest& r) {
            requests << r;
            return platform::DialogReply{};
        });
    }
    ~DialogRecorder() { platform::setDialogResponder({}); }
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;
};

// Answers every dialog with `reply` and keeps what was asked, message boxes apart.
struct DialogAnswers {
    QList<platform::DialogRequest> requests;
    QList<platform::DialogRequest> messages;
    platform::DialogReply reply;
    DialogAnswers() {
        platform::setDialogResponder([this](const platform::DialogRequest& r) {
            (r.kind == platform::DialogRequest::Message ? messages : requests) << r;
            return reply;
        });
    }
    ~DialogAnswers() { platform::setDialogResponder({}); }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;
};

// Answers each question with the next answer of a list (Cancel once it runs out), and keeps
// what was asked, message boxes apart.
struct QuestionAnswers {
    QList<platform::Answer> next;
    QList<platform::DialogRequest> questions;
    QList<platform::DialogRequest> messages;
    QuestionAnswers() {
        platform::setDialogResponder([this](const platform::DialogRequest& r) {
            platform::DialogReply reply;
            if (r.kind == platform::DialogRequest::Question) {
                questions << r;
                reply.answer = next.isEmpty() ? platform::Answer::Cancel : next.takeFirst();
            } else if (r.kind == platform::DialogRequest::Message) {
                messages << r;
            }
            return reply;
        });
    }
    ~QuestionAnswers() { platform::setDialogResponder({}); }
    QuestionAnswers(const QuestionAnswers&) = delete;
    QuestionAnswers& operator=(const QuestionAnswers&) = delete;
};

// Every character's colour, in order.
inline QList<int> colours(const platform::RichTextBox& rtf) {
    QList<int> out;
    for (int i = 0; i < rtf.textLength(); ++i)
        out << rtf.colorAt(i);
    return out;
}

inline QStringList captions(const QList<frmDocument*>& docs) {
    QStringList out;
    for (const frmDocument* d : docs)
        out << d->windowTitle();
    return out;
}

inline QMdiSubWindow* subWindowOf(frmDocument* doc) {
    return qobject_cast<QMdiSubWindow*>(doc->parentWidget());
}

} // namespace shell
