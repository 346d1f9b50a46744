#pragma once
// Drive, directory and file lists over the file system, for the file manager and the save
// dialog. A drive is a mounted volume, named by its mount point; paths use "/".

#include <QComboBox>
#include <QFileSystemWatcher>
#include <QListWidget>

namespace platform {

// dir, then "/" unless dir already ends with one (a volume's root), then name.
QString joinPath(const QString& dir, const QString& name);

class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListBox(QWidget* parent = nullptr);
    // The volume holding path, as listed.
    QString drive() const { return currentText(); }
    void setDrive(const QString& path);
    // The directory a drive starts in: the working directory when it is on that drive,
    // otherwise the drive's root.
    static QString startDirectory(const QString& drive);
    // Re-reads the mounted volumes.
    void refresh();

signals:
    // The user chose another drive.
    void Change();
};

// The current directory's ancestors, from the root down, then its subdirectories; a
// double-click opens an entry.
class DirListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DirListBox(QWidget* parent = nullptr);
    QString path() const { return m_path; }
    // False, keeping the current path, when the directory cannot be listed.
    bool setPath(const QString& path);

signals:
    // The path changed by the user's double-click (or Enter).
    void Change();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void open(QListWidgetItem* item);
    QString m_path;
};

// The files of one directory that match its pattern, hidden and special files left out; files
// added, removed or renamed there show as they happen.
class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);
    QString path() const { return m_path; }
    // False, keeping the current directory, when it cannot be listed.
    bool setPath(const QString& path);
    // The wildcard pattern the listed names match ("*.html"); "*" and "*.*" list every file.
    QString pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);
    // The selected file's name, or empty.
    QString fileName() const;
    void setFileName(const QString& name);

signals:
    // A double-click on a file, or Enter on the chosen one.
    void DblClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void fill();

    QString m_path;
    QString m_pattern = QStringLiteral("*");
    QFileSystemWatcher* m_watcher = nullptr;
};

// The three lists working together, as the file manager and the save dialog use them.
// Starts all three at the directory (the working directory when none is given, or when it
// cannot be listed).
void startLists(DriveListBox& drives, DirListBox& dirs, FileListBox& files,
                const QString& dir = QString());
// A drive change: the directory list opens the drive's start directory. False, leaving the
// lists as they were, when the drive cannot be read.
bool openDrive(const DriveListBox& drives, DirListBox& dirs);
// A name in the file list's directory: the separator is left out when the directory list shows
// a volume's root.
QString pathIn(const DirListBox& dirs, const FileListBox& files, const QString& name);

} // namespace platform
