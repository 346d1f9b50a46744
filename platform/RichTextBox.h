#pragma once
// The rich text control: a QPlainTextEdit (its layout stays fast on multi-megabyte pages)
// that speaks ITextControl's CR LF offsets. Character colours live in a ColorStore beside the
// document and reach the layouts of the lines on screen as they are painted.
//
// Document model: a line break is a block break, or within a block a U+2028 with no mark (a
// packed break). A new text packs a few short lines into each block, since the document's cost
// is per block: building and holding a multi-megabyte page then takes a fraction of the time and
// memory, and Qt still lays out no more than the blocks on screen. A packed break is of the kind
// most of the text's breaks have; a U+2028 that is part of the text carries LiteralProperty.
// A CR LF reads back as CR LF and counts two. Any other break (a lone LF or CR, or one of the
// characters the document itself breaks a paragraph at: U+2029, U+FDD0, U+FDD1) keeps its
// character in a property of its break character, reads back as that character and counts one.
// A very long line is held in several blocks joined by joins, block breaks that read as no
// character and count none (platform/LineJoins.h).

#include "platform/ColorStore.h"
#include "platform/Encoding.h"
#include "platform/Rtf.h"
#include "platform/TextContent.h"
#include "platform/TextControl.h"
#include "platform/UndoTrim.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QMenu;
class QPlainTextDocumentLayout;
class QPrinter;

namespace platform {

class PlainLayout;

class RichTextBox : public QPlainTextEdit, public ITextControl {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);

    // Event hooks, called on the user-interface thread. keyCode set to 0 in onKeyDown stops the
    // control's own action for the key; keyAscii set to 0 in onKeyPress swallows the character.
    std::function<void(int& keyCode, int shift)> onKeyDown;
    std::function<void(int& keyAscii)> onKeyPress;
    std::function<void(int keyCode, int shift)> onKeyUp;
    std::function<void(int button, int shift, int x, int y)> onMouseDown;
    std::function<void()> onSelChange;
    // Within onKeyDown: whether the key types a character (a letter or punctuation), not a key
    // that moves or edits.
    bool keyTypesText() const { return m_keyTypesText; }
    // Before the context menu shows (a right click, Shift+F10 or the Menu key): what it offers
    // for the text there (the document position clicked, or the caret's) goes in here.
    std::function<void(QMenu& menu, int docPosition)> onContextMenu;
    // After a key's own action (and onKeyDown's, onKeyPress's), within the key's undo step.
    std::function<void()> onKeyDone;

    // ITextControl
    QString text() const override { return m_text.text(); }
    void setText(const QString& text) override;
    int textLength() const override { return m_text.textLength(); }
    QChar charAt(int offset) const override;
    int find(const QString& needle, int from) const override;
    int findBefore(const QString& needle, int from, int end) const override;
    QString textRange(int from, int length) const override;
    int selStart() const override;
    void setSelStart(int offset) override;
    int selLength() const override;
    void setSelLength(int length) override;
    QString selText() const override;
    void setSelText(const QString& text) override;
    std::optional<int> selColor() const override;
    void setSelColor(int color) override;
    void setColoring(bool on) override;
    bool coloring() const override { return m_coloringDepth > 0; }
    bool controlVisible() const override { return !isHidden(); }
    void setControlVisible(bool visible) override { setVisible(visible); }
    void setControlFocus() override;
    void beginReplace() override;
    void endReplace() override;

    // ---- history (RichTextBox_history.cpp) ----
    // Undo and redo, whole-text replacements included: Undo past the first edit after one brings
    // back the text it replaced, with its colours and its own history.
    void undo();
    void redo();
    bool isUndoAvailable() const;
    bool isRedoAvailable() const;
    // Whether the text differs from what it was when last set, loaded or saved (as far as the
    // history can tell: undoing back to that point clears it). Colours do not count.
    bool isTextModified() const;
    // The text as it is now counts as saved.
    void setTextUnmodified();
    // The text counts as changed since it was last saved, whatever the history: no undo or redo
    // reaches a saved text (a text brought back from a recovery copy was never saved here).
    void setTextModified();
    // The text as it stands, its colours included, is where the history starts: nothing to undo
    // or redo, and nothing unsaved (a window's first text).
    void startHistory();
    // Undo reaches back this many steps (one Undo each) of the current text; older steps go a
    // batch at a time, once a quarter as many again have gathered, and with them the texts
    // replacements put aside before them. The saved mark among them is then out of reach.
    static constexpr int KeptUndoSteps = 5000;
    void setUndoLimit(int steps) { m_undoLimit = std::max(steps, 1); }
    int undoLimit() const { return m_undoLimit; }
    // What the control's holder keeps with each text (the file it came from): asked for when a
    // replacement puts the text aside, and given back when Undo or Redo brings it back.
    std::function<QVariant()> saveContentData;
    std::function<void(const QVariant&)> restoreContentData;

    // The line break a typed Enter puts at an offset: "\r\n", "\n" or "\r", the kind of the
    // nearest such break before it, else of the first one after it; "\r\n" where there is none.
    QString lineBreakAt(int offset) const;
    // Replaces the selection as setSelText does, each CR LF, lone CR and lone LF of the text
    // turned into the break the document uses there: lineBreakAt the selection's start, or with
    // no break before it, the first one after the selection's end.
    void pasteText(const QString& text) override;

    // Replaces the content with the file: a rich-text file as its text in its colours, any other
    // file as its bytes read in their encoding (decodeText), which *encoding gets (UTF-8 for a
    // rich-text file). False on failure, with the reason in *error; the content is then left as
    // it was.
    bool loadFile(const QString& path, QString* error = nullptr, TextEncoding* encoding = nullptr);

    // Wrapping width in twips (0: wrap at the control's width).
    void setRightMargin(int twips);
    int rightMargin() const { return m_rightMarginTwips; }
    // Room in pixels left of the text, for a gutter over it; the control keeps its size and the
    // wrapping width stays the width of the text, as far as the rest of the control allows.
    void setLeftMargin(int pixels);
    int leftMargin() const { return m_leftMargin; }
    // The first block on screen, and where a block lies in viewport coordinates (for a gutter).
    QTextBlock firstVisibleLine() const { return firstVisibleBlock(); }
    QRectF lineGeometry(const QTextBlock& line) const {
        return blockBoundingGeometry(line).translated(contentOffset());
    }
    // The 0-based number of the line a block starts with, and whether a position within a block
    // starts a line of its own (after a packed break).
    int lineNumberOf(const QTextBlock& block) const { return m_text.lineNumberOf(block); }
    bool startsLine(const QTextBlock& block, int positionInBlock) const {
        return m_text.startsLine(block, positionInBlock);
    }
    // The 0-based line and column of a document position.
    std::pair<int, int> lineAndColumn(int docPosition) const {
        return m_text.lineAndColumn(docPosition);
    }
    // The number of lines.
    int lineCount() const { return m_text.lineCount(); }

    // Colour of one character (0-based offset), for tests and the format display.
    int colorAt(int offset) const override;

    // Offset conversions between CR LF offsets and document positions.
    int toDocPosition(int offset) const { return m_text.toDocPosition(offset); }
    int toOffset(int docPosition) const { return m_text.toOffset(docPosition); }

    // ---- rich text (RichTextBox_rich.cpp) ----
    // The text from offset `from`, `length` long, with its colours (colour 0 has no run).
    RtfText richRange(int from, int length) const;
    // The selection as rich-text markup.
    QString selRtf() const;
    // Replaces the selection: rich-text markup goes in as its text in its colours, any other
    // text as plain text; one undo step.
    void setSelRtf(const QString& markup);
    // The same for markup as bytes (a clipboard's rich-text data); bytes that are not markup go
    // in as Latin-1 text.
    void setSelRtf(const QByteArray& markup);
    // The control holds no character styles or paragraph alignment: nothing reads as bold,
    // italic or underlined, and every paragraph as left-aligned (0).
    std::optional<bool> selBold() const { return false; }
    std::optional<bool> selItalic() const { return false; }
    std::optional<bool> selUnderline() const { return false; }
    std::optional<int> selAlignment() const { return 0; }
    // What copying the selection puts on the clipboard: its text, and its markup as RTF.
    QMimeData* selectionMimeData() const;
    // The page selPrint prints: the selection, or the whole text when nothing is selected, in
    // its colours and the control's font.
    std::unique_ptr<QTextDocument> printDocument() const;
    void selPrint(QPrinter* printer) const;

    // Whether every line's colours match the document's lines, for tests.
    bool colorsInStep() const;

    // The property of a break character that holds the character code of a break other than
    // CR LF; a break without it is CR LF.
    static constexpr int BreakKindProperty = TextContent::BreakKindProperty;
    // A break's kind is CrLfKind or the character of a break one character wide.
    static constexpr char16_t CrLfKind = TextContent::CrLfKind;
    static constexpr char16_t JoinKind = TextContent::JoinKind;
    // The property that makes a U+2028 of the text a character rather than a packed break.
    static constexpr int LiteralProperty = TextContent::LiteralProperty;
    static constexpr char16_t PackedBreak = TextContent::PackedBreak;
    // At most this many lines, and (beyond the first line) this many characters, go in a block.
    static constexpr int PackedLines = 8;
    static constexpr int PackedCharacters = 512;

    // How stored colours show: each (stored, shown) pair of 0x00BBGGRR numbers paints the
    // first as the second; what is stored (and copied, saved as rich text, printed) stays.
    void setShownColors(std::vector<std::pair<int, int>> map);

    // ---- joined lines (RichTextBox_joins.cpp) ----
    // Without wrapping, a very long line is held in one block again: its joins go out with no
    // step that Undo stops at, unless there is something to redo. A new text then keeps such a
    // line whole.
    void setLineWrapMode(LineWrapMode mode);

    // ---- marks (RichTextBox_marks.cpp) ----
    // What is drawn over the text (a matching tag's highlight, a problem's or a misspelling's
    // underline), kept per source so that setting one never clears another's. The cursors are
    // document positions and follow edits.
    enum class MarkLayer { Match, Problems, Spelling, Find };
    void setMarks(MarkLayer layer, const QList<QTextEdit::ExtraSelection>& marks);
    QList<QTextEdit::ExtraSelection> marks(MarkLayer layer) const;

    // ---- folds (RichTextBox_fold.cpp) ----
    // A fold hides the lines after the first of a stretch of the text (document positions
    // [from, to)); the text, its colours, its history and the saved state stay as they are. An
    // edit past the first line of a fold, or the caret going into its hidden lines, opens it.
    // False when the stretch lies on one line.
    bool fold(int docFrom, int docTo);
    // Folds each stretch, in one pass over the text.
    void foldEach(const std::vector<std::pair<int, int>>& stretches);
    // Opens the fold that starts at docFrom; false when there is none.
    bool unfold(int docFrom);
    bool isFolded(int docFrom) const;
    void unfoldAll();
    // The folds, as [from, to) document positions in order of their start.
    std::vector<std::pair<int, int>> folds() const;
    // Puts text in place of [docFrom, docTo) in the colour given, as part of the undo step of
    // the action going on (a key's), or a step of its own when none is.
    void replaceInAction(int docFrom, int docTo, const QString& text, int color);
    // Asked by a key-down handler: the key's edit is a step of the control's own, which what
    // the key colours after it can join (the toolkit's own single edits cannot be taken
    // further, and would leave the colouring a step apart).
    void keyInStepOfItsOwn();
    // After a key in a step of its own that typed a character and coloured after it: the next
    // character typed right after it joins that step, so a typing run stays one Undo as plain
    // typing does.
    void continueTypingRun();

signals:
    void textModifiedChanged(bool modified);
    // The text changed: an edit, an undo or redo, or the whole text set. Colours do not count.
    void textEdited();
    // A whole new text of that many lines is about to go in, the old one already gone: what
    // sizes itself to the text (a gutter) can do so before the new text is laid out.
    void textAboutToBeSet(int lineCount);

public:
    // The number of lines, or while a new text is being set, the number it is about to have
    // (the document is empty for a moment in between).
    int settledLineCount() const { return m_comingLines >= 0 ? m_comingLines : lineCount(); }

protected:
    bool event(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    std::map<MarkLayer, QList<QTextEdit::ExtraSelection>> m_marks;
    std::vector<std::pair<int, int>> m_shownColors;
    bool m_keyTypesText = false;
    int shownColor(int stored) const;
    // The keyboard's context menu at the caret, unless the platform brought one for the key.
    void openMenuAtCaret();
    bool m_menuKeyPending = false;
    using BlockInfo = TextContent::BlockInfo;
    void insertConverted(QTextCursor& cursor, const QString& text, QTextCharFormat format);
    // Wraps anywhere, or at word boundaries where it can (platform/LongLines.h). The toolkit
    // lays the end of the current text out in the new mode at once (for the scroll range), so
    // word wrapping is only taken up over an empty text.
    void fitWrapping(bool anywhere);
    // After an edit: wraps anywhere once the lines it touched hold a stretch too long to
    // wrap at word boundaries.
    void checkLongLines(int position, int added);
    // A layout drops its shaped text once laid out, and the caret and the paint that follow
    // shape it again; a line this long keeps it, as shaping it again costs more than the
    // layout itself.
    static constexpr int KeptLayoutLength = 65536;
    void keepLongLayouts(int position, int added);
    // The line the caret types in keeps its shaped text between the layout an edit makes and
    // the paint and caret that follow, which would each shape it again; the line it leaves
    // drops its own (a page of kept lines would hold much memory).
    void keepShaped(const QTextBlock& block);
    QTextCursor m_shaped; // at the start of the line that keeps it
    void onContentsChange(int position, int removed, int added);
    // Keys beside a join act on what is beyond it: Backspace and Delete first step over it,
    // and a move that only crossed it goes on.
    void stepOffJoin(QKeyEvent* e);
    void toolkitKeyOverJoins(QKeyEvent* e);
    // Takes every join out, where the history allows such a change; false when it does not.
    bool unjoinLines();
    void insertTyped(const QString& text);
    // Typing goes on where it starts: the block of packed lines a key lands in is split into one
    // block per line in the key's own step (begun here), so that each further key lays out one
    // line, not the block. endSplit ends the step and gives the block's colours back.
    struct Split {
        int block;
        int position;
        int length;
        ColorStore::Spans spans;
    };
    std::optional<Split> splitPackedBlock(QTextCursor& cursor);
    void endSplit(QTextCursor& cursor, const Split& split, int at, int inserted);
    // Tells the layout that the next change splits the block, so that it repaints only where
    // the block was.
    void expectQuietSplit(const QTextBlock& block, const std::vector<int>& packedBreaks);
    void applyWrapMargin();
    void flushPaint();
    void applySelection(int start, int length);
    int wholeCharacter(int docPosition, bool forward) const;

    // Colours (RichTextBox_color.cpp).
    friend class ColorUndo;
    void updateColors(int position, int removed, int added);
    void resetColors();
    // Colour runs in CR LF offsets as document positions, and the line the first one is on.
    std::vector<ColorStore::Run> toDocRuns(const std::vector<ColorStore::Run>& runs, int* line,
                                           int* lineStart) const;
    void paintRuns(const std::vector<ColorStore::Run>& runs, int line, int lineStart);
    void exchangeColors(std::vector<ColorStore::Saved>& saved);
    void showColors();
    // The formats a line's colours give its layout.
    QList<QTextLayout::FormatRange> lineFormats(const QTextBlock& block, int number) const;
    // Gives a line's layout its colours now, without laying it out: the next layout has them.
    void formatLine(const QTextBlock& block);
    bool m_painting = false; // showColors runs for the paint that follows
    int storedColor(int docPosition) const;
    // The colour typed text takes at a position: the character's before it (at the start of a
    // line, the line break's), or at the very start of the text, the first character's.
    int inheritedColor(int docPosition) const;
    int typingColor() const;
    int firstSelectedColor() const;
    // An action (all the control is asked to do between two events of the user's, a key or a
    // command) is one undo step: the step its first edit opens takes in the edits and colouring
    // that follow it, and a pass's edits and colour changes are one step too.
    void beginEdit(QTextCursor& cursor, bool colours = false);
    // Ends what beginEdit began; the rest of the action joins its step, colours before a text
    // edit (a completed opener repaints the "<" first) as much as after it.
    void endEdit(QTextCursor& cursor);
    friend class StepLink;
    // Opens the step an undo goes on from into the step below it (within an open edit block).
    void linkToStepBelow();
    bool m_topColours = false; // the open action's step on top holds colours
    bool m_linked = false;     // an undo or redo reached a step linked to the next one
    void openAction();
    void endAction();
    bool m_actionOpen = false;      // the step on top is the open action's
    int m_actionTop = 0;            // the undo stack's depth when the action last added to it
    bool m_actionEndQueued = false; // the action ends when the event loop next runs
    bool m_joining = false;         // a step is being added to, not begun
    // A typed run that the next character typed at `position` takes further, while the undo
    // stack is `top` steps deep.
    struct TypingRun {
        int position;
        int top;
        bool colours; // the step on top holds colours
        bool joins;   // the step is a run's second or later character's
    };
    std::optional<TypingRun> m_typingRun;
    // Where the action's typed character left the caret, and whether it went on from a run.
    struct Typed {
        int position;
        bool inRun;
    };
    std::optional<Typed> m_typed;
    bool m_ownKeyStep = false; // the key going down edits in a step of the control's
    // The toolkit's handling of a key, in a step of the control's when the key asks for one.
    void toolkitKey(QKeyEvent* e);
    // A lone CR that an edit brings right before a lone LF becomes one CR LF break with it, in
    // the edit's step: a CR and an LF side by side read back, and are saved, as one break.
    void mendBreakPairs();
    bool mendBreakPair(int docPosition);
    // Backspace, Delete or Cut that would bring a CR and an LF together: the control removes
    // the text itself, in a step of its own that the mending joins (the toolkit's single edits
    // take no more in). True when it did.
    bool removalJoinsBreaks(QKeyEvent* e);
    int m_mendFrom = -1, m_mendTo = -1; // the span the action's edits touched
    bool m_mending = false;

    // Folds (RichTextBox_fold.cpp): each as cursors at its ends, and the hidden block
    // stretches as cursors at the starts of their first and last blocks.
    struct Fold {
        QTextCursor from, to;
        QTextCursor brk; // at the break that ends the first line
    };
    std::vector<Fold> m_folds;
    std::vector<std::pair<QTextCursor, QTextCursor>> m_hidden;
    bool m_folding = false;   // a fold's own change of the document: not a change of the text
    bool m_foldWatch = false; // the caret is watched for going into a fold
    // Hides the lines of the outermost folds, shows the rest; with maySplit, a fold's packed
    // boundary lines are split into blocks first, else only whole blocks are hidden.
    void applyFolds(bool maySplit);
    // Splits the packed break at a document position into a block break, without a step of its
    // own. False when the history allows no such change.
    bool splitPackedBreak(int docPosition);
    // The document position of the break that ends the line holding a position, and whether it
    // is a packed break; the text's end for the last line.
    std::pair<int, bool> lineEndOf(int docPosition) const;
    // After an edit: the folds it reaches past their first line open.
    void openTouchedFolds(int position, int added);
    void revealCaret();
    void watchCaret();
    void caretOutOfFolds();
    // The plain layout, but a folded block's geometry is asked for without laying it out (the
    // toolkit's paint asks it of every hidden block it passes), and a line an edit changes gets
    // its colours before it is laid out again (platform/PlainLayout.h).
    PlainLayout* newLayout(QTextDocument* doc);

    // The text: its document, line table and colours (platform/TextContent.h).
    TextContent m_text;

    int m_coloringDepth = 0;
    int m_vStart = 0; // selection while colouring, CR LF offsets
    int m_vLength = 0;
    PaintLayers m_paint;       // a pass's paints, CR LF offsets
    bool m_passEdited = false; // the pass has opened its undo step
    bool m_applyingFormats = false;
    bool m_preediting = false; // the toolkit shows a preedit, which changes no text
    bool m_resetting = false;

    // The colour of the text our own edit is inserting.
    std::optional<int> m_insertColor;
    // The typing colour set with nothing selected, until the caret moves.
    struct TypingColor {
        int position;
        int color;
    };
    std::optional<TypingColor> m_typingColor;
    int m_historyDirection = 0; // of the undo (-1) or redo (1) running

    // History (RichTextBox_history.cpp). Each step of the document's undo stack, and whether it
    // changed the text, so that a colouring pass never counts as an unsaved change.
    struct Step {
        quint64 id;
        bool text;
    };
    // A text a replacement put aside: its content, with its own undo history in its document,
    // and the view and history the control keeps with it.
    struct Content : TextContent {
        bool wrapAnywhere = false;
        std::vector<Step> steps;
        quint64 base = 0;
        int anchor = 0, position = 0, scroll = 0;
        QVariant data; // the holder's, invalid until the text is put aside
    };
    QTextDocument* newDocument();
    void connectDocument(QTextDocument* doc);
    // Makes the content current, and what was current the content.
    void exchangeContent(Content& content);
    void startReplacement();
    // A new text with a fresh history: nothing to undo into, and nothing unsaved.
    void resetHistory(bool unmodified);
    void onUndoCommandAdded();
    // Drops the oldest steps once enough new ones have gathered; only between actions.
    void boundHistory();
    int m_undoLimit = KeptUndoSteps;
    int m_newSteps = 0; // steps begun since the history was last measured
    // How a step link of the control's ties its step to a neighbour.
    static UndoTie undoTieOf(const QAbstractUndoItem* item);
    void noteTextChange();
    quint64 currentMark() const;
    void updateModified();

    std::vector<std::unique_ptr<Content>>
        m_before;                                  // the texts replacements put aside, oldest first
    std::vector<std::unique_ptr<Content>> m_after; // the replacements undone, latest last
    int m_replaceDepth = 0;
    bool m_replaced = false;    // the open replacement has set its text
    bool m_historyMove = false; // an undo or redo is running
    bool m_exchanging = false;
    std::vector<Step> m_steps;
    quint64 m_base = 0;      // the mark of the text as set, before any step
    quint64 m_savedMark = 0; // the mark of the text as last saved
    quint64 m_nextId = 1;
    bool m_modified = false;

    bool m_wrapAnywhere = false;
    int m_comingLines = -1; // while setText puts a new text in
    // Shown for a moment while the wrapping mode changes between two texts.
    QTextDocument* m_blank = nullptr;

    int m_rightMarginTwips = 0;
    int m_leftMargin = 0;
    bool m_applyingMargin = false;
    int m_lastAnchor = 0;
    int m_lastPosition = 0;
    // Since the last double click, for the triple click after it.
    QElapsedTimer m_doubleClick;
    // The line a triple click selected, while its drag goes on; -1 when none.
    std::pair<int, int> m_lineDrag{-1, -1};
};

} // namespace platform
