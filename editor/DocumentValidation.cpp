#include "editor/DocumentValidation.h"

#include "platform/RichTextBox.h"

#include <QAction>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace editor {

DocumentValidation::DocumentValidation(platform::RichTextBox& text, std::function<bool()> enabled,
                                       QWidget* keysOwner)
    : QObject(keysOwner), m_text(text), m_enabled(std::move(enabled)) {
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, &DocumentValidation::start);
    connect(&m_watcher, &QFutureWatcher<QList<Problem>>::finished, this,
            &DocumentValidation::finished);
    connect(&m_text, &platform::RichTextBox::textAboutToBeSet, this, [this] {
        // The old marks belong to the text that went.
        m_wholeText = true;
        clear();
    });
    connect(&m_text, &platform::RichTextBox::textEdited, this, &DocumentValidation::edited);

    struct Key {
        const char* name;
        QKeySequence keys;
        bool backwards;
    };
    for (const Key& k : {Key{"nextProblemKey", QKeySequence(Qt::Key_F8), false},
                         Key{"previousProblemKey", QKeySequence(Qt::SHIFT | Qt::Key_F8), true}}) {
        auto* a = new QAction(keysOwner);
        a->setObjectName(QString::fromLatin1(k.name));
        a->setShortcut(k.keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, [this, b = k.backwards] { goToNext(b); });
        keysOwner->addAction(a);
    }
}

DocumentValidation::~DocumentValidation() {
    // A check still running finishes on its own; nobody hears of it.
    m_watcher.disconnect(this);
}

int DocumentValidation::errorCount() const {
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [](const Entry& e) { return e.problem.error; }));
}

int DocumentValidation::warningCount() const {
    return int(m_entries.size()) - errorCount();
}

void DocumentValidation::edited() {
    ++m_generation;
    if (!m_enabled()) {
        clear();
        return;
    }
    // Undo past a replacement brings back another document: the marks went with this one.
    if (!m_entries.isEmpty() && m_entries.constFirst().place.document() != m_text.document())
        clear();
    m_quiet.start(std::exchange(m_wholeText, false) ? 0 : QuietMs);
}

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
        m_again = true;
        return;
    }
    const QString snapshot = m_text.text();
    if (snapshot.isEmpty()) {
        clear(); // nothing written yet is nothing wrong
        return;
    }
    m_checking = m_generation;
    m_watcher.setFuture(QtConcurrent::run([snapshot] {
        if (beforeCheck) beforeCheck();
        return CheckPage(snapshot);
    }));
    emit checkStarted();
}

void DocumentValidation::finished() {
    const bool current = m_checking == m_generation && m_enabled();
    if (current) {
        const QList<Problem> found = m_watcher.result();
        m_entries.clear();
        m_entries.reserve(found.size());
        for (const Problem& p : found) {
            QTextCursor c(m_text.document());
            c.setPosition(m_text.toDocPosition(p.offset));
            c.setPosition(m_text.toDocPosition(p.offset + p.length), QTextCursor::KeepAnchor);
            m_entries.append({p, c});
        }
        m_current = -1;
        showMarks();
        emit problemsChanged();
    }
    emit checkFinished(current);
    if (std::exchange(m_again, false)) start();
}

void DocumentValidation::clear() {
    m_again = false;
    m_current = -1;
    if (m_entries.isEmpty()) return;
    m_entries.clear();
    m_text.setMarks(platform::RichTextBox::MarkLayer::Problems, {});
    emit problemsChanged();
}

void DocumentValidation::showMarks() {
    QList<QTextEdit::ExtraSelection> marks;
    marks.reserve(m_entries.size());
    for (const Entry& e : m_entries) {
        QTextEdit::ExtraSelection s;
        s.cursor = e.place;
        s.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        s.format.setUnderlineColor(e.problem.error ? QColor(0xd0, 0x10, 0x10)
                                                   : QColor(0xe0, 0x90, 0x00));
        marks.append(s);
    }
    m_text.setMarks(platform::RichTextBox::MarkLayer::Problems, marks);
}

void DocumentValidation::goTo(int index) {
    if (index < 0 || index >= m_entries.size()) return;
    const QTextCursor& place = m_entries.at(index).place;
    const int start = m_text.toOffset(place.selectionStart());
    m_text.setSelStart(start);
    m_text.setSelLength(m_text.toOffset(place.selectionEnd()) - start);
    m_text.ensureCursorVisible();
    m_text.setFocus(Qt::OtherFocusReason);
    m_current = index;
    emit currentChanged(index);
}

void DocumentValidation::goToNext(bool backwards) {
    const int n = int(m_entries.size());
    if (n == 0) return;
    const QTextCursor cur = m_text.textCursor();
    int index;
    if (m_current >= 0 && m_current < n &&
        m_entries.at(m_current).place.selectionStart() == cur.selectionStart() &&
        m_entries.at(m_current).place.selectionEnd() == cur.selectionEnd()) {
        // On the problem gone to last: its neighbour, also one at the same place.
        index = m_current + (backwards ? -1 : 1);
    } else if (backwards) {
        index = -1;
        for (int i = 0; i < n && m_entries.at(i).place.selectionStart() < cur.selectionStart(); ++i)
            index = i;
    } else {
        // A caret right at a problem goes to that one; a selection starting there, past it.
        const int from = cur.selectionStart() + (cur.hasSelection() ? 1 : 0);
        index = n;
        for (int i = 0; i < n; ++i)
            if (m_entries.at(i).place.selectionStart() >= from) {
                index = i;
                break;
            }
    }
    goTo((index + n) % n);
}

} // namespace editor
