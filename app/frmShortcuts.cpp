/*
 * Fills a table of keys once, in the constructor, from the list app::ProgramShortcuts returns for
 * the main window, with an optional guide above it. Typing in the search box then runs filter,
 * which only hides and shows rows. The table is not rebuilt, so a key that changes while the
 * dialog is open keeps its old row.
 */
#include "app/frmShortcuts.h"

#include "app/KeyboardShortcuts.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// mainWindow is both the dialog's parent and the source of the keys. withGuide changes the title,
// the label above the search box and the starting height.
frmShortcuts::frmShortcuts(QWidget& mainWindow, bool withGuide) : QDialog(&mainWindow) {
    setObjectName(QStringLiteral("frmShortcuts"));
    setWindowTitle(withGuide ? QStringLiteral("Help Contents")
                             : QStringLiteral("Keyboard Shortcuts"));
    auto* layout = new QVBoxLayout(this);

    if (withGuide) {
        auto* guide = new QLabel(GuideText(), this);
        guide->setObjectName(QStringLiteral("lblGuide"));
        guide->setWordWrap(true);
        guide->setTextFormat(Qt::RichText);
        guide->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        layout->addWidget(guide);
    }

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("txtFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Search the keys"));
    m_filter->setAccessibleName(QStringLiteral("Search the keys"));
    m_filter->setToolTip(QStringLiteral("Shows only the keys whose name, text or place hold this"));
    m_filter->setClearButtonEnabled(true);
    layout->addWidget(m_filter);

    const QList<app::Shortcut> keys = app::ProgramShortcuts(mainWindow);
    // The row count is set up front because setItem places items only in cells that exist.
    m_table = new QTableWidget(int(keys.size()), 3, this);
    m_table->setObjectName(QStringLiteral("tblShortcuts"));
    m_table->setAccessibleName(QStringLiteral("Keyboard shortcuts"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Key"), QStringLiteral("What it does"), QStringLiteral("Where")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < keys.size(); ++row) {
        const app::Shortcut& k = keys[row];
        int column = 0;
        // The order has to match the header labels above. Every cell gets an item, even for an
        // empty text, because filter uses item() without a null check. The table owns the items.
        for (const QString& text : {k.keys, k.does, k.where})
            m_table->setItem(row, column++, new QTableWidgetItem(text));
    }
    // Has to follow the loop, as the widths are measured from the texts now in the cells.
    m_table->resizeColumnsToContents();
    layout->addWidget(m_table, 1);
    // Connected once m_table exists, since filter uses it straight away.
    connect(m_filter, &QLineEdit::textChanged, this, &frmShortcuts::filter);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdClose"));
    // Close has the reject role, so the button box emits rejected and not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    resize(720, withGuide ? 640 : 520);
    m_filter->setFocus();
}

// Matches the whole text as one substring, spaces included: "f1" keeps a row with F12 as well as
// one with F1. An empty text brings every row back.
void frmShortcuts::filter(const QString& text) {
    for (int row = 0; row < m_table->rowCount(); ++row) {
        bool shown = text.isEmpty();
        // Stops at the first column that matches, and does not start when the text is empty.
        for (int column = 0; column < m_table->columnCount() && !shown; ++column)
            shown = m_table->item(row, column)->text().contains(text, Qt::CaseInsensitive);
        m_table->setRowHidden(row, !shown);
    }
}

// The keys named here are written by hand, not taken from the list in the table, so a changed
// shortcut has to be changed here too. The text is shown as rich text, hence &gt; for a plain
// angle bracket.
QString frmShortcuts::GuideText() {
    return QStringLiteral(
        "<h3>The windows</h3>"
        "<p><b>Main window.</b> The menus and the toolbar act on the active document window. "
        "The side panel holds the file manager (a drive, its folders and their files: Enter or "
        "a double-click opens one, a picture goes in as an image tag) and the two libraries, "
        "<i>Java</i> and <i>Snipp</i>. The bottom panel is the code clipboard, free notes of "
        "your own. The status bar shows the caret's line and column and the count of problems.</p>"
        "<p><b>Document windows.</b> One for each page, listed in the Window menu; Ctrl+Tab goes "
        "from one to the next. The <i>Edit</i> tab holds the HTML source, coloured as you type; "
        "the tag list beside the tabs inserts the chosen tag.</p>"
        "<p><b>Preview.</b> The <i>View</i> tab, or F12, shows the page as a browser does; F12 "
        "again goes back to the source.</p>"
        "<p><b>Problems pane.</b> View &gt; Problems lists what the checker found in the page; "
        "F8 and Shift+F8 go to the next and previous one.</p>"
        "<p>F6 and Shift+F6 move the keyboard from pane to pane. Every key is listed below.</p>");
}
