#pragma once
// Recovery copies: the text of a document with unsaved changes, kept in the private state
// directory (platform/PrivateFiles.h) so that a crash, a kill or a lost session does not lose it.
//
// The folder holds, for each running instance, a lock of its own ("instance-<pid>.lock", held for
// the whole life of the process) and its copies ("<pid>-<n>.copy"). A copy is left over when the
// lock of its process can be taken or is gone: that process has ended. Copies of this process
// that it did not write itself were left by an earlier process with the same pid.
//
// A copy is a small header (magic, version) and then the document's path, caption, encoding
// name, byte-order-mark flag and text, in a QDataStream; the text comes back unit for unit.

#include "platform/Encoding.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class QLockFile;
class QThreadPool;

namespace platform {

// What a copy keeps of a document.
struct RecoveryContent {
    QString path; // empty for a document without a file
    QString caption;
    TextEncoding encoding;
    QString text;

    bool operator==(const RecoveryContent&) const = default;
};

QByteArray encodeRecovery(const RecoveryContent& content);
// False, with the reason in *error, for bytes that are not a whole copy of a version known here.
bool decodeRecovery(const QByteArray& bytes, RecoveryContent* content, QString* error);

// A copy left over by an ended process: its file, and what it holds or why it cannot be read.
struct LeftOverCopy {
    QString file;
    bool readable = false;
    QString error;
    RecoveryContent content;
};

// privateStateDir() + "/recovery", where every start keeps its copies and looks for the ones left.
QString recoveryDir();
// Where earlier versions kept their copies, in the cache: its usual private directory's
// "recovery" and those of the directories it fell back to. Still looked in, so that an upgrade
// loses nothing.
QStringList earlierRecoveryDirs();

class RecoveryStore {
public:
    // The store of this process, in recoveryDir(), also reading earlierRecoveryDirs(): the folder
    // made owner-only when missing, and this process's lock taken in it, at the first call; the
    // lock is held until the process ends.
    static RecoveryStore& instance();

    // The folder and its parent must be the user's own real directories; a wider mode is
    // narrowed to owner-only (platform/PrivateFiles.h, ensureOwnPrivateDir). Copies left in the
    // earlier folders are offered too, but nothing is ever written there.
    explicit RecoveryStore(const QString& dir, const QStringList& earlierDirs = {});
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    QString dir() const { return m_dir; }
    // Whether the folder is private and this process holds its lock in it: without that, no
    // copy is written (another instance could not tell that its owner is still running).
    bool isUsable() const;
    // Why the store cannot be used, or empty.
    QString error() const { return m_error; }

    // The path of a new copy of this process's, "<pid>-<n>.copy", a name no file has.
    QString newCopyPath();
    // The copies of processes that have ended, in the order of their names, this folder's first
    // and then those of the earlier folders that are private; only files of the user's count.
    // The lock each ended process left behind goes, and so do the unfinished writes it left; an
    // earlier folder left empty goes too.
    QList<LeftOverCopy> leftOver();

private:
    void takeLock();
    void collect(const QString& dir, bool ours, QList<LeftOverCopy>& out);

    QString m_dir;
    QStringList m_earlier;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    QSet<QString> m_mine; // names of the copies this process has given out
    quint64 m_next = 1;
};

// One document's copy, written off the user-interface thread: one write at a time, and while one
// is under way only the newest content waits for the next.
class RecoveryFile {
public:
    // The copy's path is taken from the store now; with a store that cannot be used, nothing is
    // ever written. A write in the pool that fails calls failed there, with the reason.
    RecoveryFile(RecoveryStore& store, QThreadPool& pool,
                 std::function<void(const QString& error)> failed = {});
    ~RecoveryFile();
    RecoveryFile(const RecoveryFile&) = delete;
    RecoveryFile& operator=(const RecoveryFile&) = delete;

    QString path() const;
    // Encodes and writes the content in the pool.
    void write(RecoveryContent content);
    // Writes the content here and now, after any write under way; false with the reason in
    // *error when it could not be written.
    bool writeNow(const RecoveryContent& content, QString* error = nullptr);
    // The copy goes, and a write under way does not bring it back.
    void remove();

    struct State;

private:
    std::shared_ptr<State> m_state;
    QThreadPool& m_pool;
};

// Reads a copy without following a link at its path; false with the reason in *error.
bool readRecoveryFile(const QString& path, RecoveryContent* content, QString* error);

} // namespace platform
