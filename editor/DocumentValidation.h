#pragma once
// A document window's check as the user types: shortly after typing stops (at once when a whole
// text comes in) a snapshot of the text is checked on another thread; a result for a text that
// has changed since is dropped. The problems are underlined in the text, F8 and Shift+F8 go
// from one to the next, and whoever lists them follows problemsChanged.

#include "editor/Validation.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>
#include <utility>
#include <vector>

class QTextDocument;
class QWidget;

namespace platform {
class RichTextBox;
}

namespace editor {

class DocumentValidation : public QObject {
    Q_OBJECT
public:
    // Checks text while enabled() says so; the keys are keysOwner's.
    DocumentValidation(platform::RichTextBox& text, std::function<bool()> enabled,
                       QWidget* keysOwner);
    ~DocumentValidation() override;

    // How long the typing must have stopped before a check: QuietMs, or twice what the last
    // check took where that is longer (up to MaxQuietMs), so that a long page is not checked
    // over and over while the user types in it.
    static constexpr int QuietMs = 300;
    static constexpr int MaxQuietMs = 5000;
    int quietMs() const;

    // The problems of the last check whose text was still the window's.
    const QList<Problem>& problems() const { return m_problems; }
    // Where the problem's tag or text is now, as document positions: its place at the check,
    // moved with the edits since.
    std::pair<int, int> placeOf(int index) const;
    int errorCount() const;
    int warningCount() const;
    bool enabled() const { return m_enabled(); }

    // Selects the problem's tag or text, brings it into view and gives the text the keys.
    void goTo(int index);
    // The next problem after the selection (backwards: the one before it), round the ends.
    void goToNext(bool backwards = false);
    // The problem goTo last went to, or -1.
    int current() const { return m_current; }

    // Checks now, as when a text comes in (or, with the switch off, drops what was found).
    void checkNow();
    // A check has begun and has not come back yet.
    bool checking() const { return m_watcher.isRunning(); }

    // Runs on the checking thread before each check; a test holds a check there.
    static inline std::function<void()> beforeCheck;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void checkStarted();
    // A check came back: its problems shown (applied), or dropped for a changed text.
    void checkFinished(bool applied);
    void problemsChanged();
    void currentChanged(int index);

private:
    void edited();
    void start();
    void finished();
    void clear();
    // Underlines the problems on screen and some either side: each mark is drawn on every paint
    // and is a cursor every edit moves, and a long page has thousands of problems.
    void markShown();
    static constexpr int SpareMarks = 50;
    // The places of the problems that are not underlined follow the document's changes here;
    // the underlined ones are cursors (a cursor costs every edit a signal).
    void moved(int position, int removed, int added);
    // Applies the edits moved() kept to the places, before any of them is read or written.
    void settlePlaces() const;
    void takeBackMarks();

    platform::RichTextBox& m_text;
    std::function<bool()> m_enabled;
    QTimer m_quiet;
    QElapsedTimer m_checkClock; // since the running check started
    qint64 m_lastCheckMs = 0;
    struct Checked {
        QList<Problem> problems;
        std::vector<std::pair<int, int>> places; // as document positions
    };
    QFutureWatcher<Checked> m_watcher;
    quint64 m_generation = 0; // counts the text's changes
    quint64 m_checking = 0;   // the generation the running check is of
    bool m_again = false;     // the text changed while a check ran and has waited long enough
    bool m_wholeText = false;
    QList<Problem> m_problems;
    mutable std::vector<std::pair<int, int>> m_places; // of each problem, where not underlined
    // Edits not yet applied to m_places: a key costs the same with a thousand problems as none.
    struct Move {
        int position, removed, added;
    };
    mutable std::vector<Move> m_moves;
    QMetaObject::Connection m_following; // the document the places are in
    const QTextDocument* m_document = nullptr;
    int m_markFrom = 0, m_markTo = 0; // the problems the control underlines
    int m_current = -1;
};

} // namespace editor
