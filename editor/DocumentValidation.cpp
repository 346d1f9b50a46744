/*
 * Checks the page on a worker thread once typing pauses, underlines the problems found and lets
 * the user step through them. An edit raises a generation number and restarts the quiet timer;
 * start takes a snapshot of the text, and finished keeps the result only if the generation is
 * still the one it was started for. From then on edits are queued as moves and applied to the
 * stored places when these are next needed. Only the problems near the visible text carry marks,
 * whose cursors follow edits by themselves and are read back before the marks are replaced.
 */
#include "editor/DocumentValidation.h"

#include "platform/RichTextBox.h"

#include <QAction>
#include <QEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace editor {

using Layer = platform::RichTextBox::MarkLayer;

namespace {

// The document positions of the problems' places, worked out beside the check: a CR LF is one
// character of the document, any other character is itself.
std::vector<std::pair<int, int>> documentPlaces(const QString& text, const QList<Problem>& found) {
    // Both ends of each problem go in as neighbours, so entries i and i + 1 make one place again
    // below.
    std::vector<int> offsets;
    offsets.reserve(size_t(found.size()) * 2);
    for (const Problem& p : found) {
        offsets.push_back(p.offset);
        offsets.push_back(p.offset + p.length);
    }
    std::vector<int> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> pairsBefore(sorted.size());
    int pairs = 0;
    qsizetype at = 0;
    // With the offsets sorted, one pass over the text serves them all. In "a\r\nb" the offset 3 of
    // the b has one pair before it and becomes position 2.
    for (size_t i = 0; i < sorted.size(); ++i) {
        for (; at + 1 < sorted[i] && at + 1 < text.size(); ++at)
            if (text.at(at) == u'\r' && text.at(at + 1) == u'\n') ++pairs;
        pairsBefore[i] = pairs;
    }
    // Equal offsets have equal counts, so the first match found by lower_bound will do.
    auto position = [&](int offset) {
        const size_t i =
            size_t(std::lower_bound(sorted.begin(), sorted.end(), offset) - sorted.begin());
        return offset - pairsBefore[i];
    };
    std::vector<std::pair<int, int>> places;
    places.reserve(size_t(found.size()));
    for (size_t i = 0; i < offsets.size(); i += 2)
        places.emplace_back(position(offsets[i]), position(offsets[i + 1]));
    return places;
}

} // namespace

DocumentValidation::DocumentValidation(platform::RichTextBox& text, std::function<bool()> enabled,
                                       QWidget* keysOwner)
    : QObject(keysOwner), m_text(text), m_enabled(std::move(enabled)) {
    // Restarting a single-shot timer puts it off, so a run of keys leads to one check after the
    // last of them.
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, &DocumentValidation::start);
    connect(&m_watcher, &QFutureWatcher<Checked>::finished, this, &DocumentValidation::finished);
    connect(&m_text, &platform::RichTextBox::textAboutToBeSet, this, [this] {
        // The old marks belong to the text that went.
        m_wholeText = true;
        clear();
    });
    connect(&m_text, &platform::RichTextBox::textEdited, this, &DocumentValidation::edited);
    // What shows changes as the text scrolls (the text follows the scroll bar after this hears
    // of it, so the marks wait a turn) and as its view changes size. Listening to the scroll
    // bar's range would have it repainted on every key.
    connect(m_text.verticalScrollBar(), &QScrollBar::valueChanged, this,
            &DocumentValidation::markShown, Qt::QueuedConnection);
    m_text.viewport()->installEventFilter(this);

    struct Key {
        const char* name;
        QKeySequence keys;
        bool backwards;
    };
    for (const Key& k : {Key{"nextProblemKey", QKeySequence(Qt::Key_F8), false},
                         Key{"previousProblemKey", QKeySequence(Qt::SHIFT | Qt::Key_F8), true}}) {
        auto* a = new QAction(keysOwner);
        a->setObjectName(QString::fromLatin1(k.name));
        a->setText(k.backwards ? QStringLiteral("Previous Problem")
                               : QStringLiteral("Next Problem"));
        a->setShortcut(k.keys);
        // The shortcut answers only while the focus is in keysOwner or its children, so other
        // windows can have the same keys.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The flag is copied because k refers to a temporary that is gone after the loop.
        connect(a, &QAction::triggered, this, [this, b = k.backwards] { goToNext(b); });
        keysOwner->addAction(a);
    }
}

// The event is only watched and goes on to the viewport; a taller view may show problems that have
// no marks yet.
bool DocumentValidation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == m_text.viewport()) markShown();
    return QObject::eventFilter(watched, event);
}

DocumentValidation::~DocumentValidation() {
    // A check still running finishes on its own; nobody hears of it.
    m_watcher.disconnect(this);
}

int DocumentValidation::errorCount() const {
    return int(std::count_if(m_problems.begin(), m_problems.end(),
                             [](const Problem& p) { return p.error; }));
}

int DocumentValidation::warningCount() const {
    return int(m_problems.size()) - errorCount();
}

// Gives a problem's current place in document positions. A marked problem is read from its live
// cursor, another from m_places once the waiting moves are applied. The index must be below the
// number of problems.
std::pair<int, int> DocumentValidation::placeOf(int index) const {
    settlePlaces();
    if (index >= m_markFrom && index < m_markTo) {
        const auto marks = m_text.marks(Layer::Problems);
        if (index - m_markFrom < marks.size()) {
            const QTextCursor& c = marks.at(index - m_markFrom).cursor;
            return {c.selectionStart(), c.selectionEnd()};
        }
    }
    return m_places.at(size_t(index));
}

// Only notes the edit, so that a key costs little however many problems there are; the queue is
// worked off at 256 entries to keep it short.
void DocumentValidation::moved(int position, int removed, int added) {
    if (m_places.empty()) return;
    m_moves.push_back({position, removed, added});
    if (m_moves.size() >= 256) settlePlaces();
}

// Applies the edits in the order they came, as each position counts in the text left by the one
// before. For a place 10 to 15, taking out 4 characters at 8 gives end 12 and by -4: the start
// lies inside the cut and becomes 8, the end becomes 11.
void DocumentValidation::settlePlaces() const {
    for (const Move& m : m_moves) {
        const int end = m.position + m.removed, by = m.added - m.removed;
        for (auto& [from, to] : m_places) {
            for (int* p : {&from, &to})
                if (*p >= end)
                    *p += by;
                else if (*p > m.position)
                    *p = m.position; // in what was taken out
        }
    }
    m_moves.clear();
}

// Saves the cursors' positions into m_places. It has to run while m_markFrom and m_markTo still
// describe the marks on the text.
void DocumentValidation::takeBackMarks() {
    settlePlaces();
    const auto marks = m_text.marks(Layer::Problems);
    for (int i = m_markFrom; i < m_markTo && i - m_markFrom < marks.size(); ++i) {
        const QTextCursor& c = marks.at(i - m_markFrom).cursor;
        m_places[size_t(i)] = {c.selectionStart(), c.selectionEnd()};
    }
}

void DocumentValidation::edited() {
    // This makes the result of a check still running out of date.
    ++m_generation;
    if (!m_enabled()) {
        clear();
        return;
    }
    // Undo past a replacement brings back another document: the places went with this one.
    if (!m_problems.isEmpty() && m_document != m_text.document()) clear();
    m_quiet.start(std::exchange(m_wholeText, false) ? 0 : quietMs());
}

// Slow checks wait longer: one that took 400 ms asks for 800 ms of quiet, held between the two
// limits.
int DocumentValidation::quietMs() const {
    return int(std::clamp<qint64>(2 * m_lastCheckMs, QuietMs, MaxQuietMs));
}

// Raising the generation discards a running check's result; start then asks for another run after
// it.
void DocumentValidation::checkNow() {
    ++m_generation;
    m_quiet.stop();
    start();
}

void DocumentValidation::start() {
    if (!m_enabled()) {
        clear();
        return;
    }
    if (checking()) {
        // One check runs at a time, and however many requests arrive meanwhile, a single further
        // run follows.
        m_again = true;
        return;
    }
    const QString snapshot = m_text.text();
    if (snapshot.isEmpty()) {
        clear(); // nothing written yet is nothing wrong
        return;
    }
    m_checking = m_generation;
    m_checkClock.start();
    // The worker captures its own copy of the text and not this object, so it may outlast the
    // window and the text may be edited meanwhile.
    m_watcher.setFuture(QtConcurrent::run([snapshot] {
        if (beforeCheck) beforeCheck();
        Checked out{CheckPage(snapshot), {}};
        out.places = documentPlaces(snapshot, out.problems);
        return out;
    }));
    emit checkStarted();
}

void DocumentValidation::finished() {
    m_lastCheckMs = m_checkClock.elapsed();
    const bool current = m_checking == m_generation && m_enabled();
    if (current) {
        // The old marks, moves and connection go before the new lists come in. If there were old
        // problems, listeners hear problemsChanged here with none and again below.
        clear();
        Checked out = m_watcher.result();
        m_problems = std::move(out.problems);
        m_places = std::move(out.places);
        // The control is the judge of its positions: a few are asked of it, and all of them
        // once one differs.
        const size_t n = m_places.size(), step = std::max<size_t>(1, n / 16);
        // With 100 problems the step is 6 and up to 17 are compared; with fewer than 32 the step
        // is 1 and none is skipped.
        for (size_t i = 0; i < n; i += step) {
            const Problem& p = m_problems.at(qsizetype(i));
            if (m_places[i] != std::pair(m_text.toDocPosition(p.offset),
                                         m_text.toDocPosition(p.offset + p.length))) {
                for (size_t j = 0; j < n; ++j) {
                    const Problem& q = m_problems.at(qsizetype(j));
                    m_places[j] = {m_text.toDocPosition(q.offset),
                                   m_text.toDocPosition(q.offset + q.length)};
                }
                break;
            }
        }
        // Edits are followed only from here on; the unchanged generation says that the places
        // still fit the text.
        m_document = m_text.document();
        m_following =
            connect(m_document, &QTextDocument::contentsChange, this, &DocumentValidation::moved);
        markShown();
        emit problemsChanged();
    }
    // Sent for a discarded result too, with false, so each checkStarted gets its answer.
    emit checkFinished(current);
    if (std::exchange(m_again, false)) start();
}

// Forgets the problems and whatever follows them, including a further run asked for. With no
// problems it stops before touching the marks or sending a signal.
void DocumentValidation::clear() {
    m_again = false;
    m_current = -1;
    disconnect(m_following);
    m_document = nullptr;
    m_markFrom = m_markTo = 0;
    m_moves.clear();
    if (m_problems.isEmpty()) return;
    m_problems.clear();
    m_places.clear();
    m_text.setMarks(Layer::Problems, {});
    emit problemsChanged();
}

// Underlines the problems in view with some spare on both sides. The range comes from two binary
// searches, so the problems must stay sorted by where they start.
void DocumentValidation::markShown() {
    const int n = int(m_problems.size());
    if (n == 0) return;
    const QWidget* view = m_text.viewport();
    const int top = m_text.firstVisibleLine().position();
    const int bottom =
        m_text.cursorForPosition(QPoint(view->width() - 1, view->height() - 1)).position();
    // The problems are in the order of the text.
    auto firstFrom = [this, n](int position) {
        int lo = 0, hi = n;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (placeOf(mid).first < position)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    int from = firstFrom(top);
    const int to = firstFrom(bottom + 1);
    // A tag that starts above the top may reach into view.
    for (int back = 0; from > 0 && back < SpareMarks && placeOf(from - 1).second > top; ++back)
        --from;
    // Marks on problems 30 to 65 already cover a view of 40 to 55, so small scrolls change
    // nothing.
    if (m_markTo > m_markFrom && from >= m_markFrom && to <= m_markTo) return;
    takeBackMarks();
    const int markFrom = std::max(0, from - SpareMarks), markTo = std::min(n, to + SpareMarks);
    QList<QTextEdit::ExtraSelection> marks;
    marks.reserve(markTo - markFrom);
    for (int i = markFrom; i < markTo; ++i) {
        QTextEdit::ExtraSelection s;
        s.cursor = QTextCursor(m_text.document());
        // m_places can be read directly here, since takeBackMarks has just brought it up to date.
        s.cursor.setPosition(m_places[size_t(i)].first);
        s.cursor.setPosition(m_places[size_t(i)].second, QTextCursor::KeepAnchor);
        s.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        s.format.setUnderlineColor(m_problems.at(i).error ? QColor(0xd0, 0x10, 0x10)
                                                          : QColor(0xe0, 0x90, 0x00));
        marks.append(s);
    }
    // Mark k belongs to problem m_markFrom + k; placeOf and takeBackMarks count on this.
    m_markFrom = markFrom;
    m_markTo = markTo;
    m_text.setMarks(Layer::Problems, marks);
}

void DocumentValidation::goTo(int index) {
    if (index < 0 || index >= m_problems.size()) return;
    const auto [from, to] = placeOf(index);
    // The selection is set in text offsets, where a CR LF counts as two, so the length is the
    // difference of converted ends and not to - from.
    const int start = m_text.toOffset(from);
    m_text.setSelStart(start);
    m_text.setSelLength(m_text.toOffset(to) - start);
    m_text.ensureCursorVisible();
    // The scroll bar's own call is queued; this one shows the marks at once.
    markShown();
    m_text.setFocus(Qt::OtherFocusReason);
    m_current = index;
    emit currentChanged(index);
}

void DocumentValidation::goToNext(bool backwards) {
    const int n = int(m_problems.size());
    if (n == 0) return;
    const QTextCursor cur = m_text.textCursor();
    int index;
    if (m_current >= 0 && m_current < n &&
        placeOf(m_current) == std::pair(cur.selectionStart(), cur.selectionEnd())) {
        // On the problem gone to last: its neighbour, also one at the same place.
        index = m_current + (backwards ? -1 : 1);
    } else if (backwards) {
        // The last problem that starts before the selection is wanted; -1 stays if there is none.
        index = -1;
        for (int i = 0; i < n && placeOf(i).first < cur.selectionStart(); ++i)
            index = i;
    } else {
        // A caret right at a problem goes to that one; a selection starting there, past it.
        const int from = cur.selectionStart() + (cur.hasSelection() ? 1 : 0);
        index = n;
        for (int i = 0; i < n; ++i)
            if (placeOf(i).first >= from) {
                index = i;
                break;
            }
    }
    // Wraps round at both ends: with 5 problems, -1 becomes 4 and 5 becomes 0.
    goTo((index + n) % n);
}

} // namespace editor
