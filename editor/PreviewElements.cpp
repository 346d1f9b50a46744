#include "editor/PreviewElements.h"

#include "editor/MarkupIndex.h"
#include "platform/RichTextBox.h"

#include <vector>

namespace editor {

namespace {

using Kind = MarkupIndex::Kind;

bool opens(Kind kind) {
    return kind == Kind::Open || kind == Kind::SelfClosed || kind == Kind::Void;
}

QString nameOf(const platform::RichTextBox& text, const MarkupIndex::Item& item) {
    return text.textRange(text.toOffset(item.nameStart), item.nameLength).toLower();
}

// Whether a browser reads what follows this opening tag as text up to its closing tag.
bool holdsText(const platform::RichTextBox& text, const MarkupIndex::Item& item) {
    if (item.kind != Kind::Open || (item.nameLength != 5 && item.nameLength != 8)) return false;
    const QString name = nameOf(text, item);
    return name == QLatin1String("title") || name == QLatin1String("textarea");
}

// Calls visit(item index, element number or -1) for each item in order, until it returns false;
// items inside title and textarea are passed over.
template <typename Visit>
void forEachItem(const platform::RichTextBox& text, MarkupIndex& index, Visit visit) {
    const auto& items = index.items();
    int number = 0;
    std::uint32_t textUntil = 0; // the name of the element whose text is being passed, or 0
    for (size_t i = 0; i < items.size(); ++i) {
        const MarkupIndex::Item& item = items[i];
        if (textUntil) {
            if (item.kind != Kind::Close || item.name != textUntil) continue;
            textUntil = 0;
        }
        const bool element = opens(item.kind);
        if (!visit(i, element ? number : -1)) return;
        if (!element) continue;
        ++number;
        if (holdsText(text, item)) textUntil = item.name;
    }
}

} // namespace

QString NumberElements(const platform::RichTextBox& text, MarkupIndex& index) {
    const QString source = text.text();
    QString out;
    out.reserve(source.size() + source.size() / 4);
    int copied = 0;
    const auto& items = index.items();
    forEachItem(text, index, [&](size_t i, int number) {
        if (number < 0) return true;
        const int at = text.toOffset(items[i].nameStart + items[i].nameLength);
        out += QStringView(source).mid(copied, at - copied);
        out += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(ElementNumberAttribute)).arg(number);
        copied = at;
        return true;
    });
    out += QStringView(source).mid(copied);
    return out;
}

int ElementAt(const platform::RichTextBox& text, MarkupIndex& index, int docPosition) {
    struct Open {
        std::uint32_t name;
        int number;
    };
    std::vector<Open> open; // the elements whose closing tag has not come yet
    const auto& items = index.items();
    int found = -1;
    bool done = false;
    const auto closeTo = [&open](std::uint32_t name) {
        for (size_t n = open.size(); n-- > 0;)
            if (open[n].name == name) {
                const int number = open[n].number;
                open.resize(n);
                return number;
            }
        return -1; // a stray closing tag closes nothing
    };
    forEachItem(text, index, [&](size_t i, int number) {
        const MarkupIndex::Item& item = items[i];
        if (item.start > docPosition) return false;
        const bool inside = docPosition < item.end;
        if (item.kind == Kind::Close) {
            const int closed = closeTo(item.name);
            if (inside) {
                found = closed;
                done = true;
                return false;
            }
        } else if (number >= 0) {
            if (inside) {
                found = number;
                done = true;
                return false;
            }
            if (item.kind == Kind::Open) open.push_back({item.name, number});
        }
        return true;
    });
    if (done) return found;
    return open.empty() ? -1 : open.back().number;
}

int ElementStart(const platform::RichTextBox& text, MarkupIndex& index, int number) {
    if (number < 0) return -1;
    int start = -1;
    const auto& items = index.items();
    forEachItem(text, index, [&](size_t i, int n) {
        if (n != number) return true;
        start = items[i].start;
        return false;
    });
    return start;
}

} // namespace editor
