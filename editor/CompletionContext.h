#pragma once
// What the caret stands in, for the completion popup: an element's name after "<", an attribute
// name inside a tag, the value of an attribute, or a character reference after "&". Found by
// reading back from the caret only to the tag's "<" (or the "&"), never the whole text.

#include "platform/TextControl.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace editor {

struct CompletionContext {
    enum Kind { None, Element, Attribute, Value, Entity };
    Kind kind = None;
    int start = 0;       // offset of the word being completed (after "<", "&", a blank or a quote)
    int end = 0;         // offset past the word's characters, the caret or after it
    QString prefix;      // the word from start to the caret
    QString element;     // Attribute, Value: the tag's element name
    QString attribute;   // Value: the attribute the value belongs to
    QChar next;          // the character at end (null at the end of the text)
    QStringList written; // Attribute: the tag's other attributes, in lower case
};

// A tag longer than this many characters before the caret is not looked into.
constexpr int MaxTagScan = 64 * 1024;

CompletionContext FindCompletionContext(const platform::ITextControl& rtf, int caret);

} // namespace editor
