#pragma once
// Where a page's tags, comments and server-script blocks lie, for matching tags and folding: a
// list of the markup items in document order, built when first asked for and kept in step with
// each edit by scanning again only from the edit until the old items line up.
//
// Positions are the text document's (QTextDocument positions, a block break counting one).
// Attribute values, comments, server-script blocks and the contents of script and style elements
// hold no items of their own.

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class QTextDocument;

namespace editor {

class MarkupIndex : public QObject {
    Q_OBJECT
public:
    enum class Kind : std::uint8_t {
        Open,       // <name ...>
        Close,      // </name>
        SelfClosed, // <name ... />
        Void,       // an element that never has content: <br>, <img ...>
        Comment,    // <!-- ... -->
        Server,     // <% ... %>
        Other,      // <!DOCTYPE ...>, <?...?>
    };
    struct Item {
        int start = 0;     // the "<"
        int end = 0;       // after the ">" (or where the item stops, unfinished)
        int nameStart = 0; // of a tag's name
        int nameLength = 0;
        std::uint32_t name = 0; // the name's hash, letters folded to lower case
        Kind kind = Kind::Other;
        bool rawText = false; // script or style: the contents up to the closing tag are text
    };

    // The index follows whichever document the getter gives (a whole-text undo brings another).
    explicit MarkupIndex(std::function<QTextDocument*()> document, QObject* parent = nullptr);

    // The items, built or brought up to date first.
    const std::vector<Item>& items();
    // The index of the item holding a position (start < position < end, or at its start when
    // atStart), if any.
    std::optional<size_t> itemAt(int position, bool atStart = false);
    // The first item that starts at or after a position.
    size_t firstFrom(int position);
    // The partner of an opening or closing tag: the closing or opening tag of the same element,
    // counting nested elements of the same name; none for any other item or an unclosed element.
    std::optional<size_t> partnerOf(size_t index);

    // Whether a name is a void element's (no closing tag): br, img, input and the rest.
    static bool isVoidElement(QStringView lowerName);

private:
    QTextDocument* current();
    void rebuild();
    std::optional<size_t> findPartner(size_t index) const;
    void onContentsChange(int position, int removed, int added);
    // Scans items from a position where no item is open; stops at the end, or at the first item
    // that equals one of `old` from `oldFrom` (returned through *resync, -1 if none).
    void scan(int from, std::vector<Item>& out, const std::vector<Item>* old, size_t oldFrom,
              int resyncFrom, long* resync);

    std::function<QTextDocument*()> m_document;
    QPointer<QTextDocument> m_doc; // the document the items describe
    std::vector<Item> m_items;
    bool m_valid = false;
    // Partners found since the last edit (-1: none), by item index.
    std::unordered_map<size_t, long> m_partners;
};

} // namespace editor
