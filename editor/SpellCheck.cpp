/*
 * Underlines misspelt words in the visible part of a text box and adds spelling items to its
 * context menu. Edits, scrolling, resizing and caret moves go through schedule() to a timer, whose
 * check() scans the visible blocks and replaces the marks. Both check() and the menu lookup need
 * the scanner's state at a block's start, which stateAt() works out from saved checkpoints;
 * onContentsChange() must drop whatever an edit made stale before either asks again. The document
 * and the dictionary are looked at again lazily, at the start of those two paths. A list shared by
 * the objects lets a newly added word reach each window.
 */
#include "editor/SpellCheck.h"

#include "platform/RichTextBox.h"
#include "platform/Speller.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace editor {

namespace {

// The language the page declares on its html element, looked for near the start; *end gets the
// document position up to which the text decided it (an edit beyond it cannot change it).
QString pageLanguage(const QTextDocument* doc, int* end) {
    // Static, so the pattern is compiled once. It is anchored with ^ because the text passed in is
    // cut to begin at the tag.
    static const QRegularExpression lang(
        QStringLiteral(
            "^<html\\b[^>]*?\\blang\\s*=\\s*[\"']?\\s*([A-Za-z]{1,8}(?:[-_][A-Za-z0-9]{1,8})*)"),
        QRegularExpression::CaseInsensitiveOption);
    // The first html tag decides, when it lies near the start; its line and the next hold it.
    constexpr int Near = 16384;
    for (QTextBlock b = doc->begin(); b.isValid() && b.position() < Near; b = b.next()) {
        const int at = b.text().indexOf(QLatin1String("<html"), 0, Qt::CaseInsensitive);
        if (at < 0) continue;
        QString tag = b.text().mid(at);
        // The line break counts as one character, as it does in document positions, so offsets in
        // tag can be added to b.position() + at. With the tag at 16, <html lang="en"> captures up
        // to 14 and *end becomes 16 + 14 + 1 = 31.
        if (b.next().isValid()) tag += u'\n' + b.next().text();
        const QRegularExpressionMatch m = lang.match(tag);
        const int close = tag.indexOf(u'>');
        // Up to the tag's end (or the next line's end): an edit there may change the value.
        *end = b.position() + at +
               (m.hasMatch() ? int(m.capturedEnd(1)) + 1
                : close >= 0 ? close + 1
                             : int(tag.size()));
        return m.hasMatch() ? m.captured(1) : QString();
    }
    *end = Near;
    return {};
}

// Every window's check: a word added to the dictionary loses its underline in all of them.
std::vector<SpellCheck*>& everyCheck() {
    // The pointers are not owned: the constructor adds each object and the destructor takes it
    // out.
    static std::vector<SpellCheck*> checks;
    return checks;
}

} // namespace

// The text box is the QObject parent, so it deletes this object with itself.
SpellCheck::SpellCheck(platform::RichTextBox* rtf, std::function<bool()> enabled)
    : QObject(rtf), m_rtf(rtf), m_enabled(std::move(enabled)) {
    m_timer.setSingleShot(true);
    // A zero interval runs the check when control is back in the event loop, so a burst of signals
    // from one key costs one check.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &SpellCheck::check);
    connect(rtf, &platform::RichTextBox::textEdited, this, &SpellCheck::schedule);
    connect(rtf->verticalScrollBar(), &QScrollBar::valueChanged, this, &SpellCheck::schedule);
    connect(rtf, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // Leaving the word being typed judges it.
        if (m_typingAt >= 0 && m_rtf->textCursor().position() != m_typingAt) {
            m_typingAt = -1;
            schedule();
        }
    });
    rtf->viewport()->installEventFilter(this);
    follow(rtf->document());
    everyCheck().push_back(this);
}

SpellCheck::~SpellCheck() {
    // Touches the list only, not m_rtf: as a child, this object may be deleted while the box is
    // already being destroyed.
    std::erase(everyCheck(), this);
}

int SpellCheck::CheckedLines() const {
    // Counted when asked: the line table costs a walk of the text after an edit.
    const QTextDocument* doc = m_rtf->document();
    const QTextBlock first = doc->findBlockByNumber(m_checked.first);
    if (!first.isValid()) return 0;
    // A second value of -1 finds no block, which means the check reached the end of the text, so
    // the total line count stands in for the end's line number.
    const QTextBlock end = doc->findBlockByNumber(m_checked.second);
    return (end.isValid() ? m_rtf->lineNumberOf(end) : m_rtf->lineCount()) -
           m_rtf->lineNumberOf(first);
}

void SpellCheck::schedule() {
    // While switched off, a check is still due if underlines are showing, since check() is what
    // removes them.
    if (!m_enabled() && !m_marked) return;
    m_timer.start();
}

void SpellCheck::Refresh() {
    // Drops a pending run, which would only repeat this one.
    m_timer.stop();
    check();
}

void SpellCheck::follow(QTextDocument* doc) {
    if (m_doc) disconnect(m_doc, nullptr, this, nullptr);
    m_doc = doc;
    // The first entry is the state at block 0. One entry must always remain, as stateAt() starts
    // from the last known one.
    m_points.assign(1, PageScanState{});
    m_topBlock = -1;
    m_langDirty = true;
    connect(doc, &QTextDocument::contentsChange, this, &SpellCheck::onContentsChange);
    // Leaves null rather than a dangling pointer; the users of m_doc return early on null.
    connect(doc, &QObject::destroyed, this, [this, doc] {
        if (m_doc == doc) m_doc = nullptr;
    });
}

void SpellCheck::onContentsChange(int position, int removed, int added) {
    if (!m_doc) return;
    if (!m_enabled()) {
        // Switched off, nothing is kept up to date: it starts afresh if switched on.
        m_points.resize(1);
        m_topBlock = -1;
        m_langDirty = true;
        schedule();
        return;
    }
    const int block = m_doc->findBlock(position).blockNumber();
    // The states at block starts after the edit may have changed; those before it stand.
    const size_t keep = size_t(std::max(block, 0) / Stride + 1);
    // A checkpoint holds the state before its block, so the one at or before the edited block
    // survives. An edit in block 130 keeps 130 / 64 + 1 = 3 entries, for blocks 0, 64 and 128.
    if (m_points.size() > keep) m_points.resize(keep);
    // An edit inside the top block itself does not alter the state at its start, hence < and not
    // <=.
    if (block < m_topBlock) m_topBlock = -1;
    if (position <= m_langEnd) m_langDirty = true;
    // Typing the last letter of a word at 100 to 103 reports position 102 with one added, giving
    // 103, the word's end, which check() passes over. A larger change, such as a paste, is judged
    // at once.
    m_typingAt = removed <= 1 && added <= 1 ? position + added : -1;
    schedule();
}

// Scans forward from the nearest known checkpoint and adds the checkpoints it passes. For block
// 200 with only 0 and 64 known, it starts at 64 and stores 128 and 192 on the way.
PageScanState SpellCheck::stateAt(int blockNumber) {
    // Keys land on the screen, after its first line: its state is asked for again and again.
    if (blockNumber == m_topBlock) return m_topState;
    const int from = std::min(blockNumber / Stride, int(m_points.size()) - 1);
    PageWordScanner scanner;
    scanner.state = m_points[size_t(from)];
    QTextBlock b = m_doc->findBlockByNumber(from * Stride);
    while (b.isValid() && b.blockNumber() < blockNumber) {
        scanner.scan(b.text(), nullptr);
        b = b.next();
        // Only the next missing entry is added, so entry i stays the state at block i * Stride,
        // without gaps or duplicates.
        if (b.isValid() && b.blockNumber() % Stride == 0 &&
            size_t(b.blockNumber() / Stride) == m_points.size())
            m_points.push_back(scanner.state);
    }
    m_topBlock = blockNumber;
    m_topState = scanner.state;
    return scanner.state;
}

void SpellCheck::chooseDictionary() {
    m_langDirty = false;
    const QString dictionary = platform::Speller::dictionaryFor(pageLanguage(m_doc, &m_langEnd));
    if (dictionary == m_dictionary && m_speller) return;
    m_speller = platform::Speller::get(dictionary);
    // Left empty when no speller was had, so the name never claims a dictionary that is not
    // loaded.
    m_dictionary = m_speller ? dictionary : QString();
}

// Without a speller no word counts as misspelt, so a page without a dictionary gets no marks.
bool SpellCheck::misspelt(const QString& word) {
    return m_speller && !m_ignored.contains(word) && !m_speller->check(word);
}

void SpellCheck::check() {
    if (!m_enabled()) {
        if (m_marked) m_rtf->setMarks(platform::RichTextBox::MarkLayer::Spelling, {});
        m_marked = false;
        m_checked = {-1, -1};
        return;
    }
    // A replaced document is noticed here, and its cached states are dropped before stateAt() is
    // used.
    if (m_rtf->document() != m_doc) follow(m_rtf->document());
    if (!m_doc) return;
    if (m_langDirty) chooseDictionary();

    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    wavy.setUnderlineColor(Qt::red);
    const int bottom = m_rtf->viewport()->height();
    QTextBlock b = m_rtf->firstVisibleLine();
    PageWordScanner scanner;
    scanner.state = stateAt(b.blockNumber());
    const QTextBlock first = b;
    QList<PageWordScanner::Word> words;
    QAbstractTextDocumentLayout* layout = m_doc->documentLayout();
    qreal top = b.isValid() ? m_rtf->lineGeometry(b).top() : 0;
    // top is the upper edge of b at each test, so a block partly in view is still checked and the
    // loop stops at the first one starting below the viewport.
    for (; b.isValid() && top <= bottom; b = b.next()) {
        top += layout->blockBoundingRect(b).height();
        const QString text = b.text();
        words.clear();
        // Runs on each block in turn, as the scanner carries its state from one to the next.
        scanner.scan(text, &words);
        for (const auto& w : words) {
            const int start = b.position() + w.start;
            if (start + w.length == m_typingAt) continue;
            if (!misspelt(text.mid(w.start, w.length))) continue;
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(m_doc);
            mark.cursor.setPosition(start);
            mark.cursor.setPosition(start + w.length, QTextCursor::KeepAnchor);
            mark.format = wavy;
            marks.append(mark);
        }
    }
    // The second number is the first block not checked, or -1 when the text ran out.
    m_checked = {first.blockNumber(), b.isValid() ? b.blockNumber() : -1};
    m_rtf->setMarks(platform::RichTextBox::MarkLayer::Spelling, marks);
    m_marked = !marks.isEmpty();
}

SpellCheck::Found SpellCheck::misspeltWordAt(int docPosition) {
    if (m_rtf->document() != m_doc) follow(m_rtf->document());
    if (!m_doc) return {};
    if (m_langDirty) chooseDictionary();
    const QTextBlock b = m_doc->findBlock(docPosition);
    if (!b.isValid()) return {};
    PageWordScanner scanner;
    scanner.state = stateAt(b.blockNumber());
    QList<PageWordScanner::Word> words;
    const QString text = b.text();
    scanner.scan(text, &words);
    const int at = docPosition - b.position();
    for (const auto& w : words) {
        // Both ends count as inside: a word at 4 of length 3 is hit from 4 to 7, so a caret right
        // behind it works. If that word is spelt correctly, the search goes on.
        if (at < w.start || at > w.start + w.length) continue;
        const QString word = text.mid(w.start, w.length);
        if (misspelt(word)) return {b.position() + w.start, w.length, word};
    }
    return {};
}

void SpellCheck::replace(const Found& found, const QString& with) {
    // Found holds document positions while the selection takes the box's own offsets, so each end
    // is converted separately. The text must not have changed since the word was found.
    const int from = m_rtf->toOffset(found.start);
    const int to = m_rtf->toOffset(found.start + found.length);
    m_rtf->setSelStart(from);
    m_rtf->setSelLength(to - from);
    // Takes the colour of the word it replaces, in one undo step.
    m_rtf->setSelText(with);
}

void SpellCheck::AddMenuItems(QMenu& menu, int docPosition) {
    if (!m_enabled()) return;
    const Found found = misspeltWordAt(docPosition);
    // A found word also means m_speller is set, as misspelt() is false without it, so the call to
    // suggest() below needs no test.
    if (found.start < 0) return;
    // Null for an empty menu; insertActions() then appends the items, and no separator is needed.
    QAction* before = menu.actions().value(0);
    QList<QAction*> items;
    QStringList suggestions = m_speller->suggest(found.word);
    if (suggestions.size() > 8) suggestions.resize(8);
    for (const QString& s : suggestions) {
        // A doubled & shows as a plain one instead of marking a shortcut letter. The replacement
        // uses the unchanged s.
        auto* a = new QAction(QString(s).replace(u'&', QStringLiteral("&&")), &menu);
        a->setObjectName(QStringLiteral("spellSuggestion"));
        connect(a, &QAction::triggered, this, [this, found, s] { replace(found, s); });
        items << a;
    }
    if (suggestions.isEmpty()) {
        auto* none = new QAction(QStringLiteral("No Suggestions"), &menu);
        none->setObjectName(QStringLiteral("spellNoSuggestions"));
        none->setEnabled(false);
        items << none;
    }
    auto* add = new QAction(QStringLiteral("Add to Dictionary"), &menu);
    add->setObjectName(QStringLiteral("spellAdd"));
    connect(add, &QAction::triggered, this, [this, word = found.word] {
        platform::Speller::addUserWord(word);
        // Windows with checking off and nothing marked ignore the call.
        for (SpellCheck* check : everyCheck())
            check->schedule();
    });
    auto* ignore = new QAction(QStringLiteral("Ignore"), &menu);
    ignore->setObjectName(QStringLiteral("spellIgnore"));
    connect(ignore, &QAction::triggered, this, [this, word = found.word] {
        // Kept in this object alone, so other windows go on marking the word.
        m_ignored.insert(word);
        schedule();
    });
    items << add << ignore;
    menu.insertActions(before, items);
    if (before) menu.insertSeparator(before);
}

bool SpellCheck::eventFilter(QObject* watched, QEvent* event) {
    // A taller viewport shows more lines without any scroll signal. The event is only watched and
    // goes on to the viewport.
    if (event->type() == QEvent::Resize) schedule();
    return QObject::eventFilter(watched, event);
}

} // namespace editor
