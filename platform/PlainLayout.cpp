#include "platform/PlainLayout.h"

#include <QTextDocument>
#include <QTextLayout>

namespace platform {

void PlainLayout::expectSplit(int first, std::vector<int> lineCounts, const QRectF& area) {
    m_split = Split{first, std::move(lineCounts), area, document()->lineCount()};
}

QRectF PlainLayout::blockBoundingRect(const QTextBlock& block) const {
    // What the plain layout gives a hidden block, once it has laid it out.
    if (block.isValid() && !block.isVisible()) return QRectF();
    if (m_before && block.blockNumber() == m_before->first)
        return std::exchange(m_before, std::nullopt)->second;
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void PlainLayout::documentChanged(int from, int removed, int added) {
    const QTextDocument* doc = document();
    const int count = doc->blockCount();
    if (std::optional<Split> split = std::exchange(m_split, std::nullopt);
        split && count == m_blockCount + int(split->lineCounts.size()) - 1) {
        splitQuietly(from, removed, added, *split);
        m_blockCount = count;
        return;
    }
    // The plain layout measures a changed block as it was and lays it out again; the measure
    // comes from the lines it still holds, so that the colours can go in before the one layout.
    const QTextBlock b = doc->findBlock(from);
    if (beforeRelayout && count == m_blockCount && b.isValid() && b.length() > 0 && b.isVisible() &&
        b.layout()->lineCount() > 0 &&
        b == doc->findBlock(std::max(0, from + removed + added - 1))) {
        m_before.emplace(b.blockNumber(), QPlainTextDocumentLayout::blockBoundingRect(b));
        beforeRelayout(b);
    }
    QPlainTextDocumentLayout::documentChanged(from, removed, added);
    m_before.reset();
    m_blockCount = count;
}

void PlainLayout::splitQuietly(int from, int removed, int added, const Split& split) {
    {
        // The plain layout would repaint the whole view, and count the new blocks a line each
        // until they are laid out, moving the scroll bar twice.
        const QSignalBlocker quiet(this);
        QPlainTextDocumentLayout::documentChanged(from, removed, added);
    }
    QTextBlock b = document()->findBlockByNumber(split.first);
    for (const int lines : split.lineCounts) {
        if (!b.isValid()) break;
        b.setLineCount(lines);
        b = b.next();
    }
    if (document()->lineCount() != split.linesBefore) emit documentSizeChanged(documentSize());
    emit update(split.area);
}

} // namespace platform
