// The rich text control's history: undo and redo across whole-text replacements, and whether the
// text has changes that are not saved.
//
// A whole-text command (opening a file into the window, Replace All) puts its text into a fresh
// document and keeps the one it replaces, with its colours and its own undo stack, so that one
// Undo brings it back as it was and Redo takes the replacement forward again. Setting the text in
// a document that keeps its undo history would record every line as an edit, and undoing it would
// cost as much as building it.

#include "platform/RichTextBox.h"

#include "platform/PlainLayout.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>

namespace platform {

namespace {
// Texts kept for Undo past replacements: a few, and of a size memory can hold; the latest is
// always kept, however long.
constexpr size_t KeptReplacements = 8;
constexpr qint64 KeptCharacters = 16 * 1024 * 1024;
// A saved mark no text ever has: marks are taken from 1 upwards.
constexpr quint64 NeverSaved = ~quint64(0);
// Drops kept texts, with the documents they own.
template <typename Kept> void dropKept(Kept& kept) {
    for (const auto& c : kept)
        delete c->doc;
    kept.clear();
}

} // namespace

QTextDocument* RichTextBox::newDocument() {
    auto* doc = new QTextDocument(this);
    doc->setDocumentLayout(newLayout(doc));
    if (const QTextDocument* current = document()) {
        doc->setDefaultFont(current->defaultFont());
        doc->setDefaultTextOption(current->defaultTextOption());
        doc->setDocumentMargin(current->documentMargin());
    }
    return doc;
}

void RichTextBox::connectDocument(QTextDocument* doc) {
    connect(doc, &QTextDocument::contentsChange, this, &RichTextBox::onContentsChange);
    connect(doc, &QTextDocument::undoCommandAdded, this, &RichTextBox::onUndoCommandAdded);
}

void RichTextBox::exchangeContent(Content& c) {
    // Folds belong to the text on show; one put aside keeps all its lines shown.
    unfoldAll();
    QTextDocument* was = document();
    QVariant data = saveContentData ? saveContentData() : QVariant();
    const QTextCursor cursor = textCursor();
    const int anchor = cursor.anchor(), position = cursor.position();
    const int scroll = verticalScrollBar()->value();

    // The text goes whole, and what the control keeps with it but is not the text. A text put
    // aside keeps no caches.
    m_text.invalidateCaches();
    std::swap(m_text, static_cast<TextContent&>(c));
    const bool anywhere = c.wrapAnywhere;
    c.wrapAnywhere = m_wrapAnywhere;
    m_steps.swap(c.steps);
    std::swap(m_base, c.base);
    m_text.colors.forgetShown();
    m_text.invalidateCaches();
    endAction();
    m_typingRun.reset();
    m_typingColor.reset();
    m_paint.clear();

    m_exchanging = true;
    disconnect(was, nullptr, this, nullptr);
    QTextDocument* next = m_text.doc;
    if (anywhere != m_wrapAnywhere) {
        // The control gives its mode to the text it is given; it changes over a blank one, so
        // that neither text is laid out in the other's mode.
        if (!m_blank) {
            m_blank = new QTextDocument(this);
            m_blank->setDocumentLayout(new QPlainTextDocumentLayout(m_blank));
        }
        setDocument(m_blank);
        fitWrapping(anywhere);
    }
    setDocument(next);
    connectDocument(next);
    QTextCursor restored(next);
    const int end = next->characterCount() - 1;
    restored.setPosition(std::clamp(c.anchor, 0, end));
    restored.setPosition(std::clamp(c.position, 0, end), QTextCursor::KeepAnchor);
    setTextCursor(restored);
    verticalScrollBar()->setValue(c.scroll);
    c.anchor = anchor;
    c.position = position;
    c.scroll = scroll;
    m_exchanging = false;
    // A text put aside just now has no data yet: the holder keeps what it has for the new one.
    if (c.data.isValid() && restoreContentData) restoreContentData(c.data);
    c.data = std::move(data);

    m_lastAnchor = -1; // the next caret report goes out whatever it is
    viewport()->update();
}

void RichTextBox::startReplacement() {
    auto kept = std::make_unique<Content>();
    kept->doc = newDocument();
    exchangeContent(*kept);
    // The replaced text's own redo steps would come back before this replacement: they go.
    kept->doc->clearUndoRedoStacks(QTextDocument::RedoStack);
    m_before.push_back(std::move(kept));
    qint64 characters = 0;
    for (const std::unique_ptr<Content>& c : m_before)
        characters += c->doc->characterCount();
    while (m_before.size() > 1 &&
           (m_before.size() > KeptReplacements || characters > KeptCharacters)) {
        characters -= m_before.front()->doc->characterCount();
        delete m_before.front()->doc;
        m_before.erase(m_before.begin());
    }
    dropKept(m_after);
    // The replacement, its colouring included, is one step: the one Undo takes back.
    document()->setUndoRedoEnabled(false);
    m_replaced = true;
}

void RichTextBox::beginReplace() {
    if (m_replaceDepth++ == 0) m_replaced = false;
}

void RichTextBox::endReplace() {
    if (m_replaceDepth == 0 || --m_replaceDepth > 0) return;
    if (!m_replaced) return;
    m_replaced = false;
    document()->setUndoRedoEnabled(true);
    m_steps.clear();
    updateModified();
}

void RichTextBox::resetHistory(bool unmodified) {
    endAction();
    m_steps.clear();
    m_base = m_nextId++;
    if (unmodified) {
        m_savedMark = m_base;
        dropKept(m_before);
        dropKept(m_after);
    }
    updateModified();
}

void RichTextBox::undo() {
    if (coloring()) return;
    endAction();
    m_typingRun.reset();
    m_historyMove = true;
    if (document()->isUndoAvailable()) {
        m_historyDirection = -1;
        do {
            m_linked = false;
            QPlainTextEdit::undo();
        } while (m_linked && document()->isUndoAvailable());
    } else if (!m_before.empty()) {
        std::unique_ptr<Content> c = std::move(m_before.back());
        m_before.pop_back();
        exchangeContent(*c);
        m_after.push_back(std::move(c));
        emit textEdited();
    }
    m_historyMove = false;
    m_historyDirection = 0;
    showColors();
    updateModified();
}

void RichTextBox::redo() {
    if (coloring()) return;
    endAction();
    m_typingRun.reset();
    m_historyMove = true;
    if (document()->isRedoAvailable()) {
        m_historyDirection = 1;
        do {
            m_linked = false;
            QPlainTextEdit::redo();
        } while (m_linked && document()->isRedoAvailable());
    } else if (!m_after.empty()) {
        std::unique_ptr<Content> c = std::move(m_after.back());
        m_after.pop_back();
        exchangeContent(*c);
        m_before.push_back(std::move(c));
        emit textEdited();
    }
    m_historyMove = false;
    m_historyDirection = 0;
    showColors();
    updateModified();
}

bool RichTextBox::isUndoAvailable() const {
    return document()->isUndoAvailable() || !m_before.empty();
}

bool RichTextBox::isRedoAvailable() const {
    return document()->isRedoAvailable() || !m_after.empty();
}

void RichTextBox::onUndoCommandAdded() {
    // A step taken further is announced again; it stays the step it was.
    if (m_joining) return;
    // A new step on top of the stack: Qt dropped the steps above it.
    const int top = document()->availableUndoSteps();
    m_steps.resize(std::clamp(top - 1, 0, int(m_steps.size())), Step{0, false});
    m_steps.push_back({m_nextId++, false});
    ++m_newSteps;
    if (!m_historyMove) dropKept(m_after);
}

void RichTextBox::boundHistory() {
    // Measuring the history walks it: it is done once a batch of new steps has gathered.
    if (m_newSteps <= m_undoLimit / 4 || coloring() || m_replaceDepth > 0 || m_historyMove ||
        m_exchanging)
        return;
    m_newSteps = 0;
    const int cut = dropOldestUndoSteps(document(), m_undoLimit, undoTieOf);
    if (cut == 0) return;
    // The steps' marks go with them; the text as the oldest kept step found it is the new base.
    const auto dropped = m_steps.begin() + std::min(cut, int(m_steps.size()));
    for (auto it = m_steps.begin(); it != dropped; ++it)
        if (it->text) m_base = it->id;
    m_steps.erase(m_steps.begin(), dropped);
    // The texts replacements put aside lay below the dropped steps.
    dropKept(m_before);
    updateModified();
}

void RichTextBox::noteTextChange() {
    if (!m_historyMove) {
        // An edit: it belongs to the step on top, which may have taken it in without a new step.
        const int top = document()->availableUndoSteps();
        if (top > 0) {
            if (int(m_steps.size()) > top) m_steps.resize(top);
            while (int(m_steps.size()) < top)
                m_steps.push_back({m_nextId++, false});
            m_steps[top - 1].text = true;
        }
        dropKept(m_after);
    }
    emit textEdited();
    updateModified();
}

quint64 RichTextBox::currentMark() const {
    // The latest step below the top of the stack that changed the text; colour steps do not.
    const int top = std::min(document()->availableUndoSteps(), int(m_steps.size()));
    for (int i = top - 1; i >= 0; --i)
        if (m_steps[i].text) return m_steps[i].id;
    return m_base;
}

bool RichTextBox::isTextModified() const {
    return currentMark() != m_savedMark;
}

void RichTextBox::setTextUnmodified() {
    m_savedMark = currentMark();
    updateModified();
}

void RichTextBox::setTextModified() {
    m_savedMark = NeverSaved;
    updateModified();
}

void RichTextBox::startHistory() {
    document()->clearUndoRedoStacks();
    resetHistory(true);
}

void RichTextBox::updateModified() {
    const bool modified = isTextModified();
    if (modified == m_modified) return;
    m_modified = modified;
    emit textModifiedChanged(modified);
}

void RichTextBox::openMenuAtCaret() {
    if (!m_menuKeyPending) return;
    m_menuKeyPending = false;
    const QPoint at = cursorRect().center();
    QContextMenuEvent e(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
    contextMenuEvent(&e);
}

void RichTextBox::contextMenuEvent(QContextMenuEvent* e) {
    if (e->reason() == QContextMenuEvent::Keyboard) m_menuKeyPending = false;
    // The menu's Undo and Redo are the control's own, across replacements too.
    std::unique_ptr<QMenu> menu(createStandardContextMenu(e->pos()));
    for (QAction* a : menu->actions()) {
        if (a->objectName() == QLatin1String("edit-undo")) {
            a->disconnect();
            a->setEnabled(isUndoAvailable() && !isReadOnly());
            connect(a, &QAction::triggered, this, &RichTextBox::undo);
        } else if (a->objectName() == QLatin1String("edit-redo")) {
            a->disconnect();
            a->setEnabled(isRedoAvailable() && !isReadOnly());
            connect(a, &QAction::triggered, this, &RichTextBox::redo);
        }
    }
    if (onContextMenu)
        onContextMenu(*menu, e->reason() == QContextMenuEvent::Keyboard
                                 ? textCursor().position()
                                 : cursorForPosition(e->pos()).position());
    menu->exec(e->globalPos());
}

} // namespace platform
