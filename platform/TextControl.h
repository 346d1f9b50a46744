#pragma once
// The rich text control as the editor's code sees it. Colouring and the editing commands use
// only this interface, so they run against any implementation, shown or not.
//
// Offsets are 0-based and count a line break as the characters it reads back as: two for a
// CR LF, one for any other; string positions used by callers are 1-based over the same text.
// Colours are 0x00BBGGRR numbers.

#include <QString>

class QColor;
#include <optional>

namespace platform {

class ITextControl {
public:
    virtual ~ITextControl() = default;

    // Whole text, each line break as it came. Setting it replaces all content: a CR LF, a lone
    // CR, a lone LF and each of U+2029, U+FDD0 and U+FDD1 is a line break that keeps its kind.
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;

    // Length of text() without building it.
    virtual int textLength() const = 0;
    // Character at a 0-based offset of text() (a line break's own character, CR or LF for the
    // halves of a CR LF), or a null QChar outside the text.
    virtual QChar charAt(int offset) const = 0;
    // 0-based offset of the first occurrence of needle at or after from, or -1. Scans only as
    // far as it must.
    virtual int find(const QString& needle, int from) const = 0;
    // The same, for a match that starts before offset end: the scan stops there.
    virtual int findBefore(const QString& needle, int from, int end) const = 0;
    // The part of text() from offset `from`, `length` characters long.
    virtual QString textRange(int from, int length) const = 0;

    virtual int selStart() const = 0;
    virtual void setSelStart(int offset) = 0;
    virtual int selLength() const = 0;
    virtual void setSelLength(int length) = 0;
    virtual QString selText() const = 0;
    // Replaces the selection with plain text, its line breaks as they are, and leaves the caret
    // after it. The new text takes the colour of the first replaced character, or the typing
    // colour when nothing was selected.
    virtual void setSelText(const QString& text) = 0;
    // setSelText for text from outside (a paste): its line breaks become the kind the text
    // uses where it goes.
    virtual void pasteText(const QString& text) = 0;

    // Colour of the selection, or the typing colour when it is empty; nullopt when the
    // selection holds more than one colour.
    virtual std::optional<int> selColor() const = 0;
    // Colour of the character at an offset (text never coloured reads as 0).
    virtual int colorAt(int offset) const = 0;
    // Colours the selection, or sets the typing colour when it is empty.
    virtual void setSelColor(int color) = 0;

    // On for the length of a colouring pass: the pass's changes become one edit.
    virtual void setColoring(bool on) = 0;
    virtual bool coloring() const = 0;

    // While a replacement is open, setting the whole text keeps the text it replaces, with its
    // colours and its own undo history, for one Undo to bring back; the edits and colouring of
    // the replacement are part of that one step. Replacements nest; the outermost ends it.
    virtual void beginReplace() = 0;
    virtual void endReplace() = 0;

    virtual bool controlVisible() const = 0;
    virtual void setControlVisible(bool visible) = 0;
    virtual void setControlFocus() = 0;
};

// A whole-text command as one step of the undo history: setText in its scope replaces the text
// so that Undo brings back what was there, and its colouring pass joins the step.
class WholeTextReplacement {
public:
    explicit WholeTextReplacement(ITextControl& control) : m_control(control) {
        m_control.beginReplace();
    }
    ~WholeTextReplacement() { m_control.endReplace(); }
    WholeTextReplacement(const WholeTextReplacement&) = delete;
    WholeTextReplacement& operator=(const WholeTextReplacement&) = delete;

private:
    ITextControl& m_control;
};

// The progress bar a long operation drives (range 0 to 100).
class IProgressBar {
public:
    virtual ~IProgressBar() = default;
    virtual void setProgressValue(int value) = 0;
    virtual void setProgressVisible(bool visible) = 0;
    virtual bool progressVisible() const = 0;
};

// Converts between colour numbers (0x00BBGGRR) and Qt colours.
int colorNumber(int red, int green, int blue);
QColor colorOf(int number);

} // namespace platform
