#pragma once
// The status bar's first panel: the caret's line and column in the active document and the
// document's encoding, or "Status" while no document window is open.

#include <QObject>
#include <QString>
#include <functional>

class QLabel;
class frmDocument;

namespace platform {
class AfterPaint;
class RichTextBox;
struct TextEncoding;
} // namespace platform

// "Ln 12, Col 5    UTF-8": the line as the gutter numbers it and the column in the characters of
// the line, both from 1.
QString caretStatusText(const platform::RichTextBox& text, const platform::TextEncoding& encoding);

class CaretStatus : public QObject {
    Q_OBJECT
public:
    // Writes into panel (and is its child) for whichever document activeDocument gives.
    CaretStatus(QLabel* panel, std::function<frmDocument*()> activeDocument);

    // Follows the window's caret and encoding while it is the active one.
    void watch(frmDocument& doc);
    // Shows the active document's caret and encoding, or "Status" with none open; for when
    // another window becomes active. A caret's move shows once the text's paint is done.
    void refresh();

signals:
    // A caret has moved or a selection changed (the active document's caret, or any selection):
    // a note in the status bar has had its time.
    void caretMoved();

private:
    void show(const frmDocument& doc);

    QLabel* m_panel;
    std::function<frmDocument*()> m_activeDocument;
    platform::AfterPaint* m_afterPaint;
};
