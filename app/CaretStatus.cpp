#include "app/CaretStatus.h"

#include "editor/frmDocument.h"
#include "platform/AfterPaint.h"
#include "platform/Encoding.h"
#include "platform/RichTextBox.h"

#include <QLabel>

QString caretStatusText(const platform::RichTextBox& text, const platform::TextEncoding& encoding) {
    // A few look-ups, each logarithmic or within one block, on the largest page.
    const auto [line, column] = text.lineAndColumn(text.textCursor().position());
    return QStringLiteral("Ln %1, Col %2    %3")
        .arg(line + 1)
        .arg(column + 1)
        .arg(encoding.label());
}

CaretStatus::CaretStatus(QLabel* panel, std::function<frmDocument*()> activeDocument)
    : QObject(panel), m_panel(panel), m_activeDocument(std::move(activeDocument)),
      m_afterPaint(new platform::AfterPaint([this] { refresh(); }, this)) {}

void CaretStatus::watch(frmDocument& doc) {
    auto follow = [this, d = &doc] {
        if (m_activeDocument() == d) show(*d);
    };
    // The toolkit's own signal: it also reports the caret an edit moves, which the control's
    // selection hook leaves out while a colouring pass runs. The panel's new text follows the
    // key's onto the screen: painted with it, its layout and drawing would hold that paint up.
    connect(doc.rtfText, &QPlainTextEdit::cursorPositionChanged, this, [this, d = &doc] {
        if (m_activeDocument() != d) return;
        m_afterPaint->request();
        emit caretMoved();
    });
    // A key that only ends the selection leaves the caret where it was, but it is a move too.
    // Colouring passes change selections often: this stays a plain signal, asking nothing.
    connect(doc.rtfText, &QPlainTextEdit::selectionChanged, this, &CaretStatus::caretMoved);
    connect(&doc, &frmDocument::encodingChanged, this, follow);
}

void CaretStatus::refresh() {
    if (const frmDocument* doc = m_activeDocument())
        show(*doc);
    else
        m_panel->setText(QStringLiteral("Status"));
}

void CaretStatus::show(const frmDocument& doc) {
    const QString text = caretStatusText(*doc.rtfText, doc.Encoding);
    if (text != m_panel->text()) m_panel->setText(text);
}
