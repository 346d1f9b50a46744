#pragma once
// The rich text control's document layout: the plain one, with what the control needs of it.
// A folded (hidden) block's geometry is given without laying it out; a line the control is about
// to have laid out again after an edit gets its colours first, so that it is laid out once, not
// once for the edit and again for its colours; and a block of packed lines split into blocks of
// their own repaints where it was, not the whole view.

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

class PlainLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    // Called with a block that an edit has changed, before it is laid out again.
    std::function<void(const QTextBlock&)> beforeRelayout;

    // The next change of the document splits block `first` into blocks of its own: one for
    // each entry of lineCounts, which tells how many lines each shows now. `area` is where the
    // block shows, in the control's contents coordinates.
    void expectSplit(int first, std::vector<int> lineCounts, const QRectF& area);

    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int removed, int added) override;

private:
    struct Split {
        int first;
        std::vector<int> lineCounts;
        QRectF area;
        int linesBefore;
    };
    std::optional<Split> m_split;
    int m_blockCount = -1; // as of the last change
    // The geometry the block had before an edit, given while the plain layout asks for it.
    mutable std::optional<std::pair<int, QRectF>> m_before;
    void splitQuietly(int from, int removed, int added, const Split& split);
};

} // namespace platform
