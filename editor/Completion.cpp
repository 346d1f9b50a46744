#include "editor/Completion.h"

#include "colour/ColorCode.h"
#include "editor/EditingKeys.h"
#include "editor/HtmlData.h"
#include "platform/KeyCodes.h"
#include "platform/RichTextBox.h"

#include <QEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>

using namespace platform;

namespace editor {

namespace {

constexpr int VisibleRows = 10;
// Page Up, Page Down, End, Home, Left, Up, Right and Down are 33 to 40.
constexpr int CodePageUp = 33, CodePageDown = 34, CodeUp = 38, CodeDown = 40, CodeDelete = 46;

using Item = CompletionItem;

// A word typed in capitals gets its completion in capitals, as the editor's own tags are.
bool typedInCapitals(const QString& prefix) {
    return prefix != prefix.toLower() && prefix == prefix.toUpper();
}

// The names that start with the prefix, those that match its case first.
template <typename Source, typename Make>
QList<Item> matching(const Source& names, const QString& prefix, Make make) {
    QList<Item> exact, other;
    for (const auto& n : names) {
        Item item = make(n);
        if (item.name.startsWith(prefix))
            exact.append(std::move(item));
        else if (item.name.startsWith(prefix, Qt::CaseInsensitive))
            other.append(std::move(item));
    }
    return exact + other;
}

QList<Item> itemsFor(const CompletionContext& ctx) {
    switch (ctx.kind) {
    case CompletionContext::Element:
        return matching(html::Elements(), ctx.prefix, [](const QString& n) {
            return Item{n, n, false};
        });
    case CompletionContext::Attribute: {
        // What the tag already has is not offered again.
        QList<html::Attribute> attributes = html::AttributesOf(ctx.element);
        attributes.removeIf([&](const html::Attribute& a) { return ctx.written.contains(a.name); });
        return matching(attributes, ctx.prefix, [](const html::Attribute& a) {
            return Item{a.name, a.name, a.boolean};
        });
    }
    case CompletionContext::Value:
        return matching(html::ValuesOf(ctx.element, ctx.attribute), ctx.prefix,
                        [](const QString& n) {
                            return Item{n, n, false};
                        });
    case CompletionContext::Entity: {
        // The short references are the ones written most (amp before amacr, quot before
        // quest), and among names as long, the lower-case ones.
        QList<Item> items = matching(html::Entities(), ctx.prefix, [](const html::Entity& e) {
            return Item{e.name, e.name + QStringLiteral("  ") + e.text, false};
        });
        const auto exactEnd = std::partition_point(items.begin(), items.end(), [&](const Item& i) {
            return i.name.startsWith(ctx.prefix);
        });
        // The markup's own characters, the non-breaking space and the copyright sign, first.
        static const QStringList common = {"amp", "lt", "gt", "quot", "nbsp", "copy"};
        const auto shorter = [](const Item& a, const Item& b) {
            const qsizetype ca = common.indexOf(a.name), cb = common.indexOf(b.name);
            if (ca >= 0 || cb >= 0) return cb < 0 || (ca >= 0 && ca < cb);
            if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
            return a.name.at(0).isLower() && !b.name.at(0).isLower();
        };
        std::stable_sort(items.begin(), exactEnd, shorter);
        std::stable_sort(exactEnd, items.end(), shorter);
        return items;
    }
    case CompletionContext::None:
        break;
    }
    return {};
}

} // namespace

Completion::Completion(RichTextBox& rtf, std::function<bool()> enabled)
    : QObject(&rtf), m_rtf(rtf), m_enabled(std::move(enabled)) {
    m_list = new QListWidget(rtf.viewport());
    m_list->setObjectName(QStringLiteral("completionList"));
    m_list->setAccessibleName(QStringLiteral("Completions"));
    m_list->setToolTip(QStringLiteral("What the HTML standard allows here: Enter or Tab accepts"));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->hide();
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_list->setCurrentItem(item);
        Accept();
    });
    connect(rtf.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (IsShown()) Place();
    });
    // A whole new text (a file opened, a command's replacement) leaves nothing to complete.
    connect(&rtf, &RichTextBox::textAboutToBeSet, this, &Completion::Close);
    rtf.installEventFilter(this);
}

bool Completion::IsShown() const {
    return !m_list->isHidden();
}

void Completion::Close() {
    m_list->hide();
}

bool Completion::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_rtf && event->type() == QEvent::FocusOut) Close();
    return QObject::eventFilter(watched, event);
}

bool Completion::KeyDown(int& keyCode, int shift) {
    m_swallow = false;
    m_erased = false;
    // A key that moves the caret leaves the value: its quote is the user's from then on.
    const bool moving = !m_rtf.keyTypesText();
    if (moving && ((keyCode >= CodePageUp && keyCode <= CodeDown) || keyCode == vbKeyReturn))
        m_closingQuote = QTextCursor();
    if (!m_enabled()) {
        Close();
        return false;
    }
    using Id = EditingKeyId;
    // The keys come from the table Help > Keyboard Shortcuts lists (editor/EditingKeys.h).
    if (IsEditingKey(Id::CompletionOpen, keyCode, shift)) {
        OpenAtCaret();
        keyCode = 0;
        m_swallow = true;
        return true;
    }
    m_erased = keyCode == vbKeyBack || keyCode == CodeDelete;
    if (!IsShown() || !moving) return false;
    if (IsEditingKey(Id::CompletionMove, keyCode, shift)) {
        Move(keyCode == CodeUp ? -1 : 1);
    } else if (IsEditingKey(Id::CompletionPage, keyCode, shift)) {
        Move(keyCode == CodePageUp ? -(VisibleRows - 1) : VisibleRows - 1);
    } else if (IsEditingKey(Id::CompletionAccept, keyCode, shift)) {
        Accept();
        m_swallow = true;
    } else if (IsEditingKey(Id::CompletionClose, keyCode, shift)) {
        m_dismissedAt = m_ctx.start;
        Close();
    } else {
        return false;
    }
    keyCode = 0;
    return true;
}

bool Completion::KeyPress(int& keyAscii) {
    if (std::exchange(m_swallow, false)) {
        keyAscii = 0;
        return true;
    }
    m_typed = keyAscii;
    if (keyAscii == u'"' && !m_closingQuote.isNull() && m_rtf.selLength() == 0 &&
        m_rtf.toDocPosition(m_rtf.selStart()) == m_closingQuote.position() &&
        m_rtf.charAt(m_rtf.selStart()) == u'"') {
        m_closingQuote = QTextCursor();
        m_rtf.setSelStart(m_rtf.selStart() + 1);
        keyAscii = 0;
        return true;
    }
    return false;
}

void Completion::KeyUp() {
    const int typed = std::exchange(m_typed, 0);
    const bool erased = std::exchange(m_erased, false);
    if (!m_enabled() || (!IsShown() && typed == 0 && !erased)) return;
    if (m_rtf.selLength() > 0) {
        Close();
        return;
    }
    const CompletionContext ctx = FindCompletionContext(m_rtf, m_rtf.selStart());
    // Escape holds for its word only: out of it, or a word begun anew, may open the list again.
    if (ctx.kind == CompletionContext::None || ctx.start != m_dismissedAt ||
        ((typed || erased) && ctx.prefix.isEmpty()))
        m_dismissedAt = -1;
    const bool sameWord = ctx.kind == m_ctx.kind && ctx.start == m_ctx.start;
    if (IsShown() && sameWord && (typed || erased || ctx.prefix != m_ctx.prefix)) {
        // Typing on in the word, or erasing in it, narrows or widens the list.
        if (!Open(ctx)) Close();
        return;
    }
    if (IsShown() && !sameWord) Close();
    if (typed == 0 || ctx.kind == CompletionContext::None || ctx.start == m_dismissedAt) return;
    // A new word opens the list: its first letter after "<" or in a tag, a value's first
    // character or its opening quote, and "&".
    const QChar c(char16_t(typed & 0xffff));
    bool opens = !ctx.prefix.isEmpty();
    // Not for "&&", as a script's "and" is written.
    if (ctx.kind == CompletionContext::Entity)
        opens = opens || (c == u'&' && (ctx.start < 2 || m_rtf.charAt(ctx.start - 2) != u'&'));
    // A blank begins a value's next keyword only where the value is a list of them.
    const bool list = ctx.attribute.compare(u"rel", Qt::CaseInsensitive) == 0 ||
                      ctx.attribute.compare(u"autocomplete", Qt::CaseInsensitive) == 0;
    if (ctx.kind == CompletionContext::Value)
        opens = opens || c == u'"' || c == u'\'' || c == u'=' || (c == u' ' && list);
    if (opens) Open(ctx);
}

void Completion::MouseDown() {
    m_closingQuote = QTextCursor();
    Close();
}

bool Completion::OpenAtCaret() {
    if (m_rtf.selLength() > 0) return false;
    const bool opened = Open(FindCompletionContext(m_rtf, m_rtf.selStart()));
    if (!opened) Close();
    return opened;
}

bool Completion::Open(const CompletionContext& ctx) {
    if (ctx.kind == CompletionContext::None) return false;
    QList<Item> items = itemsFor(ctx);
    if (items.isEmpty()) return false;
    m_ctx = ctx;
    if (ctx.start != m_dismissedAt) m_dismissedAt = -1;
    QStringList shown;
    shown.reserve(items.size());
    for (const Item& item : items)
        shown.append(item.shown);
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    m_list->addItems(shown);
    m_items = std::move(items);
    m_list->setCurrentRow(0);
    m_list->setUpdatesEnabled(true);
    Place();
    m_list->show();
    m_list->raise();
    return true;
}

void Completion::Place() {
    QWidget* port = m_rtf.viewport();
    // Under the word being completed, so that the names line up with what was typed.
    const QRect caret = m_rtf.cursorRect();
    QTextCursor wordStart = m_rtf.textCursor();
    wordStart.setPosition(m_rtf.toDocPosition(m_ctx.start));
    const QRect word = m_rtf.cursorRect(wordStart);
    const int left = word.top() == caret.top() ? word.left() : caret.left();
    const int rowHeight = std::max(1, m_list->sizeHintForRow(0));
    const int frame = 2 * m_list->frameWidth();
    // As wide as the longest of the first entries, within the text's width.
    const QFontMetrics fm(m_list->font());
    int width = 80;
    for (int i = 0; i < std::min(m_list->count(), 200); ++i)
        width = std::max(width, fm.horizontalAdvance(m_list->item(i)->text()));
    width += frame + 16;
    if (m_list->count() > VisibleRows) width += m_list->verticalScrollBar()->sizeHint().width();
    width = std::min(width, std::max(80, port->width()));
    // Below the caret line, or above it where there is more room there; as many rows as fit.
    const int below = port->height() - caret.bottom() - 1, above = caret.top();
    const int wanted = std::min(m_list->count(), VisibleRows) * rowHeight + frame;
    const bool up = wanted > below && above > below;
    const int room = std::max(up ? above : below, rowHeight + frame);
    const int height = std::min(wanted, (room - frame) / rowHeight * rowHeight + frame);
    const int y = up ? caret.top() - height : caret.bottom() + 1;
    const int x = std::clamp(left, 0, std::max(0, port->width() - width));
    m_list->setGeometry(x, y, width, height);
    m_list->scrollToItem(m_list->currentItem());
}

void Completion::Move(int by) {
    const int count = m_list->count();
    if (count == 0) return;
    int row = m_list->currentRow() + by;
    if (std::abs(by) == 1)
        row = (row + count) % count; // one step wraps round
    else
        row = std::clamp(row, 0, count - 1);
    m_list->setCurrentRow(row);
}

void Completion::TypeColoured(const QString& text) {
    for (const QChar ch : text) {
        const int code = ColorCode::ColorKey(m_rtf, ch.unicode());
        if (code != 0) m_rtf.setSelText(QString(QChar(char16_t(code))));
    }
}

void Completion::Accept() {
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_items.size()) {
        Close();
        return;
    }
    const Item item = m_items.at(row);
    const CompletionContext ctx = FindCompletionContext(m_rtf, m_rtf.selStart());
    Close();
    if (ctx.kind != m_ctx.kind || ctx.start != m_ctx.start) return;
    const bool capitals =
        (ctx.kind == CompletionContext::Element || ctx.kind == CompletionContext::Attribute) &&
        typedInCapitals(ctx.prefix);
    const QString name = capitals ? item.name.toUpper() : item.name;
    // The word goes, and the name is typed in its place.
    m_rtf.setSelStart(ctx.start);
    m_rtf.setSelLength(ctx.end - ctx.start);
    if (m_rtf.selLength() > 0) m_rtf.setSelText(QString());
    switch (ctx.kind) {
    case CompletionContext::Attribute:
        if (item.boolean || ctx.next == u'=') {
            TypeColoured(name);
            break;
        }
        TypeColoured(name + QStringLiteral("=\"\""));
        // Back between the quotes, as if the quotes were typed and then Left: the value
        // takes the quote's colour, and what follows the closing quote the tag's again.
        m_rtf.setSelStart(m_rtf.selStart() - 1);
        m_closingQuote = QTextCursor(m_rtf.document());
        m_closingQuote.setPosition(m_rtf.toDocPosition(m_rtf.selStart()));
        OpenAtCaret();
        break;
    case CompletionContext::Entity:
        TypeColoured(ctx.next == u';' ? name : name + u';');
        if (ctx.next == u';') m_rtf.setSelStart(m_rtf.selStart() + 1);
        break;
    default:
        TypeColoured(name);
        break;
    }
}

} // namespace editor
