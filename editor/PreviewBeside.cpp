#include "editor/PreviewBeside.h"

#include "editor/MarkupIndex.h"
#include "editor/Preview.h"
#include "editor/PreviewElements.h"
#include "editor/frmDocument.h"
#include "platform/PrivateFiles.h"
#include "platform/RichTextBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace editor {

namespace {

// How long typing has to stop, and the caret to rest, before the page follows.
const int kTypedMs = 300;
const int kCaretMs = 80;
// How long a page has to say where it is scrolled before the next version loads without it.
const int kScrollAnswerMs = 500;
// How long a version may take to load before the next one replaces it anyway.
const int kLoadPatienceMs = 30000;

// Run in every version of the page, apart from the page's own scripts: scrolls to where the last
// version was, outlines an element by its number, and reports the element of each click.
const char kLoadScript[] = R"JS((function () {
  var number = '[%1="';
  var n = {
    outlined: null, outline: '', priority: '',
    restore: function (x, y) { window.scrollTo(x, y); },
    mark: function (k) {
      var el = k >= 0 ? document.querySelector(number + k + '"]') : null;
      if (n.outlined && n.outlined !== el)
        n.outlined.style.setProperty('outline', n.outline, n.priority);
      if (el && el !== n.outlined) {
        n.outline = el.style.getPropertyValue('outline');
        n.priority = el.style.getPropertyPriority('outline');
        el.style.setProperty('outline', '2px solid #e8710a', 'important');
      }
      n.outlined = el;
      if (el) el.scrollIntoView({block: 'nearest', inline: 'nearest'});
      return !!el;
    }
  };
  window.__nordigBeside = n;
  n.restore(%3, %4);
  document.addEventListener('click', function (e) {
    var t = e.target && e.target.closest ? e.target : null;
    var el = t ? t.closest('[%1]') : null;
    if (!el) return;
    console.log('%2' + el.getAttribute('%1'));
    // The preview stays on the page being edited.
    if (t.closest('a[href]')) e.preventDefault();
  }, true);
  n.mark(%5);
})();)JS";

int besideCount = 0;

} // namespace

PreviewBeside::PreviewBeside(frmDocument& doc) : QWidget(&doc), m_doc(doc) {
    setObjectName(QStringLiteral("Beside"));
    setAccessibleName(QStringLiteral("Preview beside the source"));

    m_widthBox = new QComboBox(this);
    m_widthBox->setObjectName(QStringLiteral("besideWidth"));
    for (const int w : Widths)
        m_widthBox->addItem(w ? QStringLiteral("%1 px").arg(w) : QStringLiteral("Full width"), w);
    m_widthBox->setAccessibleName(QStringLiteral("Preview width"));
    m_widthBox->setToolTip(QStringLiteral(
        "The width the page is laid out at: a phone's, a tablet's, a desktop's, or all the room"));
    connect(m_widthBox, &QComboBox::activated, this,
            [this](int i) { SetPageWidth(m_widthBox->itemData(i).toInt()); });

    // The page keeps within this area: a width wider than the room is drawn smaller to fit (a
    // page may draw in a window of its own, which nothing around it would clip).
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("besideArea"));
    m_area->installEventFilter(this);
    m_browser = new BrowserView(m_area);
    m_browser->setObjectName(QStringLiteral("besideView"));
    m_browser->setAccessibleName(QStringLiteral("Preview beside"));
    m_browser->setAccessibleDescription(
        QStringLiteral("The page as you type it; a click puts the caret at that element's tag"));

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(m_widthBox);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(bar);
    layout->addWidget(m_area, 1);

    m_token = QStringLiteral("nordig-click-%1:")
                  .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    m_file = platform::privateCacheFile(QStringLiteral("Nordig~beside-%1-%2.html")
                                            .arg(QCoreApplication::applicationPid())
                                            .arg(++besideCount));
    m_browser->SetConsoleHandler([this](const QString& message) { clicked(message); });
    connect(m_browser, &BrowserView::loadFinished, this, [this] { loaded(); });

    m_typed.setSingleShot(true);
    m_typed.setInterval(kTypedMs);
    connect(&m_typed, &QTimer::timeout, this, &PreviewBeside::Refresh);
    m_caret.setSingleShot(true);
    m_caret.setInterval(kCaretMs);
    connect(&m_caret, &QTimer::timeout, this, &PreviewBeside::followCaret);
    m_noScroll.setSingleShot(true);
    connect(&m_noScroll, &QTimer::timeout, this, [this] {
        if (!m_asked) return;
        m_asked = 0;
        load();
    });

    platform::RichTextBox* text = m_doc.rtfText;
    connect(text, &platform::RichTextBox::textEdited, this, [this] {
        m_stale = true;
        if (isVisible()) m_typed.start();
    });
    connect(text, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (isVisible()) m_caret.start();
    });
}

PreviewBeside::~PreviewBeside() {
    QFile::remove(m_file);
}

void PreviewBeside::SetPageWidth(int pixels) {
    m_width = std::max(pixels, 0);
    const int i = m_widthBox->findData(m_width);
    if (i >= 0) m_widthBox->setCurrentIndex(i);
    fitBrowser();
}

void PreviewBeside::fitBrowser() {
    const QRect room = m_area->rect();
    if (!m_width || m_width >= room.width()) {
        m_browser->setGeometry(room);
        // Laid out at the width chosen, drawn at the room's.
        m_browser->SetZoom(
            m_width && room.width() > 0 ? std::max(0.25, double(room.width()) / m_width) : 1.0);
        return;
    }
    m_browser->SetZoom(1);
    m_browser->setGeometry((room.width() - m_width) / 2, 0, m_width, room.height());
}

bool PreviewBeside::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area && event->type() == QEvent::Resize) fitBrowser();
    return QWidget::eventFilter(watched, event);
}

void PreviewBeside::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (m_stale) Refresh();
}

void PreviewBeside::Refresh() {
    m_typed.stop();
    m_stale = true;
    if (!isVisible()) return; // shown again, it catches up
    if (!m_browser->engineWidget()) return load();
    // A version still loading comes to its end first (a long page takes seconds, and typing
    // would otherwise never let one finish); this one follows it.
    if (m_loading && m_loadStarted.elapsed() < kLoadPatienceMs) return;
    static int questions = 0;
    const int asked = m_asked = ++questions;
    QPointer<PreviewBeside> self(this);
    m_browser->RunScript(QStringLiteral("[window.scrollX, window.scrollY]"),
                         [self, asked](const QVariant& answer) {
                             if (!self || self->m_asked != asked) return;
                             self->m_asked = 0;
                             const QVariantList xy = answer.toList();
                             if (xy.size() == 2) {
                                 self->m_scrollX = qRound(xy.at(0).toDouble());
                                 self->m_scrollY = qRound(xy.at(1).toDouble());
                             }
                             self->load();
                         });
    m_noScroll.start(kScrollAnswerMs);
}

QString PreviewBeside::loadScript() const {
    return QString::fromLatin1(kLoadScript)
        .arg(QLatin1String(ElementNumberAttribute), m_token)
        .arg(m_scrollX)
        .arg(m_scrollY)
        .arg(m_element);
}

void PreviewBeside::load() {
    m_stale = false;
    m_loading = true;
    m_loadStarted.start();
    platform::RichTextBox& text = *m_doc.rtfText;
    m_element = ElementAt(text, *m_doc.Markup, text.textCursor().position());
    const QString page = NumberElements(text, *m_doc.Markup);
    m_browser->SetLoadScript(loadScript());
    // A saved page's versions keep one origin, so the last stays painted until the next has.
    if (!m_doc.FilePath.isEmpty())
        return m_browser->ShowDocument(m_doc.FilePath, page, m_doc.Encoding, true);
    QString reason;
    if (!platform::ensurePrivateDir(platform::privateCacheDir(), &reason) ||
        !WriteTextTo(m_file, page, &reason, m_doc.Encoding)) {
        m_loading = false;
        return; // the last version stays; the next edit tries again
    }
    m_browser->Navigate(m_file, m_doc.Encoding.name);
}

void PreviewBeside::loaded() {
    m_loading = false;
    QPointer<PreviewBeside> self(this);
    // Once more now that its pictures are in: they may have made it longer.
    m_browser->RunScript(QStringLiteral("window.__nordigBeside && (__nordigBeside.restore(%1, %2), "
                                        "__nordigBeside.mark(%3))")
                             .arg(m_scrollX)
                             .arg(m_scrollY)
                             .arg(m_element),
                         [self](const QVariant&) {
                             if (self) emit self->refreshed();
                         });
    if (m_stale && !m_typed.isActive()) Refresh();
}

void PreviewBeside::followCaret() {
    platform::RichTextBox& text = *m_doc.rtfText;
    const int element = ElementAt(text, *m_doc.Markup, text.textCursor().position());
    if (element == m_element) return;
    m_element = element;
    m_browser->RunScript(
        QStringLiteral("window.__nordigBeside && __nordigBeside.mark(%1)").arg(element));
}

void PreviewBeside::clicked(const QString& message) {
    if (!message.startsWith(m_token)) return; // the page's own, or made up by it
    bool ok = false;
    const int number = message.mid(m_token.size()).toInt(&ok);
    if (!ok) return;
    platform::RichTextBox& text = *m_doc.rtfText;
    const int start = ElementStart(text, *m_doc.Markup, number);
    if (start < 0) return;
    m_caret.stop();
    text.setSelStart(text.toOffset(start));
    text.setFocus(Qt::MouseFocusReason);
    m_element = number;
    m_browser->RunScript(
        QStringLiteral("window.__nordigBeside && __nordigBeside.mark(%1)").arg(number));
}

} // namespace editor
