/*
 * Fills three list widgets from the file system: the mounted volumes, one directory's ancestors
 * and subdirectories, and one directory's files. The widgets hold no links to each other. Their
 * signals come from user actions and not from the setters, so code that moves one list has to move
 * the others itself, as the free functions at the end do in part. Both directory setters check the
 * path before they change anything, then store it absolute and cleaned and rebuild their rows from
 * it.
 */
#include "platform/FileLists.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStorageInfo>
#include <QStyle>
#include <algorithm>

namespace platform {

namespace {

constexpr int PathRole = Qt::UserRole;

// Makes a relative path absolute against the working directory and removes "." and ".." by text
// alone, so "/srv/../var/" becomes "/var". Symbolic links are not resolved.
QString absoluteClean(const QString& path) {
    return QDir::cleanPath(QDir(path).absolutePath());
}

// A directory that exists and can be listed.
bool listable(const QString& path) {
    const QFileInfo info(path);
    // On a directory, read permission gives the names and execute permission gives access to the
    // entries behind them; the lists need both.
    return info.isDir() && info.isReadable() && info.isExecutable();
}

} // namespace

QString joinPath(const QString& dir, const QString& name) {
    return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
}

// ---- drives ---------------------------------------------------------------------------------

DriveListBox::DriveListBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    refresh();
    // Qt sends activated only for a choice by the user, so refresh() and setDrive() can move the
    // selection without raising Change.
    connect(this, &QComboBox::activated, this, [this] { emit Change(); });
}

void DriveListBox::refresh() {
    const QString current = currentText();
    QStringList roots{QStringLiteral("/")};
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady() && !roots.contains(v.rootPath())) roots << v.rootPath();
    // Sorting starts after the first entry, so "/" stays at index 0, which is where the selection
    // falls back when the earlier drive is no longer mounted (indexOf gives -1, raised to 0).
    std::sort(roots.begin() + 1, roots.end());
    clear();
    addItems(roots);
    setCurrentIndex(std::max(0, int(roots.indexOf(current))));
}

void DriveListBox::setDrive(const QString& path) {
    QString root = QStorageInfo(path).rootPath();
    if (root.isEmpty()) root = QStringLiteral("/");
    int i = findText(root);
    // A volume mounted since the last refresh() is not listed yet; it goes at the end, unsorted
    // until the next refresh().
    if (i < 0) {
        addItem(root);
        i = count() - 1;
    }
    setCurrentIndex(i);
}

QString DriveListBox::startDirectory(const QString& drive) {
    const QString cwd = QDir::currentPath();
    // With the working directory at /mnt/disk/docs, drive "/mnt/disk" gives /mnt/disk/docs, while
    // drive "/" gives "/".
    return QStorageInfo(cwd).rootPath() == drive ? cwd : drive;
}

// ---- directories ----------------------------------------------------------------------------

namespace {
bool isEnter(const QKeyEvent* e) {
    // The keypad's Enter carries KeypadModifier, so that one is ignored; with Ctrl, Shift or Alt
    // held the key goes to the list widget as usual.
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
           !(e->modifiers() & ~Qt::KeypadModifier);
}
} // namespace

DirListBox::DirListBox(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemDoubleClicked, this, &DirListBox::open);
}

void DirListBox::open(QListWidgetItem* item) {
    // The path is copied out first because setPath() clears the list, which deletes the item. The
    // row of the current directory holds m_path itself, so opening it does nothing.
    const QString target = item->data(PathRole).toString();
    if (target != m_path && setPath(target)) emit Change();
}

void DirListBox::keyPressEvent(QKeyEvent* e) {
    // The keyboard's double-click.
    if (isEnter(e) && currentItem()) {
        open(currentItem());
        return;
    }
    QListWidget::keyPressEvent(e);
}

bool DirListBox::setPath(const QString& path) {
    if (path.isEmpty() || !listable(path)) return false;
    const QString clean = absoluteClean(path);
    const QDir dir(clean);
    m_path = clean;
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    // The ancestors from the root down, each one step further in.
    QStringList chain;
    // Climbs to the root, prepending each parent: "/srv/www" gives "/", "/srv", "/srv/www". These
    // rows are indented 0, 2 and 4 spaces, and the subdirectories 6.
    for (QString p = clean;; p = QFileInfo(p).path()) {
        chain.prepend(p);
        if (QDir(p).isRoot() || QFileInfo(p).path() == p) break;
    }
    int depth = 0;
    QListWidgetItem* current = nullptr;
    for (const QString& p : chain) {
        const QString name = QDir(p).isRoot() ? p : QFileInfo(p).fileName();
        auto* item = new QListWidgetItem(open, QString(depth * 2, u' ') + name, this);
        // The row's text is indented and holds just the last name, so the full path is kept beside
        // it for open().
        item->setData(PathRole, p);
        current = item;
        ++depth;
    }
    for (const QString& sub :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(closed, QString(depth * 2, u' ') + sub, this);
        item->setData(PathRole, joinPath(clean, sub));
    }
    // The last ancestor row is the directory itself, and the chain has at least one entry, so this
    // is not null.
    setCurrentItem(current);
    return true;
}

// ---- files ----------------------------------------------------------------------------------

FileListBox::FileListBox(QWidget* parent)
    : QListWidget(parent), m_watcher(new QFileSystemWatcher(this)) {
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { emit DblClick(); });
    // A file saved into the folder, or taken away, shows without leaving the folder and back.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { fill(); });
}

void FileListBox::keyPressEvent(QKeyEvent* e) {
    if (isEnter(e) && currentItem()) {
        emit DblClick();
        return;
    }
    QListWidget::keyPressEvent(e);
}

bool FileListBox::setPath(const QString& path) {
    if (path.isEmpty() || !listable(path)) return false;
    const QString clean = absoluteClean(path);
    // The watch moves only when the directory changes, but the list is read again even for the
    // same path. The inner check is there because removePaths() warns about an empty list.
    if (clean != m_path) {
        if (!m_watcher->directories().isEmpty()) m_watcher->removePaths(m_watcher->directories());
        m_watcher->addPath(clean);
    }
    m_path = clean;
    fill();
    return true;
}

void FileListBox::setPattern(const QString& pattern) {
    if (pattern == m_pattern) return;
    m_pattern = pattern;
    // A pattern set before the first setPath() is just kept: a QDir on an empty path would list
    // the working directory.
    if (!m_path.isEmpty()) fill();
}

void FileListBox::fill() {
    // The selection and the scroll position stay where they were when the list is read again.
    const QString selected = fileName();
    const int scroll = verticalScrollBar()->value();
    clear();
    // Without QDir::Hidden and QDir::System, hidden files and special files stay out.
    // "*.*" is every file, as in the file dialogs, not only names with a dot.
    QStringList filters;
    // No filter at all lists every file. Other patterns match without regard to case, so "*.html"
    // also lists "INDEX.HTML".
    if (m_pattern != QLatin1String("*") && m_pattern != QLatin1String("*.*")) filters << m_pattern;
    addItems(QDir(m_path).entryList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase));
    if (!selected.isEmpty()) setFileName(selected);
    // Comes last, since selecting a row can itself scroll the view.
    verticalScrollBar()->setValue(scroll);
}

QString FileListBox::fileName() const {
    const QListWidgetItem* item = currentItem();
    // A row can be current, holding the keyboard focus, without being selected; only one that is
    // both counts as chosen.
    return item && item->isSelected() ? item->text() : QString();
}

void FileListBox::setFileName(const QString& name) {
    const QList<QListWidgetItem*> found = findItems(name, Qt::MatchExactly);
    // A name that is not listed, such as a file deleted before a refill, leaves no row current.
    setCurrentItem(found.isEmpty() ? nullptr : found.first());
}

// ---- the lists together ---------------------------------------------------------------------

void startLists(DriveListBox& drives, DirListBox& dirs, FileListBox& files, const QString& dir) {
    const QString start = !dir.isEmpty() && listable(dir) ? dir : QDir::currentPath();
    drives.setDrive(start);
    dirs.setPath(start);
    files.setPath(start);
}

bool openDrive(const DriveListBox& drives, DirListBox& dirs) {
    // Only the directory list moves, and without a Change signal, so on success the caller still
    // has to point the file list at dirs.path().
    return dirs.setPath(DriveListBox::startDirectory(drives.drive()));
}

QString pathIn(const DirListBox& dirs, const FileListBox& files, const QString& name) {
    const QString dir = files.path();
    return dirs.path().endsWith(u'/') ? dir + name : dir + u'/' + name;
}

} // namespace platform
