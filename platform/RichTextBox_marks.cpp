/*
 * Keeps each layer's marks apart and shows them joined, since the control has one list of extra
 * selections.
 */
#include "platform/RichTextBox.h"

namespace platform {

void RichTextBox::setMarks(MarkLayer layer, const QList<QTextEdit::ExtraSelection>& marks) {
    if (marks.isEmpty()) {
        if (m_marks.erase(layer) == 0) return;
    } else {
        m_marks[layer] = marks;
    }
    // setExtraSelections replaces the whole list, so the other layers' marks must go in again.
    QList<QTextEdit::ExtraSelection> all;
    for (const auto& [key, list] : m_marks)
        all += list;
    setExtraSelections(all);
}

QList<QTextEdit::ExtraSelection> RichTextBox::marks(MarkLayer layer) const {
    const auto it = m_marks.find(layer);
    return it == m_marks.end() ? QList<QTextEdit::ExtraSelection>{} : it->second;
}

} // namespace platform
