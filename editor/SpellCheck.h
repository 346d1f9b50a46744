#pragma once
// A document window's spelling: the misspelt words of the page's text on the lines shown get a
// wavy underline, and the context menu offers suggestions, "Add to Dictionary" and "Ignore".
// Only the lines on screen are checked, so a key costs the same on a long page as on a short
// one; the scan state at every so many lines is kept, so finding where the screen starts is a
// short scan too.

#include "editor/PageWords.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QMenu;
class QTextDocument;

namespace platform {
class RichTextBox;
class Speller;
} // namespace platform

namespace editor {

class SpellCheck : public QObject {
    Q_OBJECT
public:
    // Checks rtf's text while enabled() says so; with it off, nothing is marked or offered.
    SpellCheck(platform::RichTextBox* rtf, std::function<bool()> enabled);
    ~SpellCheck() override;

    // Checks the lines shown now, rather than when the event loop next runs.
    void Refresh();
    // The dictionary the page's language chose, empty when none is installed.
    QString Dictionary() const { return m_dictionary; }
    // The lines the last check went over: those on screen, and the rest of the packed blocks
    // they are in.
    int CheckedLines() const;
    // Puts the spelling items for the word at a document position at the top of the menu.
    void AddMenuItems(QMenu& menu, int docPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Found {
        int start = -1; // document position
        int length = 0;
        QString word;
    };
    void schedule();
    void check();
    void follow(QTextDocument* doc);
    void onContentsChange(int position, int removed, int added);
    void chooseDictionary();
    PageScanState stateAt(int blockNumber);
    bool misspelt(const QString& word);
    Found misspeltWordAt(int docPosition);
    void replace(const Found& found, const QString& with);

    platform::RichTextBox* m_rtf;
    std::function<bool()> m_enabled;
    QTimer m_timer;
    QTextDocument* m_doc = nullptr;
    // The scan state at the start of every Stride-th block, as far as it is known.
    static constexpr int Stride = 64;
    std::vector<PageScanState> m_points;
    // The state at the start of the block last asked for, while no edit came before it.
    int m_topBlock = -1;
    PageScanState m_topState;
    bool m_langDirty = true;
    int m_langEnd = 0; // edits up to here may change the page's language
    QString m_dictionary;
    std::shared_ptr<platform::Speller> m_speller;
    QSet<QString> m_ignored;
    std::pair<int, int> m_checked{-1, -1}; // the blocks checked last, from and up to (-1: the end)
    // The end of the last small edit: the word being typed there is not judged yet.
    int m_typingAt = -1;
    bool m_marked = false;
};

} // namespace editor
