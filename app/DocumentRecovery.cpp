/*
 * Turns the edits of watched document windows into recovery copies on disk, and copies left by an
 * ended instance back into windows. The watch ties a document's signals to two timers; whichever
 * runs out first hands a snapshot of the text to the thread pool. At the session's end, and when a
 * left-over copy is taken over, the copy is written in the calling thread instead. A map keyed by
 * the document's address holds the timers and file, and m_keep stops the removals on save, close
 * and destruction.
 */
#include "app/DocumentRecovery.h"

#include "commands/DocumentFile.h"
#include "editor/frmDocument.h"
#include "platform/Dialogs.h"
#include "platform/RecoveryStore.h"
#include "platform/RichTextBox.h"

#include <QDir>
#include <QFile>
#include <QTimer>

namespace {
int s_quietMs = 2000;
int s_longestMs = 5000;
} // namespace

// What recovery holds for one document. The signal handlers keep a raw pointer to it, so it lives
// behind a unique_ptr and does not move when the map grows. Members are destroyed last to first:
// the timers go, and their connections with them, before the file those handlers use.
struct DocumentRecovery::Watched {
    frmDocument* doc = nullptr;
    std::unique_ptr<platform::RecoveryFile> file;
    QTimer quiet;   // restarted by every edit
    QTimer longest; // started by the first edit after a write, and left running
};

DocumentRecovery::DocumentRecovery(Host host, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_store(platform::RecoveryStore::instance()) {
    // Each document writes one copy at a time; a couple of threads serve every document.
    m_pool.setMaxThreadCount(2);
    if (!m_store.isUsable())
        qWarning("Recovery copies are not kept: %s", qPrintable(m_store.error()));
}

// The pool is declared before m_watched, so the entries, whose files were given a reference to it,
// are destroyed while it still exists. Keep that order of members.
DocumentRecovery::~DocumentRecovery() {
    if (!m_keep)
        for (const auto& [doc, w] : m_watched)
            w->file->remove();
    m_pool.waitForDone();
}

// The values are read when a timer is started: one already running keeps its old interval until
// the next start.
void DocumentRecovery::setDelays(int quietMs, int longestMs) {
    s_quietMs = quietMs;
    s_longestMs = longestMs;
}

void DocumentRecovery::watch(frmDocument& doc) {
    auto owned = std::make_unique<Watched>();
    Watched* w = owned.get();
    w->doc = &doc;
    // A failed write is told in the user-interface thread; dropped if recovery has gone by then.
    w->file = std::make_unique<platform::RecoveryFile>(m_store, m_pool, [this](const QString& why) {
        QMetaObject::invokeMethod(
            this, [this, why] { lost(why); }, Qt::QueuedConnection);
    });
    w->quiet.setSingleShot(true);
    w->longest.setSingleShot(true);
    // The timer is the context of every connection: they end with the watch.
    QTimer* context = &w->quiet;
    connect(&w->quiet, &QTimer::timeout, context, [this, w] { writeCopy(*w); });
    connect(&w->longest, &QTimer::timeout, context, [this, w] { writeCopy(*w); });
    connect(doc.rtfText, &platform::RichTextBox::textEdited, context, [this, w] { edited(*w); });
    // Becoming modified needs nothing here, as textEdited starts the timers. On the way back they
    // are stopped first, so none is left pending for a document with nothing to save.
    connect(&doc, &frmDocument::modifiedChanged, context, [this, w](bool modified) {
        if (modified) return;
        w->quiet.stop();
        w->longest.stop();
        if (!m_keep) w->file->remove();
    });
    const frmDocument* key = &doc;
    connect(&doc, &frmDocument::closed, context, [this, key] { forget(key); });
    connect(&doc, &QObject::destroyed, context, [this, key] { forget(key); });
    m_watched[key] = std::move(owned);
}

DocumentRecovery::Watched* DocumentRecovery::watchedOf(const frmDocument* doc) const {
    const auto it = m_watched.find(doc);
    return it == m_watched.end() ? nullptr : it->second.get();
}

// Reached from closed and from destroyed, so a document without an entry is ignored. When
// destroyed arrives the frmDocument part is already gone: the pointer is a key here and must not
// be dereferenced.
void DocumentRecovery::forget(const frmDocument* doc) {
    const auto it = m_watched.find(doc);
    if (it == m_watched.end()) return;
    std::unique_ptr<Watched> w = std::move(it->second);
    m_watched.erase(it);
    if (!m_keep) w->file->remove();
}

// With the default delays, edits at 0 and 1000 ms give a copy at 3000 ms. Edits every 500 ms keep
// pushing the quiet timer back, so the longest one, not restarted, fires at 5000 ms.
void DocumentRecovery::edited(Watched& w) {
    w.quiet.start(s_quietMs);
    if (!w.longest.isActive()) w.longest.start(s_longestMs);
}

namespace {
// The values are filled in by position, so their order has to match the members of
// RecoveryContent.
platform::RecoveryContent contentOf(const frmDocument& doc) {
    return {doc.FilePath, doc.windowTitle(), doc.Encoding, doc.rtfText->text()};
}
} // namespace

// Either timer may have fired. Both are stopped, so the other does not write the same text again
// and the next edit starts a new round.
void DocumentRecovery::writeCopy(Watched& w) {
    w.quiet.stop();
    w.longest.stop();
    // Without a usable folder the copy has no path: the text is not even taken.
    if (w.doc->IsModified() && !w.file->path().isEmpty()) w.file->write(contentOf(*w.doc));
}

// Does not ask whether the document is modified: writeAllNow checks that beforehand, and
// offerRecovery needs the copy in either case.
bool DocumentRecovery::writeNow(Watched& w, QString* error) {
    w.quiet.stop();
    w.longest.stop();
    return w.file->writeNow(contentOf(*w.doc), error);
}

bool DocumentRecovery::writeAllNow() {
    bool all = true;
    for (frmDocument* doc : m_host.documents()) {
        Watched* w = watchedOf(doc);
        if (!w || !doc->IsModified()) continue;
        QString error;
        // A failure is noted and the loop goes on, so one document that cannot be written does not
        // cost the others their copies.
        if (!writeNow(*w, &error)) {
            qWarning("Cannot write the recovery copy of %s: %s", qPrintable(doc->windowTitle()),
                     qPrintable(error));
            all = false;
        }
    }
    return all;
}

void DocumentRecovery::keepCopies() {
    m_keep = true;
}

QString DocumentRecovery::copyPathOf(const frmDocument& doc) const {
    const Watched* w = watchedOf(&doc);
    return w ? w->file->path() : QString();
}

void DocumentRecovery::waitForWrites() {
    m_pool.waitForDone();
}

// The fill function refers to content rather than copying it, so content must outlive the load.
// Gives nullptr when the host makes no window.
frmDocument* DocumentRecovery::restore(const platform::RecoveryContent& content) {
    frmDocument* doc = m_host.newDocument();
    if (!doc) return nullptr;
    // The copy is unsaved work, whatever file it belongs to.
    commands::NewText in;
    in.fill = [&content](platform::RichTextBox& rtf) {
        rtf.setText(content.text);
        return true;
    };
    in.belongs = commands::NewText::Belongs::ToUnsaved;
    in.path = content.path;
    in.encoding = content.encoding;
    in.caption = content.caption;
    commands::LoadIntoDocument(*doc, in);
    return doc;
}

bool DocumentRecovery::keepsCopies() const {
    return m_store.isUsable();
}

void DocumentRecovery::lost(const QString& why) {
    if (m_toldNoCopies) return;
    // Set before the callback runs, so a further failure reported while the user is being told
    // does not tell them again.
    m_toldNoCopies = true;
    if (m_host.copiesLost) m_host.copiesLost(why);
}

void DocumentRecovery::offerRecovery(QWidget* parent, const QString& title) {
    if (!keepsCopies()) lost(m_store.error());
    const QList<platform::LeftOverCopy> copies = m_store.leftOver();
    if (copies.isEmpty()) return;
    QStringList lines;
    for (const platform::LeftOverCopy& c : copies) {
        if (!c.readable) {
            lines << QStringLiteral("A copy that cannot be read (%1): %2")
                         .arg(QDir::toNativeSeparators(c.file), c.error);
            continue;
        }
        const QString path = QDir::toNativeSeparators(c.content.path);
        // A caption "page.html" with the path "/home/page.html" is listed as "page.html
        // (/home/page.html)"; without a path, or with one equal to the caption, the caption stands
        // alone.
        lines << (path.isEmpty() || path == c.content.caption
                      ? c.content.caption
                      : QStringLiteral("%1 (%2)").arg(c.content.caption, path));
    }
    using platform::Answer;
    const Answer a = platform::Ask(
        QStringLiteral("The program ended last time before these documents were saved or "
                       "closed:\n\n%1\n\nRestore opens each of them again with its changes; "
                       "Discard deletes the copies.")
            .arg(lines.join(u'\n')),
        title, {Answer::Restore, Answer::Discard}, Answer::Restore, platform::vbQuestion, parent);
    for (const platform::LeftOverCopy& c : copies) {
        if (a == Answer::Discard) {
            QFile::remove(c.file);
            continue;
        }
        // An unreadable copy stays until the user lets it go: a later version may read it.
        if (!c.readable) continue;
        frmDocument* doc = restore(c.content);
        // The entry exists only if watch was called for the new window while the host made it.
        // Without one the old copy is left where it is.
        Watched* w = doc ? watchedOf(doc) : nullptr;
        if (!w) continue;
        // Taken over: written anew under this process before the ended one's copy goes.
        QString error;
        // The old copy is removed only after the new one is written. If that fails it stays on
        // disk, to be found again at a later start.
        if (writeNow(*w, &error))
            QFile::remove(c.file);
        else
            qWarning("Cannot take over the recovery copy %s: %s", qPrintable(c.file),
                     qPrintable(error));
    }
}
