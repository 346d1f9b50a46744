#include "editor/Folding.h"

#include "editor/EditingKeys.h"
#include "editor/MainWindowHost.h"
#include "editor/MarkupIndex.h"
#include "editor/frmDocument.h"
#include "platform/LineNumberArea.h"
#include "platform/RichTextBox.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>

namespace editor {

using Kind = MarkupIndex::Kind;

Folding::Folding(platform::RichTextBox& text, platform::LineNumberArea& gutter, MarkupIndex& index,
                 QObject* parent)
    : QObject(parent), m_text(text), m_index(index) {
    gutter.setFoldMarks(
        [this](int lineStart) {
            const auto stretch = foldableAt(lineStart);
            if (!stretch) return platform::LineNumberArea::NoMark;
            return m_text.isFolded(stretch->first) ? platform::LineNumberArea::Folded
                                                   : platform::LineNumberArea::Foldable;
        },
        [this](int lineStart) { toggleAt(lineStart); });
    m_text.installEventFilter(this);
}

int Folding::lineEnd(int position) const {
    const QTextBlock b = m_text.document()->findBlock(position);
    const QString t = b.text();
    const qsizetype i = t.indexOf(QChar(0x2028), position - b.position());
    return b.position() + int(i >= 0 ? i : t.size());
}

std::optional<std::pair<int, int>> Folding::stretchOf(size_t index) {
    const auto& items = m_index.items();
    const MarkupIndex::Item& item = items[index];
    int to = -1;
    if (item.kind == Kind::Comment) {
        to = item.end;
    } else if (item.kind == Kind::Open) {
        const std::optional<size_t> partner = m_index.partnerOf(index);
        if (!partner) return std::nullopt;
        to = items[*partner].end;
    } else {
        return std::nullopt;
    }
    if (to - 1 <= lineEnd(item.start)) return std::nullopt;
    return std::pair{item.start, to};
}

std::optional<std::pair<int, int>> Folding::foldableAt(int lineStart) {
    const int end = lineEnd(lineStart);
    const auto& items = m_index.items();
    // A tag that began on an earlier line and holds this line's start belongs to that line.
    for (size_t i = m_index.firstFrom(lineStart); i < items.size() && items[i].start < end; ++i) {
        // The first that starts here and ends on a later line: an element's own items come
        // before those of what it holds, so that one is the outermost.
        if (items[i].kind != Kind::Open && items[i].kind != Kind::Comment) continue;
        if (const auto s = stretchOf(i)) return s;
    }
    return std::nullopt;
}

void Folding::toggleAt(int lineStart) {
    const auto stretch = foldableAt(lineStart);
    if (!stretch) return;
    if (!m_text.unfold(stretch->first)) m_text.fold(stretch->first, stretch->second);
}

bool Folding::foldAtCaret() {
    // Walking back from the caret: a closing tag's element lies wholly before it and is passed
    // over; the first opening tag or comment whose stretch holds the caret is the innermost.
    const int caret = m_text.textCursor().position();
    const auto& items = m_index.items();
    size_t i = m_index.firstFrom(caret + 1);
    while (i-- > 0) {
        const MarkupIndex::Item& item = items[i];
        if (item.kind == Kind::Close) {
            if (const auto partner = m_index.partnerOf(i)) i = *partner;
            continue;
        }
        if (item.kind != Kind::Open && item.kind != Kind::Comment) continue;
        // One-line elements, and those ended before the caret, are passed over.
        const auto stretch = stretchOf(i);
        if (!stretch || stretch->second <= caret) continue;
        if (m_text.isFolded(stretch->first)) continue;
        return m_text.fold(stretch->first, stretch->second);
    }
    return false;
}

bool Folding::unfoldAtCaret() {
    const int caret = m_text.textCursor().position();
    std::optional<int> innermost;
    for (const auto& [from, to] : m_text.folds())
        if (from <= caret && caret <= to) innermost = from; // in order of start: the last wins
    return innermost && m_text.unfold(*innermost);
}

void Folding::foldAll() {
    const auto& items = m_index.items();
    std::vector<std::pair<int, int>> stretches;
    for (size_t i = 0; i < items.size(); ++i)
        if (const auto s = stretchOf(i)) stretches.push_back(*s);
    m_text.foldEach(stretches);
}

void Folding::unfoldAll() {
    m_text.unfoldAll();
}

bool Folding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_text && event->type() == QEvent::KeyPress) {
        // The keys come from the table Help > Keyboard Shortcuts lists (editor/EditingKeys.h).
        const auto* e = static_cast<QKeyEvent*>(event);
        if (IsEditingKey(EditingKeyId::FoldAtCaret, e)) {
            foldAtCaret();
            return true;
        }
        if (IsEditingKey(EditingKeyId::UnfoldAtCaret, e)) {
            unfoldAtCaret();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FoldAll(MainWindowHost& host) {
    if (frmDocument* doc = host.activeDocument()) doc->Folds->foldAll();
}

void UnfoldAll(MainWindowHost& host) {
    if (frmDocument* doc = host.activeDocument()) doc->Folds->unfoldAll();
}

} // namespace editor
