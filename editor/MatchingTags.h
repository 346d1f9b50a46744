#pragma once
// Matching tags in a document window's text: while the caret is inside a tag, that tag and its
// partner are highlighted; Go to Matching Tag moves the caret to the partner; typing in the name
// of an opening or closing tag renames its partner in the same undo step.

#include <QObject>
#include <QTextCursor>
#include <optional>

class MainWindowHost;

namespace platform {
class RichTextBox;
}

namespace editor {

class MarkupIndex;

class MatchingTags : public QObject {
    Q_OBJECT
public:
    MatchingTags(platform::RichTextBox& text, MarkupIndex& index, QObject* parent = nullptr);

    // Highlights the tag the caret is inside and its partner, or nothing.
    void refresh();
    // Moves the caret to just before the "<" of the partner of the tag it is inside; false
    // (the caret left where it is) when it is in no tag that has one.
    bool goToPartner();

    // Around each key: before the key's own action, a Backspace or Delete in a tag's name is
    // done here (keyCode set to 0), so that the rename can join its step; after it, the partner
    // takes the name the key left.
    void keyDown(int& keyCode, int shift);
    // A typed character in a tag's name goes in here (keyAscii set to 0), for the same reason.
    void keyPress(int& keyAscii);
    void keyDone();

private:
    // The tag the caret is inside and its partner, as item indexes.
    std::optional<std::pair<size_t, size_t>> pairAtCaret();

    platform::RichTextBox& m_text;
    MarkupIndex& m_index;
    struct Pending {
        QTextCursor tag;                    // at the edited tag's "<"
        QTextCursor partnerFrom, partnerTo; // the partner's name
        QString name;                       // the edited tag's, before the key
    };
    std::optional<Pending> m_pending;
};

// Edit > Go to Matching Tag, on the active document window.
void GoToMatchingTag(MainWindowHost& host);

} // namespace editor
