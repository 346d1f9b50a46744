#pragma once
// Keeps a recovery copy (platform/RecoveryStore.h) of every document window with unsaved
// changes, and at start-up offers the copies an ended instance left behind.
//
// A copy is written about two seconds after the typing stops, and at most every five seconds
// while it goes on. The text is taken on the user-interface thread, which is quick; encoding and
// writing it happen in a pool thread, so a long page does not hold up the typing. The copy goes
// when the document has no unsaved changes any more (saved, reopened, undone back) and when its
// window closes.

#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <unordered_map>

class QWidget;
class frmDocument;

namespace platform {
class RecoveryFile;
class RecoveryStore;
struct RecoveryContent;
} // namespace platform

class DocumentRecovery : public QObject {
    Q_OBJECT
public:
    // What recovery needs of the main window.
    struct Host {
        // The open document windows, in creation order.
        std::function<QList<frmDocument*>()> documents;
        // A new document window, as File > New makes it.
        std::function<frmDocument*()> newDocument;
        // Tells the user that unsaved work will not be recovered, and why; called once at most.
        std::function<void(const QString& why)> copiesLost;
    };

    explicit DocumentRecovery(Host host, QObject* parent = nullptr);
    // The copies of the windows still open go, unless keepCopies was called; writes under way
    // finish first.
    ~DocumentRecovery() override;

    // The pause after the last edit before a copy is written, and the longest time an edit waits
    // while typing goes on. For every instance made from now on and the ones already there.
    static void setDelays(int quietMs, int longestMs);

    // Watches a new document window for the rest of its life.
    void watch(frmDocument& doc);

    // Writes the copy of every document with unsaved changes here and now (the session is
    // ending). False when one could not be written.
    bool writeAllNow();
    // The program ends with its copies kept for the next start: from now on none goes.
    void keepCopies();

    // The copies of ended instances: one question listing them, Restore opens each in a new
    // document window (taken over by this instance), Discard removes them. Nothing is asked
    // when there are none. Without a folder for copies the user is told so first (copiesLost).
    void offerRecovery(QWidget* parent, const QString& title);

    // Whether copies are kept at all: false when no safe folder could be had.
    bool keepsCopies() const;

    // The file of a watched document's copy (there or not), or empty. For tests.
    QString copyPathOf(const frmDocument& doc) const;
    // Waits until no write is under way. For tests.
    void waitForWrites();

private:
    struct Watched;
    Watched* watchedOf(const frmDocument* doc) const;
    void edited(Watched& w);
    // The copy from the timers, in the pool; writeNow here and now.
    void writeCopy(Watched& w);
    bool writeNow(Watched& w, QString* error);
    void forget(const frmDocument* doc);
    frmDocument* restore(const platform::RecoveryContent& content);
    // The first time copies cannot be kept, at the start or when a write fails later.
    void lost(const QString& why);

    Host m_host;
    platform::RecoveryStore& m_store;
    QThreadPool m_pool;
    std::unordered_map<const frmDocument*, std::unique_ptr<Watched>> m_watched;
    bool m_keep = false;
    bool m_toldNoCopies = false;
};
