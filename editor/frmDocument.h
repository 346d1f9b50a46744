#pragma once
// A document window: the HTML source in a rich text control, the Edit/View tab strip that
// switches to a browser preview, the tag list and the colouring pass's progress bar.

#include "editor/EditingSettings.h"
#include "platform/Encoding.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QComboBox;
class QTabWidget;

namespace platform {
class LineNumberArea;
class ProgressBar;
class RichTextBox;
} // namespace platform

namespace editor {
class BrowserView;
class SpellCheck;
class Completion;
class DocumentValidation;
class Folding;
class MarkupIndex;
class MatchingTags;
class PreviewBeside;
} // namespace editor

class frmDocument : public QWidget {
    Q_OBJECT
public:
    explicit frmDocument(QWidget* parent = nullptr);
    ~frmDocument() override;

    // Controls, from the top of the stacking order to the bottom.
    platform::ProgressBar* PrgBar = nullptr;
    QComboBox* CoSyn = nullptr;
    editor::BrowserView* View = nullptr;
    platform::RichTextBox* rtfText = nullptr;
    QTabWidget* TabV_E = nullptr;
    // The line numbers beside the text, inside rtfText.
    platform::LineNumberArea* LineNumbers = nullptr;
    // The page's tags, their matching and folding (editor/MarkupIndex.h, MatchingTags.h,
    // Folding.h).
    editor::MarkupIndex* Markup = nullptr;
    editor::MatchingTags* Matching = nullptr;
    editor::Folding* Folds = nullptr;

    // The editing aids this window offers, read from the settings store when it is made.
    editor::EditingSettings Editing = editor::EditingSettings::Read();
    // The misspelt words of the page's text on screen, while Editing.spelling is on.
    editor::SpellCheck* Spelling = nullptr;
    // The completion list under the caret, while Editing.completion is on.
    editor::Completion* Completer = nullptr;
    // The page checked as it is typed, while Editing.validate is on; F8 goes to its problems.
    editor::DocumentValidation* Validation = nullptr;

    // The file the text was read from, empty for a document that has none.
    QString FilePath;
    // The encoding the text is written in when saved and previewed: the one its file was read
    // in, UTF-8 for a new document. Set it with SetEncoding, so that what shows it follows.
    platform::TextEncoding Encoding;
    void SetEncoding(const platform::TextEncoding& encoding);
    // The file the text is (empty: none), the encoding it is written in and the window's
    // caption, set together: every open, save, reopen, restore and undo of a whole text comes here.
    void SetCurrentFile(const QString& path, const platform::TextEncoding& encoding,
                        const QString& caption);

    // Asked before the window closes; false keeps it open. Whoever makes the window sets it.
    std::function<bool(frmDocument&)> onCloseRequest;
    // Closes the window without asking, its unsaved changes given up.
    void CloseWithoutAsking();

    // Whether the text has changes that are not saved; saving (or loading) resets the mark.
    bool IsModified() const;
    void SetUnmodified();
    // The caption with the mark of unsaved changes, as the window's frame and the Window menu
    // show it.
    QString DisplayCaption() const;

    // Load: the resize layout, then Syntax. Run once, by whoever creates the window.
    void Form_Load();
    // The resize layout; runs on every change of the window's size. The panels around the
    // documents follow through outerSizeChanged.
    void Form_Resize();
    // Fills the tag list, then shows the template chooser.
    void Syntax();
    // The preview toggle, on every click of the tab strip.
    void TabV_E_Click();
    // The same from the keyboard (F12): the other tab, then the toggle.
    void TogglePreview();
    // The preview beside the source (View > Preview Beside): the text takes the left half and
    // the page the right; made when first shown.
    QPointer<editor::PreviewBeside> Beside;
    void SetPreviewBeside(bool shown);
    bool PreviewBesideShown() const;
    // Gives the keyboard focus to what the window shows: the text, or the preview.
    void FocusShown();
    // Puts the tag list's text in place of the selection.
    void CoSyn_DblClick();

    // The text control's events (editing keys, caret colour, format display).
    void rtfText_KeyDown(int& KeyCode, int Shift);
    void rtfText_KeyPress(int& KeyAscii);
    void rtfText_KeyUp(int KeyCode, int Shift);
    void rtfText_KeyDone();
    void rtfText_MouseDown(int Button, int Shift, int x, int y);
    void rtfText_SelChange();
    // Moves the caret back by count characters after an insertion, selecting nothing.
    void PlaceCursor(const QString& text, int count);

signals:
    // The resize step's outer size of the window (its frame), in twips: the panels around the
    // documents follow it.
    void outerSizeChanged(int OW, int OH);
    // The selection or the caret has moved: the toolbar's format buttons follow it.
    void selectionChanged();
    // The load step offers the template chooser.
    void chooserWanted();
    void modifiedChanged(bool modified);
    void encodingChanged();
    // The window has accepted its close: it is going.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchForSecondClick();
    void endPickWatch();

    // The text changed since the key went down: only then is the code around the caret
    // coloured again (never after Undo or Redo, which would stack a step on top).
    bool m_keyEdited = false;
    bool m_historyKey = false; // the key going down is Undo's or Redo's
    bool m_closeAnswered = false;
    bool m_plainReturn = false; // the key going down is Return without Ctrl or Shift
    bool m_listShown = false;   // the tag list's drop-down shows, or its choice is coming
    QPointer<QWidget> m_tagListPopup;
    QElapsedTimer m_pickedAt; // an entry picked from the open tag list
    QPoint m_pickedPos;
};
