/*
 * Lets the user edit the display, editing and colour scheme settings in one dialog. The
 * constructor builds the controls and layouts, then load fills them from the stored settings.
 * Until OK is pressed the changes live only in the controls; accept then gathers them into fresh
 * settings objects, writes those, closes the dialog and tells the owner through onApplied. The
 * colour list is a preview that is rebuilt from whichever scheme is selected, whether or not it is
 * ever saved.
 */
#include "app/frmOptions.h"

#include "editor/ColourScheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Returns the same pointer with its own type, so a control can be created, named and assigned in a
// single expression without a cast.
template <class W> W* named(W* w, const char* name, const QString& tip) {
    w->setObjectName(QString::fromLatin1(name));
    w->setToolTip(tip);
    return w;
}

// The box is made without a parent, like the other controls here; it gets one when its layout is
// attached to a group box or to the dialog.
QCheckBox* check(const char* name, const QString& text, const QString& tip) {
    auto* c = named(new QCheckBox(text), name, tip);
    return c;
}

// The schemes as the list shows them, with the stored setting each stands for.
const std::pair<const char*, const char*> Schemes[] = {
    {"Light", "Light"}, {"Dark", "Dark"}, {"Follow the desktop", "System"}};

} // namespace

frmOptions::frmOptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));

    m_font = named(new QFontComboBox, "cboFont", QStringLiteral("The font of the documents' text"));
    m_font->setAccessibleName(QStringLiteral("Font"));
    m_fontSize = named(new QDoubleSpinBox, "spnFontSize", QStringLiteral("Font size in points"));
    m_fontSize->setAccessibleName(QStringLiteral("Font size"));
    // The spin box clamps whatever it is given, so a stored size of 120 would show as 96, and OK
    // would then store 96.
    m_fontSize->setRange(4, 96);
    // The step of 0.75 needs two decimals: from 12 it leads to 12.75, which a single decimal would
    // round.
    m_fontSize->setDecimals(2);
    m_fontSize->setSingleStep(0.75);
    m_tabWidth =
        named(new QSpinBox, "spnTabWidth",
              QStringLiteral("How many spaces a tab is wide; 0 keeps the usual tab stops"));
    m_tabWidth->setAccessibleName(QStringLiteral("Tab width"));
    m_tabWidth->setRange(0, 32);
    // Qt shows this text in place of the number when the value equals the minimum. It stands for 0
    // only as long as the range starts at 0.
    m_tabWidth->setSpecialValueText(QStringLiteral("Usual"));
    m_indent = named(new QComboBox, "cboIndent",
                     QStringLiteral("One level of indentation for Return and formatting"));
    m_indent->setAccessibleName(QStringLiteral("Indent unit"));
    // The second argument is the item's data, which load searches for and accept stores. The
    // labels can be reworded freely, while a changed data value would no longer match settings
    // already saved.
    m_indent->addItem(QStringLiteral("The page's own"), QString());
    m_indent->addItem(QStringLiteral("A tab"), QStringLiteral("Tab"));
    for (int n : {2, 4, 8})
        m_indent->addItem(QStringLiteral("%1 spaces").arg(n), QString::number(n));
    m_wordWrap = check("chkWordWrap", QStringLiteral("Wrap long lines"),
                       QStringLiteral("Long lines wrap at the window's edge"));
    m_lineNumbers = check("chkLineNumbers", QStringLiteral("Line numbers"),
                          QStringLiteral("Line numbers beside the text"));

    m_closeTags = check("chkCloseTags", QStringLiteral("Close tags as you type"),
                        QStringLiteral("Typing an opening tag's > adds its closing tag"));
    m_autoIndent = check("chkAutoIndent", QStringLiteral("Indent new lines"),
                         QStringLiteral("Return keeps and steps the indentation"));
    m_completion = check("chkCompletion", QStringLiteral("Offer completions"),
                         QStringLiteral("Element, attribute, value and entity names as you type"));
    m_embedded = check("chkEmbeddedColours", QStringLiteral("Colour CSS and JavaScript"),
                       QStringLiteral("Colour the contents of style and script elements"));
    m_validate = check("chkValidate", QStringLiteral("Check the page as you type"),
                       QStringLiteral("List the page's problems as you type"));
    m_spelling = check("chkSpelling", QStringLiteral("Check spelling"),
                       QStringLiteral("Underline misspelt words of the page's text"));

    m_scheme = named(new QComboBox, "cboScheme", QStringLiteral("The colours the text shows in"));
    m_scheme->setAccessibleName(QStringLiteral("Colour scheme"));
    // The label is only for display; the paired value becomes the item data, so "Follow the
    // desktop" is stored as "System".
    for (const auto& [label, value] : Schemes)
        m_scheme->addItem(QString::fromLatin1(label), QString::fromLatin1(value));
    m_colours = named(new QListWidget, "lstColours",
                      QStringLiteral("Each kind of text in the chosen scheme"));
    m_colours->setAccessibleName(QStringLiteral("Scheme colours"));
    // The list only displays colours, and a selection highlight would hide the very colours it is
    // there to show.
    m_colours->setSelectionMode(QAbstractItemView::NoSelection);
    // Connected after the scheme items are added. The first addItem moves the current index from
    // -1 to 0, and a slot called at that point would use m_colours before it was created.
    connect(m_scheme, &QComboBox::currentIndexChanged, this, &frmOptions::showSchemeColours);

    auto* text = new QGroupBox(QStringLiteral("Text"));
    auto* textForm = new QFormLayout(text);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(m_font, 1);
    fontRow->addWidget(m_fontSize);
    textForm->addRow(QStringLiteral("&Font:"), fontRow);
    textForm->addRow(QStringLiteral("&Tab width:"), m_tabWidth);
    textForm->addRow(QStringLiteral("&Indent unit:"), m_indent);
    textForm->addRow(m_wordWrap);
    textForm->addRow(m_lineNumbers);

    auto* aids = new QGroupBox(QStringLiteral("Editing aids"));
    auto* aidsBox = new QVBoxLayout(aids);
    for (QCheckBox* c :
         {m_closeTags, m_autoIndent, m_completion, m_embedded, m_validate, m_spelling})
        aidsBox->addWidget(c);

    auto* colours = new QGroupBox(QStringLiteral("Colours"));
    auto* coloursForm = new QFormLayout(colours);
    coloursForm->addRow(QStringLiteral("&Scheme:"), m_scheme);
    coloursForm->addRow(m_colours);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &frmOptions::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmOptions::reject);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(text);
    left->addWidget(aids);
    columns->addLayout(left);
    columns->addWidget(colours);
    // Installing this layout on the dialog makes the dialog the parent of the group boxes and
    // buttons, and so their owner.
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addWidget(buttons);
    // Comes last because load sets nearly every control made above.
    load();
}

void frmOptions::load() {
    const editor::DisplaySettings d = editor::DisplaySettings::Read();
    m_font->setCurrentFont(QFont(d.fontFamily));
    m_fontSize->setValue(d.fontSize);
    m_tabWidth->setValue(d.tabWidth);
    // findData returns -1 for a value that is not in the list. A stored unit of "3" would thus
    // select the first item, and OK would then save that item's value. The scheme below is handled
    // in the same way.
    m_indent->setCurrentIndex(std::max(0, m_indent->findData(d.indentUnit)));
    m_wordWrap->setChecked(d.wordWrap);
    m_lineNumbers->setChecked(d.lineNumbers);
    const editor::EditingSettings e = editor::EditingSettings::Read();
    m_closeTags->setChecked(e.closeTags);
    m_autoIndent->setChecked(e.autoIndent);
    m_completion->setChecked(e.completion);
    m_embedded->setChecked(e.embeddedColours);
    m_validate->setChecked(e.validate);
    m_spelling->setChecked(e.spelling);
    m_scheme->setCurrentIndex(std::max(0, m_scheme->findData(editor::SchemeSetting())));
    // Needed even though the combo box is connected to this method: setCurrentIndex sends no
    // signal when the index stays the same. With "Light" stored, the index is already 0 and the
    // colour list would stay empty.
    showSchemeColours();
}

// Works from the scheme selected in the box, not the stored one, so each choice can be seen before
// it is saved. The application's palette goes along as the second input to SchemeFor.
void frmOptions::showSchemeColours() {
    const editor::ColourScheme scheme =
        editor::SchemeFor(m_scheme->currentData().toString(), QGuiApplication::palette());
    m_colours->clear();
    QPalette pal = m_colours->palette();
    // Base is the palette entry that item views paint their background with.
    pal.setColor(QPalette::Base, scheme.background);
    m_colours->setPalette(pal);
    const auto roles = editor::ColourRoles();
    for (const auto& [stored, role] : roles) {
        // The scheme's plain text colour is the fallback for a role that has no entry in
        // scheme.shown. The search runs to the end, so if a role were listed twice, the later
        // colour would count.
        QColor shown = scheme.text;
        for (const auto& [from, colour] : scheme.shown)
            if (from == stored) shown = colour;
        // Passing the list to the constructor appends the item and gives the list ownership; the
        // clear call above deletes the items of the previous scheme.
        auto* item = new QListWidgetItem(role, m_colours);
        item->setForeground(shown);
        item->setToolTip(QStringLiteral("%1: %2").arg(role, shown.name()));
    }
}

void frmOptions::accept() {
    // This object starts from its defaults, not from the stored values, and so does e below. A
    // setting added later needs a line here as well as in load, otherwise Write is called on an
    // object that holds its default.
    editor::DisplaySettings d;
    d.fontFamily = m_font->currentFont().family();
    d.fontSize = m_fontSize->value();
    d.tabWidth = m_tabWidth->value();
    d.indentUnit = m_indent->currentData().toString();
    d.wordWrap = m_wordWrap->isChecked();
    d.lineNumbers = m_lineNumbers->isChecked();
    d.Write();
    editor::EditingSettings e;
    e.closeTags = m_closeTags->isChecked();
    e.autoIndent = m_autoIndent->isChecked();
    e.completion = m_completion->isChecked();
    e.embeddedColours = m_embedded->isChecked();
    e.validate = m_validate->isChecked();
    e.spelling = m_spelling->isChecked();
    e.Write();
    editor::SaveSchemeSetting(m_scheme->currentData().toString());
    QDialog::accept();
    // Called after everything has been written, so the callback can read the new settings back.
    // The test lets the dialog run without a callback, and Cancel does not come this way.
    if (onApplied) onApplied();
}
