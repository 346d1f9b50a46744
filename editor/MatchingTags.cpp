#include "editor/MatchingTags.h"

#include "colour/ColorCode.h"
#include "editor/MainWindowHost.h"
#include "editor/MarkupIndex.h"
#include "editor/frmDocument.h"
#include "platform/KeyCodes.h"
#include "platform/RichTextBox.h"

#include <QTextDocument>

namespace editor {

namespace {

constexpr int KeyDelete = 46;

// The highlight of a matched tag: a pale background, readable under every colour of the text.
QTextEdit::ExtraSelection highlight(QTextDocument* doc, const MarkupIndex::Item& item) {
    QTextEdit::ExtraSelection s;
    s.cursor = QTextCursor(doc);
    s.cursor.setPosition(item.start);
    s.cursor.setPosition(item.end, QTextCursor::KeepAnchor);
    s.format.setBackground(QColor(0xd7, 0xe9, 0xff));
    return s;
}

bool isTagKind(MarkupIndex::Kind k) {
    return k == MarkupIndex::Kind::Open || k == MarkupIndex::Kind::Close;
}

// Whether a "<" with no ">" after it lies shortly before the position: the caret may be in a
// tag. Spares building the index while the caret moves through text.
bool mayBeInTag(const QTextDocument* doc, int position) {
    constexpr int Reach = 4096;
    int seen = 0;
    for (QTextBlock b = doc->findBlock(position); b.isValid() && seen < Reach; b = b.previous()) {
        const QString t = b.text();
        const int from = b.contains(position) ? position - b.position() : int(t.size());
        for (int i = std::min(from, int(t.size())) - 1; i >= 0; --i) {
            if (t.at(i) == u'>') return false;
            if (t.at(i) == u'<') return true;
        }
        seen += int(t.size()) + 1;
    }
    return false;
}

QString nameOf(const QTextDocument* doc, const MarkupIndex::Item& item) {
    QString name;
    for (int i = 0; i < item.nameLength; ++i)
        name += doc->characterAt(item.nameStart + i);
    return name;
}

} // namespace

MatchingTags::MatchingTags(platform::RichTextBox& text, MarkupIndex& index, QObject* parent)
    : QObject(parent), m_text(text), m_index(index) {
    connect(&m_text, &QPlainTextEdit::cursorPositionChanged, this, &MatchingTags::refresh);
}

std::optional<std::pair<size_t, size_t>> MatchingTags::pairAtCaret() {
    if (m_text.coloring()) return std::nullopt;
    const int caret = m_text.textCursor().position();
    // The caret just before a tag's "<" counts as in it (where Go to Matching Tag leaves it).
    if (!mayBeInTag(m_text.document(), caret) && m_text.document()->characterAt(caret) != u'<')
        return std::nullopt;
    const std::optional<size_t> at = m_index.itemAt(caret, true);
    if (!at || !isTagKind(m_index.items()[*at].kind)) return std::nullopt;
    const std::optional<size_t> partner = m_index.partnerOf(*at);
    if (!partner) return std::nullopt;
    return std::pair{*at, *partner};
}

void MatchingTags::refresh() {
    using Layer = platform::RichTextBox::MarkLayer;
    const auto pair = pairAtCaret();
    if (!pair) {
        if (!m_text.marks(Layer::Match).isEmpty()) m_text.setMarks(Layer::Match, {});
        return;
    }
    const auto& items = m_index.items();
    m_text.setMarks(Layer::Match, {highlight(m_text.document(), items[pair->first]),
                                   highlight(m_text.document(), items[pair->second])});
}

bool MatchingTags::goToPartner() {
    const auto pair = pairAtCaret();
    if (!pair) return false;
    QTextCursor c = m_text.textCursor();
    c.setPosition(m_index.items()[pair->second].start);
    m_text.setTextCursor(c);
    m_text.ensureCursorVisible();
    return true;
}

void MatchingTags::keyDown(int& keyCode, int shift) {
    using namespace platform;
    m_pending.reset();
    if (shift & (CtrlMask | AltMask) || m_text.isReadOnly()) return;
    const QTextCursor caret = m_text.textCursor();
    if (caret.hasSelection()) return;
    const int at = caret.position();
    if (!mayBeInTag(m_text.document(), at) && m_text.document()->characterAt(at) != u'<') return;
    // The caret at the "<" or "</" that starts a name counts as in it only for what it types.
    const std::optional<size_t> index = m_index.itemAt(at, true);
    if (!index) return;
    const MarkupIndex::Item item = m_index.items()[*index];
    if (!isTagKind(item.kind)) return;
    const int nameEnd = item.nameStart + item.nameLength;
    const bool back = keyCode == vbKeyBack, del = keyCode == KeyDelete;
    if (at < item.nameStart || at > nameEnd || (back && at == item.nameStart) ||
        (del && at == nameEnd))
        return;
    const std::optional<size_t> partner = m_index.partnerOf(*index);
    if (!partner) return;
    const MarkupIndex::Item& other = m_index.items()[*partner];
    QTextDocument* doc = m_text.document();
    Pending p{QTextCursor(doc), QTextCursor(doc), QTextCursor(doc), nameOf(doc, item)};
    p.tag.setPosition(item.start);
    p.partnerFrom.setPosition(other.nameStart);
    p.partnerTo.setPosition(other.nameStart + other.nameLength);
    m_pending = p;
    if (back || del) {
        // The control's own removal would be a step the rename cannot join.
        const int from = back ? at - 1 : at;
        m_text.setSelStart(m_text.toOffset(from));
        m_text.setSelLength(1);
        m_text.setSelText(QString());
        keyCode = 0;
    }
}

void MatchingTags::keyPress(int& keyAscii) {
    if (!m_pending) return;
    // Only a character of a name renames; any other (a space, ">") goes in as typed.
    const QChar c{char16_t(keyAscii)};
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u':' && c != u'_' &&
        c != u'.') {
        m_pending.reset();
        return;
    }
    m_text.setSelText(QString(QChar(char16_t(keyAscii))));
    m_text.ensureCursorVisible();
    keyAscii = 0;
}

void MatchingTags::keyDone() {
    if (!m_pending) return;
    const Pending p = *m_pending;
    m_pending.reset();
    const std::optional<size_t> index = m_index.itemAt(p.tag.position(), true);
    if (!index) return;
    const MarkupIndex::Item& item = m_index.items()[*index];
    if (!isTagKind(item.kind) || item.start != p.tag.position() || item.nameLength == 0) return;
    QTextDocument* doc = m_text.document();
    const QString name = nameOf(doc, item);
    // Only a key that changed the name renames (arrows pass through names too).
    if (name == p.name) return;
    m_text.replaceInAction(p.partnerFrom.position(), p.partnerTo.position(), name,
                           ColorCode::TagColor.toInt());
    refresh();
}

void GoToMatchingTag(MainWindowHost& host) {
    if (frmDocument* doc = host.activeDocument()) doc->Matching->goToPartner();
}

} // namespace editor
