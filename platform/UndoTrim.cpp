// The oldest steps of a document's undo history go from its private stack itself: the public
// interface can only clear a whole stack. The layout is that of the Qt the program is built with
// (its private headers); what the document reads back (availableUndoSteps, isModified) checks it.

#include "platform/UndoTrim.h"

#include <QtGui/private/qtextdocument_p.h>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The private members are reached through an explicit instantiation, the one place the language
// lets a member be named regardless of its access.
template <typename Tag, typename Tag::Type Member> struct Reach {
    friend typename Tag::Type member(Tag) { return Member; }
};
struct StackTag {
    using Type = QList<QTextUndoCommand> QTextDocumentPrivate::*;
    friend Type member(StackTag);
};
struct StateTag {
    using Type = int QTextDocumentPrivate::*;
    friend Type member(StateTag);
};
struct SavedTag {
    using Type = int QTextDocumentPrivate::*;
    friend Type member(SavedTag);
};
struct TextTag {
    using Type = QString QTextDocumentPrivate::*;
    friend Type member(TextTag);
};
template struct Reach<StackTag, &QTextDocumentPrivate::undoStack>;
template struct Reach<StateTag, &QTextDocumentPrivate::undoState>;
template struct Reach<SavedTag, &QTextDocumentPrivate::modifiedState>;
template struct Reach<TextTag, &QTextDocumentPrivate::text>;

// The characters of the buffer a command puts back or takes away, as [from, to).
std::optional<std::pair<quint32, quint32>> heldBy(const QTextUndoCommand& c) {
    switch (c.command) {
    case QTextUndoCommand::Inserted:
    case QTextUndoCommand::Removed:
        return std::pair{c.strPos, c.strPos + c.length};
    case QTextUndoCommand::BlockInserted:
    case QTextUndoCommand::BlockRemoved:
    case QTextUndoCommand::BlockAdded:
    case QTextUndoCommand::BlockDeleted:
        return std::pair{c.strPos, c.strPos + 1};
    default:
        return std::nullopt;
    }
}

// The document appends every character it is given to one buffer and, while it keeps a history,
// never takes any away. Once dropped steps leave more of it unused than used, the buffer is
// rebuilt of what the text and the remaining steps use, in the same order, so that what was
// side by side stays so.
void compactBuffer(QTextDocumentPrivate* d, QList<QTextUndoCommand>& stack) {
    QString& text = d->*member(TextTag{});
    std::vector<std::pair<quint32, quint32>> spans;
    QTextDocumentPrivate::FragmentMap& fragments = d->fragmentMap();
    for (auto it = fragments.begin(); !it.atEnd(); ++it)
        spans.emplace_back(it->stringPosition, it->stringPosition + it->size_array[0]);
    for (const QTextUndoCommand& c : std::as_const(stack))
        if (const auto span = heldBy(c)) spans.push_back(*span);
    std::sort(spans.begin(), spans.end());
    // Merged spans, each with where it begins in the new buffer.
    struct Kept {
        quint32 from, to, at;
    };
    std::vector<Kept> kept;
    quint32 held = 0;
    for (const auto& [from, to] : spans) {
        if (!kept.empty() && from <= kept.back().to) {
            if (to > kept.back().to) {
                held += to - kept.back().to;
                kept.back().to = to;
            }
            continue;
        }
        kept.push_back({from, to, held});
        held += to - from;
    }
    if (qsizetype(text.size()) - qsizetype(held) <= qsizetype(held) + 4096) return;

    QString compact;
    compact.reserve(held);
    for (const Kept& k : kept)
        compact.append(QStringView(text).mid(k.from, k.to - k.from));
    const auto moved = [&kept](quint32 position) {
        const auto k =
            std::prev(std::upper_bound(kept.begin(), kept.end(), position,
                                       [](quint32 p, const Kept& span) { return p < span.from; }));
        return k->at + (position - k->from);
    };
    for (auto it = fragments.begin(); !it.atEnd(); ++it)
        it->stringPosition = int(moved(quint32(it->stringPosition)));
    for (QTextUndoCommand& c : stack)
        if (heldBy(c)) c.strPos = moved(c.strPos);
    text = std::move(compact);
}

} // namespace

int dropOldestUndoSteps(QTextDocument* doc, int keep,
                        const std::function<UndoTie(const QAbstractUndoItem*)>& tieOf) {
    QTextDocumentPrivate* d = QTextDocumentPrivate::get(doc);
    if (keep < 1 || !d->isUndoRedoEnabled() || d->isInEditBlock()) return 0;
    QList<QTextUndoCommand>& stack = d->*member(StackTag{});
    int& state = d->*member(StateTag{});
    int& saved = d->*member(SavedTag{});

    // Commands i-1 and i are one step of the document's, as its own undo walks them.
    const auto joined = [&](int i) {
        return stack.at(i).block_part && stack.at(i - 1).block_part && !stack.at(i - 1).block_end;
    };
    // The first command of each step one Undo takes back, oldest first.
    std::vector<int> starts;
    bool tiedAbove = false; // the step before ties to the next
    int begin = 0;
    bool below = false, above = false;
    for (int i = 0; i < state; ++i) {
        const QTextUndoCommand& c = stack.at(i);
        if (c.command == QTextUndoCommand::Custom) {
            const UndoTie tie = tieOf(c.custom);
            below = below || tie == UndoTie::Below;
            above = above || tie == UndoTie::Above;
        }
        if (i + 1 < state && joined(i + 1)) continue;
        if (!tiedAbove && !below) starts.push_back(begin);
        tiedAbove = above;
        begin = i + 1;
        below = above = false;
    }
    if (int(starts.size()) <= keep) return 0;
    const int cut = starts[starts.size() - size_t(keep)];
    if (cut <= 0 || cut >= state) return 0;

    for (int i = 0; i < cut; ++i)
        if (stack.at(i).command == QTextUndoCommand::Custom) delete stack.at(i).custom;
    stack.remove(0, cut);
    state -= cut;
    // A save point among the dropped steps is out of reach: modified whatever is undone.
    saved = saved >= cut ? saved - cut : -1;
    compactBuffer(d, stack);
    return cut;
}

qsizetype bufferedCharacters(const QTextDocument* doc) {
    return QTextDocumentPrivate::get(doc)->buffer().size();
}

} // namespace platform
