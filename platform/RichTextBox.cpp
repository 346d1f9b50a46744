#include "platform/RichTextBox.h"

#include "platform/PlainLayout.h"
#include "platform/SteadyScrollBar.h"

#include "platform/KeyCodes.h"
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextDocument>
#include <algorithm>
#include <utility>

namespace platform {

namespace {

QString breakText(char16_t kind) {
    return kind == RichTextBox::CrLfKind ? QStringLiteral("\r\n") : QString(QChar(kind));
}

} // namespace

RichTextBox::RichTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A scroll bar that comes and goes with the wrapping can make a narrow control relayout
    // forever; keep the vertical one and never need the horizontal one.
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Opaque, so that a repaint of the text does not first repaint the widgets under the control.
    setAutoFillBackground(true);
    // A document of the control's own, which a replacement can put aside and bring back.
    QTextDocument* doc = newDocument();
    m_text.doc = doc;
    setDocument(doc);
    connectDocument(doc);
    resetColors();
    resetHistory(true);
    // The control reports each change of caret or selection once.
    auto notify = [this] {
        if (m_exchanging) return;
        const QTextCursor c = textCursor();
        if (c.anchor() == m_lastAnchor && c.position() == m_lastPosition) return;
        m_lastAnchor = c.anchor();
        m_lastPosition = c.position();
        m_typingColor.reset();
        if (!coloring() && onSelChange) onSelChange();
    };
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, notify);
    connect(this, &QPlainTextEdit::selectionChanged, this, notify);
}

// ---- selection ------------------------------------------------------------------------------

int RichTextBox::selStart() const {
    if (coloring()) return m_vStart;
    return m_text.toOffset(textCursor().selectionStart());
}

int RichTextBox::selLength() const {
    if (coloring()) return m_vLength;
    const QTextCursor c = textCursor();
    return m_text.toOffset(c.selectionEnd()) - m_text.toOffset(c.selectionStart());
}

int RichTextBox::wholeCharacter(int docPosition, bool forward) const {
    // A position between the halves of a surrogate pair moves to the pair's end or start, so
    // that no edit splits the character.
    const QTextDocument* d = document();
    if (docPosition <= 0 || docPosition >= d->characterCount() - 1) return docPosition;
    if (!d->characterAt(docPosition).isLowSurrogate() ||
        !d->characterAt(docPosition - 1).isHighSurrogate())
        return docPosition;
    return forward ? docPosition + 1 : docPosition - 1;
}

void RichTextBox::applySelection(int start, int length) {
    QTextCursor c(document());
    c.setPosition(wholeCharacter(m_text.toDocPosition(start), false));
    if (length > 0)
        c.setPosition(wholeCharacter(m_text.toDocPosition(start + length), true),
                      QTextCursor::KeepAnchor);
    const QTextCursor cur = textCursor();
    if (cur.anchor() == c.anchor() && cur.position() == c.position()) return;
    setTextCursor(c);
}

void RichTextBox::setSelStart(int offset) {
    offset = std::clamp(offset, 0, m_text.textLength());
    if (coloring()) {
        m_vStart = offset;
        m_vLength = 0;
        return;
    }
    QTextCursor c(document());
    c.setPosition(wholeCharacter(m_text.toDocPosition(offset), false));
    setTextCursor(c);
    m_typingColor.reset();
}

void RichTextBox::setSelLength(int length) {
    const int start = selStart();
    length = std::clamp(length, 0, m_text.textLength() - start);
    if (coloring()) {
        m_vLength = length;
        return;
    }
    QTextCursor c(document());
    c.setPosition(wholeCharacter(m_text.toDocPosition(start), false));
    c.setPosition(wholeCharacter(m_text.toDocPosition(start + length), true),
                  QTextCursor::KeepAnchor);
    setTextCursor(c);
    m_typingColor.reset();
}

QString RichTextBox::selText() const {
    return textRange(selStart(), selLength());
}

void RichTextBox::setSelText(const QString& text) {
    // Nothing put in place of nothing changes nothing, the typing colour included.
    if (text.isEmpty() && selLength() == 0) return;
    if (coloring()) {
        flushPaint();
        applySelection(m_vStart, m_vLength);
    }
    QTextCursor c = textCursor();
    m_insertColor = c.hasSelection() ? firstSelectedColor() : typingColor();
    const bool edit = c.hasSelection() || !text.isEmpty();
    if (edit) beginEdit(c);
    insertConverted(c, text, QTextCharFormat());
    if (edit) endEdit(c);
    m_insertColor.reset();
    setTextCursor(c);
    m_typingColor.reset();
    mendBreakPairs();
    if (coloring()) {
        m_vStart = m_text.toOffset(textCursor().position());
        m_vLength = 0;
    }
}

QString RichTextBox::lineBreakAt(int offset) const {
    const int pos = m_text.toDocPosition(offset);
    return breakText(m_text.breakKindAround(pos, pos));
}

void RichTextBox::pasteText(const QString& text) {
    const int start = selStart();
    const QString lineBreak = breakText(m_text.breakKindAround(
        m_text.toDocPosition(start), m_text.toDocPosition(start + selLength())));
    QString converted;
    converted.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            converted += lineBreak;
            if (i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
        } else if (c == u'\n') {
            converted += lineBreak;
        } else {
            converted += c;
        }
    }
    setSelText(converted);
}

void RichTextBox::setColoring(bool on) {
    if (on) {
        if (m_coloringDepth++ == 0) {
            m_vStart = m_text.toOffset(textCursor().selectionStart());
            m_vLength = m_text.toOffset(textCursor().selectionEnd()) - m_vStart;
            m_paint.clear();
            m_passEdited = false;
        }
        return;
    }
    if (m_coloringDepth == 0) return;
    if (m_coloringDepth == 1) {
        flushPaint();
        m_coloringDepth = 0;
        applySelection(m_vStart, m_vLength);
        return;
    }
    --m_coloringDepth;
}

void RichTextBox::setControlFocus() {
    if (isVisible() && isEnabled()) setFocus(Qt::OtherFocusReason);
}

// ---- wrapping -------------------------------------------------------------------------------

void RichTextBox::setRightMargin(int twips) {
    m_rightMarginTwips = twips;
    applyWrapMargin();
}

void RichTextBox::setLeftMargin(int pixels) {
    m_leftMargin = std::max(0, pixels);
    applyWrapMargin();
}

void RichTextBox::applyWrapMargin() {
    // Changing the margins resizes the viewport and can come back here; apply each value once.
    if (m_applyingMargin) return;
    int pad = 0;
    if (m_rightMarginTwips > 0)
        pad = std::max(0, width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width() -
                              m_leftMargin - twips::toPixelsX(m_rightMarginTwips));
    const QMargins margins(m_leftMargin, 0, pad, 0);
    if (margins == viewportMargins()) return;
    m_applyingMargin = true;
    setViewportMargins(margins);
    m_applyingMargin = false;
}

void RichTextBox::resizeEvent(QResizeEvent* e) {
    QPlainTextEdit::resizeEvent(e);
    applyWrapMargin();
}

// ---- events ---------------------------------------------------------------------------------

std::optional<RichTextBox::Split> RichTextBox::splitPackedBlock(QTextCursor& c) {
    if (c.hasSelection()) return std::nullopt;
    const QTextBlock b = c.block();
    const int n = b.blockNumber(), at = b.position();
    const std::vector<int> seps = m_text.packedBreaks(b, n);
    if (seps.empty() || m_text.colors.lineCount() != document()->blockCount()) return std::nullopt;
    Split split{n, at, b.length(), m_text.colors.slice(n, at, at, at + b.length())};
    expectQuietSplit(b, seps);
    const int caret = c.position();
    c.beginEditBlock();
    QTextCursor u(document());
    for (auto it = seps.rbegin(); it != seps.rend(); ++it) {
        u.setPosition(at + *it);
        u.setPosition(at + *it + 1, QTextCursor::KeepAnchor);
        QTextCharFormat f = u.charFormat();
        f.clearProperty(BreakKindProperty); // the base kind, as the packed break was
        f.clearProperty(LiteralProperty);
        u.insertBlock(u.blockFormat(), f);
    }
    // Each break took the place of one character: the caret stays where it was, not after a
    // break put in at it.
    c.setPosition(caret);
    return split;
}

void RichTextBox::endSplit(QTextCursor& c, const Split& split, int at, int inserted) {
    // The step's one change covers the split and the key, all in the typed colour: what the
    // split only moved gets its colours back, past what the key put in.
    c.endEditBlock();
    std::vector<ColorStore::Run> runs;
    auto add = [&](int from, int to, int color) {
        if (from < to) runs.push_back({from, to, color});
    };
    for (size_t i = 0; i < split.spans.size(); ++i) {
        const int from = split.position + split.spans[i].start;
        const int to =
            split.position + (i + 1 < split.spans.size() ? split.spans[i + 1].start : split.length);
        const int color = split.spans[i].color;
        if (to <= at) {
            add(from, to, color);
        } else if (from >= at) {
            add(from + inserted, to + inserted, color);
        } else {
            add(from, at, color);
            add(at + inserted, to + inserted, color);
        }
    }
    m_text.colors.paint(split.block, split.position, runs);
    // The caret's line is laid out next (to show the caret): with its colours.
    formatLine(c.block());
    keepShaped(c.block());
}

void RichTextBox::expectQuietSplit(const QTextBlock& b, const std::vector<int>& seps) {
    // The lines keep their places, so only where the block was need be painted again; but with
    // the view's top inside the block, the view would have to move to the new blocks.
    const QTextLayout* layout = b.layout();
    if (!layout || layout->lineCount() == 0 || !b.isVisible()) return;
    const QTextBlock top = firstVisibleBlock();
    const QRectF area = blockBoundingGeometry(b);
    if (top.blockNumber() > b.blockNumber() ||
        (top == b && area.translated(contentOffset()).top() < 0))
        return;
    std::vector<int> counts(seps.size() + 1, 0);
    for (int i = 0; i < layout->lineCount(); ++i) {
        const int start = layout->lineAt(i).textStart();
        ++counts[std::lower_bound(seps.begin(), seps.end(), start) - seps.begin()];
    }
    if (std::find(counts.begin(), counts.end(), 0) != counts.end()) return;
    // The stand-in document shown while the wrapping changes has the toolkit's own layout.
    if (auto* plain = dynamic_cast<PlainLayout*>(document()->documentLayout()))
        plain->expectSplit(b.blockNumber(), std::move(counts), area);
}

void RichTextBox::insertTyped(const QString& chars) {
    QTextCursor c = textCursor();
    m_insertColor = c.hasSelection() ? firstSelectedColor() : typingColor();
    const int at = c.position();
    // A key whose own handler edited first (Shift+Enter's tag before its break) is one step
    // with that edit; any other key is an action of its own, which mending its breaks joins.
    bool join = m_actionOpen;
    const bool plain = chars.size() == 1 && chars != u"\r" && chars.at(0) != QChar(PackedBreak);
    // A character typed right after a run's last, which its colouring ended, goes on with it.
    const std::optional<TypingRun> run = std::exchange(m_typingRun, std::nullopt);
    const bool goesOn = !join && plain && run && !c.hasSelection() &&
                        c.position() == run->position &&
                        document()->availableUndoSteps() == run->top;
    // As the toolkit merges typing, a run's first character stays a step of its own and the
    // characters after it are one step.
    if (goesOn && run->joins) {
        m_actionOpen = true;
        m_actionTop = run->top;
        m_topColours = run->colours;
    }
    join = join || m_actionOpen || m_ownKeyStep;
    if (join) beginEdit(c);
    const std::optional<Split> split = splitPackedBlock(c);
    if (chars == u"\r") {
        // A typed break is of the kind the lines around it use, whatever the format it
        // inherits says, so that editing never mixes kinds into a file.
        const char16_t kind = m_text.breakKindAround(c.selectionStart(), c.selectionEnd());
        QTextCharFormat f = c.charFormat();
        if (kind != CrLfKind) m_text.noteOtherBreaks();
        m_text.markKind(f, kind);
        c.insertBlock(c.blockFormat(), f);
    } else if (chars.contains(QChar(PackedBreak))) {
        insertConverted(c, chars, c.charFormat());
    } else {
        c.insertText(chars);
    }
    if (split) endSplit(c, *split, at, c.position() - at);
    if (join)
        endEdit(c);
    else
        openAction();
    if (plain) m_typed = Typed{c.position(), bool(goesOn)};
    m_insertColor.reset();
    setTextCursor(c);
    mendBreakPairs();
    ensureCursorVisible();
}

void RichTextBox::keyPressEvent(QKeyEvent* e) {
    struct Done {
        std::function<void()>& f;
        ~Done() {
            if (f) f();
        }
    } done{onKeyDone};
    m_ownKeyStep = false;
    endAction();
    boundHistory();
    keepShaped(textCursor().block());
    int code = keyCodeOf(e);
    int shift = shiftStateOf(e->modifiers());
    // A modifier key going down counts as held in its own key-down.
    if (code == vbKeyShift)
        shift |= ShiftMask;
    else if (code == vbKeyControl)
        shift |= CtrlMask;
    else if (code == vbKeyMenu)
        shift |= AltMask;
    // Punctuation reports its character as its code, which can be a moving key's ('&' is Up's
    // 38): a handler that takes moving keys asks this.
    m_keyTypesText = !e->text().isEmpty() && e->text().at(0).isPrint() &&
                     !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (onKeyDown) onKeyDown(code, shift);
    m_keyTypesText = false;
    // The keyboard's context menu: Shift+F10, or the Menu key where the platform does not
    // already turn it into a menu of its own (it would come before the next turn).
    if (e->key() == Qt::Key_Menu ||
        (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier)) {
        e->accept();
        m_menuKeyPending = true;
        QMetaObject::invokeMethod(this, &RichTextBox::openMenuAtCaret, Qt::QueuedConnection);
        return;
    }
    // Undo and redo reach past whole-text replacements, which the document's own cannot.
    if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) {
        e->accept();
        if (!isReadOnly()) e->matches(QKeySequence::Undo) ? undo() : redo();
        return;
    }

    // The character this key produces. Ctrl alone yields only Enter's and Space's.
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool alt = e->modifiers() & Qt::AltModifier;
    const QString t = e->text();
    // A character beyond U+FFFF arrives as its two surrogates: judge the character they make.
    const char32_t first = t.isEmpty() ? 0 : t.toUcs4().value(0);
    const bool printable = !t.isEmpty() && (QChar::isPrint(first) || first == u'\t');
    QString chars;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        chars = QStringLiteral("\r");
    } else if (ctrl) {
        if (e->key() == Qt::Key_Space)
            chars = QStringLiteral(" ");
        else if (printable) {
            // Ctrl with a character key types nothing; the control still sees its shortcut.
            if (code == 0) {
                e->accept();
                return;
            }
            if (removalJoinsBreaks(e)) {
                e->accept();
                return;
            }
            QKeyEvent bare(e->type(), e->key(), e->modifiers(), e->nativeScanCode(),
                           e->nativeVirtualKey(), e->nativeModifiers(), QString(),
                           e->isAutoRepeat(), e->count());
            toolkitKey(&bare);
            e->setAccepted(bare.isAccepted());
            mendBreakPairs();
            return;
        }
    } else if (!alt && printable) {
        chars = t;
    }
    if (isReadOnly()) chars.clear();
    if (!chars.isEmpty()) {
        e->accept();
        if (chars.size() == 1) {
            int ascii = chars.at(0).unicode();
            if (ascii == u'\r') ascii = vbKeyReturn;
            if (onKeyPress) onKeyPress(ascii);
            if (ascii == 0) return;
            chars = ascii == vbKeyReturn ? QStringLiteral("\r") : QString(QChar(char16_t(ascii)));
        }
        insertTyped(chars);
        return;
    }
    if (code == 0) {
        e->accept();
        mendBreakPairs();
        return;
    }
    if (m_text.mayHaveJoins) stepOffJoin(e);
    if (removalJoinsBreaks(e)) {
        e->accept();
        return;
    }
    if (m_text.mayHaveJoins)
        toolkitKeyOverJoins(e);
    else
        toolkitKey(e);
    mendBreakPairs();
}

void RichTextBox::keyInStepOfItsOwn() {
    m_ownKeyStep = true;
}

void RichTextBox::toolkitKey(QKeyEvent* e) {
    // An action its key-down handler opened already goes on as before.
    if (!m_ownKeyStep || m_actionOpen) {
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    // The toolkit's edit goes into a step of the control's, which the colouring can join; a key
    // that edits nothing opens no action.
    const int revision = document()->revision();
    QTextCursor c(document());
    beginEdit(c);
    QPlainTextEdit::keyPressEvent(e);
    c.endEditBlock();
    m_joining = false;
    if (document()->revision() != revision) openAction();
}

bool RichTextBox::event(QEvent* e) {
    // A character key overrides the window's shortcuts in an editable text, as the toolkit's own
    // control answers too; answered here, the answer skips its measuring of the view's top line.
    if (e->type() == QEvent::ShortcutOverride && (textInteractionFlags() & Qt::TextEditable)) {
        auto* k = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers m = k->modifiers();
        if ((m == Qt::NoModifier || m == Qt::ShiftModifier || m == Qt::KeypadModifier) &&
            k->key() < Qt::Key_Escape) {
            k->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(e);
}

void RichTextBox::keyReleaseEvent(QKeyEvent* e) {
    if (onKeyUp) onKeyUp(keyCodeOf(e), shiftStateOf(e->modifiers()));
    QPlainTextEdit::keyReleaseEvent(e);
}

void RichTextBox::inputMethodEvent(QInputMethodEvent* e) {
    endAction();
    if (isReadOnly()) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    // What an input method commits goes in as a typed key does, in the typing colour (a U+2028
    // among it a character of the text); the toolkit is left only the preedit, which it shows
    // in the line's layout and which changes no character.
    const QString commit = e->commitString();
    QTextCursor c = textCursor();
    if (e->replacementLength() > 0 && !c.hasSelection()) {
        const int from = std::max(0, c.position() + e->replacementStart());
        c.setPosition(from);
        c.setPosition(std::min(from + e->replacementLength(), document()->characterCount() - 1),
                      QTextCursor::KeepAnchor);
        setTextCursor(c);
    }
    if (!commit.isEmpty()) {
        QString chars = commit;
        if (chars.size() == 1 && onKeyPress) {
            int ascii = chars.at(0).unicode();
            onKeyPress(ascii);
            chars = ascii ? QString(QChar(char16_t(ascii))) : QString();
        }
        if (!chars.isEmpty()) insertTyped(chars);
    } else if (c.hasSelection() && (e->replacementLength() > 0 || !e->preeditString().isEmpty())) {
        setSelText(QString());
    }
    QInputMethodEvent rest(e->preeditString(), e->attributes());
    m_preediting = true;
    QPlainTextEdit::inputMethodEvent(&rest);
    m_preediting = false;
    // The preedit's formats took the place of the line's colours in its layout.
    m_text.colors.forgetShown();
    viewport()->update();
    e->accept();
}

void RichTextBox::insertFromMimeData(const QMimeData* source) {
    // Pasted and dropped text takes the document's line breaks.
    if (source && source->hasText()) pasteText(source->text());
}

void RichTextBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QPlainTextEdit::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) m_doubleClick.start();
}

void RichTextBox::mouseMoveEvent(QMouseEvent* e) {
    QPlainTextEdit::mouseMoveEvent(e);
    // The toolkit extends a triple click's selection by blocks, which can hold several lines.
    if (m_lineDrag.first < 0 || !(e->buttons() & Qt::LeftButton)) return;
    const std::pair<int, int> line =
        m_text.lineAround(cursorForPosition(e->position().toPoint()).position());
    QTextCursor c(document());
    if (line.first >= m_lineDrag.first) {
        c.setPosition(m_lineDrag.first);
        c.setPosition(std::max(line.second, m_lineDrag.second), QTextCursor::KeepAnchor);
    } else {
        c.setPosition(m_lineDrag.second);
        c.setPosition(line.first, QTextCursor::KeepAnchor);
    }
    if (c.anchor() != textCursor().anchor() || c.position() != textCursor().position())
        setTextCursor(c);
}

void RichTextBox::mouseReleaseEvent(QMouseEvent* e) {
    QPlainTextEdit::mouseReleaseEvent(e);
    if (!(e->buttons() & Qt::LeftButton)) m_lineDrag = {-1, -1};
}

void RichTextBox::mousePressEvent(QMouseEvent* e) {
    // The toolkit's own test for a triple click: a press soon after a double click.
    const bool triple =
        e->button() == Qt::LeftButton && m_doubleClick.isValid() &&
        m_doubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
    m_doubleClick.invalidate();
    QPlainTextEdit::mousePressEvent(e);
    // A triple click selects a block with its break; where the block holds more than one line,
    // it selects the line under the mouse, with its break. A drag then goes on by lines.
    m_lineDrag = {-1, -1};
    if (const QTextCursor c = textCursor(); triple && c.hasSelection()) {
        const int at = cursorForPosition(e->position().toPoint()).position();
        const std::pair<int, int> line = m_text.lineAround(at);
        if (c.selectionStart() <= line.first && line.second <= c.selectionEnd()) {
            m_lineDrag = line;
            QTextCursor narrowed(document());
            narrowed.setPosition(line.first);
            narrowed.setPosition(line.second, QTextCursor::KeepAnchor);
            setTextCursor(narrowed);
        }
    }
    if (onMouseDown) {
        int button = 0;
        if (e->button() == Qt::LeftButton)
            button = 1;
        else if (e->button() == Qt::RightButton)
            button = 2;
        else if (e->button() == Qt::MiddleButton)
            button = 4;
        const QPoint p = e->position().toPoint();
        onMouseDown(button, shiftStateOf(e->modifiers()), twips::fromPixelsX(p.x()),
                    twips::fromPixelsY(p.y()));
    }
}

} // namespace platform
