/*
 * Lists the active document's validation problems in a dock pane and sums them up in a label.
 * Signals from watched documents are ignored unless the document is the active one; a change marks
 * the list stale, and it is rebuilt at once or, if the pane is hidden, when it becomes visible.
 * Rows are tied to problems by index alone, and m_shown remembers which document they came from,
 * so both must match before a row is used to move in the text or the other way round.
 */
#include "app/ProblemsPane.h"

#include "app/PaneCycle.h"
#include "editor/DocumentValidation.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTreeWidget>

namespace {

// The plural form serves zero too: 1 gives "1 error", 2 gives "2 errors".
QString counted(int n, const char* one, const char* many) {
    return QString::number(n) + u' ' + QString::fromLatin1(n == 1 ? one : many);
}

} // namespace

ProblemsPane::ProblemsPane(QWidget* parent, std::function<frmDocument*()> activeDocument)
    : QDockWidget(QStringLiteral("Problems"), parent), m_activeDocument(std::move(activeDocument)) {
    setObjectName(QStringLiteral("dckProblems"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lstProblems"));
    m_list->setAccessibleName(QStringLiteral("Problems"));
    m_list->setToolTip(QStringLiteral("The page's problems: Enter or a click selects one (F8)"));
    // F6 reaches it while it is shown.
    m_list->setProperty(app::KeyboardPaneProperty, true);
    m_list->setHeaderLabels({QStringLiteral("Line"), QStringLiteral("Column"),
                             QStringLiteral("Kind"), QStringLiteral("Message")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true); // thousands of rows on a long page
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(true);
    // Room for the numbers and the kind; the message takes the rest.
    const QFontMetrics fm = m_list->fontMetrics();
    // The three narrow columns are sized by a sample text in the list's own font, so they follow
    // the font, plus 16 pixels of margin.
    for (int column : {0, 1, 2})
        m_list->setColumnWidth(column, fm.horizontalAdvance(QStringLiteral("Warning00")) + 16);
    setWidget(m_list);
    // The row's index is passed on as the problem's index, so the list must stay unsorted. Rows of
    // a document that is no longer the active one do nothing, as their indexes would point into
    // another document's problems.
    auto go = [this](QTreeWidgetItem* item) {
        frmDocument* doc = m_activeDocument();
        if (item && doc && doc == m_shown) doc->Validation->goTo(m_list->indexOfTopLevelItem(item));
    };
    connect(m_list, &QTreeWidget::itemClicked, this, go);
    connect(m_list, &QTreeWidget::itemActivated, this, go);

    // F8 and Shift+F8 work from the pane as they do in the text.
    for (bool backwards : {false, true}) {
        auto* a = new QAction(this);
        a->setObjectName(backwards ? QStringLiteral("paneProblemPreviousKey")
                                   : QStringLiteral("paneProblemNextKey"));
        a->setText(backwards ? QStringLiteral("Previous Problem") : QStringLiteral("Next Problem"));
        a->setShortcut(backwards ? QKeySequence(Qt::SHIFT | Qt::Key_F8) : QKeySequence(Qt::Key_F8));
        // Limited to the pane and its children: a window-wide context could make the key ambiguous
        // with the same key bound in the text.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, [this, backwards] {
            if (frmDocument* doc = m_activeDocument()) doc->Validation->goToNext(backwards);
        });
        addAction(a);
    }

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("sbProblems"));
    m_count->hide();

    m_view = toggleViewAction();
    m_view->setObjectName(QStringLiteral("mnuViewProblems"));
    m_view->setText(QStringLiteral("Problems"));
    // Makes up for the fill that was put off while the pane was hidden; a list that is up to date
    // is not built again.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && m_stale) fill();
    });
}

void ProblemsPane::watch(frmDocument& doc) {
    editor::DocumentValidation* v = doc.Validation;
    connect(v, &editor::DocumentValidation::problemsChanged, this, [this, d = &doc] {
        if (m_activeDocument() != d) return;
        m_stale = true;
        // isHidden tells of an explicit hide, not of being out of sight: a pane tabbed behind
        // another is still filled.
        if (!isHidden()) fill();
        showCount();
    });
    // The rows follow problemsChanged alone; the end of a check renews just the label.
    connect(v, &editor::DocumentValidation::checkFinished, this, [this, d = &doc] {
        if (m_activeDocument() == d) showCount();
    });
    connect(v, &editor::DocumentValidation::currentChanged, this, [this, d = &doc](int index) {
        if (m_activeDocument() != d || m_shown != d) return;
        // An index outside the list, such as -1, gives no item and leaves the selection as it is.
        // Setting the current item emits neither itemClicked nor itemActivated, so this does not
        // call goTo in turn.
        if (QTreeWidgetItem* item = m_list->topLevelItem(index)) {
            m_list->setCurrentItem(item);
            m_list->scrollToItem(item);
        }
    });
    // The pointer is compared, never followed, as the document is already being destroyed.
    // Clearing m_shown also matters because a later document could be given the same address.
    connect(&doc, &QObject::destroyed, this, [this, d = &doc] {
        if (m_shown == d) {
            m_shown = nullptr;
            m_list->clear();
        }
    });
}

void ProblemsPane::refresh() {
    m_stale = true;
    if (!isHidden()) fill();
    showCount();
}

// Rebuilds the list from nothing. m_shown is set even when there is no document, which turns off
// the row handlers. Each problem must give exactly one row, in order, or the indexes shared with
// the validation would drift apart.
void ProblemsPane::fill() {
    m_stale = false;
    m_list->clear();
    frmDocument* doc = m_activeDocument();
    m_shown = doc;
    if (!doc) return;
    const platform::RichTextBox& text = *doc->rtfText;
    QList<QTreeWidgetItem*> items;
    const editor::DocumentValidation& v = *doc->Validation;
    for (int i = 0; i < v.problems().size(); ++i) {
        const editor::Problem& p = v.problems().at(i);
        // The line and column as the gutter and the status bar count them.
        const auto [line, column] = text.lineAndColumn(v.placeOf(i).first);
        // Lines and columns count from 0 inside and from 1 on screen: a problem at the very start
        // of the text shows as 1 and 1.
        items.append(new QTreeWidgetItem(
            {QString::number(line + 1), QString::number(column + 1),
             p.error ? QStringLiteral("Error") : QStringLiteral("Warning"), p.message}));
    }
    // Added in one call rather than row by row, which spares the view an update for each.
    m_list->addTopLevelItems(items);
}

// Hidden without a document or with validation off, so "No problems" is not claimed for a page
// that is not checked. One error and two warnings read "1 error, 2 warnings"; a count of zero is
// left out, so three warnings alone read "3 warnings".
void ProblemsPane::showCount() {
    const frmDocument* doc = m_activeDocument();
    if (!doc || !doc->Validation->enabled()) {
        m_count->hide();
        return;
    }
    const int errors = doc->Validation->errorCount(), warnings = doc->Validation->warningCount();
    QStringList parts;
    if (errors) parts << counted(errors, "error", "errors");
    if (warnings) parts << counted(warnings, "warning", "warnings");
    m_count->setText(parts.isEmpty() ? QStringLiteral("No problems") : parts.join(u", "));
    m_count->show();
}
