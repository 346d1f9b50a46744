#include "app/frmMain.h"

#include "app/PageTemplates.h"

#include "app/CaretStatus.h"
#include "app/DocumentRecovery.h"
#include "app/ProblemsPane.h"
#include "app/Skeleton.h"
#include "app/frmFrontEdit.h"
#include "colour/ColorCode.h"
#include "commands/DocumentFile.h"
#include "commands/OpenFile.h"
#include "editor/FormatDisplay.h"
#include "editor/frmDocument.h"
#include "platform/Dialogs.h"
#include "platform/FileLists.h"
#include "platform/LineNumberArea.h"
#include "platform/ProgressBar.h"
#include "platform/RichTextBox.h"
#include "platform/Settings.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace {

frmMain* s_instance = nullptr;

// The document window's design size (outer), in twips.
constexpr int DocDesignWidth = 6150;
constexpr int DocDesignHeight = 3075;

float setting(const char* key, float defaultValue) {
    return platform::GetSettingNumber(frmMain::AppTitle, frmMain::SettingsSection, key,
                                      defaultValue);
}

std::pair<QString, QString> numberSetting(const char* key, int value) {
    return {QString::fromLatin1(key), platform::singleToText(float(value))};
}

int toInt(float v) {
    // Out-of-range values are clamped so that a damaged store cannot overflow the conversion.
    return int(std::clamp(v, -1.0e7f, 1.0e7f));
}

} // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    s_instance = this;
    DocumentRecovery::Host host;
    host.documents = [this] { return documents(); };
    host.newDocument = [this] {
        NewDocument();
        return activeDocument();
    };
    host.copiesLost = [this](const QString& why) { recoveryLost(why); };
    m_recovery = std::make_unique<DocumentRecovery>(std::move(host));
    setObjectName(QStringLiteral("frmMain"));
    setCaption(QString::fromLatin1(AppTitle));
    buildToolBar();
    buildStatusBar();
    buildPanels();
    buildMenus();
    fillFileManager();
    resize(platform::twips::toPixelsX(10185), platform::twips::toPixelsY(8310));
    frmFrontEdit::SetOwner(this);
    frmFrontEdit::onTemplateChosen = [this](const QString& text) {
        // The page goes to the active document; with none open, to a new one.
        if (!activeDocument()) NewDocument();
        if (frmDocument* doc = activeDocument()) {
            activateWindow();
            app::WriteTemplate(*doc, text);
        }
    };
    frmFrontEdit::onOpenExisting = [this](const QString& path, const platform::DecodedText& text) {
        OpenExistingHandOver(path, text);
    };
}

frmMain::~frmMain() {
    // The base class hides and deletes the children after this class's members are gone; their
    // signals must not reach this object any more.
    m_clock->stop();
    m_CoDocs->removeEventFilter(this);
    m_mdi->disconnect(this);
    delete m_caretStatus; // it asks this window for the active document
    delete m_problems;    // so does the Problems pane
    for (QMdiSubWindow* w : m_mdi->subWindowList()) {
        w->disconnect(this);
        if (QWidget* doc = w->widget()) doc->disconnect(this);
    }
    frmFrontEdit::onOpenExisting = nullptr;
    frmFrontEdit::onTemplateChosen = nullptr;
    frmFrontEdit::SetOwner(nullptr);
    if (s_instance == this) s_instance = nullptr;
}

frmMain* frmMain::instance() {
    return s_instance;
}

// ---- start-up and shut-down ---------------------------------------------------------------

void frmMain::Form_Load() {
    using namespace platform::twips;
    // 1. Geometry from the settings store: left, top, outer width and height.
    const int left = toInt(setting("MainLeft", 1000));
    const int top = toInt(setting("MainTop", 1000));
    const int width = toInt(setting("MainWidth", 6500));
    const int height = toInt(setting("MainHeight", 6500));
    m_requestedOuter = QRect(toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height));
    applyOuterGeometry();
    settleLayout();

    // 2. Lay out the panels once from the sizes now in force.
    const int mainW = fromPixelsX(frameGeometry().width());
    const int mainH = fromPixelsY(frameGeometry().height());
    platform::twips::setHeightTwips(m_SSTab, platform::twips::heightTwips(m_picB));
    platform::twips::setHeightTwips(m_filFileName,
                                    mainH - 5300 - platform::twips::heightTwips(m_Bottom));
    platform::twips::setLeftTwips(m_cmdClose, platform::twips::widthTwips(m_Bottom) - 300);
    platform::twips::setWidthTwips(m_txtClib, mainW - 2000);
    platform::twips::setLeftTwips(m_cmdSave, platform::twips::leftTwips(m_cmdClose) - 1300);
    platform::twips::setLeftTwips(m_cmdClear, platform::twips::leftTwips(m_cmdClose) - 1300);

    // 3. The code clipboard's first text.
    m_txtClib->setText(QStringLiteral("Notes Library ..."));

    // 4. Document 1.
    NewDocument();
    m_startDocument = activeDocument();

    // 5. The snippet list's entries; the box keeps showing its prompt.
    m_CoSnip->addItem(QStringLiteral("Web search"));
    m_CoSnip->addItem(QStringLiteral("Web search (page)"));
    m_CoSnip->addItem(QStringLiteral("Maker's site"));
    m_CoSnip->setCurrentIndex(-1);
    m_CoSnip->setEditText(QStringLiteral("Select One ..."));

    // 6. Hourglass while the first document is prepared.
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // 7-9. The palette first, since the colouring pass reads it; then the coloured skeleton.
    ColorCode::ResetPalette();
    HTMLTemplate();
    ColorDocument();
    startHistory();

    // 10. The caption names the active document from now on.
    updateCaption();

    // 11. The first document's text control is shown and reachable with Tab.
    if (frmDocument* doc = activeDocument()) {
        doc->rtfText->setVisible(true);
        doc->rtfText->setFocusPolicy(Qt::StrongFocus);
    }

    // 12. Default pointer again.
    QApplication::restoreOverrideCursor();

    // 13. The chooser, already on screen from Document 1's load, stays the one chooser.
    frmFrontEdit::ShowChooser();
}

void frmMain::setCaption(const QString& caption) {
    m_caption = caption;
    setWindowTitle(caption);
}

void frmMain::updateCaption() {
    // A maximised document window shows no caption of its own, so the main window's tells
    // which document the keys go to, with its mark of unsaved changes.
    const frmDocument* doc = activeDocument();
    if (!doc) {
        setCaption(QString::fromLatin1(AppTitle));
        return;
    }
    QString name = doc->FilePath.isEmpty() ? QStringLiteral("Untitled") : doc->windowTitle();
    if (doc->IsModified()) name += u'*';
    setCaption(QStringLiteral("Nordig HTML: ") + name);
}

void frmMain::changeEvent(QEvent* event) {
    // A maximised document window writes its own caption into the main window's; the main
    // window keeps the one it gave itself.
    if (event->type() == QEvent::WindowTitleChange && windowTitle() != m_caption)
        setWindowTitle(m_caption);
    QMainWindow::changeEvent(event);
}

void frmMain::OpenExistingHandOver(const QString& path, const platform::DecodedText& text) {
    frmDocument* doc = commands::WindowToOpenInto(*this);
    if (!doc) return;
    commands::NewText in;
    in.fill = [&text](platform::RichTextBox& rtf) {
        rtf.setText(text.text);
        return true;
    };
    in.path = path;
    in.encoding = text.encoding;
    commands::LoadIntoDocument(*doc, in);
    // The chooser that asked for the file goes; the keys go to the text it brought.
    activateWindow();
    doc->FocusShown();
}

void frmMain::OfferRecovery() {
    m_recovery->offerRecovery(this, QString::fromLatin1(AppTitle));
}

void frmMain::recoveryLost(const QString& why) {
    // The bar says so for the rest of the run, beside the caret's place; the message once.
    auto* off = new QLabel(QStringLiteral("Unsaved work will not be recovered"), m_sbStatusBar);
    off->setObjectName(QStringLiteral("sbRecoveryOff"));
    off->setToolTip(why);
    m_sbStatusBar->insertPermanentWidget(0, off);
    platform::MsgBox(QStringLiteral("Unsaved work will not be recovered after a crash or a lost "
                                    "session: no recovery copies can be kept (%1).")
                         .arg(why),
                     platform::vbExclamation, QString::fromLatin1(AppTitle), this);
}

void frmMain::Form_Unload() {
    if (isMinimized()) return;
    using namespace platform::twips;
    const QRect f = frameGeometry();
    // The four keys go to the store in one write.
    platform::SaveSettings(QString::fromLatin1(AppTitle), QString::fromLatin1(SettingsSection),
                           {numberSetting("MainLeft", fromPixelsX(f.x())),
                            numberSetting("MainTop", fromPixelsY(f.y())),
                            numberSetting("MainWidth", fromPixelsX(f.width())),
                            numberSetting("MainHeight", fromPixelsY(f.height()))});
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Each document with unsaved changes is asked about in turn; a Cancel stops the exit with
    // every window as it was.
    const QList<frmDocument*> docs = documents();
    for (frmDocument* doc : docs) {
        if (!commands::MayClose(*this, *doc)) {
            event->ignore();
            return;
        }
    }
    Form_Unload();
    for (frmDocument* doc : docs)
        doc->CloseWithoutAsking();
    m_mdi->closeAllSubWindows();
    event->accept();
    emit unloaded();
}

void frmMain::applyOuterGeometry() {
    if (!m_requestedOuter.isValid()) return;
    // The stored width and height are the frame's; the client size is what is left inside it.
    const QRect frame = frameGeometry();
    const int extraW = frame.width() - width();
    const int extraH = frame.height() - height();
    move(m_requestedOuter.topLeft());
    resize(std::max(1, m_requestedOuter.width() - extraW),
           std::max(1, m_requestedOuter.height() - extraH));
}

bool frmMain::event(QEvent* event) {
    const bool done = QMainWindow::event(event);
    // The window manager tells the frame only some time after the window is shown: once it
    // has, the window is placed and sized again so that its frame is the rectangle asked for.
    if (event->type() == QEvent::Show && !m_shownOnce) {
        // The first document's text takes the keys from the start; the load step that gave it
        // the focus ran before the window was on screen.
        m_shownOnce = true;
        QTimer::singleShot(0, this, [this] {
            frmFrontEdit::OwnerShown();
            if (frmDocument* doc = activeDocument()) doc->FocusShown();
        });
    }
    if (event->type() == QEvent::WindowActivate && !m_activatedOnce) {
        // Mapped now: a chooser shown before the window goes back above it.
        m_activatedOnce = true;
        frmFrontEdit::OwnerShown();
    }
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        fitFrameToRequest();
        break;
    default:
        break;
    }
    return done;
}

void frmMain::fitFrameToRequest() {
    if (m_frameAdjusted || !m_requestedOuter.isValid() || !isVisible()) return;
    if (isMaximized() || isMinimized() || isFullScreen()) {
        m_frameAdjusted = true;
        return;
    }
    const QWindow* handle = windowHandle();
    if (!handle || handle->frameMargins().isNull()) return; // not known yet, or no frame
    m_frameAdjusted = true;
    if (frameGeometry() != m_requestedOuter) applyOuterGeometry();
}

void frmMain::settleLayout() {
    // Invalidate first: a layout that was activated once does nothing on activate() alone.
    if (QLayout* l = layout()) {
        l->invalidate();
        l->activate();
    }
    // The client area's own resize arranges it only when its size changed and it is shown.
    arrangeRegions();
}

// ---- document windows -----------------------------------------------------------------------

void frmMain::NewDocument() {
    ++m_DocumentCount;

    auto* doc = new frmDocument;
    // Wired before the window first lays itself out: its load step resizes and shows the
    // chooser.
    connect(doc, &frmDocument::outerSizeChanged, this, &frmMain::followDocumentSize);
    connect(doc, &frmDocument::selectionChanged, this,
            [this, doc] { editor::UpdateFormatButtons(*this, *doc->rtfText); });
    connect(doc, &frmDocument::chooserWanted, this, &frmMain::showChooser);
    auto* sub = new QMdiSubWindow;
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWidget(doc);
    m_mdi->addSubWindow(sub);
    sub->resize(platform::twips::toPixelsX(DocDesignWidth),
                platform::twips::toPixelsY(DocDesignHeight));
    if (QLayout* l = sub->layout()) {
        l->invalidate();
        l->activate();
    }
    doc->LineNumbers->setVisible(m_mnuViewLineNumbers->isChecked());
    doc->Form_Load();

    doc->setWindowTitle(QStringLiteral("Document ") + QString::number(m_DocumentCount));
    m_CoDocs->addItem(QString::number(m_DocumentCount));

    doc->onCloseRequest = [this](frmDocument& d) { return commands::MayClose(*this, d); };
    m_recovery->watch(*doc);
    m_caretStatus->watch(*doc);
    m_problems->watch(*doc);
    // The frame shows the caption with the mark of unsaved changes; the frame takes the plain
    // caption from the window first, so the mark is put back after every change of either.
    auto showCaption = [this, doc, sub] {
        sub->setWindowTitle(doc->DisplayCaption());
        updateWindowList();
        updateCaption();
    };
    connect(doc, &QWidget::windowTitleChanged, this, showCaption);
    connect(doc, &frmDocument::modifiedChanged, this, showCaption);
    connect(sub, &QObject::destroyed, this, &frmMain::updateWindowList, Qt::QueuedConnection);
    connect(sub, &QObject::destroyed, this, &frmMain::updateCaption, Qt::QueuedConnection);

    sub->showMaximized();
    m_mdi->setActiveSubWindow(sub);
    m_active = sub;
    updateWindowList();
    updateCaption();
    // Typing goes into the new document at once (the chooser it shows takes no focus).
    doc->FocusShown();
}

void frmMain::followDocumentSize(int OW, int OH) {
    using namespace platform::twips;
    setHeightTwips(m_filFileName, OH - 4300 - heightTwips(m_Bottom));
    setLeftTwips(m_cmdClose, widthTwips(m_Bottom) - 300);
    setWidthTwips(m_txtClib, OW - 2000);
    setLeftTwips(m_cmdSave, leftTwips(m_cmdClose) - 1300);
    setLeftTwips(m_cmdClear, leftTwips(m_cmdClose) - 1300);
}

QWidget* frmMain::documentArea() const {
    return m_mdi;
}

void frmMain::showStatusMessage(const QString& text, int ms) {
    if (text.isEmpty())
        m_sbStatusBar->clearMessage();
    else
        m_sbStatusBar->showMessage(text, ms);
}

QString frmMain::chosenFile() const {
    const QString name = m_filFileName->fileName();
    return name.isEmpty() ? QString() : platform::pathIn(*m_DirDirectory, *m_filFileName, name);
}

void frmMain::showChooser() {
    frmFrontEdit::ShowChooser();
}

void frmMain::holdChooser(bool on) {
    if (on)
        m_chooserHolds.push_back(std::make_unique<frmFrontEdit::Hold>());
    else if (!m_chooserHolds.empty())
        m_chooserHolds.pop_back();
}

QList<QMdiSubWindow*> frmMain::documentSubWindows() const {
    QList<QMdiSubWindow*> out;
    for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (w && !w->isHidden() && qobject_cast<frmDocument*>(w->widget())) out << w;
    return out;
}

QMdiSubWindow* frmMain::activeSubWindow() const {
    const QList<QMdiSubWindow*> open = documentSubWindows();
    if (m_active && open.contains(m_active.data())) return m_active;
    // The tracked window has closed: take the one the area made current, else the most
    // recently activated one still open.
    if (QMdiSubWindow* w = m_mdi->currentSubWindow(); w && open.contains(w)) return w;
    const QList<QMdiSubWindow*> history = m_mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = history.crbegin(); it != history.crend(); ++it)
        if (open.contains(*it)) return *it;
    return nullptr;
}

frmDocument* frmMain::activeDocument() const {
    QMdiSubWindow* w = activeSubWindow();
    return w ? qobject_cast<frmDocument*>(w->widget()) : nullptr;
}

QList<frmDocument*> frmMain::documents() const {
    QList<frmDocument*> out;
    for (QMdiSubWindow* w : documentSubWindows())
        out << static_cast<frmDocument*>(w->widget());
    return out;
}

frmDocument* frmMain::untouchedStartDocument() const {
    frmDocument* doc = m_startDocument.data();
    if (!doc || !documents().contains(doc)) return nullptr;
    if (!doc->FilePath.isEmpty() || doc->IsModified()) return nullptr;
    return doc->rtfText->text() == app::SkeletonText() ? doc : nullptr;
}

void frmMain::activateDocument(frmDocument& doc) {
    auto* sub = qobject_cast<QMdiSubWindow*>(doc.parentWidget());
    if (!sub || !documentSubWindows().contains(sub)) return;
    m_mdi->setActiveSubWindow(sub);
    m_active = sub;
    updateCaption();
}

void frmMain::HTMLTemplate() {
    if (frmDocument* doc = activeDocument()) app::WriteSkeleton(*doc->rtfText);
}

void frmMain::ColorDocument() {
    if (frmDocument* doc = activeDocument()) ColorCode::ColorDocument(*doc->rtfText, doc->PrgBar);
}

void frmMain::mnuFileNew_Click() {
    NewDocument();
}

void frmMain::mnuWindowNewWindow_Click() {
    NewDocument();
    HTMLTemplate();
    ColorDocument();
    startHistory();
}

void frmMain::startHistory() {
    // A window's coloured skeleton is its first text: Undo goes no further back.
    if (frmDocument* doc = activeDocument()) doc->rtfText->startHistory();
}

void frmMain::mnuFileClose_Click() {
    if (QMdiSubWindow* w = activeSubWindow()) w->close();
}

void frmMain::Command5_Click() {
    mnuFileClose_Click();
}

void frmMain::mnuFileExit_Click() {
    close();
}

void frmMain::mnuViewRefresh_Click() {
    ColorDocument();
}

// ---- arrangements ---------------------------------------------------------------------------

void frmMain::CascadeDocuments() {
    // The area's own cascade sizes windows by their size hints, which a document window has
    // none of; here each window is as large as the cascade leaves room for.
    const QList<QMdiSubWindow*> open = documentSubWindows();
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::StackingOrder))
        if (open.contains(w) && !w->isMinimized()) windows << w;
    if (windows.isEmpty()) return;
    // The active window ends on top, at the last step.
    if (QMdiSubWindow* a = activeSubWindow(); a && windows.removeOne(a)) windows.append(a);
    for (QMdiSubWindow* w : windows)
        if (w->isMaximized()) w->showNormal();

    const QRect area = m_mdi->viewport()->rect();
    const int step = std::max(
        8, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first()) +
               style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, windows.first()));
    const int n = int(windows.size());
    const int width = std::max(area.width() / 2, area.width() - (n - 1) * step);
    const int height = std::max(area.height() / 2, area.height() - (n - 1) * step);
    // Steps that would push a window out of the area start again at the corner.
    const int room =
        std::max(1, std::min((area.width() - width) / step, (area.height() - height) / step) + 1);
    for (int i = 0; i < n; ++i) {
        const int k = i % room;
        windows.at(i)->setGeometry(area.left() + k * step, area.top() + k * step, width, height);
        windows.at(i)->raise();
    }
    if (QMdiSubWindow* a = activeSubWindow()) m_mdi->setActiveSubWindow(a);
}

void frmMain::TileHorizontal() {
    tileDocuments(true);
}
void frmMain::TileVertical() {
    tileDocuments(false);
}

void frmMain::tileDocuments(bool oneAboveAnother) {
    QList<QMdiSubWindow*> windows;
    int iconRow = 0;
    for (QMdiSubWindow* w : documentSubWindows()) {
        if (w->isMinimized())
            iconRow = std::max(iconRow, w->height());
        else
            windows << w;
    }
    if (windows.isEmpty()) return;
    // The active window takes the first place, as the platform's tiling does.
    if (QMdiSubWindow* a = activeSubWindow(); a && windows.removeOne(a)) windows.prepend(a);

    QRect area = m_mdi->viewport()->rect();
    // Minimised windows keep a row of their own along the bottom.
    if (iconRow > 0 && area.height() > 2 * iconRow) area.setHeight(area.height() - iconRow);
    for (QMdiSubWindow* w : windows)
        if (w->isMaximized()) w->showNormal();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QRect r;
        if (oneAboveAnother) {
            const int y0 = area.top() + area.height() * i / n;
            const int y1 = area.top() + area.height() * (i + 1) / n;
            r = QRect(area.left(), y0, area.width(), y1 - y0);
        } else {
            const int x0 = area.left() + area.width() * i / n;
            const int x1 = area.left() + area.width() * (i + 1) / n;
            r = QRect(x0, area.top(), x1 - x0, area.height());
        }
        windows.at(i)->setGeometry(r);
    }
}

void frmMain::ArrangeIcons() {
    const QRect area = m_mdi->viewport()->rect();
    int x = area.left();
    int bottom = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* w : documentSubWindows()) {
        if (!w->isMinimized()) continue;
        const QSize s = w->size();
        if (x > area.left() && x + s.width() > area.right() + 1) {
            x = area.left();
            bottom -= rowHeight;
            rowHeight = 0;
        }
        w->move(x, bottom - s.height());
        x += s.width();
        rowHeight = std::max(rowHeight, s.height());
    }
}

// ---- Window menu's list of documents ---------------------------------------------------------

void frmMain::updateWindowList() {
    for (QAction* a : m_windowListItems) {
        m_mnuWindow->removeAction(a);
        a->deleteLater();
    }
    m_windowListItems.clear();
    const QList<QMdiSubWindow*> open = documentSubWindows();
    m_mnuWindowListBar->setVisible(!open.isEmpty());
    QMdiSubWindow* active = activeSubWindow();
    for (QMdiSubWindow* w : open) {
        QString caption = static_cast<frmDocument*>(w->widget())->DisplayCaption();
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first nine carry their number as the access key, as window lists do.
        const int number = int(m_windowListItems.size()) + 1;
        if (number <= 9) caption = QStringLiteral("&%1 %2").arg(number).arg(caption);
        auto* a = new QAction(caption, m_mnuWindow);
        a->setObjectName(QStringLiteral("mnuWindowListItem"));
        a->setCheckable(true);
        a->setChecked(w == active);
        QPointer<QMdiSubWindow> target = w;
        connect(a, &QAction::triggered, this, [this, target] {
            if (target) {
                m_mdi->setActiveSubWindow(target);
                m_active = target;
            }
        });
        m_mnuWindow->addAction(a);
        m_windowListItems << a;
    }
}
