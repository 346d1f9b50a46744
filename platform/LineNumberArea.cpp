#include "platform/LineNumberArea.h"

#include "platform/RichTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QGlyphRun>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

int digitsOf(int n) {
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

} // namespace

LineNumberArea::LineNumberArea(RichTextBox* text) : QWidget(text), m_text(text) {
    setObjectName(QStringLiteral("LineNumbers"));
    // Its paint fills every pixel it is asked for, so nothing beneath it need be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    takeFont();
    // Only a change of the line count's digits resizes the gutter; edits and scrolling repaint
    // the strip beside what the text repaints.
    connect(text, &QPlainTextEdit::blockCountChanged, this, [this] { updateWidth(); });
    // Undo past a whole-text replacement brings back another document, which says nothing.
    connect(text, &RichTextBox::textEdited, this, [this] { updateWidth(); });
    // A new text: sized before it is laid out, since a new width lays out every line again.
    connect(text, &RichTextBox::textAboutToBeSet, this,
            [this](int lines) { updateWidth(false, lines); });
    connect(text, &QPlainTextEdit::updateRequest, this, &LineNumberArea::onUpdateRequest);
    text->installEventFilter(this);
    // A child made after its parent is on screen would stay hidden without this.
    show();
}

void LineNumberArea::setVisible(bool visible) {
    QWidget::setVisible(visible);
    updateWidth(true);
}

void LineNumberArea::takeFont() {
    m_rawFont = QRawFont::fromFont(font());
    const QList<quint32> glyphs = m_rawFont.glyphIndexesForString(QStringLiteral("0123456789"));
    const QList<QPointF> advances = m_rawFont.advancesForGlyphIndexes(glyphs);
    m_digitWidth = 0;
    for (qsizetype d = 0; d < 10 && d < glyphs.size() && d < advances.size(); ++d) {
        m_digitGlyph[d] = glyphs.at(d);
        m_digitAdvance[d] = advances.at(d).x();
        m_digitWidth = std::max(m_digitWidth, m_digitAdvance[d]);
    }
    m_pad = fontMetrics().horizontalAdvance(u' ');
}

void LineNumberArea::updateWidth(bool force, int lineCount) {
    const int digits =
        digitsOf(std::max(1, lineCount < 0 ? m_text->settledLineCount() : lineCount));
    if (digits == m_digits && !force) return;
    m_digits = digits;
    m_markWidth = m_foldMark ? int(std::ceil(fontMetrics().height() * 0.8)) : 0;
    m_width = int(std::ceil(2 * m_pad + digits * m_digitWidth)) + m_markWidth;
    m_text->setLeftMargin(isHidden() ? 0 : m_width);
    place();
    m_shown.clear();
    update();
}

void LineNumberArea::place() {
    const QRect area = m_text->contentsRect();
    setGeometry(area.left(), area.top(), m_width, area.height());
}

void LineNumberArea::onUpdateRequest(const QRect& rect, int dy) {
    if (isHidden()) return;
    if (dy != 0) {
        m_shown.clear();
        scroll(0, dy);
    } else {
        m_pending += rect;
        // A queued call comes before the window's paint, which waits at a lower priority.
        if (!std::exchange(m_compareQueued, true))
            QMetaObject::invokeMethod(this, &LineNumberArea::comparePending, Qt::QueuedConnection);
    }
    // A whole new view (another document put in) may bring another line count.
    if (rect.contains(m_text->viewport()->rect())) updateWidth();
}

void LineNumberArea::comparePending() {
    m_compareQueued = false;
    const QRegion pending = std::exchange(m_pending, QRegion());
    if (isHidden()) return;
    for (const QRect& rect : pending)
        if (!showsSame(rect)) update(0, rect.y(), width(), rect.height());
}

bool LineNumberArea::showsSame(const QRect& rect) const {
    if (m_shown.empty()) return false;
    const qreal top = rect.top(), bottom = rect.bottom() + 1;
    bool same = true;
    size_t rows = 0;
    forEachRow(top, bottom, [&](int number, qreal rowTop, qreal rowHeight, qreal, int lineStart) {
        if (!same) return;
        const auto it = m_shown.find(rowTop);
        same = it != m_shown.end() && it->second.number == number &&
               it->second.height == rowHeight && it->second.mark == markAt(lineStart);
        if (rowTop >= top) ++rows;
    });
    // And no row drawn there before is gone.
    return same &&
           rows == size_t(std::distance(m_shown.lower_bound(top), m_shown.upper_bound(bottom)));
}

template <class F> void LineNumberArea::forEachRow(qreal top, qreal bottom, F&& f) const {
    QTextBlock block = m_text->firstVisibleLine();
    if (!block.isValid()) return;
    const QAbstractTextDocumentLayout* layout = m_text->document()->documentLayout();
    qreal y = m_text->lineGeometry(block).top();
    for (; block.isValid() && y <= bottom; block = block.next()) {
        if (!block.isVisible()) continue;
        // The height first: it lays the block out when it was not yet.
        const qreal height = layout->blockBoundingRect(block).height();
        const QTextLayout* rows = block.layout();
        if (y + height > top && rows) {
            // A block can hold more than one line: a row that starts one gets its number.
            int number = m_text->lineNumberOf(block);
            for (int i = 0; i < rows->lineCount(); ++i) {
                const QTextLine row = rows->lineAt(i);
                if (i > 0 && !m_text->startsLine(block, row.textStart())) continue;
                ++number;
                if (i == 0 && !m_text->startsLine(block, 0)) continue; // goes on from above
                if (y + row.y() + row.height() > top && y + row.y() <= bottom)
                    f(number, y + row.y(), row.height(), y + row.y() + row.ascent(),
                      block.position() + row.textStart());
            }
        }
        y += height;
    }
}

int LineNumberArea::lineNumberAt(int y) const {
    int found = 0;
    forEachRow(y, y, [&](int number, qreal rowTop, qreal rowHeight, qreal, int) {
        if (y >= rowTop && y < rowTop + rowHeight) found = number;
    });
    return found;
}

void LineNumberArea::setFoldMarks(std::function<FoldMark(int)> mark,
                                  std::function<void(int)> click) {
    m_foldMark = std::move(mark);
    m_foldClick = std::move(click);
    updateWidth(true);
}

int LineNumberArea::lineStartAt(int y) const {
    int found = -1;
    forEachRow(y, y, [&](int, qreal rowTop, qreal rowHeight, qreal, int lineStart) {
        if (y >= rowTop && y < rowTop + rowHeight) found = lineStart;
    });
    return found;
}

void LineNumberArea::mousePressEvent(QMouseEvent* event) {
    // A click on the marks' strip beside a line folds or opens what starts on it.
    const int lineStart = lineStartAt(int(event->position().y()));
    const bool onMarks = event->position().x() >= m_width - m_markWidth - m_pad;
    if (event->button() == Qt::LeftButton && m_foldClick && onMarks && lineStart >= 0) {
        m_foldClick(lineStart);
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void LineNumberArea::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect r = event->rect();
    p.fillRect(r, palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::PlaceholderText));
    // Every number as digit glyphs in one run, right-aligned: shaping each number as text would
    // cost most of the paint.
    QList<quint32> glyphs;
    QList<QPointF> positions;
    const qreal right = m_width - m_markWidth - m_pad;
    struct Mark {
        qreal top, height;
        FoldMark mark;
    };
    std::vector<Mark> marks;
    m_shown.erase(m_shown.lower_bound(r.top()), m_shown.upper_bound(r.bottom() + 1));
    forEachRow(r.top(), r.bottom() + 1,
               [&](int number, qreal rowTop, qreal rowHeight, qreal baseline, int lineStart) {
                   const FoldMark mark = markAt(lineStart);
                   if (mark != NoMark) marks.push_back({rowTop, rowHeight, mark});
                   m_shown[rowTop] = {number, rowHeight, mark};
                   qreal x = right;
                   for (int n = number; n > 0; n /= 10) {
                       x -= m_digitAdvance[n % 10];
                       glyphs << m_digitGlyph[n % 10];
                       positions << QPointF(x, baseline);
                   }
               });
    // A triangle: pointing down beside a stretch that can fold, right beside a fold.
    if (!marks.empty()) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::PlaceholderText));
        const qreal side = m_markWidth * 0.5, left = m_width - m_markWidth + m_markWidth * 0.2;
        for (const Mark& m : marks) {
            const qreal mid = m.top + m.height / 2;
            QPainterPath path;
            if (m.mark == Folded) {
                path.moveTo(left, mid - side / 2);
                path.lineTo(left + side * 0.85, mid);
                path.lineTo(left, mid + side / 2);
            } else {
                path.moveTo(left, mid - side * 0.4);
                path.lineTo(left + side, mid - side * 0.4);
                path.lineTo(left + side / 2, mid + side * 0.45);
            }
            path.closeSubpath();
            p.drawPath(path);
        }
        p.restore();
    }
    if (glyphs.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    p.drawGlyphRun(QPointF(), run);
}

void LineNumberArea::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::FontChange) return;
    takeFont();
    updateWidth(true);
}

void LineNumberArea::wheelEvent(QWheelEvent* event) {
    // The wheel over the numbers scrolls the text beside them.
    QWidget* viewport = m_text->viewport();
    QWheelEvent forwarded(viewport->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                          event->pixelDelta(), event->angleDelta(), event->buttons(),
                          event->modifiers(), event->phase(), event->inverted(), event->source());
    QCoreApplication::sendEvent(viewport, &forwarded);
    event->setAccepted(forwarded.isAccepted());
}

bool LineNumberArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

} // namespace platform
