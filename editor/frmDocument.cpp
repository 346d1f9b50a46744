#include "editor/frmDocument.h"

#include "colour/EmbeddedColours.h"

#include "editor/ColourScheme.h"
#include "editor/Completion.h"
#include "editor/DisplaySettings.h"
#include "editor/DocumentValidation.h"
#include "editor/EditingKeys.h"
#include "editor/Folding.h"
#include "editor/MainWindowHost.h"
#include "editor/MarkupIndex.h"
#include "editor/MatchingTags.h"
#include "editor/Preview.h"
#include "editor/PreviewBeside.h"
#include "editor/SpellCheck.h"
#include "platform/Dialogs.h"
#include "platform/LineNumberArea.h"
#include "platform/ProgressBar.h"
#include "platform/RichTextBox.h"
#include "platform/Twips.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

using platform::twips::place;

frmDocument::frmDocument(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmDocument"));
    setWindowTitle(QStringLiteral("Document"));

    // Made from the bottom of the stacking order up, so that each lies above the one before.
    TabV_E = new QTabWidget(this);
    TabV_E->setObjectName(QStringLiteral("TabV_E"));
    TabV_E->addTab(new QWidget, QStringLiteral("Edit"));
    TabV_E->addTab(new QWidget, QStringLiteral("View"));
    TabV_E->setCurrentIndex(0);
    // The strip is driven by the mouse only: no focus, no wheel switching, so that every change
    // of tab is a click and every click toggles the preview.
    TabV_E->setFocusPolicy(Qt::NoFocus);
    TabV_E->tabBar()->setFocusPolicy(Qt::NoFocus);
    TabV_E->tabBar()->installEventFilter(this);
    place(TabV_E, 0, 0, 4095, 3135);
    connect(TabV_E, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index >= 0) TabV_E_Click();
    });

    rtfText = new platform::RichTextBox(this);
    rtfText->setObjectName(QStringLiteral("rtfText"));
    // Colouring passes over this text ask the window whether CSS and JavaScript get colours.
    ColorCode::SetEmbeddedSwitch(*rtfText, [this] { return Editing.embeddedColours; });
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    rtfText->setFont(font);
    place(rtfText, 480, 360, 3000, 1995);
    LineNumbers = new platform::LineNumberArea(rtfText);
    Markup = new editor::MarkupIndex([this] { return rtfText->document(); }, this);
    Matching = new editor::MatchingTags(*rtfText, *Markup, this);
    Folds = new editor::Folding(*rtfText, *LineNumbers, *Markup, this);
    rtfText->onKeyDone = [this] {
        Matching->keyDone();
        rtfText_KeyDone();
    };
    rtfText->onKeyDown = [this](int& keyCode, int shift) { rtfText_KeyDown(keyCode, shift); };
    rtfText->onKeyPress = [this](int& keyAscii) { rtfText_KeyPress(keyAscii); };
    rtfText->onKeyUp = [this](int keyCode, int shift) { rtfText_KeyUp(keyCode, shift); };
    connect(rtfText, &platform::RichTextBox::textEdited, this, [this] { m_keyEdited = true; });
    rtfText->onMouseDown = [this](int button, int shift, int x, int y) {
        rtfText_MouseDown(button, shift, x, y);
    };
    rtfText->onSelChange = [this] { rtfText_SelChange(); };
    Spelling = new editor::SpellCheck(rtfText, [this] { return Editing.spelling; });
    rtfText->onContextMenu = [this](QMenu& menu, int docPosition) {
        Spelling->AddMenuItems(menu, docPosition);
    };
    Completer = new editor::Completion(*rtfText, [this] { return Editing.completion; });
    connect(rtfText, &platform::RichTextBox::textModifiedChanged, this,
            &frmDocument::modifiedChanged);
    // The file a text belongs to goes with it when Undo brings back a text a command replaced.
    rtfText->saveContentData = [this] {
        return QVariant(QVariantList{FilePath, Encoding.name, Encoding.bom, windowTitle()});
    };
    rtfText->restoreContentData = [this](const QVariant& data) {
        const QVariantList d = data.toList();
        if (d.size() != 4) return;
        SetCurrentFile(d.at(0).toString(), {d.at(1).toString(), d.at(2).toBool()},
                       d.at(3).toString());
        emit modifiedChanged(IsModified());
    };

    Validation = new editor::DocumentValidation(
        *rtfText, [this] { return Editing.validate; }, this);

    View = new editor::BrowserView(this);
    View->setObjectName(QStringLiteral("View"));
    // While the preview shows, keys never reach the text under it.
    rtfText->installEventFilter(this);
    place(View, 480, 360, 3015, 1935);
    View->hide();

    CoSyn = new QComboBox(this);
    CoSyn->setObjectName(QStringLiteral("CoSyn"));
    CoSyn->setEditable(false);
    place(CoSyn, 1680, 0, 1575, 315);
    // A combo box reports no double-click of its own; it is caught on the box and its list.
    CoSyn->installEventFilter(this);
    CoSyn->view()->viewport()->installEventFilter(this);
    // Choosing an entry from the open list inserts it; the list closes before it reports the
    // choice, so its showing is remembered until the events of the choice are done.
    m_tagListPopup = CoSyn->view()->parentWidget();
    m_tagListPopup->installEventFilter(this);
    connect(CoSyn, &QComboBox::activated, this, [this] {
        if (!m_listShown) return; // an entry picked with the keys on the closed list
        CoSyn_DblClick();
        // A double-click on the entry closed the list at its first click.
        watchForSecondClick();
    });

    // F12 switches between source and preview as a click on the strip does.
    auto* toggle = new QAction(this);
    toggle->setObjectName(QStringLiteral("previewKey"));
    toggle->setText(QStringLiteral("Switch between Source and Preview"));
    toggle->setShortcut(Qt::Key_F12);
    toggle->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(toggle, &QAction::triggered, this, &frmDocument::TogglePreview);
    addAction(toggle);

    PrgBar = new platform::ProgressBar(this);
    PrgBar->setObjectName(QStringLiteral("PrgBar"));
    place(PrgBar, 3360, 0, 2415, 255);
    PrgBar->hide();

    // What a screen reader and a tooltip say of each control. The text and the page get no
    // tooltip: it would cover what the pointer rests on.
    rtfText->setAccessibleName(QStringLiteral("HTML source"));
    rtfText->setAccessibleDescription(
        QStringLiteral("The page's HTML source; F6 moves to the next pane"));
    CoSyn->setAccessibleName(QStringLiteral("Tag list"));
    CoSyn->setToolTip(QStringLiteral("Tags: Enter or a double-click inserts the chosen one"));
    TabV_E->setAccessibleName(QStringLiteral("Edit or View"));
    TabV_E->setToolTip(QStringLiteral("Edit the source, or view the page (F12)"));
    View->setAccessibleName(QStringLiteral("Preview"));
    View->setAccessibleDescription(QStringLiteral("The page as a browser shows it; F12 goes back"));
    PrgBar->setAccessibleName(QStringLiteral("Colouring progress"));

    // The font, tabs, wrapping and colours the user chose (the defaults: as above).
    editor::ApplyDisplay(*this, editor::DisplaySettings::Read());
    editor::ApplyScheme(*rtfText, editor::CurrentScheme());
}

frmDocument::~frmDocument() {
    ColorCode::ClearEmbeddedSwitch(*rtfText);
}

void frmDocument::closeEvent(QCloseEvent* event) {
    if (!m_closeAnswered && onCloseRequest && !onCloseRequest(*this)) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

void frmDocument::CloseWithoutAsking() {
    m_closeAnswered = true;
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    (frame ? frame : static_cast<QWidget*>(this))->close();
}

bool frmDocument::IsModified() const {
    return rtfText->isTextModified();
}

void frmDocument::SetUnmodified() {
    rtfText->setTextUnmodified();
}

void frmDocument::SetEncoding(const platform::TextEncoding& encoding) {
    if (encoding == Encoding) return;
    Encoding = encoding;
    emit encodingChanged();
}

void frmDocument::SetCurrentFile(const QString& path, const platform::TextEncoding& encoding,
                                 const QString& caption) {
    FilePath = path;
    SetEncoding(encoding);
    setWindowTitle(caption);
}

QString frmDocument::DisplayCaption() const {
    return IsModified() ? windowTitle() + u'*' : windowTitle();
}

void frmDocument::Form_Load() {
    Form_Resize();
    Syntax();
}

void frmDocument::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmDocument::Form_Resize() {
    using namespace platform::twips;
    const int W = fromPixelsX(width());
    const int H = fromPixelsY(height());
    // The outer size is the child window's frame around this client area.
    int OW = W, OH = H;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        OW = fromPixelsX(frame->width());
        OH = fromPixelsY(frame->height());
    } else if (isWindow()) {
        OW = fromPixelsX(frameGeometry().width());
        OH = fromPixelsY(frameGeometry().height());
    }

    // Each step stands alone: one that would need a negative size is left out and the
    // controls keep their place, the rest still run.
    // 1. The text control, 50 twips past the right edge and 100 above the bottom.
    const bool textFits = W - 200 >= 0 && H - 350 >= 0;
    if (textFits && PreviewBesideShown()) {
        // Split: the text on the left half, the page beside it up to the window's edge.
        const int textWidth = (W - 200) / 2;
        place(rtfText, 250, 250, textWidth, H - 350);
        place(Beside, 250 + textWidth + 60, 250, std::max(W - 310 - textWidth, 0), H - 350);
    } else if (textFits) {
        place(rtfText, 250, 250, W - 200, H - 350);
    }
    // 2. Wrapping width.
    if (const int margin = platform::twips::widthTwips(rtfText) - 400; margin >= 0)
        rtfText->setRightMargin(margin);
    // 3. The browser over the same rectangle.
    if (textFits) place(View, 250, 250, W - 200, H - 350);
    // 4. The tab strip fills the window.
    place(TabV_E, 0, 0, W, H);

    // 5-8. The panels around the documents follow the window's outer size.
    emit outerSizeChanged(OW, OH);
}

void frmDocument::Syntax() {
    static const char* const tags[] = {
        "<A ",  "<A href", "<A name",     "<Applet", "<Blockquote", "<Body",
        "<Div", "<Font",   "<Form",       "<Frame",  "<Img src=''", "<li",
        "<ol",  "<p>",     "<p Align=''", "<strong", "<Style",      "<Table",
        "<td",  "<th",     "<tr",         "<ul",
    };
    for (const char* t : tags)
        CoSyn->addItem(QString::fromLatin1(t));
    // Nothing is picked until the user picks it.
    CoSyn->setCurrentIndex(-1);
    emit chooserWanted();
}

void frmDocument::watchForSecondClick() {
    m_pickedAt.start();
    qApp->installEventFilter(this);
    QTimer::singleShot(QApplication::doubleClickInterval(), this, [this] { endPickWatch(); });
}

void frmDocument::endPickWatch() {
    if (!m_pickedAt.isValid()) return;
    m_pickedAt.invalidate();
    qApp->removeEventFilter(this);
}

void frmDocument::CoSyn_DblClick() {
    rtfText->setSelText(CoSyn->currentText());
}

void frmDocument::TabV_E_Click() {
    const QString text = rtfText->text(); // copied out once: a long page is megabytes
    QString reason;
    if (!editor::WritePreviewFile(text, &reason, Encoding)) {
        // Without the file there is nothing to preview; the window stays as it is.
        platform::MsgBox(QStringLiteral("The preview file could not be written:\n%1\n\n%2")
                             .arg(QDir::toNativeSeparators(editor::PreviewFilePath()), reason),
                         platform::vbExclamation, QString::fromLatin1(MainWindowHost::AppTitle),
                         this);
        return;
    }
    if (!View->isHidden()) {
        View->hide();
    } else {
        View->show();
        View->ShowDocument(FilePath, text, Encoding);
    }
    // Keys go to what shows: the page scrolls, and the hidden text takes none of them.
    rtfText->setFocusPolicy(View->isHidden() ? Qt::StrongFocus : Qt::NoFocus);
    FocusShown();
}

void frmDocument::TogglePreview() {
    TabV_E->setCurrentIndex(View->isHidden() ? 1 : 0);
    TabV_E_Click();
}

void frmDocument::SetPreviewBeside(bool shown) {
    if (shown == PreviewBesideShown()) return;
    if (shown && !Beside) {
        Beside = new editor::PreviewBeside(*this);
        // Under the View tab's preview, which covers both halves while it shows.
        Beside->stackUnder(View);
    }
    Beside->setVisible(shown);
    Form_Resize();
    // The text wraps anew at its new width: the caret stays in view once it has.
    QTimer::singleShot(0, rtfText, [text = rtfText] { text->ensureCursorVisible(); });
}

bool frmDocument::PreviewBesideShown() const {
    return Beside && !Beside->isHidden();
}

void frmDocument::FocusShown() {
    if (View->isHidden())
        rtfText->setFocus(Qt::OtherFocusReason);
    else
        View->setFocus(Qt::OtherFocusReason);
}

bool frmDocument::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rtfText && !View->isHidden() &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
         event->type() == QEvent::InputMethod || event->type() == QEvent::ShortcutOverride))
        return true;
    if (m_pickedAt.isValid() && (event->type() == QEvent::MouseButtonPress ||
                                 event->type() == QEvent::MouseButtonDblClick)) {
        // The second click of a double-click on an entry of the open drop-down, which closed
        // at the first: it lands elsewhere, and inserts the entry instead.
        const auto* me = static_cast<QMouseEvent*>(event);
        const bool second = m_pickedAt.elapsed() <= QApplication::doubleClickInterval() &&
                            (me->globalPosition().toPoint() - m_pickedPos).manhattanLength() <=
                                QApplication::startDragDistance() * 2;
        endPickWatch();
        // The second click of a double-click on an entry, which its first click inserted.
        if (second) return true;
    }
    if (watched == m_tagListPopup && m_tagListPopup) {
        if (event->type() == QEvent::Show)
            m_listShown = true;
        else if (event->type() == QEvent::Hide)
            QTimer::singleShot(0, this, [this] { m_listShown = false; });
    }
    if (watched == CoSyn && event->type() == QEvent::KeyPress) {
        if (editor::IsEditingKey(editor::EditingKeyId::TagListInsert,
                                 static_cast<QKeyEvent*>(event))) {
            CoSyn_DblClick();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == CoSyn->view()->viewport())
        m_pickedPos = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == CoSyn || watched == CoSyn->view()->viewport()))
        CoSyn_DblClick();
    else if (event->type() == QEvent::Wheel && watched == TabV_E->tabBar())
        return true;
    return QWidget::eventFilter(watched, event);
}
