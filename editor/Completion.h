#pragma once
// Completion from the HTML standard: a list under the caret of the element names, attribute
// names, enumerated values or character references that start with the word being typed. The
// list never takes the keyboard focus; the text's key handlers hand it Up, Down, Enter, Tab and
// Escape while it shows.

#include "editor/CompletionContext.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTextCursor>
#include <functional>

class QListWidget;

namespace platform {
class RichTextBox;
}

namespace editor {

// One entry of the list: what is inserted and what the row shows.
struct CompletionItem {
    QString name;
    QString shown;
    bool boolean = false; // an attribute written as its name alone
};

class Completion : public QObject {
    Q_OBJECT
public:
    // `enabled` is asked at every key: with it false no list opens and no key is taken.
    Completion(platform::RichTextBox& rtf, std::function<bool()> enabled);

    // The key handlers' hooks. KeyDown is true when the key was the list's (its code is then
    // 0); KeyPress is true when it swallowed the character that key produces.
    bool KeyDown(int& keyCode, int shift);
    bool KeyPress(int& keyAscii);
    void KeyUp();
    void MouseDown();

    // Opens the list for the word at the caret; false when there is nothing to offer there.
    bool OpenAtCaret();
    void Close();
    bool IsShown() const;
    QListWidget* List() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Open(const CompletionContext& ctx);
    void Fill(const CompletionContext& ctx);
    void Place();
    void Move(int by);
    void Accept();
    // Types text at the caret as the keys would, each character through the typing colour.
    void TypeColoured(const QString& text);

    platform::RichTextBox& m_rtf;
    std::function<bool()> m_enabled;
    QListWidget* m_list = nullptr;
    CompletionContext m_ctx;
    QList<CompletionItem> m_items; // by row
    int m_dismissedAt = -1; // the word Escape closed the list on: typing in it reopens nothing
    int m_typed = 0;        // the character the last key typed, until its key-up
    bool m_erased = false;  // the last key was Backspace or Delete
    bool m_swallow = false; // the character of the key the list took goes nowhere
    // The closing quote an accepted attribute put in: typing that quote there steps over it, so
    // that a value typed in full does not end in two quotes.
    QTextCursor m_closingQuote;
};

} // namespace editor
