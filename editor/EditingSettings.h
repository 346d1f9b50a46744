#pragma once
// The editing aids a document window offers, from the settings store's "Editing" section. Each
// is on when its key is absent; a window reads them once, when it is made.

#include <QString>

namespace editor {

struct EditingSettings {
    bool closeTags = true;       // "CloseTags": closing tags typed for the user
    bool autoIndent = true;      // "AutoIndent": Return keeps and steps the indentation
    bool completion = true;      // "Completion": element, attribute, value and entity popup
    bool embeddedColours = true; // "EmbeddedColours": CSS and JavaScript coloured
    bool validate = true;        // "Validate": the page checked as it is typed
    bool spelling = true;        // "Spelling": the page's words checked

    static EditingSettings Read();
    // Writes every key in one go.
    void Write() const;
    // Every aid off: keys, pastes and colouring behave as without them.
    static EditingSettings AllOff();

    bool operator==(const EditingSettings&) const = default;
};

} // namespace editor
