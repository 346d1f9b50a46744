#pragma once
// Folding in a document window's text: each element and comment that spans several lines can
// be folded to its first line, from the gutter's mark, the keys Ctrl+Shift+[ and Ctrl+Shift+]
// (the innermost one around the caret) and View > Fold All and Unfold All.

#include <QObject>
#include <optional>
#include <utility>

class MainWindowHost;

namespace platform {
class LineNumberArea;
class RichTextBox;
} // namespace platform

namespace editor {

class MarkupIndex;

class Folding : public QObject {
    Q_OBJECT
public:
    // Shows its marks in the gutter and takes its keys from the text.
    Folding(platform::RichTextBox& text, platform::LineNumberArea& gutter, MarkupIndex& index,
            QObject* parent = nullptr);

    // The foldable stretch [from, to) that starts on the line beginning at lineStart, if any.
    std::optional<std::pair<int, int>> foldableAt(int lineStart);
    // The gutter's click on a line: folds or opens its stretch.
    void toggleAt(int lineStart);
    // The innermost foldable stretch around the caret folds; the innermost fold around it opens.
    bool foldAtCaret();
    bool unfoldAtCaret();
    // Every foldable stretch folds (the outermost show as folded); every fold opens.
    void foldAll();
    void unfoldAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The stretch of the item at index, if it is an element or comment of several lines.
    std::optional<std::pair<int, int>> stretchOf(size_t index);
    // The document position where the line holding a position ends.
    int lineEnd(int position) const;

    platform::RichTextBox& m_text;
    MarkupIndex& m_index;
};

// View > Fold All and Unfold All, on the active document window.
void FoldAll(MainWindowHost& host);
void UnfoldAll(MainWindowHost& host);

} // namespace editor
