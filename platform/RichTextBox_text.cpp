// The rich text control's text going in and out: a new text packed into blocks, text inserted
// with its breaks marked, and reading, searching and loading in CR LF offsets (over the model in
// platform/TextContent.h).

#include "platform/RichTextBox.h"

#include "platform/LineJoins.h"
#include "platform/LongLines.h"
#include "platform/Rtf.h"
#include "platform/TextCodec.h"

#include <private/qtextengine_p.h>

#include <QFile>
#include <QTextDocument>
#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

namespace platform {

namespace {

constexpr char16_t CrLfKind = RichTextBox::CrLfKind;

// The characters that end a line on their own: a lone LF or CR, and those QTextDocument turns
// into a paragraph break when they are inserted.
constexpr char16_t SingleBreaks[] = {u'\n', u'\r', 0x2029, 0xfdd0, 0xfdd1};

bool isBreakChar(char16_t c) {
    return c <= u'\r' ? c == u'\n' || c == u'\r' : c == 0x2029 || c == 0xfdd0 || c == 0xfdd1;
}

// Text split into the document's lines: "\n" for every break, with the kind of each break, and
// where the text holds U+2028 as a character.
struct Lines {
    QString text;
    std::vector<char16_t> kinds;
    std::vector<int> literals;
};

Lines toLines(const QString& in) {
    Lines out;
    const qsizetype n = in.size();
    out.text = QString(n, Qt::Uninitialized);
    const char16_t* s = reinterpret_cast<const char16_t*>(in.constData());
    char16_t* o = reinterpret_cast<char16_t*>(out.text.data());
    qsizetype w = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (!isBreakChar(c)) {
            if (c == RichTextBox::PackedBreak) out.literals.push_back(int(w));
            o[w++] = c;
            continue;
        }
        o[w++] = u'\n';
        if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n') {
            out.kinds.push_back(CrLfKind);
            ++i;
        } else {
            out.kinds.push_back(c);
        }
    }
    out.text.truncate(w);
    return out;
}

// Joins short lines into blocks: a break of the base kind between lines of one block becomes a
// packed break. `kinds` is left with the kinds of the breaks between blocks; the result holds the
// packed breaks of each block.
std::vector<int> packLines(Lines& lines, char16_t base) {
    std::vector<int> packed(1, 0);
    char16_t* t = reinterpret_cast<char16_t*>(lines.text.data());
    const qsizetype size = lines.text.size();
    std::vector<char16_t> kinds;
    kinds.reserve(lines.kinds.size() / 2 + 1);
    qsizetype i = 0, blockStart = 0;
    int inBlock = 1;
    while (i < size && t[i] != u'\n')
        ++i;
    for (const char16_t kind : lines.kinds) {
        // The break at i; the line after it runs to the next one.
        qsizetype next = i + 1;
        while (next < size && t[next] != u'\n')
            ++next;
        if (kind == base && inBlock < RichTextBox::PackedLines &&
            next - blockStart <= RichTextBox::PackedCharacters) {
            t[i] = RichTextBox::PackedBreak;
            ++packed.back();
            ++inBlock;
        } else {
            kinds.push_back(kind);
            packed.push_back(0);
            blockStart = i + 1;
            inBlock = 1;
        }
        i = next;
    }
    lines.kinds = std::move(kinds);
    return packed;
}

} // namespace

void RichTextBox::onContentsChange(int position, int removed, int added) {
    if (m_applyingFormats || (m_preediting && removed == added)) return;
    // Before the layout lays the changed lines out, which it does next.
    if (!m_resetting) checkLongLines(position, added);
    m_text.invalidateCaches();
    keepLongLayouts(position, added);
    if (!m_resetting) updateColors(position, removed, added);
    if (m_text.prefixValid) m_text.patchBreakTable(position, added);
    if (m_text.packedValid && !m_resetting) m_text.patchPackedTable(position, added);
    if (!m_resetting && !m_historyMove && !m_mending && !m_folding) {
        // Where the action's edits began and ended, for mendBreakPairs.
        if (m_mendFrom < 0) {
            m_mendFrom = position;
            m_mendTo = position + added;
        } else {
            m_mendFrom = std::min(m_mendFrom, position);
            m_mendTo = std::max(m_mendTo + added - removed, position + added);
        }
    }
    if (!m_folds.empty() && !m_folding) openTouchedFolds(position, added);
    if (!m_resetting && !m_folding) noteTextChange();
}

void RichTextBox::keepLongLayouts(int position, int added) {
    const QTextDocument* d = document();
    const int end = d->characterCount() - 1;
    const QTextBlock last = d->findBlock(std::clamp(position + added, 0, end));
    for (QTextBlock b = d->findBlock(std::clamp(position, 0, end)); b.isValid(); b = b.next()) {
        if (b.length() > KeptLayoutLength) b.layout()->setCacheEnabled(true);
        if (b == last) break;
    }
}

void RichTextBox::keepShaped(const QTextBlock& b) {
    if (!b.isValid() || !b.layout()) return;
    if (!m_shaped.isNull() && m_shaped.document() == document()) {
        const QTextBlock old = m_shaped.block();
        if (old == b) return;
        if (old.isValid() && old.length() <= KeptLayoutLength && old.layout()) {
            old.layout()->setCacheEnabled(false);
            old.layout()->engine()->invalidate();
        }
    }
    b.layout()->setCacheEnabled(true);
    m_shaped = QTextCursor(b);
}

void RichTextBox::fitWrapping(bool anywhere) {
    m_wrapAnywhere = anywhere;
    const QTextOption::WrapMode mode =
        anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode) setWordWrapMode(mode);
}

void RichTextBox::checkLongLines(int position, int added) {
    // An edit can only make such a stretch where it touched the text, and none was there before
    // (once there is one, the text wraps anywhere until another text is set): a stretch too
    // long is one that reaches into the edit, so only that much on either side of it is read.
    if (m_wrapAnywhere) return;
    const QTextDocument* d = document();
    const int end = d->characterCount() - 1;
    const QTextBlock last = d->findBlock(std::clamp(position + added, 0, end));
    constexpr int margin = LongestUnbreakable + 2;
    for (QTextBlock b = d->findBlock(std::clamp(position, 0, end)); b.isValid(); b = b.next()) {
        if (b.length() > LongestUnbreakable) {
            const QString line = b.text();
            const int from = std::max(0, position - b.position() - margin);
            const int to = std::min(int(line.size()), position + added - b.position() + margin);
            if (to - from > LongestUnbreakable &&
                hasUnbreakableRun(QStringView(line).mid(from, to - from))) {
                fitWrapping(true);
                return;
            }
        }
        if (b == last) break;
    }
}

void RichTextBox::setText(const QString& text) {
    // Inside a replacement the text it replaces is put aside first, for Undo.
    if (m_replaceDepth > 0 && !m_replaced) startReplacement();
    m_paint.clear();
    m_typingColor.reset();
    Lines lines = toLines(text);
    m_text.prefixValid = false;
    m_text.packedValid = false;
    m_resetting = true;
    // The most common kind goes unmarked; only the breaks of other kinds get a mark, outside
    // the undo history.
    qsizetype counts[std::size(SingleBreaks)] = {};
    for (char16_t kind : lines.kinds)
        if (kind != CrLfKind)
            ++counts[std::find(std::begin(SingleBreaks), std::end(SingleBreaks), kind) -
                     std::begin(SingleBreaks)];
    const qsizetype* most = std::max_element(std::begin(counts), std::end(counts));
    m_text.mayHaveOther = *most > 0;
    m_text.baseKind = *most * 2 > qsizetype(lines.kinds.size())
                          ? SingleBreaks[most - std::begin(counts)]
                          : CrLfKind;
    // What the new text's layout depends on is settled over no text at all: a change of the
    // wrapping width or mode lays out every line the document holds.
    m_comingLines = int(lines.kinds.size()) + 1;
    const bool unbreakable = hasUnbreakableRun(lines.text);
    // Very long lines go in in pieces, where the lines wrap (a joined line shows as one there).
    m_text.mayHaveJoins =
        lineWrapMode() != NoWrap && cutLongLines(lines.text, lines.kinds, lines.literals, JoinKind);
    if (m_text.mayHaveJoins) m_text.mayHaveOther = true;
    // Only breaks a key can type are packed: those are the ones an edit puts beside them.
    std::vector<int> packed =
        m_text.baseKind == CrLfKind || m_text.baseKind == u'\n' || m_text.baseKind == u'\r'
            ? packLines(lines, m_text.baseKind)
            : std::vector<int>(lines.kinds.size() + 1, 0);
    m_text.mayHaveLiteral = !lines.literals.empty();
    // The packed breaks of every block are known here: set for what asks while the text goes
    // in (the caret's line), and again after, in case something asked while the document was
    // empty. The literal U+2028 are not among them.
    std::vector<int> packedPrefix(1, 0);
    packedPrefix.reserve(packed.size() + 1);
    for (const int c : packed)
        packedPrefix.push_back(packedPrefix.back() + c);
    if (document()->characterCount() > 1) document()->clear();
    fitWrapping(unbreakable);
    emit textAboutToBeSet(m_comingLines);
    m_text.packedPrefix = packedPrefix;
    m_text.packedValid = true;
    document()->setPlainText(lines.text);
    m_comingLines = -1;
    m_resetting = false;
    m_text.prefixValid = false;
    if (m_text.mayHaveOther || m_text.mayHaveLiteral) {
        QTextDocument* d = document();
        const bool undo = d->isUndoRedoEnabled();
        d->setUndoRedoEnabled(false);
        m_applyingFormats = true;
        QTextCursor c(d);
        // One change for all the marks: the layout then only forgets the blocks between, where
        // a change of one block would lay each out at once.
        c.beginEditBlock();
        auto mark = [&c](int pos, const QTextCharFormat& f) {
            c.setPosition(pos);
            c.setPosition(pos + 1, QTextCursor::KeepAnchor);
            c.setCharFormat(f);
        };
        if (m_text.mayHaveOther) {
            QTextBlock b = d->begin();
            for (char16_t kind : lines.kinds) {
                if (kind != m_text.baseKind) {
                    QTextCharFormat f;
                    m_text.markKind(f, kind);
                    mark(b.position() + b.length() - 1, f);
                }
                b = b.next();
            }
        }
        QTextCharFormat literal;
        literal.setProperty(LiteralProperty, true);
        for (const int pos : lines.literals)
            mark(pos, literal);
        c.endEditBlock();
        m_applyingFormats = false;
        d->setUndoRedoEnabled(undo);
    }
    m_text.invalidateCaches();
    m_text.packedPrefix = std::move(packedPrefix);
    m_text.packedValid = int(m_text.packedPrefix.size()) == document()->blockCount() + 1;
    if (m_text.mayHaveOther) {
        // The kind of every break is known here; asking the document for it costs a search per
        // line. Entry n counts the CR LF breaks before block n; the last block has no break.
        m_text.crlfPrefix.assign(1, 0);
        m_text.crlfPrefix.reserve(lines.kinds.size() + 2);
        m_text.joinPrefix.assign(1, 0);
        m_text.joinPrefix.reserve(lines.kinds.size() + 2);
        for (char16_t kind : lines.kinds) {
            m_text.crlfPrefix.push_back(m_text.crlfPrefix.back() + (kind == CrLfKind) -
                                        (kind == JoinKind));
            m_text.joinPrefix.push_back(m_text.joinPrefix.back() + (kind == JoinKind));
        }
        m_text.crlfPrefix.push_back(m_text.crlfPrefix.back());
        m_text.joinPrefix.push_back(m_text.joinPrefix.back());
        m_text.breakKinds = std::move(lines.kinds);
        m_text.breakKinds.push_back(CrLfKind);
        const int blocks = document()->blockCount();
        m_text.prefixValid = int(m_text.crlfPrefix.size()) == blocks + 1 &&
                             int(m_text.joinPrefix.size()) == blocks + 1 &&
                             int(m_text.breakKinds.size()) == blocks;
    }
    resetColors();
    if (coloring()) {
        m_vStart = 0;
        m_vLength = 0;
    }
    // Set outside a replacement, the text starts afresh; inside one, it is the replacement's.
    resetHistory(!m_replaced);
    emit textEdited();
}

void RichTextBox::insertConverted(QTextCursor& c, const QString& text, QTextCharFormat format) {
    format.clearProperty(BreakKindProperty);
    format.clearProperty(LiteralProperty);
    Lines lines = toLines(text);
    // A very long line goes in in pieces, as in a new text.
    if (text.size() > JoinedLineLength && lineWrapMode() != NoWrap &&
        cutLongLines(lines.text, lines.kinds, lines.literals, JoinKind))
        m_text.mayHaveJoins = true;
    // A U+2028 of the text goes in as a character, marked so; before the edit, whose signals
    // count packed breaks.
    QTextCharFormat literal = format;
    if (!lines.literals.empty()) {
        m_text.mayHaveLiteral = true;
        literal.setProperty(LiteralProperty, true);
    }
    auto insert = [&](QStringView piece) {
        qsizetype from = 0;
        for (qsizetype at; (at = piece.indexOf(QChar(PackedBreak), from)) >= 0; from = at + 1) {
            if (at > from) c.insertText(piece.mid(from, at - from).toString(), format);
            c.insertText(QString(QChar(PackedBreak)), literal);
        }
        if (from < piece.size()) c.insertText(piece.mid(from).toString(), format);
    };
    if (lines.kinds.empty() && lines.literals.empty()) {
        c.insertText(lines.text, format);
        return;
    }
    // Before the edit: its signals can ask for offsets while it is under way.
    if (std::any_of(lines.kinds.begin(), lines.kinds.end(),
                    [](char16_t kind) { return kind != CrLfKind; }))
        m_text.noteOtherBreaks();
    c.beginEditBlock();
    if (c.hasSelection()) c.removeSelectedText();
    qsizetype from = 0;
    for (char16_t kind : lines.kinds) {
        const qsizetype at = lines.text.indexOf(u'\n', from);
        if (at > from) insert(QStringView(lines.text).mid(from, at - from));
        QTextCharFormat f = format;
        m_text.markKind(f, kind);
        c.insertBlock(c.blockFormat(), f);
        from = at + 1;
    }
    if (from < lines.text.size()) insert(QStringView(lines.text).mid(from));
    c.endEditBlock();
    m_text.invalidateCaches();
}

QChar RichTextBox::charAt(int offset) const {
    if (offset < 0 || offset >= m_text.textLength()) return {};
    const BlockInfo b = m_text.blockAtOffset(offset);
    const int col = offset - b.start;
    if (col < b.length) return document()->characterAt(b.docStart + col);
    if (b.breakWidth == 2) return col == b.length ? QChar(u'\r') : QChar(u'\n');
    return QChar(b.breakChar);
}

int RichTextBox::find(const QString& needle, int from) const {
    return findBefore(needle, from, std::numeric_limits<int>::max());
}

int RichTextBox::findBefore(const QString& needle, int from, int end) const {
    if (needle.isEmpty()) return -1;
    from = std::max(from, 0);
    end = std::min(end, m_text.textLength());
    if (from >= end) return -1;
    if (std::any_of(needle.begin(), needle.end(),
                    [](QChar c) { return isBreakChar(c.unicode()); })) {
        const int i = int(text().indexOf(needle, from));
        return i < end ? i : -1;
    }
    // A needle without line-break characters never spans a break: search line by line.
    BlockInfo b = m_text.blockAtOffset(from);
    int col = std::max(0, from - b.start);
    for (;;) {
        if (b.joined) {
            // A joined line's pieces are searched as one: its offsets run on over each join.
            const int start = b.start + col;
            QString line = m_text.blockText(b).mid(col).toString();
            while (b.joined && start + line.size() < end) {
                const BlockInfo next = m_text.nextLine(b);
                if (!next.block.isValid()) break;
                b = next;
                line += m_text.blockText(b);
            }
            const int i = int(line.indexOf(needle));
            if (i >= 0) return start + i < end ? start + i : -1;
            col = b.length; // the last piece read: the search goes on after it
            if (b.joined) return -1;
        }
        if (col < b.length) {
            const int i = int(m_text.blockText(b).indexOf(needle, col));
            if (i >= 0) return b.start + i < end ? b.start + i : -1;
        }
        if (b.last() || b.start + b.length + b.breakWidth >= end) return -1;
        b = m_text.nextLine(b);
        if (!b.block.isValid()) return -1;
        col = 0;
    }
}

QString RichTextBox::textRange(int from, int length) const {
    QString out;
    from = std::max(from, 0);
    const int end = std::min(from + std::max(length, 0), m_text.textLength());
    if (from >= end) return out;
    out.reserve(end - from);
    BlockInfo b = m_text.blockAtOffset(from);
    int pos = from;
    while (pos < end) {
        const int col = pos - b.start;
        if (col < b.length) {
            const int take = std::min(b.length - col, end - pos);
            out += m_text.blockText(b).mid(col, take);
            pos += take;
            continue;
        }
        if (b.joined) { // reads as nothing
            b = m_text.nextLine(b);
            if (!b.block.isValid()) break;
            continue;
        }
        if (col == b.length && b.breakWidth == 2) {
            out += u'\r';
            ++pos;
            continue;
        }
        out += b.breakWidth == 2 ? u'\n' : b.breakChar;
        ++pos;
        b = m_text.nextLine(b);
        if (!b.block.isValid()) break;
    }
    return out;
}

bool RichTextBox::loadFile(const QString& path, QString* error, TextEncoding* encoding) {
    QByteArray bytes;
    if (!readFileBytes(path, &bytes, error)) return false;
    if (!isRtf(bytes)) {
        DecodedText decoded = decodeText(bytes);
        setText(decoded.text);
        if (encoding) *encoding = decoded.encoding;
        return true;
    }
    if (encoding) *encoding = TextEncoding::utf8();
    // A rich-text file comes in as its text in its colours, which are part of the load and
    // not a step of the (new) undo history.
    const RtfText rich = readRtf(bytes);
    setText(rich.text);
    if (!rich.colors.empty()) {
        std::vector<ColorStore::Run> runs;
        for (const RtfText::Run& r : rich.colors)
            runs.push_back({r.from, r.to, r.color});
        int line = 0, lineStart = 0;
        const std::vector<ColorStore::Run> doc = toDocRuns(runs, &line, &lineStart);
        const bool undo = document()->isUndoRedoEnabled();
        document()->setUndoRedoEnabled(false);
        paintRuns(doc, line, lineStart);
        document()->setUndoRedoEnabled(undo);
    }
    return true;
}

} // namespace platform
