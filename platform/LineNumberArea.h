#pragma once
// The gutter at the left of a RichTextBox: each line's number beside its first row (a wrapped
// line's later rows show none). It paints the lines on screen only, and takes its room from the
// control's left margin, so the control keeps its size and its wrapping width.

#include <QRawFont>
#include <QRegion>
#include <QWidget>
#include <array>
#include <functional>
#include <map>

namespace platform {

class RichTextBox;

class LineNumberArea : public QWidget {
    Q_OBJECT
public:
    // The gutter of the control, shown; a child of the control.
    explicit LineNumberArea(RichTextBox* text);

    // Hidden, the gutter gives its room back to the text.
    void setVisible(bool visible) override;
    // The width the gutter takes while shown: room for the digits of the line count.
    int areaWidth() const { return m_width; }
    // The line number shown at y (the gutter's coordinates, which are the text viewport's), or 0
    // where none is: a wrapped line's later rows, below the last line.
    int lineNumberAt(int y) const;

    QSize sizeHint() const override { return {m_width, 0}; }

    // Fold marks in a narrow strip right of the numbers: what mark the line starting at a
    // document position has, and what a click on it does.
    enum FoldMark { NoMark, Foldable, Folded };
    void setFoldMarks(std::function<FoldMark(int lineStart)> mark,
                      std::function<void(int lineStart)> click);
    // The document position of the start of the line shown at y, or -1 where none is.
    int lineStartAt(int y) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Calls f(number, rowTop, rowHeight, baseline, lineStart) for each line on screen whose
    // first row ends below top, down to the first line that starts below bottom.
    template <class F> void forEachRow(qreal top, qreal bottom, F&& f) const;
    // The digits' glyphs and widths in the gutter's font.
    void takeFont();
    // Sizes the gutter for the line count's digits (the text's own count unless given); the
    // text's margin follows when it changes.
    void updateWidth(bool force = false, int lineCount = -1);
    void onUpdateRequest(const QRect& rect, int dy);
    // The text's repaint requests of one turn (an edit's and the caret's), compared with what
    // the gutter shows once, before the window paints.
    void comparePending();
    QRegion m_pending;
    bool m_compareQueued = false;
    void place();

    RichTextBox* m_text;
    int m_digits = 0;
    int m_width = 0;
    QRawFont m_rawFont;
    std::array<quint32, 10> m_digitGlyph{};
    std::array<qreal, 10> m_digitAdvance{};
    qreal m_digitWidth = 0; // the widest digit's
    qreal m_pad = 0;        // either side of the numbers
    // What the paints drew, by each numbered row's top: an edit or a caret blink that leaves the
    // numbers and marks beside it as they were needs no repaint of the gutter.
    struct ShownRow {
        int number;
        qreal height;
        FoldMark mark;
    };
    std::map<qreal, ShownRow> m_shown;
    bool showsSame(const QRect& rect) const;
    FoldMark markAt(int lineStart) const { return m_foldMark ? m_foldMark(lineStart) : NoMark; }
    std::function<FoldMark(int)> m_foldMark;
    std::function<void(int)> m_foldClick;
    int m_markWidth = 0; // the fold marks' strip, 0 without them
};

} // namespace platform
