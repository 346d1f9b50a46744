#include "app/CaretStatus.h"

#include "editor/frmDocument.h"
#include "platform/Encoding.h"
#include "platform/RichTextBox.h"

#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>

QString caretStatusText(const QTextCursor& caret, const platform::TextEncoding& encoding) {
    // Each line break is a block, so the block is the line; both look-ups stay logarithmic on
    // the largest page.
    return QStringLiteral("Ln %1, Col %2    %3")
        .arg(caret.blockNumber() + 1)
        .arg(caret.positionInBlock() + 1)
        .arg(encoding.label());
}

CaretStatus::CaretStatus(QLabel* panel, std::function<frmDocument*()> activeDocument)
    : QObject(panel), m_panel(panel), m_activeDocument(std::move(activeDocument)) {}

void CaretStatus::watch(frmDocument& doc) {
    auto follow = [this, d = &doc] {
        if (m_activeDocument() == d) show(*d);
    };
    // The toolkit's own signal: it also reports the caret an edit moves, which the control's
    // selection hook leaves out while a colouring pass runs.
    connect(doc.rtfText, &QPlainTextEdit::cursorPositionChanged, this, follow);
    connect(&doc, &frmDocument::encodingChanged, this, follow);
}

void CaretStatus::refresh() {
    if (const frmDocument* doc = m_activeDocument())
        show(*doc);
    else
        m_panel->setText(QStringLiteral("Status"));
}

void CaretStatus::show(const frmDocument& doc) {
    const QString text = caretStatusText(doc.rtfText->textCursor(), doc.Encoding);
    if (text != m_panel->text()) m_panel->setText(text);
}
