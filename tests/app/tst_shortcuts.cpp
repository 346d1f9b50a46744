// Help > Keyboard Shortcuts and Help > Contents: the list holds every key of the actions and of
// the editing keys' table and nothing else, each table key does what the list says, Contents
// adds the guide, and the README's table of editing keys keeps in step with the program's.

#include "TestMain.h"
#include "app/KeyboardShortcuts.h"
#include "app/ShellSupport.h"
#include "app/frmShortcuts.h"
#include "editor/Completion.h"
#include "editor/EditingKeys.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace shell;
using editor::EditingKeyId;

namespace {

// One line of the list as its three cells. The defaulted comparison takes in all three, so a
// contains() with a Row asks for the exact key, text and place together.
struct Row {
    QString keys, does, where;
    bool operator==(const Row&) const = default;
};

// Triggers the menu item by its object name and then looks the dialog up among the main window's
// children, so the dialog stays owned there. The result is null both when the item is missing and
// when nothing opened; callers check it before use.
frmShortcuts* openShortcuts(frmMain& w, const char* item) {
    QAction* a = w.findChild<QAction*>(item);
    if (!a) return nullptr;
    a->trigger();
    QCoreApplication::processEvents();
    return w.findChild<frmShortcuts*>(QStringLiteral("frmShortcuts"));
}

// Reads the table cell by cell as text. A dialog with no table gives an empty list, and shownOnly
// leaves out hidden rows, which is how the filter's effect is measured.
QList<Row> rowsOf(const frmShortcuts& d, bool shownOnly = false) {
    QList<Row> out;
    auto* t = d.findChild<QTableWidget*>(QStringLiteral("tblShortcuts"));
    if (!t) return out;
    for (int r = 0; r < t->rowCount(); ++r)
        if (!shownOnly || !t->isRowHidden(r))
            out << Row{t->item(r, 0)->text(), t->item(r, 1)->text(), t->item(r, 2)->text()};
    return out;
}

// Every visible action with a key, of the main window and of a document window: (key, text).
QList<std::pair<QString, QString>> actionKeys(frmMain& w) {
    QList<QAction*> actions = w.findChildren<QAction*>();
    // This needs an open document, as activeDocument() is used without a check. An action found by
    // both searches would appear twice, which does no harm to the look-ups made with the result.
    actions += w.activeDocument()->findChildren<QAction*>();
    QList<std::pair<QString, QString>> out;
    // An action with two shortcuts gives two pairs, one with none gives none. Hidden actions are
    // left out, so the list is not required to show them.
    for (QAction* a : actions)
        if (a->isVisible())
            for (const QKeySequence& k : a->shortcuts())
                out << std::pair{k.toString(QKeySequence::NativeText), app::ActionText(*a)};
    return out;
}

// Sends the first chord only: a sequence such as "Ctrl+K, Ctrl+C" would arrive as Ctrl+K. The key
// goes straight to the given widget, and keys must not be empty.
void press(QWidget* target, const QKeySequence& keys) {
    const QKeyCombination c = keys[0];
    QTest::keyClick(target, c.key(), c.keyboardModifiers());
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data fills the
// table for the slot of the same name. No window is kept between tests: each starts its own main
// window.
class TestShortcuts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listHoldsEveryActionsKey();
    void listHoldsNothingElse();
    void listHoldsTheEditingKeys_data();
    void listHoldsTheEditingKeys();
    void documentKeysWithNoDocumentOpen();
    void filterNarrowsTheList();
    void eachTableKeyDoesSomething_data();
    void eachTableKeyDoesSomething();
    void contentsShowsTheGuideAndTheKeys();
    void readmeListsEveryEditingKey();
};

void TestShortcuts::init() {
    clearSettings();
}

// Qt Test calls this after every test function and every data row, also when a failed check has
// returned early. Resetting here therefore keeps a failure from spreading to the next case.
void TestShortcuts::cleanup() {
    closeChooser();
    platform::setDialogResponder({});
}

void TestShortcuts::listHoldsEveryActionsKey() {
    auto w = startMain();
    // The chooser is up after a start, as the ChooserClose case below relies on, so it is closed
    // before the menu is used.
    closeChooser();
    frmShortcuts* d = openShortcuts(*w, "mnuHelpKeyboardShortcuts");
    QVERIFY(d);
    QVERIFY(d->isVisible());
    QVERIFY(!d->isModal()); // open beside the work
    const QList<Row> rows = rowsOf(*d);
    const auto keys = actionKeys(*w);
    // Without this the loop below would pass on an empty collection and prove nothing.
    QVERIFY(keys.size() > 20);
    for (const auto& [key, text] : keys) {
        QVERIFY2(!text.isEmpty(), qPrintable(key + " has an action with no text"));
        // Key and text must match exactly, but the place need only be there, because actionKeys()
        // does not know it. The fixed rows further down check some places word for word.
        const bool listed = std::any_of(rows.begin(), rows.end(), [&](const Row& r) {
            return r.keys == key && r.does == text && !r.where.isEmpty();
        });
        QVERIFY2(listed, qPrintable(key + " " + text));
    }
    // A few as the user knows them, places and all.
    const QList<Row> known = {
        {"Ctrl+S", "Save", "File menu"},
        {"Ctrl+W", "Close", "Document window menu"},
        {"Ctrl+M", "Go to Matching Tag", "Edit menu"},
        {"F3", "Find Next", "Edit menu"},
        {"Shift+F3", "Find Previous", "Main window"},
        {"Ctrl+Tab", "Next Document Window", "Main window"},
        {"F6", "Next Pane", "Main window"},
        {"Shift+F6", "Previous Pane", "Main window"},
        {"F12", "Switch between Source and Preview", "Document window"},
        {"F8", "Next Problem", "Problems pane, Document window"},
        {"Shift+F8", "Previous Problem", "Problems pane, Document window"},
    };
    for (const Row& r : known)
        QVERIFY2(rows.contains(r), qPrintable(r.keys + " " + r.does + " " + r.where));
}

// The reverse of the test before: it goes from the rows back to their sources, so a row left over
// from a removed action or table entry fails here.
void TestShortcuts::listHoldsNothingElse() {
    auto w = startMain();
    closeChooser();
    frmShortcuts* d = openShortcuts(*w, "mnuHelpKeyboardShortcuts");
    QVERIFY(d);
    const auto keys = actionKeys(*w);
    const QList<Row> rows = rowsOf(*d);
    QSet<QString> seen;
    for (const Row& r : rows) {
        const bool fromAction = keys.contains(std::pair{r.keys, r.does});
        // A table entry may have several keys shown in one cell, such as "Return, Tab", so the
        // cell is compared with the whole of KeysText() and not with single keys.
        const bool fromTable =
            std::any_of(editor::EditingKeys().begin(), editor::EditingKeys().end(),
                        [&](const editor::EditingKey& k) {
                            return editor::KeysText(k) == r.keys && k.does == r.does;
                        });
        QVERIFY2(fromAction || fromTable, qPrintable(r.keys + " " + r.does));
        // Each key and text once; its places are joined.
        QVERIFY2(!seen.contains(r.keys + r.does), qPrintable(r.keys + " twice"));
        // The place is left out of the remembered text on purpose: the same key and text in two
        // rows with different places must fail, as they should have been joined.
        seen << r.keys + r.does;
    }
}

// These rows repeat the wording by hand, so a change to one of these texts in the editing keys'
// table has to be made here as well.
void TestShortcuts::listHoldsTheEditingKeys_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("does");
    QTest::addColumn<QString>("where");
    // The six heading keys stand in one row as a range with an ellipsis, not as six keys with
    // commas.
    QTest::newRow("headings") << "Ctrl+1 \u2026 Ctrl+6"
                              << "Inserts a heading pair <H1></H1> to <H6></H6>, the caret between"
                              << "Document text";
    QTest::newRow("paste") << "Ctrl+V"
                           << "Pastes the clipboard as plain text and colours it"
                           << "Document text";
    QTest::newRow("paragraph") << "Ctrl+Return"
                               << "Inserts <P> and a line end"
                               << "Document text";
    QTest::newRow("nbsp") << "Ctrl+Space"
                          << "Inserts &nbsp; and a blank"
                          << "Document text";
    QTest::newRow("line break") << "Shift+Return"
                                << "Inserts <BR> and a line end"
                                << "Document text";
    QTest::newRow("completion") << "Ctrl+Shift+Space"
                                << "Opens the completion list at the caret (Completion on)"
                                << "Document text";
    QTest::newRow("completion keys") << "Return, Tab"
                                     << "Inserts the chosen entry"
                                     << "Completion list";
    QTest::newRow("fold") << "Ctrl+Shift+["
                          << "Folds the innermost element or comment of several lines around the "
                             "caret"
                          << "Document text";
    QTest::newRow("unfold") << "Ctrl+Shift+]"
                            << "Opens the innermost fold around the caret"
                            << "Document text";
    QTest::newRow("tag list") << "Return"
                              << "Inserts the chosen tag in place of the selection"
                              << "Tag list";
    QTest::newRow("context menu") << "Shift+F10, Menu"
                                  << "Opens the context menu at the caret"
                                  << "Document text";
}

void TestShortcuts::listHoldsTheEditingKeys() {
    QFETCH(QString, keys);
    QFETCH(QString, does);
    QFETCH(QString, where);
    auto w = startMain();
    closeChooser();
    frmShortcuts* d = openShortcuts(*w, "mnuHelpKeyboardShortcuts");
    QVERIFY(d);
    const QList<Row> rows = rowsOf(*d);
    // This checks against the fixed wording above; the loop after it compares the dialog with the
    // program's own table, so new entries are covered without a new data row.
    QVERIFY2(rows.contains(Row{keys, does, where}), qPrintable(keys));
    // And the table's every entry, whatever this list of cases knows.
    for (const editor::EditingKey& k : editor::EditingKeys())
        QVERIFY2(rows.contains(Row{editor::KeysText(k), k.does, k.where}), qPrintable(k.does));
}

// Keys that belong to a document window must be listed even when there is none, so the list cannot
// depend on an active document. The rows are checked directly, since actionKeys() needs an open
// document.
void TestShortcuts::documentKeysWithNoDocumentOpen() {
    auto w = startMain();
    closeChooser();
    for (frmDocument* doc : w->documents())
        doc->CloseWithoutAsking();
    // Waits with the event loop running, because a closed window may leave the list only once
    // later events are handled.
    QTRY_VERIFY(w->documents().isEmpty());
    frmShortcuts* d = openShortcuts(*w, "mnuHelpKeyboardShortcuts");
    QVERIFY(d);
    const QList<Row> rows = rowsOf(*d);
    QVERIFY(rows.contains(Row{"F12", "Switch between Source and Preview", "Document window"}));
    QVERIFY(rows.contains(Row{"Ctrl+S", "Save", "File menu"}));
}

void TestShortcuts::filterNarrowsTheList() {
    auto w = startMain();
    closeChooser();
    frmShortcuts* d = openShortcuts(*w, "mnuHelpKeyboardShortcuts");
    QVERIFY(d);
    auto* box = d->findChild<QLineEdit*>(QStringLiteral("txtFilter"));
    QVERIFY(box);
    // Counts the rows shown before typing, so that clearing the box can be checked against the
    // same measure.
    const int all = int(rowsOf(*d, true).size());
    QTest::keyClicks(box, QStringLiteral("problem"));
    const QList<Row> shown = rowsOf(*d, true);
    QVERIFY(!shown.isEmpty());
    QVERIFY(shown.size() < all);
    // The word may be in any of the three columns and in any case: "Next Problem" matches
    // "problem". Only the shown rows are checked, not whether a hidden one would have matched.
    for (const Row& r : shown)
        QVERIFY(
            (r.keys + r.does + r.where).contains(QStringLiteral("problem"), Qt::CaseInsensitive));
    box->clear();
    QCOMPARE(int(rowsOf(*d, true).size()), all);
}

// One data row for each table entry, named by its text, so a new entry is tested without a change
// here. The id travels as an int, which Qt's test data can hold without a type registration, and
// is cast back in the test.
void TestShortcuts::eachTableKeyDoesSomething_data() {
    QTest::addColumn<int>("id");
    for (const editor::EditingKey& k : editor::EditingKeys())
        QTest::newRow(qPrintable(k.does)) << int(k.id);
}

// Each entry's first key, pressed as the user would, does what the list says.
void TestShortcuts::eachTableKeyDoesSomething() {
    QFETCH(int, id);
    const editor::EditingKey& entry = editor::EditingKeyOf(EditingKeyId(id));
    const QKeySequence keys = entry.keys.first();
    auto w = startMain();
    // This case comes before closeChooser() because it needs the chooser still open.
    if (entry.id == EditingKeyId::ChooserClose) {
        QVERIFY(frmFrontEdit::current());
        press(frmFrontEdit::current(), keys);
        // Deferred deletions are not carried out by a plain processEvents() here, so they are
        // delivered explicitly before the chooser is looked for again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmFrontEdit::current());
        return;
    }
    closeChooser();
    frmDocument* doc = w->activeDocument();
    platform::RichTextBox* rtf = doc->rtfText;
    // Both options are switched on so that the Return and completion cases do not depend on the
    // defaults.
    doc->Editing.autoIndent = true;
    doc->Editing.completion = true;
    // The text is set before the caret, as the position refers to the new text, and the key is
    // pressed last. The returned text is what the key left behind.
    auto textAfter = [&](const QString& before, int caret) {
        rtf->setText(before);
        rtf->setSelStart(caret);
        rtf->setFocus();
        press(rtf, keys);
        return rtf->text();
    };
    // There is no default branch, so a compiler that warns about unhandled enum values can point
    // out a new id without a case.
    switch (entry.id) {
    case EditingKeyId::Heading:
        QCOMPARE(textAfter(QString(), 0), QString("<H1></H1>"));
        // Position 4 is the length of "<H1>", so the caret stands between the two tags.
        QCOMPARE(rtf->selStart(), 4);
        break;
    case EditingKeyId::ColouredPaste:
        // The clipboard must be filled first, since textAfter() presses the paste key itself.
        QGuiApplication::clipboard()->setText(QStringLiteral("<b>x"));
        QCOMPARE(textAfter(QString(), 0), QString("<b>x"));
        QCOMPARE(rtf->colorAt(0), 10485760); // the tag colour at once
        break;
    case EditingKeyId::Paragraph:
        QCOMPARE(textAfter(QString(), 0), QString("<P>\r\n"));
        break;
    case EditingKeyId::NonBreakingSpace:
        QCOMPARE(textAfter(QString(), 0), QString("&nbsp; "));
        break;
    case EditingKeyId::LineBreak:
        QCOMPARE(textAfter(QString(), 0), QString("<BR>\r\n"));
        break;
    case EditingKeyId::IndentReturn:
        // The caret at 3 is the end of "  a"; the new line starts with the same two blanks.
        QCOMPARE(textAfter(QStringLiteral("  a"), 3), QString("  a\r\n  "));
        break;
    case EditingKeyId::CompletionOpen:
        textAfter(QStringLiteral("<di"), 3);
        QVERIFY(doc->Completer->IsShown());
        break;
    case EditingKeyId::CompletionMove:
    case EditingKeyId::CompletionPage:
    case EditingKeyId::CompletionAccept:
    case EditingKeyId::CompletionClose: {
        // A lone "<" with the caret after it at 1 is where the list can open. The four completion
        // cases share this start and differ only in what the key must do.
        rtf->setText(QStringLiteral("<"));
        rtf->setSelStart(1);
        rtf->setFocus();
        QVERIFY(doc->Completer->OpenAtCaret());
        // Remembered so that moving and paging are judged by a change of row, whatever entries the
        // list holds.
        const int row = doc->Completer->List()->currentRow();
        // From the first entry, a page down.
        press(rtf, entry.id == EditingKeyId::CompletionPage ? entry.keys.last() : keys);
        if (entry.id == EditingKeyId::CompletionAccept) {
            QVERIFY(!doc->Completer->IsShown());
            // More than the single "<" must be there. The check does not name the entry, so the
            // order of the list may change.
            QVERIFY2(rtf->text().size() > 1, qPrintable(rtf->text()));
        } else if (entry.id == EditingKeyId::CompletionClose) {
            QVERIFY(!doc->Completer->IsShown());
            QCOMPARE(rtf->text(), QString("<"));
        } else {
            QVERIFY(doc->Completer->IsShown());
            QVERIFY(doc->Completer->List()->currentRow() != row);
            // Moving through the list must leave the document's text alone; only accepting an
            // entry changes it.
            QCOMPARE(rtf->text(), QString("<"));
        }
        break;
    }
    case EditingKeyId::FoldAtCaret:
    case EditingKeyId::UnfoldAtCaret: {
        rtf->setText(QStringLiteral("<div>\r\na\r\n</div>"));
        // In this text "<div>" takes 0 to 4, CR and LF 5 and 6, so 7 is the "a", inside the
        // element and on a line of its own.
        rtf->setSelStart(7);
        rtf->setFocus();
        // Unfolding needs a fold to open. It is made by key and counted first, so that the 0
        // expected below can only come from the tested key.
        if (entry.id == EditingKeyId::UnfoldAtCaret) {
            QTest::keyClick(rtf, Qt::Key_BracketLeft, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(rtf->folds().size(), size_t(1));
        }
        press(rtf, keys);
        QCOMPARE(rtf->folds().size(), size_t(entry.id == EditingKeyId::FoldAtCaret ? 1 : 0));
        break;
    }
    case EditingKeyId::TagListInsert: {
        rtf->setText(QString());
        doc->CoSyn->setCurrentIndex(1);
        const QString tag = doc->CoSyn->currentText();
        // An empty tag would make the contains() below true for any text.
        QVERIFY(!tag.isEmpty());
        doc->CoSyn->setFocus();
        press(doc->CoSyn, keys);
        QVERIFY2(rtf->text().contains(tag), qPrintable(rtf->text()));
        break;
    }
    case EditingKeyId::ContextMenu: {
        rtf->setFocus();
        // Declared before the timer, so it outlives the timer whose handler writes to it.
        bool shown = false;
        QTimer poll;
        poll.setInterval(5);
        // A menu may run its own event loop, and press() would then return only when it closes.
        // The timer is started before the key is pressed, so that it can note the menu and close
        // it from inside that loop.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = true;
                menu->close();
            }
        });
        poll.start();
        press(rtf, keys);
        QTRY_VERIFY(shown);
        break;
    }
    case EditingKeyId::FileListOpen: {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        platform::DirListBox* dirs = w->DirDirectory();
        QVERIFY(dirs->setPath(dir.path()));
        // Matches the end of the entry, so anything the list may show before the folder's name
        // does not matter.
        const auto found = dirs->findItems(QStringLiteral("sub"), Qt::MatchEndsWith);
        QVERIFY(!found.isEmpty());
        dirs->setFocus();
        dirs->setCurrentItem(found.first());
        press(dirs, keys);
        // Compared with the canonical path, because the temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(dirs->path(), QDir(dir.filePath(QStringLiteral("sub"))).canonicalPath());
        break;
    }
    case EditingKeyId::FetchCancel:
        // QSKIP returns from the test function, so no break is needed.
        QSKIP("Escape while a page is fetched: commands/tst_openweb, cancelEndsTheFetch");
    // Already dealt with before the switch; the label only keeps the switch complete.
    case EditingKeyId::ChooserClose:
        break;
    }
}

void TestShortcuts::contentsShowsTheGuideAndTheKeys() {
    auto w = startMain();
    closeChooser();
    // Must exist before the item is triggered, or a message shown at that moment would not be
    // recorded.
    DialogRecorder dialogs;
    frmShortcuts* d = openShortcuts(*w, "mnuHelpContents");
    QVERIFY(d);
    QVERIFY(dialogs.requests.isEmpty()); // no "there is no help" message
    QVERIFY(d->isVisible());
    auto* guide = d->findChild<QLabel*>(QStringLiteral("lblGuide"));
    QVERIFY(guide);
    for (const char* part : {"Main window", "Document windows", "Preview", "Problems pane"})
        QVERIFY2(guide->text().contains(QLatin1String(part)), part);
    // Contents has to carry the full list under its guide, so one action row and one row of the
    // editing keys stand for both sources.
    QVERIFY(rowsOf(*d).contains(Row{"Ctrl+S", "Save", "File menu"}));
    QVERIFY(rowsOf(*d).contains(
        Row{"Ctrl+V", "Pastes the clipboard as plain text and colours it", "Document text"}));
    // The list alone has no guide; a second showing replaces the first.
    openShortcuts(*w, "mnuHelpKeyboardShortcuts");
    // Delivers the first dialog's pending deletion, without which two could still be counted. The
    // pointer d must not be used from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(w->findChildren<frmShortcuts*>().size(), 1);
    QVERIFY(!w->findChild<frmShortcuts*>()->findChild<QLabel*>(QStringLiteral("lblGuide")));
}

void TestShortcuts::readmeListsEveryEditingKey() {
    // Reads the README of the source tree, whose path is joined in when the test is built, so the
    // file must still be there when it runs.
    QFile readme(QStringLiteral(NORDIG_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // Works in one direction: a README row for a key the table no longer has is not noticed. In
    // the expected row "<P>" becomes "&lt;P&gt;" and "&nbsp;" becomes "&amp;nbsp;", and spacing
    // and column order must match exactly.
    for (const editor::EditingKey& k : editor::EditingKeys()) {
        // The cells are Markdown, where "<H1>" would be taken for a tag: written escaped.
        const QString row = QStringLiteral("| %1 | %2 | %3 |")
                                .arg(editor::KeysText(k), k.does.toHtmlEscaped(), k.where);
        QVERIFY2(text.contains(row), qPrintable(row));
    }
}

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file and not in a header.
NORDIG_TEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
