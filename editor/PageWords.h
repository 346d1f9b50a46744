#pragma once
// Which words of an HTML source are the page's text, to be spell-checked: none inside tags
// (names, attributes, values), comments, server-script blocks (<% %>, <? ?>), scripts, styles
// or code (pre, code, kbd, samp); no URLs, e-mail addresses or file names, no word with a digit
// or an underscore, none in capitals only (an acronym), and none joined to an entity.
// The scan goes a piece at a time (a line or a block of lines) and carries its state over.

#include <QList>
#include <QString>
#include <QStringView>

namespace editor {

struct PageScanState {
    enum Mode : quint8 { Text, Tag, Comment, Server, Raw };
    Mode mode = Text;
    char16_t quote = 0;     // in a tag: the quote of the value it is in
    char16_t serverEnd = 0; // in a server block: '%' or '?', the character before its '>'
    bool closing = false;   // in a tag: an end tag
    bool inName = false;    // in a tag: its name is still being read
    quint8 codeDepth = 0;   // open code elements around the text
    QString name;           // in a tag: its name so far; in raw text: the element's
    bool operator==(const PageScanState&) const = default;
};

class PageWordScanner {
public:
    struct Word {
        int start;
        int length;
    };
    PageScanState state;
    // Scans the piece, appending the words to check (offsets in the piece) to words when given;
    // a piece ends between two words.
    void scan(QStringView piece, QList<Word>* words);

private:
    void textChunk(QStringView piece, int from, int to, QList<Word>* words) const;
    void endTag();
};

} // namespace editor
