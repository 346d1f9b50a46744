// The oldest steps of a document's undo history go from its private stack itself: the public
// interface can only clear a whole stack. The layout is that of the Qt the program is built with
// (its private headers); what the document reads back (availableUndoSteps, isModified) checks it.

#include "platform/UndoTrim.h"

#include <QtGui/private/qtextdocument_p.h>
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
template struct Reach<StackTag, &QTextDocumentPrivate::undoStack>;
template struct Reach<StateTag, &QTextDocumentPrivate::undoState>;
template struct Reach<SavedTag, &QTextDocumentPrivate::modifiedState>;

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
    return cut;
}

} // namespace platform
