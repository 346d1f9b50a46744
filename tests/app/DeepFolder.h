#pragma once
// A folder deeper than PATH_MAX, made and removed through relative steps (no path to it can be
// used whole), and a way to make it the working directory for a while.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct DeepFolder {
    QString path;
    QString base;
    int levels = 0;
    QByteArray step = QByteArray(200, 'd');

    explicit DeepFolder(const QString& under) : base(under) {
        const int back = ::open(".", O_RDONLY | O_DIRECTORY);
        if (::chdir(QFile::encodeName(under).constData()) != 0) return;
        path = under;
        while (path.size() <= PATH_MAX + 200) {
            if (::mkdir(step.constData(), 0700) != 0 || ::chdir(step.constData()) != 0) break;
            path += u'/' + QString::fromLatin1(step);
            ++levels;
        }
        (void)::fchdir(back);
        ::close(back);
    }
    ~DeepFolder() {
        const int back = ::open(".", O_RDONLY | O_DIRECTORY);
        if (::chdir(QFile::encodeName(base).constData()) == 0) {
            for (int i = 0; i < levels; ++i)
                if (::chdir(step.constData()) != 0) break;
            for (int i = 0; i < levels; ++i) {
                (void)::chdir("..");
                ::rmdir(step.constData());
            }
        }
        (void)::fchdir(back);
        ::close(back);
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    // A descriptor of the folder (for fchdir), or -1.
    int open() const {
        int fd = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; fd >= 0 && i < levels; ++i) {
            const int next = ::openat(fd, step.constData(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
        }
        return fd;
    }
};

// The working directory moved to the folder open as fd for the object's life.
struct InFolder {
    int back = ::open(".", O_RDONLY | O_DIRECTORY);
    explicit InFolder(int fd) { (void)::fchdir(fd); }
    ~InFolder() {
        (void)::fchdir(back);
        ::close(back);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
};
